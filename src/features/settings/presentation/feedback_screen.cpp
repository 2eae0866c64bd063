/*
 * Builds the send-feedback form: a message area, an attach button, a preview with a remove button,
 * a send button with a spinner, and a sent confirmation. The flags reading_, sending_, sent_ and
 * screenshot_ hold the state, and every change is followed by render(), which derives each
 * control's visibility and enabled state from them. Attaching reads and prepares the file off the
 * GUI thread. Sending writes the message under pendingId_ through the feedback repository, uploads
 * any screenshot with the user's id token, attaches the returned URL, and ends in finishSend,
 * which clears the form.
 */
#include "features/settings/presentation/feedback_screen.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QTimer>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/kit/text_area.h"
#include "core/data/error_text.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/popups.h"
#include "core/router/router.h"
#include "core/services/off_thread.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/feedback_page_chrome.h"

namespace zentrova {

namespace {

// A picture filled and cropped into its box, with rounded corners.
class CoverImage : public QLabel {
 public:
  explicit CoverImage(QWidget* parent) : QLabel(parent) {}
  void setImage(const QImage& image) {
    image_ = image;
    update();
  }

 protected:
  // Clipping to the widget's rounded rect keeps the cropped picture inside rounded corners.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(clip);
    if (!image_.isNull()) kit::drawImageCovering(p, image_, QRectF(rect()));
  }

 private:
  QImage image_;
};

// The screenshot's remove button: a dark disc under a white cross, plain on any picture.
class ImageRemoveButton : public KitIconButton {
 public:
  explicit ImageRemoveButton(QWidget* parent)
      : KitIconButton(Glyph::Close, QStringLiteral("Görseli kaldır"), true, parent) {
    setColor(Qt::white);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 160));
      // The disc is 4 px smaller than the shorter side and centred: a 40×40 button gets a 36 px
      // disc at (2, 2).
      const qreal d = std::min(width(), height()) - 4.0;
      p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
    }
    KitIconButton::paintEvent(event);
  }
};

}  // namespace

FeedbackScreen::FeedbackScreen(FeedbackServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("feedbackScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeFeedbackPageBar(this, QStringLiteral("Geri Bildirim Gönder")));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(20, 20, 20, 20);
  auto* column = new QWidget(body);
  // The form stops widening at 640 px, while the outer layout keeps its 20 px margins.
  column->setMaximumWidth(640);
  outer->addWidget(column);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(16);

  auto* intro = new QLabel(QStringLiteral("Öneri, hata bildirimi ya da isteğin ne olursa olsun bize yaz — her geri "
                                          "bildirimi okuyoruz. Bir hata bildiriyorsan ekran görüntüsü eklemen sorunu "
                                          "daha hızlı anlamamızı sağlar."),
                           column);
  intro->setWordWrap(true);
  // The theme's dark grey, read at every paint: a colour fixed here stays dark in the dark theme.
  intro->setForegroundRole(QPalette::PlaceholderText);
  col->addWidget(intro);

  // Grows with its text up to six lines.
  auto* message = new TextArea(3, column);
  message->setMaxLines(6);
  message_ = message;
  message_->setObjectName(QStringLiteral("feedbackMessage"));
  message_->setPlaceholderText(QStringLiteral("Görüşlerini buraya yaz..."));
  col->addWidget(message_);

  attach_ = new KitButton(QStringLiteral("Ekran görüntüsü ekle (opsiyonel)"), KitButton::Variant::Outlined, column);
  attach_->setObjectName(QStringLiteral("feedbackAttach"));
  attach_->setGlyph(Glyph::Image);
  attach_->setOnClick([this] { pickImage(); });
  col->addWidget(attach_, 0, Qt::AlignLeft);

  preview_ = new QWidget(column);
  preview_->setFixedHeight(160);
  // The picture and the remove button share grid cell (0, 0), so the button sits over the
  // picture's top-right corner.
  auto* image = new CoverImage(preview_);
  previewImage_ = image;
  auto* remove = new ImageRemoveButton(preview_);
  remove->setObjectName(QStringLiteral("feedbackRemoveImage"));
  remove->setOnClick([this] { removeImage(); });
  auto* previewLayout = new QGridLayout(preview_);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(image, 0, 0);
  previewLayout->addWidget(remove, 0, 0, Qt::AlignTop | Qt::AlignRight);
  col->addWidget(preview_);

  auto* sendRow = new QHBoxLayout;
  sendRow->setSpacing(10);
  send_ = new KitButton(QStringLiteral("Gönder"), KitButton::Variant::Filled, column);
  send_->setObjectName(QStringLiteral("feedbackSend"));
  send_->setOnClick([this] { send(); });
  sendRow->addWidget(send_);
  sendingIndicator_ = new CircularProgressIndicator(18, 2.5, column);
  sendRow->addWidget(sendingIndicator_);
  sendRow->addStretch();
  col->addLayout(sendRow);

  sentRow_ = new QWidget(column);
  auto* sent = new QHBoxLayout(sentRow_);
  sent->setContentsMargins(0, 0, 0, 0);
  auto* check = new QLabel(sentRow_);
  check->setPixmap(glyphIcon(Glyph::CheckCircle, QColor(0xFF2E7D32)).pixmap(22, 22));
  sent->addWidget(check);
  auto* sentText = new QLabel(QStringLiteral("Gönderildi, teşekkürler!"), sentRow_);
  sentText->setObjectName(QStringLiteral("feedbackSentText"));
  sent->addWidget(sentText, 1);
  col->addWidget(sentRow_);
  col->addStretch();

  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  // Sets the first visibility: no preview, no spinner and no sent row.
  render();
}

void FeedbackScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QPointer<FeedbackScreen> self(this);
  // Runs after the show has finished, when the window has already placed its own focus.
  QTimer::singleShot(0, this, [self] {
    // Skipped if the page was deleted or hidden in the meantime, or if the message area is
    // disabled.
    if (!self || !self->isVisible() || !self->message_->isEnabled()) return;
    // A control of the page chosen meanwhile keeps the keyboard; the back button, where the
    // window puts it on its own, does not.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && self->isAncestorOf(focus) && focus->objectName() != QLatin1String("feedbackBack")) return;
    self->message_->setFocus(Qt::OtherFocusReason);
  });
}

void FeedbackScreen::render() {
  attach_->setVisible(!screenshot_);
  // Attaching again is blocked while a file is being read, and the button is hidden altogether
  // while a screenshot is held.
  attach_->setEnabled(!reading_);
  preview_->setVisible(screenshot_.has_value());
  // The held bytes are decoded again on every render while a screenshot is attached.
  if (screenshot_) static_cast<CoverImage*>(previewImage_)->setImage(QImage::fromData(screenshot_->bytes));
  send_->setEnabled(!sending_);
  send_->setText(sending_ ? QStringLiteral("Gönderiliyor…") : QStringLiteral("Gönder"));
  // While sending, the progress circle stands for the icon.
  send_->setGlyph(sending_ ? std::nullopt : std::optional<Glyph>(Glyph::Send));
  sendingIndicator_->setVisible(sending_);
  sentRow_->setVisible(sent_);
}

void FeedbackScreen::showSnack(const QString& text) {
  // A four-second snack bar, shown only when a messenger is currently available.
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(SnackBar(text, 4000));
}

void FeedbackScreen::pickImage() {
  // Ignored while an earlier file is still being read.
  if (reading_) return;
  QPointer<FeedbackScreen> self(this);
  // The picker may answer after the page is gone; an empty path means nothing was chosen.
  auto chosen = [self](const QString& path) {
    if (self && !path.isEmpty()) self->attachImageFile(path);
  };
  // An injected picker returns its path directly; otherwise the file dialog hands it to the
  // callback.
  if (services_.pickImageFile)
    chosen(services_.pickImageFile(this));
  else
    pickFileToOpen(this, QStringLiteral("Ekran görüntüsü seç"),
                   QStringLiteral("Görseller (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"), chosen);
}

void FeedbackScreen::attachImageFile(const QString& path) {
  reading_ = true;
  render();
  // Both levels of the optional must hold a value; anything else shows the snack and leaves an
  // earlier screenshot in place.
  runOffGuiThread<std::optional<FeedbackScreenshot>>(
      this, [path] { return prepareFeedbackScreenshot(path); },
      [this](std::optional<std::optional<FeedbackScreenshot>> shot) {
        reading_ = false;
        if (shot && *shot)
          screenshot_ = **shot;
        else
          showSnack(QStringLiteral("Görsel açılamadı"));  // an attached one stays
        render();
      });
}

void FeedbackScreen::removeImage() {
  screenshot_.reset();
  render();
}

void FeedbackScreen::send() {
  const QString text = message_->toPlainText().trimmed();
  // Blank or whitespace-only text does nothing, and so does a second press while sending.
  if (text.isEmpty() || sending_) return;
  // The id stays the same while the text is unchanged, so sending "hi", failing and retrying "hi"
  // writes the same documents; editing to "hi!" gets a new id.
  if (text != pendingText_ || pendingId_.isEmpty()) {
    pendingId_ = docstore::generateDocumentId();
    pendingText_ = text;
  }
  sending_ = true;
  render();

  bool platformWritten = false;
  try {
    // A false result means the screenshot is not uploaded, and the send finishes as successful.
    platformWritten = services_.feedbackRepository().send(
        {text, services_.businessId ? services_.businessId() : std::nullopt,
         services_.businessName ? services_.businessName() : std::nullopt},
        pendingId_);
  } catch (...) {
    // On a throw the form keeps its text, screenshot and pending id, so a retry reuses them.
    sending_ = false;
    render();
    showSnack(QStringLiteral("Gönderilemedi: ") + errorText(std::current_exception()));
    return;
  }

  // A copy is taken so that removing the screenshot during the upload does not change what is
  // sent.
  const std::optional<FeedbackScreenshot> shot = screenshot_;
  if (!platformWritten || !shot) {
    // Without a signed-in user an attached screenshot is dropped unsent.
    QTimer::singleShot(0, this, [this] { finishSend(false); });
    return;
  }
  // Copied because finishSend clears pendingId_ before the upload may answer.
  const QString id = pendingId_;
  const auto logFailure = [](const QString& error) {
    qWarning("%s", qPrintable(QStringLiteral("Geri bildirim görseli yüklenemedi: ") + error));
  };
  const auth::AuthState user = services_.currentUser ? services_.currentUser() : auth::AuthState();
  if (!user || user->idToken().isEmpty()) {
    logFailure(QStringLiteral("Giriş yapmış olman gerekiyor."));
    // The message went out but the screenshot could not, so the form finishes with the
    // image-failure snack.
    QTimer::singleShot(0, this, [this] { finishSend(true); });
    return;
  }
  // The writes finish even when the page has gone meanwhile; only the page's part is skipped.
  QPointer<FeedbackScreen> guard(this);
  // The callback holds its own copy of the repository factory, so attaching the URL does not need
  // the page.
  const std::function<FeedbackRepository()> repository = services_.feedbackRepository;
  try {
    services_.fileService().uploadFeedbackImage(
        id, user->idToken(), shot->bytes, shot->mimeType,
        [guard, repository, id, logFailure](const UploadResult& result) {
          bool failed = true;
          if (result.ok()) {
            try {
              repository().attachImage(id, result.url);
              failed = false;
            } catch (...) {
              logFailure(errorText(std::current_exception()));
            }
          } else if (!result.declined) {
            logFailure(result.error);
          }
          // Only the page's part, clearing the form and the snack, depends on the page still
          // existing.
          if (guard) guard->finishSend(failed);
        });
  } catch (...) {
    logFailure(errorText(std::current_exception()));
    // A synchronous throw from starting the upload finishes the send the same way as a failed
    // upload.
    QTimer::singleShot(0, this, [this] { finishSend(true); });
  }
}

// Clears the pending id and text along with the form, so the next message gets a fresh id; nothing
// in this file sets sent_ back to false, so the sent row stays visible.
void FeedbackScreen::finishSend(bool imageFailed) {
  sending_ = false;
  sent_ = true;
  screenshot_.reset();
  pendingId_.clear();
  pendingText_.clear();
  message_->clear();
  render();
  if (imageFailed) showSnack(imageFailedText());
}

}  // namespace zentrova
