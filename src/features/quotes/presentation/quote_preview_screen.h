#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "features/quotes/presentation/quote_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace zentrova {

namespace http {
class Client;
}
class KitButton;
class KitIconButton;
class QuoteStatePages;

// The WhatsApp text of a quotation: the greeting, the title (when there is one), the number and
// the total, one per line.
QString quoteWhatsappMessage(const Quotation& quote);

// One saved quotation: its status, its conversion into a sale, a summary card, and the PDF
// (print dialog, share), WhatsApp, edit and trash actions. Follows the quotation and the
// business profile live.
class QuotePreviewScreen : public QWidget {
 public:
  QuotePreviewScreen(QuoteScreenServices services, QString id, QWidget* parent = nullptr);
  ~QuotePreviewScreen() override;

  // "loading", "error", "missing", "trashed" or "body".
  QString bodyState() const;
  bool busy() const { return busy_; }

  // The operations behind the screen's controls (tests call them too).
  void setStatus(QuoteStatus status);
  void convertToSale();
  void downloadOrPrint();
  void sharePdf();
  void shareAsWhatsappMessage();
  void confirmDelete();

 private:
  void refresh();
  void buildBody(const Quotation& quote, const BusinessProfile& profile);
  void setBusy(bool busy);
  void showMessage(const QString& text);
  void pdfFailed(const QString& error);
  std::optional<Quotation> current() const;
  std::optional<BusinessProfile> profile() const;

  QuoteScreenServices services_;
  QString id_;
  bool busy_ = false;
  QuoteStatePages* stack_;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyColumn_ = nullptr;
  KitButton* pdfButton_ = nullptr;
  KitButton* shareButton_ = nullptr;
  KitButton* whatsappButton_ = nullptr;
  QWidget* actions_ = nullptr;
  KitIconButton* editButton_ = nullptr;
  KitIconButton* deleteButton_ = nullptr;
  std::unique_ptr<http::Client> client_;
  QString logoUrl_;
  std::optional<QImage> logo_;
  state::LivePtr<state::AsyncValue<std::optional<Quotation>>> quote_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::Subscription quoteSub_, profileSub_;
};

}  // namespace zentrova
