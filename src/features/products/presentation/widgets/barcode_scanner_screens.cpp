/*
 * Builds two full-window scanner pages on OverlayRoute: a single scanner that returns the first
 * code it reads, and a continuous scanner that passes each code to a ContinuousScanController and
 * returns the scanned cart lines. Both share ScannerPage, which handles Esc and Alt+Left, sends
 * printable keys into one manual-entry dialog, and slides the page body in while fading it. Each
 * page creates its camera backend in its constructor; the show functions then present the page and
 * call startCamera, which connects the backend's callbacks through QPointer guards. Every way of
 * closing ends in the page's finished(), which stops the backend and calls `done` once at most.
 * handleTypedScan runs one typed code through a controller with no page at all.
 */
#include "features/products/presentation/widgets/barcode_scanner_screens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"
#include "core/services/scan_sound.h"
#include "core/text/formatters.h"
#include "features/products/presentation/widgets/scanner_widgets.h"

namespace zentrova {

namespace {

// The torch: a bolt (the icon does not follow the torch's state).
class FlashButton : public QAbstractButton {
 public:
  // The size is fixed at 40x40 because the bolt's hard-coded points (x 13 to 27, y 8 to 32) are
  // laid out for that box.
  explicit FlashButton(QColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setToolTip(QStringLiteral("Flaş"));
    setAccessibleName(QStringLiteral("Flaş"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With StrongFocus the button can take keyboard focus, so focus gets the same 12 % tint as
    // hover and stays visible.
    if (underMouse() || hasFocus()) p.fillRect(rect(), kit::withAlpha(color_, 0.12));
    QPolygonF bolt;
    bolt << QPointF(22, 8) << QPointF(13, 22) << QPointF(19, 22) << QPointF(17, 32) << QPointF(27, 17)
         << QPointF(21, 17) << QPointF(23, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawPolygon(bolt);
  }

 private:
  QColor color_;
};

KitIconButton* iconButton(Glyph glyph, const QString& tip, const QColor& color, QWidget* parent) {
  // The tooltip text also becomes the accessible name, so a screen reader reads the same label the
  // tooltip shows.
  auto* b = new KitIconButton(glyph, tip, false, parent);
  b->setColor(color);
  b->setAccessibleName(tip);
  return b;
}

bool isPrintableKey(const QKeyEvent* event) {
  // Ctrl, Alt and Meta mark a shortcut, not typing. Shift is allowed so capitals count: Shift+A
  // gives "A" and is printable, Ctrl+V is not, and Space is rejected by the isSpace check below.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace();
}

// A scanner page: a layer over the whole window, above the shell and every sheet. Esc and
// Alt+Left leave it with no result; printable keys open the manual entry with them in.
class ScannerPage : public OverlayRoute {
 public:
  explicit ScannerPage(QWidget* window) : OverlayRoute(window) {
    // Clear and not dismissible: the body covers the whole rect, and a stray click must not close
    // the scanner.
    setBarrierColor(Qt::transparent);
    setBarrierDismissible(false);
    setObjectName(QStringLiteral("barcodeScannerPage"));
  }

  void openPage() {
    // The exit curve is set before presenting so that a pop at any later point uses 200 ms
    // InCubic.
    setExit(200, QEasingCurve::InCubic);
    present(250, QEasingCurve::OutCubic);
  }

 protected:
  // Opens "Barkodu Elle Gir" and returns its field.
  virtual QLineEdit* openManualDialog(const QString& initial) = 0;

  // One manual entry at a time: keys that reach the page while it is open (a wedge scanner
  // typing faster than focus moves) go on in its field instead of opening another.
  void openManualEntry(const QString& initial) {
    if (manualEntryOpen()) {
      // The key goes in at the field's cursor, and focus moves back so that the keys after it
      // reach the field directly.
      manualField_->insert(initial);
      manualField_->setFocus(Qt::OtherFocusReason);
      return;
    }
    // manualField_ is a QPointer, so it clears itself once the dialog's field is destroyed and a
    // later key opens a fresh dialog.
    manualField_ = openManualDialog(initial);
  }

  // A dialog on its way out takes no more keys.
  bool manualEntryOpen() const {
    // The walk stops at the nearest OverlayRoute above the field, so only that dialog's own
    // presence decides. A null field, or a field with no route above it, counts as closed.
    for (QWidget* w = manualField_; w; w = w->parentWidget())
      if (auto* route = dynamic_cast<OverlayRoute*>(w)) return route->isPresent();
    return false;
  }
  QWidget* body() const { return body_; }
  void setBody(QWidget* body) {
    body_ = body;
    // Lays the body out at once for the current progress, so a body set partway through the entry
    // animation does not wait for the next frame.
    layoutSurface(progress());
  }

  QRect surfaceRect() const override { return rect(); }
  void layoutSurface(qreal progress) override {
    if (!body_) return;
    // Worked example at width 800: progress 0 gives dx 200 and opacity 0, progress 0.5 gives dx
    // 100 and opacity 0.5, and progress 1 gives dx 0 and full opacity.
    const int dx = static_cast<int>((1.0 - progress) * width() * 0.25);
    body_->setGeometry(rect().translated(dx, 0));
    body_->setWindowOpacity(progress);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Only an unmodified Esc or Alt+Left counts as back, so Shift+Esc and a bare Left key fall
    // through to the base handler.
    const bool back = (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (back) {
      event->accept();
      // pop() here carries no value, which each page's finished() reports as no result.
      pop();
      return;
    }
    // Once the exit animation has begun the page is no longer present, so keys typed during it do
    // not open a dialog.
    if (isPresent() && isPrintableKey(event)) {
      event->accept();
      openManualEntry(event->text());
      return;
    }
    OverlayRoute::keyPressEvent(event);
  }

 private:
  QWidget* body_ = nullptr;
  QPointer<QLineEdit> manualField_;
};

// The camera area: the picture, or the error view once the backend cannot run.
class CameraArea : public QWidget {
 public:
  CameraArea(QSize frameSize, std::function<void()> manualEntry, QWidget* parent)
      : QWidget(parent), manualEntry_(std::move(manualEntry)) {
    // The stack starts with the camera view alone; the error view is added only when a failure
    // arrives.
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    view_ = new ScannerCameraView(frameSize, this);
    stack_->addWidget(view_);
  }
  ScannerCameraView* view() const { return view_; }
  void showFailure(const camera::ScannerFailure& failure) {
    // Only the first failure is shown; any later one is ignored, so the error view never switches
    // to another kind.
    if (error_) return;
    error_ = new CameraErrorView(failure, manualEntry_, this);
    error_->setObjectName(QStringLiteral("cameraErrorView"));
    stack_->addWidget(error_);
    stack_->setCurrentWidget(error_);
  }
  CameraErrorView* errorView() const { return error_; }

 private:
  std::function<void()> manualEntry_;
  QStackedLayout* stack_;
  ScannerCameraView* view_;
  CameraErrorView* error_ = nullptr;
};

std::unique_ptr<camera::HapticFeedback> makeHaptics(const ScannerServices& services, ScannerCameraView* view) {
  // An injected haptics factory takes priority. Without one, feedback is drawn as a pulse on the
  // camera view, and the guard turns a pulse that arrives after the view is gone into a no-op.
  if (services.haptics) return services.haptics();
  QPointer<ScannerCameraView> guard(view);
  return std::make_unique<camera::CallbackHapticFeedback>([guard](camera::HapticImpact impact) {
    if (guard) guard->pulse(impact);
  });
}

camera::ScannerFacing facingOf(const BarcodeSettings& s) {
  // Any facing setting other than front maps to the back camera.
  return s.cameraFacing == CameraFacing::front ? camera::ScannerFacing::front : camera::ScannerFacing::back;
}

// ---- the single scanner -------------------------------------------------------------------

class SingleScannerPage final : public ScannerPage {
 public:
  SingleScannerPage(QWidget* window, ScannerServices services, std::function<void(const std::optional<QString>&)> done)
      : ScannerPage(window), services_(std::move(services)), done_(std::move(done)) {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("singleScannerBody"));
    body->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(body);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    const kit::KitColors colors = kit::colorsOf(window);
    auto* back = iconButton(Glyph::ArrowBack, QStringLiteral("Geri"), colors.strongText, bar);
    // pop() carries no value here, so done receives std::nullopt.
    back->setOnClick([this] { pop(); });
    row->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Barkod Okut"), bar);
    title->setFont(kit::fontPx(font(), 20, QFont::DemiBold));
    row->addWidget(title, 1);
    auto* manual = iconButton(Glyph::Keyboard, QStringLiteral("Elle Gir"), colors.strongText, bar);
    manual->setOnClick([this] { openManualEntry({}); });
    row->addWidget(manual);
    auto* flash = new FlashButton(colors.strongText, bar);
    QObject::connect(flash, &QAbstractButton::clicked, this, [this] {
      if (backend_) backend_->toggleTorch();
    });
    row->addWidget(flash);
    column->addWidget(bar);

    // The error view's own manual-entry action opens the same single dialog as the keyboard button
    // does.
    area_ = new CameraArea(QSize(250, 150), [this] { openManualEntry({}); }, body);
    column->addWidget(area_, 1);

    // The card near the bottom edge, over the picture.
    card_ = new QFrame(area_);
    card_->setProperty("card", true);
    card_->setAutoFillBackground(true);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(8);
    auto* hint = new QLabel(QStringLiteral("Barkodu çerçeve içine getir."), card_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(kit::fontPx(font(), 13));
    cardColumn->addWidget(hint);
    auto* fallback = new KitButton(QStringLiteral("Kamera açılmıyor, elle gir"), KitButton::Variant::Outlined, card_);
    fallback->setGlyph(Glyph::Keyboard);
    fallback->setOnClick([this] { openManualEntry({}); });
    cardColumn->addWidget(fallback, 0, Qt::AlignHCenter);
    area_->installEventFilter(this);
    setBody(body);

    // With no backend factory, backend_ stays null. startCamera then shows an unsupported failure,
    // and the torch button does nothing.
    backend_ = services_.backends ? services_.backends() : nullptr;
    haptics_ = makeHaptics(services_, area_->view());
    // Every close from the route goes through finished(), whether it carries a code or not.
    setResultHandler([this](const QVariant& result) { finished(result); });
  }

  ~SingleScannerPage() override {
    // The handler is cleared first so that no later call from the route reaches this page while
    // its members are being destroyed. finished() then reports no result if the page never closed,
    // and does nothing if it already did.
    setResultHandler(nullptr);
    finished(QVariant());
  }

  void startCamera() {
    if (!backend_) {
      showFailure({camera::ScannerFailureKind::unsupported, {}});
      return;
    }
    QPointer<SingleScannerPage> guard(this);
    // Handlers are set before start() so that no early frame or failure is lost. Each one checks
    // the guard, so a callback arriving after the page is deleted does nothing.
    backend_->setHandlers({[guard](const QImage& frame) {
                             if (guard) guard->area_->view()->setPicture(frame);
                           },
                           [guard](const QStringList& codes) {
                             if (guard) guard->onDetect(codes);
                           },
                           [guard](const camera::ScannerFailure& failure) {
                             if (guard) guard->showFailure(failure);
                           },
                           [guard](const QString& notice) {
                             if (guard) guard->area_->view()->showNotice(notice);
                           }});
    // The torch starts on only when the flash mode setting is on; the bolt button toggles it after
    // that.
    backend_->start(facingOf(services_.settings), services_.settings.flashMode == BarcodeFlashMode::on);
  }

 protected:
  QLineEdit* openManualDialog(const QString& initial) override {
    QPointer<SingleScannerPage> guard(this);
    return openManualBarcodeDialog(this, QStringLiteral("Tamam"), initial, [guard](const std::optional<QString>& code) {
      // A cancelled or empty entry is ignored and leaves the scanner open. A code that arrives
      // after the page began closing is dropped. A non-empty code closes the page with that code
      // as its result.
      if (!guard || !guard->isPresent() || !code || code->isEmpty()) return;
      guard->pop(*code);
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The card's position depends on the area's size, so every resize of the area places it again.
    if (watched == area_ && event->type() == QEvent::Resize) placeCard();
    return ScannerPage::eventFilter(watched, event);
  }

 private:
  // The error view takes the camera's place under the card: the hint and the way to type
  // the code stay in view.
  void showFailure(const camera::ScannerFailure& failure) {
    area_->showFailure(failure);
    placeCard();
  }

  void placeCard() {
    // Worked example, area 800x600 with a card hint height of 100: w = min(768, 420) = 420, x =
    // (800 - 420) / 2 = 190 and top = 600 - 100 - 24 = 476. In a 300 px wide area, w = 268 and x =
    // 16.
    const int w = std::min(area_->width() - 32, 420);
    const QSize hint = card_->sizeHint();
    const int top = area_->height() - hint.height() - 24;
    card_->setGeometry((area_->width() - w) / 2, top, w, hint.height());
    // raise() keeps the card above the error view, which is added to the stack after the card was
    // created.
    card_->raise();
    // In the example above the error view gets a bottom inset of 600 - 476 = 124, so its content
    // stays clear of the card.
    if (CameraErrorView* error = area_->errorView()) error->setBottomInset(area_->height() - top);
  }

  void onDetect(const QStringList& codes) {
    // handled_ latches, so only the first usable detection closes the page; the backend may report
    // more codes before it stops, and those are ignored.
    if (handled_ || !isPresent()) return;
    // Only the first code of a detection is used. An empty list or an empty first code is skipped
    // without latching, so scanning goes on.
    if (codes.isEmpty() || codes.first().isEmpty()) return;
    handled_ = true;
    // The beep and the haptic pulse each run through kit::invokeSafely under their own label,
    // separately from the pop that follows.
    if (services_.scanSound) kit::invokeSafely([&] { services_.scanSound->playIfEnabled(); }, "scan beep");
    if (services_.settings.vibrateOnScan && haptics_)
      kit::invokeSafely([&] { haptics_->impact(camera::HapticImpact::medium); }, "haptic");
    pop(codes.first());
  }

  void finished(const QVariant& result) {
    // Both the result handler and the destructor call this method; closed_ lets only the first
    // call act.
    if (closed_) return;
    closed_ = true;
    if (backend_) backend_->stop();
    // done_ is moved out and cleared before it is called, so a callback that leads back into
    // finished() cannot call it a second time.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done)
      kit::invokeSafely([&] { done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt); },
                        "scanner result");
  }

  ScannerServices services_;
  std::function<void(const std::optional<QString>&)> done_;
  CameraArea* area_ = nullptr;
  QFrame* card_ = nullptr;
  std::unique_ptr<camera::ScannerBackend> backend_;
  std::unique_ptr<camera::HapticFeedback> haptics_;
  bool handled_ = false;
  bool closed_ = false;
};

// ---- the continuous scanner ---------------------------------------------------------------

// The translucent bar over the picture.
class DimBar : public QWidget {
 public:
  DimBar(qreal alpha, QWidget* parent) : QWidget(parent), alpha_(alpha) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // At an alpha of 0.35 the fill is black with an alpha of 89 (0.35 * 255 = 89.25, truncated).
    p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(alpha_ * 255)));
  }

 private:
  qreal alpha_;
};

// The bottom sheet: rounded top corners, a drag handle that moves it between 20 % and 75 %.
class ScanSheet : public QWidget {
 public:
  // The fractions are the share of the parent's height the sheet covers; setFraction clamps every
  // value into the range from kMin to kMax.
  static constexpr qreal kInitial = 0.32, kMin = 0.20, kMax = 0.75;

  ScanSheet(std::function<void()> moved, QWidget* parent) : QWidget(parent), moved_(std::move(moved)) {
    setObjectName(QStringLiteral("scanSheet"));
  }
  qreal fraction() const { return fraction_; }
  void setFraction(qreal f) {
    fraction_ = std::clamp(f, kMin, kMax);
    // moved_ lets the page place its children again whenever the sheet's height changes.
    if (moved_) moved_();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainterPath path;
    // The rounded rect reaches 20 px below the widget, so its bottom corners are clipped away and
    // only the top corners show rounded.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 20, 20);
    QPainter p(this);
    const kit::KitColors c = kit::paintSurface(p, this, path);
    p.setPen(Qt::NoPen);
    p.setBrush(c.neutralBorder);
    p.drawRoundedRect(QRectF(width() / 2.0 - 20, 8, 40, 4), 2, 2);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only a press in the top 28 px, the band around the handle drawn at y 8, starts a drag.
    if (e->position().y() <= 28) {
      dragging_ = true;
      grabY_ = e->globalPosition().y();
      grabFraction_ = fraction_;
      e->accept();
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!dragging_ || !parentWidget() || parentWidget()->height() <= 0) return;
    // Global coordinates are used because the sheet itself moves during the drag. Worked example,
    // parent 1000 px high and grab fraction 0.32: dragging up 100 px gives 0.42, and dragging up
    // 600 px gives 0.92, which clamps to 0.75.
    setFraction(grabFraction_ + (grabY_ - e->globalPosition().y()) / parentWidget()->height());
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

 private:
  std::function<void()> moved_;
  qreal fraction_ = kInitial;
  bool dragging_ = false;
  qreal grabY_ = 0, grabFraction_ = 0;
};

class ContinuousScannerPage final : public ScannerPage {
 public:
  ContinuousScannerPage(QWidget* window, ScannerServices services, ScanLookup lookup,
                        std::function<void(std::vector<ScannedCartItem>)> done)
      : ScannerPage(window), services_(std::move(services)), done_(std::move(done)) {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("continuousScannerBody"));
    area_ = new CameraArea(QSize(260, 160), [this] { openManualEntry({}); }, body_);

    ScanCues cues;
    ScanSoundController* beep = services_.scanSound;
    NotFoundSoundController* notFound = services_.notFoundSound;
    if (beep) cues.scanBeep = [beep] { beep->playIfEnabled(); };
    if (notFound) cues.notFoundSound = [notFound] { notFound->play(); };
    haptics_ = makeHaptics(services_, area_->view());
    // The cue reads haptics_ each time it fires, not at capture.
    cues.haptic = [this](camera::HapticImpact i) {
      if (haptics_) haptics_->impact(i);
    };
    // A function-local static, so the fallback clock lasts for the whole program, whatever the
    // controller keeps of it.
    static const SystemClock systemClock;
    controller_ = std::make_unique<ContinuousScanController>(
        services_.settings, services_.clock ? *services_.clock : static_cast<const Clock&>(systemClock),
        std::move(lookup), std::move(cues));
    // The pause after a code runs from its answer, which may come turns later.
    controller_->setOnSettled([this] {
      // start() on a running QTimer restarts it, so each settled answer begins a full pause.
      pause_.start();
      refresh();
    });

    bar_ = new DimBar(0.35, body_);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 0, 8, 0);
    auto* back = iconButton(Glyph::ArrowBack, QStringLiteral("Geri"), Qt::white, bar_);
    back->setOnClick([this] { pop(); });
    row->addWidget(back);
    title_ = new QLabel(bar_);
    title_->setObjectName(QStringLiteral("scannerTitle"));
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_->setFont(kit::fontPx(font(), 20, QFont::DemiBold));
    row->addWidget(title_, 1);
    auto* manual = iconButton(Glyph::Keyboard, QStringLiteral("Elle Gir"), Qt::white, bar_);
    manual->setOnClick([this] { openManualEntry({}); });
    row->addWidget(manual);
    auto* flash = new FlashButton(Qt::white, bar_);
    QObject::connect(flash, &QAbstractButton::clicked, this, [this] {
      if (backend_) backend_->toggleTorch();
    });
    row->addWidget(flash);

    status_ = new QLabel(body_);
    status_->setObjectName(QStringLiteral("scannerStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 166); padding: 8px;"));
    status_->hide();

    pending_ = new KitButton(QString(), KitButton::Variant::Filled, body_);
    pending_->setObjectName(QStringLiteral("pendingAddButton"));
    pending_->setGlyph(Glyph::ShoppingCart);
    pending_->setOnClick([this] {
      // Confirms the add the controller is holding, then refreshes so the button hides and the new
      // line shows.
      controller_->confirmPendingAdd();
      refresh();
    });
    pending_->hide();

    // Dragging the sheet places every child again, which moves the scanning frame and the status
    // label with it.
    sheet_ = new ScanSheet([this] { placeChildren(); }, body_);
    auto* column = new QVBoxLayout(sheet_);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 4);
    linesTitle_ = new QLabel(sheet_);
    linesTitle_->setObjectName(QStringLiteral("scannedLinesTitle"));
    linesTitle_->setFont(kit::fontPx(font(), 16, QFont::Bold));
    header->addWidget(linesTitle_, 1);
    auto* manualText = new KitButton(QStringLiteral("Elle Gir"), KitButton::Variant::Text, sheet_);
    manualText->setObjectName(QStringLiteral("sheetManualEntry"));
    manualText->setGlyph(Glyph::Keyboard);
    manualText->setOnClick([this] { openManualEntry({}); });
    header->addWidget(manualText);
    column->addLayout(header);
    column->addWidget(kit::makeDivider(sheet_));
    listStack_ = new QStackedLayout;
    // The model reads its rows from the controller; refresh() reloads it after each change.
    model_ = new ScanLinesModel(*controller_, this);
    list_ = new QListView(sheet_);
    list_->setObjectName(QStringLiteral("scannedLinesList"));
    list_->setModel(model_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    // Plus, minus and remove clicks in a row go to act(), the same path as the keys in
    // eventFilter.
    list_->setItemDelegate(new ScanLineDelegate([this](int r, ScanLineDelegate::Action a) { act(r, a); }, list_));
    list_->installEventFilter(this);
    empty_ = new QLabel(QStringLiteral("Barkodu okutmaya başla, taranan ürünler burada listelenecek."), sheet_);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(24, 8, 24, 8);
    empty_->setStyleSheet(QStringLiteral("color: #757575;"));
    listStack_->addWidget(empty_);
    listStack_->addWidget(list_);
    column->addLayout(listStack_, 1);
    column->addWidget(kit::makeDivider(sheet_));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(0);
    auto* totalCaption = new QLabel(QStringLiteral("Toplam Tutar"), sheet_);
    totalCaption->setFont(kit::fontPx(font(), 12));
    totalCaption->setStyleSheet(QStringLiteral("color: #757575;"));
    totals->addWidget(totalCaption);
    total_ = new QLabel(sheet_);
    total_->setObjectName(QStringLiteral("scanTotal"));
    total_->setFont(kit::fontPx(font(), 22, QFont::Bold));
    totals->addWidget(total_);
    footer->addLayout(totals, 1);
    done_button_ = new KitButton(QStringLiteral("Tamam"), KitButton::Variant::Filled, sheet_);
    done_button_->setObjectName(QStringLiteral("scanDoneButton"));
    done_button_->setOnClick([this] {
      // The page closes only when there is at least one line. The true value makes the result
      // valid, which finished() needs before it collects items.
      if (!controller_->lines().empty()) pop(true);
    });
    footer->addWidget(done_button_);
    column->addLayout(footer);

    pause_.setSingleShot(true);
    // A single-shot timer whose timeout ends the controller's pause after a settled code.
    pause_.setInterval(ContinuousScanController::kPauseMs);
    QObject::connect(&pause_, &QTimer::timeout, this, [this] {
      controller_->endPause();
      refresh();
    });

    body_->installEventFilter(this);
    setBody(body_);
    backend_ = services_.backends ? services_.backends() : nullptr;
    setResultHandler([this](const QVariant& result) { finished(result); });
    // The first refresh sets the titles, the empty-list text, a total and a disabled done button
    // before any scan.
    refresh();
  }

  ~ContinuousScannerPage() override {
    setResultHandler(nullptr);
    finished(QVariant());
  }

  void startCamera() {
    if (!backend_) {
      area_->showFailure({camera::ScannerFailureKind::unsupported, {}});
      return;
    }
    QPointer<ContinuousScannerPage> guard(this);
    backend_->setHandlers({[guard](const QImage& frame) {
                             if (guard) guard->area_->view()->setPicture(frame);
                           },
                           [guard](const QStringList& codes) {
                             // A detection counts only while the page is present; the controller
                             // decides whether it takes the codes, and took() refreshes only when
                             // it did.
                             if (guard && guard->isPresent()) guard->took(guard->controller_->onDetect(codes));
                           },
                           [guard](const camera::ScannerFailure& failure) {
                             if (guard) guard->area_->showFailure(failure);
                           },
                           [guard](const QString& notice) {
                             if (guard) guard->area_->view()->showNotice(notice);
                           }});
    backend_->start(facingOf(services_.settings), services_.settings.flashMode == BarcodeFlashMode::on);
  }

 protected:
  QLineEdit* openManualDialog(const QString& initial) override {
    QPointer<ContinuousScannerPage> guard(this);
    return openManualBarcodeDialog(this, QStringLiteral("Ekle"), initial, [guard](const std::optional<QString>& code) {
      // Unlike the single scanner, an empty typed code is still passed to the controller, which
      // decides what to do with it.
      if (!guard || !guard->isPresent() || !code) return;
      guard->took(guard->controller_->submitTyped(*code));
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == body_ && event->type() == QEvent::Resize) placeChildren();
    if (watched == list_ && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int row = list_->currentIndex().row();
      if (row >= 0) {
        // The comma expression acts and then returns true, so a handled key is consumed and does
        // not reach the list. With no current row the keys pass through.
        if (key->key() == Qt::Key_Plus) return act(row, ScanLineDelegate::Action::plus), true;
        if (key->key() == Qt::Key_Minus) return act(row, ScanLineDelegate::Action::minus), true;
        if (key->key() == Qt::Key_Delete) return act(row, ScanLineDelegate::Action::remove), true;
      }
    }
    return ScannerPage::eventFilter(watched, event);
  }

 private:
  // A code taken shows "Aranıyor..." and the busy frame until its answer settles.
  void took(bool handled) {
    // Refreshes only when the controller took the code; the pause and the rest of the state update
    // again in the settled callback.
    if (handled) refresh();
  }

  void act(int row, ScanLineDelegate::Action a) {
    // A negative row, such as an invalid index, is ignored before the cast to std::size_t, which
    // would otherwise make it a huge index.
    if (row < 0) return;
    const auto index = static_cast<std::size_t>(row);
    switch (a) {
      case ScanLineDelegate::Action::minus: controller_->updateQuantity(index, -1); break;
      case ScanLineDelegate::Action::plus: controller_->updateQuantity(index, +1); break;
      case ScanLineDelegate::Action::remove: controller_->removeLine(index); break;
    }
    refresh();
  }

  void refresh() {
    const auto n = controller_->lines().size();
    const QString count = Formatters::count(n);
    // With 3 lines the title reads "Barkod Okut (3)"; with none it has no count.
    title_->setText(n ? QStringLiteral("Barkod Okut (") + count + QLatin1Char(')') : QStringLiteral("Barkod Okut"));
    linesTitle_->setText(n ? QStringLiteral("Taranan ürünler (") + count + QLatin1Char(')')
                           : QStringLiteral("Taranan ürünler"));
    // The current row is kept across the reload and clamped to the new last row: if row 4 was
    // current and 3 lines remain, row 2 becomes current.
    const int current = list_->currentIndex().row();
    model_->reload();
    if (current >= 0 && n) list_->setCurrentIndex(model_->index(std::min<int>(current, static_cast<int>(n) - 1)));
    listStack_->setCurrentWidget(n ? static_cast<QWidget*>(list_) : empty_);
    total_->setText(Formatters::currency(controller_->total()));
    done_button_->setEnabled(n > 0);
    if (const auto& s = controller_->statusText()) {
      status_->setText(*s);
      status_->show();
    }
    if (const auto& p = controller_->pendingProduct()) {
      pending_->setText(QStringLiteral("Sepete Ekle: ") + p->name);
      pending_->show();
    } else {
      pending_->hide();
    }
    // The busy frame tracks the controller, so it stays on until the answer to a code settles.
    area_->view()->setBusy(controller_->isBusy());
    // Readable from outside: a code that arrives while this is true is dropped.
    setProperty("scanPaused", controller_->isBusy());
    placeChildren();
  }

  void placeChildren() {
    const int w = body_->width(), h = body_->height();
    area_->setGeometry(0, 0, w, h);
    bar_->setGeometry(0, 0, w, 56);
    // Worked example, height 800 and fraction 0.32: sheetH = 256, the sheet starts at y 544, and
    // the frame is lifted 256 / 2 - 28 = 100 px.
    const int sheetH = static_cast<int>(h * sheet_->fraction());
    sheet_->setGeometry(0, h - sheetH, w, sheetH);
    area_->view()->setFrameLift(sheetH / 2 - 28);
    if (status_->isVisible()) {
      const int sh = status_->heightForWidth(w);
      status_->setGeometry(0, 56, w, std::max(36, sh));
    }
    if (pending_->isVisible()) {
      const int ph = pending_->sizeHint().height();
      // The pending button is anchored to the sheet's initial height, not its current one. At
      // height 800 its bottom edge sits at 800 - 256 - 16 = 528.
      const int bottom = h - static_cast<int>(h * ScanSheet::kInitial) - 16;
      pending_->setGeometry(16, bottom - ph, w - 32, ph);
    }
    bar_->raise();
    status_->raise();
    sheet_->raise();
    // The raises run in this order so that the pending button ends up topmost, even above a sheet
    // dragged over it.
    pending_->raise();
  }

  void finished(const QVariant& result) {
    if (closed_) return;
    closed_ = true;
    // The pause timer is stopped so its timeout cannot reach the controller once the page has
    // closed.
    pause_.stop();
    if (backend_) backend_->stop();
    std::vector<ScannedCartItem> items;
    // Lines are collected only for a valid result (the done button). A back press or the
    // destructor passes an empty vector.
    if (result.isValid()) items = controller_->finish();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) kit::invokeSafely([&] { done(std::move(items)); }, "scanner result");
  }

  ScannerServices services_;
  std::function<void(std::vector<ScannedCartItem>)> done_;
  // haptics_ is declared before controller_, so it is destroyed after the controller whose haptic
  // cue reads it.
  std::unique_ptr<camera::HapticFeedback> haptics_;
  std::unique_ptr<ContinuousScanController> controller_;
  QWidget* body_ = nullptr;
  CameraArea* area_ = nullptr;
  DimBar* bar_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* status_ = nullptr;
  KitButton* pending_ = nullptr;
  ScanSheet* sheet_ = nullptr;
  QLabel* linesTitle_ = nullptr;
  QStackedLayout* listStack_ = nullptr;
  ScanLinesModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QLabel* total_ = nullptr;
  KitButton* done_button_ = nullptr;
  QTimer pause_;
  std::unique_ptr<camera::ScannerBackend> backend_;
  bool closed_ = false;
};

}  // namespace

QWidget* showBarcodeScannerScreen(QWidget* context, ScannerServices services,
                                  std::function<void(const std::optional<QString>&)> done) {
  // With no window to cover, done is called at once with no result, and the caller gets null
  // instead of a page.
  if (!context || !context->window()) {
    if (done) done(std::nullopt);
    return nullptr;
  }
  auto* page = new SingleScannerPage(context->window(), std::move(services), std::move(done));
  // Presenting comes before starting the camera, so the page is already present when the first
  // detection arrives; detections are dropped while it is not.
  page->openPage();
  page->startCamera();
  return page;
}

QWidget* showContinuousBarcodeScannerScreen(QWidget* context, ScannerServices services, ScanLookup lookup,
                                            std::function<void(std::vector<ScannedCartItem>)> done) {
  if (!context || !context->window()) {
    // As with the single scanner, a missing window answers at once, here with an empty list.
    if (done) done({});
    return nullptr;
  }
  auto* page = new ContinuousScannerPage(context->window(), std::move(services), std::move(lookup), std::move(done));
  page->openPage();
  page->startCamera();
  return page;
}

void handleTypedScan(QObject* context, const ScannerServices& services, ScanLookup lookup, const QString& code,
                     std::function<void(std::vector<ScannedCartItem>, const QString&)> done) {
  // One code's controller, gone with its answer or with `context`.
  struct OneScan : QObject {
    std::unique_ptr<ContinuousScanController> controller;
  };
  // OneScan is parented to `context`, so the controller is destroyed with the context if no answer
  // has settled by then.
  auto* scan = new OneScan;
  scan->setParent(context);
  ScanCues cues;
  ScanSoundController* beep = services.scanSound;
  NotFoundSoundController* notFound = services.notFoundSound;
  if (beep) cues.scanBeep = [beep] { beep->playIfEnabled(); };
  if (notFound) cues.notFoundSound = [notFound] { notFound->play(); };
  static const SystemClock systemClock;
  scan->controller = std::make_unique<ContinuousScanController>(
      services.settings, services.clock ? *services.clock : static_cast<const Clock&>(systemClock), std::move(lookup),
      std::move(cues));
  ContinuousScanController* controller = scan->controller.get();
  // The callback captures raw pointers; the controller belongs to scan, and scan is only deleted
  // later, so both stay valid until the callback returns.
  controller->setOnSettled([scan, controller, done = std::move(done)] {
    // Any pending add is confirmed here without asking, so a found product becomes a line straight
    // away.
    controller->confirmPendingAdd();
    std::vector<ScannedCartItem> lines = controller->finish();
    // A failed lookup leaves "Aranıyor...": nothing to say of a code not looked up.
    const QString status = controller->statusText().value_or(QString());
    // A status is passed on only when no line came out of the code and the lookup is over. A code
    // that was added yields an empty message.
    const QString said = lines.empty() && !controller->isLookingUp() && status != QStringLiteral("Aranıyor...")
                             ? status
                             : QString();
    // deleteLater, not delete, because this code is still running inside the controller's own
    // settled callback.
    scan->deleteLater();
    if (done) kit::invokeSafely([&] { done(std::move(lines), said); }, "typed scan");
  });
  // When the controller does not take the code, no settled callback will follow, so the scan
  // object is removed here and `done` is never called.
  if (!controller->submitTyped(code)) scan->deleteLater();
}

}  // namespace zentrova
