#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "features/quotes/presentation/quote_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QStackedWidget;

namespace zentrova {

class AppBar;
class QuoteEditorForm;
class QuoteStatePages;

// The full-page quotation editor: a new quotation without an id, else the stored one, which
// it follows until it has been read (later changes do not reset an open form). A route id
// that names no quotation shows "Teklif bulunamadı". Once the form has a quotation (opened on
// it, or saved), the screen keeps watching it: moved to the trash it shows
// kTrashedQuoteMessage in place of the form, deleted for good "Teklif bulunamadı"; a new
// quotation's editor shown again with its quotation gone so goes back.
class CreateQuoteScreen : public QWidget {
 public:
  CreateQuoteScreen(QuoteScreenServices services, std::optional<QString> id, QWidget* parent = nullptr);
  ~CreateQuoteScreen() override;

  // "loading", "error", "missing", "trashed" or "form".
  QString bodyState() const;
  QuoteEditorForm* form() const { return form_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Esc (a back key) on a form holding typed work asks before the page goes.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showQuote(const state::AsyncValue<std::optional<Quotation>>& value);
  void showForm(std::optional<Quotation> quote);
  void watch(const QString& id);

  QuoteScreenServices services_;
  std::optional<QString> id_;
  AppBar* bar_;
  QuoteStatePages* stack_;
  QuoteEditorForm* form_ = nullptr;
  state::LivePtr<state::AsyncValue<std::optional<Quotation>>> quote_;
  state::Subscription subscription_;
  // The quotation a new quotation's editor wrote on its first save.
  std::optional<QString> savedId_;
};

}  // namespace zentrova
