/*
 * Builds the card for one feedback message: a title with a close button, the sender email when
 * there is one, the date, the selectable message text, an optional screenshot block and a read
 * toggle. For a screenshot, the constructor checks the address with services_.isAllowedImage
 * before it loads the picture or enables opening it. A placeholder label stands in until showImage
 * swaps in the decoded picture and fills imageBytes_, which restyle and openFullscreen test.
 * Deleting runs as a confirmation, then deleteMedia(true), then the file service delete, then
 * inbox removeImage, then reject; failDelete restores the button after any failure.
 * FeedbackImageViewer shows the same bytes in a zoomable, pannable view over a dimmed window.
 */
#include "features/settings/presentation/feedback_detail_dialog.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/data/error_text.h"
#include "core/kit/flow_layout.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"

namespace zentrova {

namespace {

// A picture scaled to fit its box, centred, with rounded corners; a click opens it.
class FitImage : public QLabel {
 public:
  FitImage(const QImage& image, std::function<void()> onClick, QWidget* parent)
      : QLabel(parent), image_(image), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The picture keeps its aspect ratio inside the widget: an 800×400 image in a 300×260 label
    // scales to 300×150, so target is (0, 55, 300, 150).
    const QSize s = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(target), 10, 10);
    // The clip is the rounded rect of the drawn picture, not of the widget, so the corners round
    // on the image itself even when it is letterboxed.
    p.setClipPath(clip);
    p.drawImage(target, image_);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only a left-button release still inside the widget counts, so pressing and then dragging out
    // cancels the click; an empty onClick_ is skipped.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onClick_) onClick_();
  }

 private:
  QImage image_;
  std::function<void()> onClick_;
};

class ZoomView : public QGraphicsView {
 public:
  using QGraphicsView::QGraphicsView;

 protected:
  void wheelEvent(QWheelEvent* e) override {
    // Each wheel event scales by a fixed 1.15 step in or out, whatever the size of the delta: two
    // steps in give about 1.32.
    const qreal factor = e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
    scale(factor, factor);
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Key_Equal is accepted alongside Key_Plus so zooming in works without Shift; any other key
    // falls through to the base view for scrolling.
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) return scale(1.15, 1.15);
    if (e->key() == Qt::Key_Minus) return scale(1 / 1.15, 1 / 1.15);
    QGraphicsView::keyPressEvent(e);
  }
};

// The font is derived from the parent's font, so parent must not be null.
QLabel* label(const QString& text, QWidget* parent, qreal px, int weight) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

// Null labels are skipped because email_ exists only for a non-empty sender email, and
// deleteError_ only for an item with an image.
void colourText(QLabel* label, const QColor& color) {
  if (label) label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

}  // namespace

FeedbackDetailDialog::FeedbackDetailDialog(FeedbackItem item, FeedbackServices services, QWidget* from)
    : item_(std::move(item)), services_(std::move(services)) {
  setObjectName(QStringLiteral("feedbackDetail"));
  // The card scrolls it where the window is short; the card gives the inner space.
  QWidget* body = this;
  // The layout sits directly on this widget with no margins; the surrounding card supplies the
  // padding.
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);

  auto* head = new QHBoxLayout;
  auto* title = label(item_.businessLabel(), body, 22, QFont::ExtraBold);
  title->setObjectName(QStringLiteral("detailTitle"));
  head->addWidget(title, 1);
  auto* close = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), true, body);
  close->setObjectName(QStringLiteral("detailClose"));
  // Closing goes through reject, which pops the overlay route rather than hiding this widget.
  close->setOnClick([this] { reject(); });
  head->addWidget(close, 0, Qt::AlignTop);
  col->addLayout(head);
  if (!item_.senderEmail.isEmpty()) {
    email_ = label(item_.senderEmail, body, 14, QFont::Normal);
    email_->setObjectName(QStringLiteral("detailEmail"));
    col->addWidget(email_);
  }
  date_ = label(item_.dateText(), body, 12, QFont::Normal);
  date_->setObjectName(QStringLiteral("detailDate"));
  col->addWidget(date_);
  auto* message = label(item_.message, body, 15, QFont::Normal);
  message->setObjectName(QStringLiteral("detailMessage"));
  message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  col->addSpacing(6);
  col->addWidget(message);

  if (item_.hasImage()) {
    col->addSpacing(8);
    // The placeholder starts out showing the failure text, so it stays as it is if the load never
    // answers, is not allowed, or cannot be decoded.
    image_ = new QLabel(imageFailedText(), body);
    image_->setObjectName(QStringLiteral("detailImage"));
    image_->setAlignment(Qt::AlignCenter);
    // 100 px while waiting; showImage replaces it with a 260 px picture.
    image_->setFixedHeight(100);
    col->addWidget(image_);

    auto* buttons = new QWidget(body);
    auto* flow = new FlowLayout(buttons, 8, 8);
    fullscreen_ = new KitButton(QStringLiteral("Tam Ekran"), KitButton::Variant::Outlined, buttons);
    fullscreen_->setObjectName(QStringLiteral("detailFullscreen"));
    fullscreen_->setGlyph(Glyph::ZoomIn);
    fullscreen_->setOnClick([this] { openFullscreen(); });
    flow->addWidget(fullscreen_);
    open_ = new KitButton(QStringLiteral("İndir / Yeni Sekmede Aç"), KitButton::Variant::Outlined, buttons);
    open_->setObjectName(QStringLiteral("detailOpen"));
    open_->setGlyph(Glyph::Download);
    open_->setOnClick([this] { openInBrowser(); });
    flow->addWidget(open_);
    delete_ = new KitButton(QStringLiteral("Medyayı Sil"), KitButton::Variant::Outlined, buttons);
    delete_->setObjectName(QStringLiteral("detailDelete"));
    delete_->setProperty("danger", true);
    delete_->setGlyph(Glyph::Delete);
    delete_->setOnClick([this] { deleteMedia(); });
    flow->addWidget(delete_);
    col->addWidget(buttons);
    // Hidden until failDelete puts a reason in it.
    deleteError_ = label(QString(), body, 13, QFont::Normal);
    deleteError_->setObjectName(QStringLiteral("detailDeleteError"));
    deleteError_->hide();
    col->addWidget(deleteError_);

    // The sender wrote the address: only the file service's own are requested or opened.
    imageAllowed_ = services_.isAllowedImage && services_.isAllowedImage(QUrl(item_.imageUrl, QUrl::StrictMode));
    // Fullscreen needs decoded bytes, so it stays disabled until showImage succeeds, even for an
    // allowed address.
    fullscreen_->setEnabled(false);
    open_->setEnabled(imageAllowed_);
    if (imageAllowed_ && services_.loadImage) {
      // The load answers later; the QPointer becomes null if the dialog was deleted meanwhile, and
      // the callback then does nothing.
      QPointer<FeedbackDetailDialog> guard(this);
      services_.loadImage(item_.imageUrl, this, [guard](const QByteArray& bytes) {
        if (guard) guard->showImage(bytes);
      });
    }
  }

  auto* readRow = new QHBoxLayout;
  readRow->addStretch();
  // The label names the opposite of item_.read as it was when the dialog opened.
  auto* read = new KitButton(item_.read ? QStringLiteral("Okunmadı işaretle") : QStringLiteral("Okundu"),
                             KitButton::Variant::Text, body);
  read->setObjectName(QStringLiteral("detailRead"));
  read->setGlyph(item_.read ? Glyph::MarkEmailUnread : Glyph::MarkEmailRead);
  read->setOnClick([this] { toggleRead(); });
  readRow->addWidget(read);
  col->addSpacing(8);
  col->addLayout(readRow);
  // The colours of the page it opens from (its theme) until it is in its window.
  restyle(kit::colorsOf(from ? from : this));
}

// The base handler runs first; restyle then reads this widget's own colours now that it sits in
// its window.
void FeedbackDetailDialog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A theme switch while it is open.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle(kit::colorsOf(this));
}

// Only the placeholder gets the fill style: once imageBytes_ is set, image_ is a FitImage that
// paints itself.
void FeedbackDetailDialog::restyle(const kit::KitColors& colors) {
  colourText(email_, colors.neutralText);
  colourText(date_, colors.hintText);
  colourText(deleteError_, QColor::fromRgba(colors.scheme->error));
  // The box that stands in for the picture until it comes.
  if (image_ && imageBytes_.isEmpty())
    image_->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; color: %2;")
                              .arg(colors.neutralFill.name(), colors.neutralText.name()));
}

// Without a source widget, or when it has no window, nothing is shown and null is returned;
// otherwise the content is returned so callers can drive it.
FeedbackDetailDialog* FeedbackDetailDialog::open(FeedbackItem item, FeedbackServices services, QWidget* from) {
  if (!from || !from->window()) return nullptr;
  auto* content = new FeedbackDetailDialog(std::move(item), std::move(services), from);
  auto* dialog = new OverlayDialog(from->window(), content);
  dialog->open();
  return content;
}

// Pops the nearest overlay route holding this widget, which closes the surrounding OverlayDialog.
void FeedbackDetailDialog::reject() { OverlayRoute::popNearest(this); }

void FeedbackDetailDialog::showImage(const QByteArray& bytes) {
  const QImage image = QImage::fromData(bytes);
  if (image.isNull() || !image_) return;  // "Görsel yüklenemedi" stays
  imageBytes_ = bytes;
  // The picture is parented like the placeholder, and a click on it opens the fullscreen viewer.
  auto* fit = new FitImage(image, [this] { openFullscreen(); }, image_->parentWidget());
  fit->setObjectName(QStringLiteral("detailImage"));
  fit->setFixedHeight(260);
  // replaceWidget keeps the same slot in the column; the placeholder is freed with deleteLater
  // rather than deleted at once.
  image_->parentWidget()->layout()->replaceWidget(image_, fit);
  image_->deleteLater();
  // image_ now points at the picture, and because imageBytes_ is already set, later restyles leave
  // it alone.
  image_ = fit;
  fullscreen_->setEnabled(true);
}

void FeedbackDetailDialog::openFullscreen() {
  // Nothing has loaded yet, so there is nothing to show.
  if (imageBytes_.isEmpty()) return;
  auto* viewer = new FeedbackImageViewer(imageBytes_, this);
  // Each call makes a new viewer that frees itself when closed; open() shows it window-modal
  // without blocking.
  viewer->setAttribute(Qt::WA_DeleteOnClose);
  viewer->open();
}

void FeedbackDetailDialog::openInBrowser() {
  const QUrl url(item_.imageUrl, QUrl::StrictMode);
  // A direct call is held to the same address check as the button; the URL is parsed before the
  // check but used only after it.
  if (!imageAllowed_ || !services_.openUrl) return;
  kit::invokeSafely([&] { services_.openUrl(url); }, "open feedback image");
}

// item_ is never updated, so every click writes the same value: a message opened as read is set
// unread each time. A failing write is swallowed and nothing on screen changes.
void FeedbackDetailDialog::toggleRead() {
  // Flips the value the message had when opened; the dialog stays as it is.
  try {
    services_.inboxRepository().setRead(item_.id, !item_.read);
  } catch (...) {
  }
}

// Clears the busy flag and restores the button's text and icon so another attempt can be made,
// then shows the reason under the buttons.
void FeedbackDetailDialog::failDelete(const QString& reason) {
  deleting_ = false;
  delete_->setEnabled(true);
  delete_->setText(QStringLiteral("Medyayı Sil"));
  delete_->setGlyph(Glyph::Delete);
  deleteError_->setText(QStringLiteral("Medya silinemedi: ") + reason);
  deleteError_->show();
}

void FeedbackDetailDialog::deleteMedia(bool confirmed) {
  // A second call while a delete is running returns at once, and so does a dialog without an
  // image, where delete_ is null.
  if (deleting_ || !delete_) return;
  if (!confirmed) {
    // Over the window, above this dialog; the lock that closes the window's overlays closes both.
    QPointer<FeedbackDetailDialog> guard(this);
    // The confirmation re-enters this method with confirmed set; the guard drops the answer if the
    // dialog was deleted while it was open.
    openChoiceDialog(this, QStringLiteral("Medyayı Sil"),
                     QStringLiteral("Bu ekran görüntüsü sunucudan tamamen silinecek. Emin misin?"),
                     QStringLiteral("Vazgeç"), QStringLiteral("Sil"), true, [guard](bool yes) {
                       if (guard && yes) guard->deleteMedia(true);
                     });
    return;
  }
  // The busy flag is set before any service call, so clicks during the request return at the first
  // check.
  deleting_ = true;
  delete_->setEnabled(false);
  delete_->setText(QStringLiteral("Siliniyor…"));
  delete_->setGlyph(std::nullopt);
  deleteError_->hide();

  const auth::AuthState user = services_.currentUser ? services_.currentUser() : auth::AuthState();
  // With no user, or a user with an empty id token, the request is never made and the button comes
  // back with the sign-in reason.
  if (!user || user->idToken().isEmpty()) return failDelete(QStringLiteral("Giriş yapmış olman gerekiyor."));
  QPointer<FeedbackDetailDialog> guard(this);
  try {
    // The result arrives later, possibly after the dialog has gone, so everything inside goes
    // through the guard.
    services_.fileService().deleteFeedbackImage(item_.id, user->idToken(), [guard](const DeleteResult& result) {
      if (!guard) return;
      // The address goes only once the file is gone, so a kept file is never orphaned.
      if (!result.gone()) return guard->failDelete(result.reason());
      try {
        // Removing the address from the inbox is the second step; if it throws, the button comes
        // back with that error and the dialog stays open.
        guard->services_.inboxRepository().removeImage(guard->item_.id);
      } catch (...) {
        return guard->failDelete(errorText(std::current_exception()));
      }
      guard->reject();  // done: the dialog closes
    });
  } catch (...) {
    // A throw from starting the request is reported the same way as a failed result.
    failDelete(errorText(std::current_exception()));
  }
}

FeedbackImageViewer::FeedbackImageViewer(const QByteArray& bytes, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("feedbackImageViewer"));
  setWindowTitle(QStringLiteral("Ekran Görüntüsü"));
  // Frameless and translucent, so paintEvent alone draws the dimmed backdrop.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  QWidget* host = parent ? parent->window() : nullptr;
  // When the parent's window is itself hosted in another widget, the viewer climbs one level to
  // that widget's window; with no parent it uses a 1024×768 rect.
  if (host && host->parentWidget()) host = host->parentWidget()->window();
  setGeometry(host ? host->geometry() : QRect(0, 0, 1024, 768));

  auto* layout = new QVBoxLayout(this);
  // The 16 px margin is the dimmed strip a click closes the viewer through.
  layout->setContentsMargins(16, 16, 16, 16);
  auto* view = new ZoomView(this);
  view_ = view;
  view->setObjectName(QStringLiteral("viewerView"));
  view->setDragMode(QGraphicsView::ScrollHandDrag);
  view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  view->setRenderHint(QPainter::SmoothPixmapTransform);
  view->setFrameShape(QFrame::NoFrame);
  view->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* scene = new QGraphicsScene(view);
  QPixmap pixmap;
  // Bytes that do not load as a pixmap leave the scene empty, and the viewer shows only the
  // backdrop.
  if (pixmap.loadFromData(bytes)) scene->addPixmap(pixmap);
  view->setScene(scene);
  layout->addWidget(view);
  // fitInView needs the view's final size, which exists only after the dialog is laid out and
  // shown, so the fit is posted to run later.
  QMetaObject::invokeMethod(
      this,
      [view, scene] {
        if (!scene->items().isEmpty()) view->fitInView(scene->itemsBoundingRect(), Qt::KeepAspectRatio);
      },
      Qt::QueuedConnection);
}

void FeedbackImageViewer::mousePressEvent(QMouseEvent* event) {
  // view_ is a direct child, so its geometry and the event position share coordinates; a press
  // outside it, in the margin, closes the viewer.
  if (!view_->geometry().contains(event->pos())) return reject();
  QDialog::mousePressEvent(event);
}

void FeedbackImageViewer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Black at alpha 200 of 255 dims the window behind it.
  p.fillRect(rect(), QColor(0, 0, 0, 200));
}

}  // namespace zentrova
