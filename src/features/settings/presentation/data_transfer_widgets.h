#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/kit/icons.h"
#include "core/overlays/messenger.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class QScrollArea;

namespace zentrova {

class AppContext;
class FeatureProviders;

// What the backup and import screens use of the application.
struct DataTransferServices {
  AppContext& app;
  FeatureProviders& providers;
  MessengerKey messenger;
  // The workbook to import: a path, or empty when the user cancels. Tests answer without a
  // dialog; by default a file dialog for one "*.xlsx".
  std::function<QString(QWidget* parent)> pickWorkbook;
};

// The page frame both screens share: a back button and title on top, the scrolling content,
// and at the bottom a bar with the busy message and a progress bar. While busy the content
// is dimmed to half and takes no input; the back button stays usable.
class TransferPage : public QWidget {
 public:
  TransferPage(const QString& title, QWidget* parent = nullptr);

  QVBoxLayout* contentLayout() const { return contentLayout_; }
  QWidget* content() const { return content_; }

  // Busy with `message` ("İşleniyor…" when empty); `fraction` < 0 shows a moving bar.
  void setBusy(const QString& message, double fraction = -1);
  void setProgress(double fraction);
  void clearBusy();
  bool isBusy() const { return busy_; }
  // Scrolls the page so that `child`'s top shows, the layout brought up to date first.
  void revealTop(QWidget* child);

 private:
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* contentLayout_;
  QFrame* busyBar_;
  QLabel* busyLabel_;
  QProgressBar* progress_;
  bool busy_ = false;
};

// The teal-tinted information box with an icon.
QFrame* transferInfoBox(const QString& text, QWidget* parent);
// A section heading.
QLabel* transferHeading(const QString& text, QWidget* parent);
// A full-width filled teal button.
QPushButton* transferFilledButton(const QString& text, QWidget* parent);
QPushButton* transferOutlinedButton(const QString& text, QWidget* parent);
// Puts `glyph` before the button's label, in its label's colour for the variant it has now
// (filled or outlined), following the theme.
void setTransferButtonGlyph(QPushButton* button, Glyph glyph);

// Shows `text` on the root messenger, when there is one.
void transferSnackBar(const MessengerKey& messenger, const QString& text);

}  // namespace zentrova
