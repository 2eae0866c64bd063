#pragma once

#include <QStackedWidget>

#include "core/kit/icons.h"
#include "platform/state/async_value.h"

class QLabel;

namespace zentrova {

class TileListView;

// What a quotation's page shows in place of its body once the quotation is in the trash.
inline const QString kTrashedQuoteMessage = QStringLiteral("Bu teklif çöp kutusuna taşındı");

// The body of a quotation screen: a turning ring while its data loads, a centred message, an
// optional empty state and the screen's own pages.
class QuoteStatePages : public QStackedWidget {
 public:
  QuoteStatePages(const QString& messageName, QWidget* parent);

  QLabel* message() const { return message_; }
  void showLoading() { setCurrentIndex(0); }
  void showMessage(const QString& text);
  // "loading", "message" or "page".
  QString shown() const;

  // A large grey icon, a title and a hint, centred; `hint` receives the hint's label.
  QWidget* addEmptyState(Glyph glyph, const QString& title, const QString& hintText, QLabel** hint = nullptr);
  // A list of painted rows (Enter and Delete go to its `open` and `remove`).
  TileListView* addList(const QString& objectName);
  // The loading ring or "Bir hata oluştu: " and the error; true when the value is there to show.
  template <typename T>
  bool showStateOf(const state::AsyncValue<T>& value) {
    if (value.hasError()) {
      showMessage(QStringLiteral("Bir hata oluştu: ") + value.error());
      return false;
    }
    if (!value.hasValue()) {
      showLoading();
      return false;
    }
    return true;
  }

 private:
  QLabel* message_;
};

}  // namespace zentrova
