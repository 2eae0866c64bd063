#pragma once

#include <QDialog>

#include "features/settings/data/feedback_item.h"
#include "features/settings/presentation/feedback_services.h"

class QLabel;

namespace zentrova {

class KitButton;
namespace kit {
struct KitColors;
}

// One message as it was when opened: sender, date, text, the screenshot with its actions,
// and the read switch. Removing the screenshot asks first, deletes the file at the service,
// then the address; the dialog closes when both are done. The content of an in-window dialog
// (dimmed window, framed card) that `open` shows over `from`'s window.
class FeedbackDetailDialog : public QWidget {
 public:
  FeedbackDetailDialog(FeedbackItem item, FeedbackServices services, QWidget* from);

  // Opens the dialog over `from`'s window; the dialog owns the content.
  static FeedbackDetailDialog* open(FeedbackItem item, FeedbackServices services, QWidget* from);
  // Closes the dialog.
  void reject();

  static QString imageFailedText() { return QStringLiteral("Görsel yüklenemedi"); }

  void openFullscreen();
  void openInBrowser();
  // Asks, unless `confirmed`.
  void deleteMedia(bool confirmed = false);
  void toggleRead();

  bool isDeleting() const { return deleting_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle(const kit::KitColors& colors);
  void showImage(const QByteArray& bytes);
  void failDelete(const QString& reason);

  FeedbackItem item_;
  FeedbackServices services_;
  bool imageAllowed_ = false;
  bool deleting_ = false;
  QByteArray imageBytes_;
  QLabel* email_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* image_ = nullptr;
  KitButton* fullscreen_ = nullptr;
  KitButton* open_ = nullptr;
  KitButton* delete_ = nullptr;
  QLabel* deleteError_ = nullptr;
};

// The screenshot over the window with 16 pixels to spare, to pan (drag) and zoom (wheel,
// + and -). A click outside it or Esc closes it. An image that cannot be shown shows nothing.
class FeedbackImageViewer : public QDialog {
  Q_OBJECT

 public:
  FeedbackImageViewer(const QByteArray& bytes, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* view_;
};

}  // namespace zentrova
