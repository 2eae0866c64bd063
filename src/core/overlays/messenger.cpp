/*
 * Shows snack bars one at a time in a fading frame centred near the bottom of a host widget, and
 * reports failed background writes through it. showSnackBar queues a bar, and showNext moves the
 * front into current_, fills the label and action button, places and fades it in, and starts
 * expiry_ unless it stays until closed. hideCurrentSnackBar fades out once, guarded by leaving_,
 * after which finishCurrent shows the next. One animation drives the opacity effect, and fadeDone_
 * holds the step run when a fade ends; a new fade replaces it. runInBackground defers a write a
 * turn and turns a thrown error into a snack bar on the messenger a MessengerKey holds.
 */
#include "core/overlays/messenger.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>
#include <algorithm>

#include "core/data/error_text.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"

namespace zentrova {

namespace {
constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 24;
constexpr int kMinWidth = 344;
constexpr int kMaxWidth = 600;
constexpr int kFadeMs = 150;
constexpr int kActionGap = 8;
}  // namespace

Messenger::Messenger(QWidget* host) : QFrame(host), host_(host) {
  setObjectName(QStringLiteral("snackBar"));
  setAttribute(Qt::WA_StyledBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 6, 8, 6);
  layout->setSpacing(8);
  label_ = new QLabel(this);
  label_->setWordWrap(true);
  label_->setMinimumHeight(36);
  label_->setTextFormat(Qt::PlainText);
  layout->addWidget(label_, 1);
  action_ = new QPushButton(this);
  action_->setCursor(Qt::PointingHandCursor);
  action_->hide();
  layout->addWidget(action_, 0, Qt::AlignVCenter);
  QObject::connect(action_, &QPushButton::clicked, this, [this] {
    // The action is copied before the fade-out starts, and anything it throws is logged rather
    // than let out of the click handler.
    auto run = current_ ? current_->onAction : nullptr;
    hideCurrentSnackBar();
    if (!run) return;
    try {
      run();
    } catch (...) {
      qWarning("snack bar action failed: %s", qUtf8Printable(errorText(std::current_exception())));
    }
  });

  opacity_ = new QGraphicsOpacityEffect(this);
  opacity_->setOpacity(0.0);
  setGraphicsEffect(opacity_);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(kFadeMs);
  QObject::connect(animation_, &QVariantAnimation::valueChanged, this,
                   [this](const QVariant& v) { opacity_->setOpacity(v.toReal()); });
  QObject::connect(animation_, &QVariantAnimation::finished, this, [this] {
    // The callback is cleared before it runs, so a fade it starts, as finishCurrent does through
    // showNext, keeps its own callback.
    if (auto done = std::exchange(fadeDone_, nullptr)) done();
  });

  expiry_.setSingleShot(true);
  QObject::connect(&expiry_, &QTimer::timeout, this, [this] { hideCurrentSnackBar(); });

  hide();
  // Resizes of the host re-place the bar while it shows.
  if (host_) host_->installEventFilter(this);
}

Messenger::~Messenger() = default;

void Messenger::showSnackBar(SnackBar bar) {
  queue_.push_back(std::move(bar));
  // A new bar shows at once when idle; a timed bar keeps its time, while a bar shown until closed
  // fades out and the new one follows.
  if (!current_)
    showNext();
  else if (current_->durationMs == SnackBar::kUntilClosed)
    hideCurrentSnackBar();  // a message that stays gives way to a new one
}

void Messenger::hideCurrentSnackBar() {
  // Extra calls during the fade-out do nothing, so finishCurrent runs once per bar.
  if (!current_ || leaving_) return;
  leaving_ = true;
  expiry_.stop();
  fade(0.0, [this] { finishCurrent(); });
}

void Messenger::clearSnackBars() {
  queue_.clear();
  expiry_.stop();
  // Stopping the animation and dropping fadeDone_ keeps a pending finishCurrent from ever running.
  animation_->stop();
  fadeDone_ = nullptr;
  current_.reset();
  leaving_ = false;
  hide();
}

void Messenger::showNext() {
  if (queue_.empty()) {
    hide();
    return;
  }
  current_ = std::move(queue_.front());
  queue_.pop_front();
  label_->setText(current_->text);
  action_->setText(current_->actionLabel);
  action_->setVisible(!current_->actionLabel.isEmpty());
  place();
  show();
  raise();
  fade(1.0, nullptr);
  // Negative durations other than kUntilClosed clamp to 0 and expire on the next turn.
  if (current_->durationMs != SnackBar::kUntilClosed) expiry_.start(std::max(0, current_->durationMs));
}

void Messenger::finishCurrent() {
  current_.reset();
  leaving_ = false;
  hide();
  showNext();
}

void Messenger::place() {
  if (!host_) return;
  const int available = std::max(0, host_->width() - 2 * kSideMargin);
  const int wanted = layout()->sizeHint().width();
  // Both bounds are capped by the free width: a 500 px host leaves 468, so a wanted 700 becomes
  // 468; a 300 px host leaves 268, so every bar is 268 wide.
  const int width = std::clamp(wanted, std::min(kMinWidth, available), std::min(kMaxWidth, available));
  const int height = std::max(
      48, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height());
  int bottom = host_->height() - kBottomMargin;
  // Over a sheet it stands above the sheet's save button, which stays in sight and in reach.
  if (const auto* sheet = dynamic_cast<const ModalSheet*>(OverlayRoute::topOf(host_))) {
    const QRect action = sheet->keptClearOfMessages();
    const QRect bar((host_->width() - width) / 2, bottom - height, width, height);
    // Counting an 8 px gap below the bar, an overlap moves the bar up to 8 px above the action,
    // yet never so high that its top goes above the host.
    if (action.isValid() && bar.adjusted(0, 0, 0, kActionGap).intersects(action))
      bottom = std::max(height, action.top() - kActionGap);
  }
  setGeometry((host_->width() - width) / 2, bottom - height, width, height);
}

void Messenger::fade(qreal to, std::function<void()> done) {
  animation_->stop();
  fadeDone_ = std::move(done);
  // Starting from the current opacity lets a fade that cuts off another go on without a jump.
  animation_->setStartValue(opacity_->opacity());
  animation_->setEndValue(to);
  animation_->start();
}

bool Messenger::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && isVisible()) place();
  return QFrame::eventFilter(watched, event);
}

void runInBackground(const MessengerKey& key, std::function<void()> write, const QString& label) {
  runInBackground(key, std::move(write), label, {});
}

void runInBackground(const MessengerKey& key, std::function<void()> write, const QString& label,
                     BackgroundCallbacks callbacks) {
  // The write runs later on the event loop's thread, so the caller returns before it starts.
  QTimer::singleShot(0, [key, write = std::move(write), label, callbacks = std::move(callbacks)] {
    std::optional<QString> error;
    try {
      write();
    } catch (...) {
      error = errorText(std::current_exception());
    }
    if (!error) {
      if (callbacks.onSuccess) kit::invokeSafely(callbacks.onSuccess, "background write success");
      return;
    }
    // The snack bar comes before the failure callback; with no messenger attached only the
    // callback hears of the error.
    if (Messenger* messenger = key.currentState()) messenger->showSnackBar(label + QStringLiteral(": ") + *error);
    if (callbacks.onFailure) kit::invokeSafely([&] { callbacks.onFailure(*error); }, "background write failure");
  });
}

}  // namespace zentrova
