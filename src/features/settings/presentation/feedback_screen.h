#pragma once

#include <QWidget>
#include <optional>

#include "features/settings/application/feedback_image.h"
#include "features/settings/presentation/feedback_services.h"

class QLabel;
class QPlainTextEdit;

namespace zentrova {

class KitButton;
class KitIconButton;
class CircularProgressIndicator;

// "Geri Bildirim Gönder": a message to the makers with one optional screenshot. The message
// is written under the business and, for a signed-in user, for the administrator; the
// screenshot goes to the file service afterwards.
class FeedbackScreen : public QWidget {
 public:
  explicit FeedbackScreen(FeedbackServices services, QWidget* parent = nullptr);

 protected:
  // The message takes the keyboard: what is typed goes into it, and Return never reaches the
  // back button (which would leave the page and what was typed).
  void showEvent(QShowEvent* event) override;

 public:
  static QString imageFailedText() {
    return QStringLiteral(
        "Mesaj gönderildi ama ekran görüntüsü yüklenemedi (sunucuya ulaşılamadı olabilir). Mesajın kendisi iletildi.");
  }

  // The picker, then the image read and prepared on a worker.
  void pickImage();
  // Takes a picked file (what the picker hands over).
  void attachImageFile(const QString& path);
  void removeImage();
  void send();

  bool isSending() const { return sending_; }
  bool isSent() const { return sent_; }
  const std::optional<FeedbackScreenshot>& screenshot() const { return screenshot_; }

 private:
  void render();
  void finishSend(bool imageFailed);
  void showSnack(const QString& text);

  FeedbackServices services_;
  QPlainTextEdit* message_;
  KitButton* attach_;
  QWidget* preview_;
  QLabel* previewImage_;
  KitButton* send_;
  CircularProgressIndicator* sendingIndicator_;
  QWidget* sentRow_;
  bool sending_ = false;
  bool sent_ = false;
  bool reading_ = false;
  std::optional<FeedbackScreenshot> screenshot_;
  // The id of the message being sent: a retry after a failure writes the same documents.
  QString pendingId_;
  QString pendingText_;
};

}  // namespace zentrova
