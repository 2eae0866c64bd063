#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace zentrova {

struct SnackBar {
  static constexpr int kDefaultDurationMs = 4000;
  // Stays until its action closes it, or until another message comes (that one is shown).
  static constexpr int kUntilClosed = -1;

  SnackBar() = default;
  SnackBar(QString text, int durationMs = kDefaultDurationMs, QString actionLabel = {},
           std::function<void()> onAction = {})
      : text(std::move(text)),
        durationMs(durationMs),
        actionLabel(std::move(actionLabel)),
        onAction(std::move(onAction)) {}

  QString text;
  int durationMs = kDefaultDurationMs;
  QString actionLabel;  // no action button when empty
  std::function<void()> onAction;
};

// The root messenger: snack bars floating at the bottom of the main window, one at a time;
// those shown meanwhile wait their turn.
class Messenger : public QFrame {
 public:
  explicit Messenger(QWidget* host);
  ~Messenger() override;

  void showSnackBar(SnackBar bar);
  void showSnackBar(const QString& text) { showSnackBar(SnackBar(text)); }
  // Ends the current snack bar now; the next one follows.
  void hideCurrentSnackBar();
  // Drops the current snack bar and every waiting one.
  void clearSnackBars();

  bool isShowingSnackBar() const { return current_.has_value(); }
  QString currentText() const { return current_ ? current_->text : QString(); }
  int queuedCount() const { return static_cast<int>(queue_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showNext();
  void finishCurrent();
  void place();
  void fade(qreal to, std::function<void()> done);

  QPointer<QWidget> host_;
  QLabel* label_;
  QPushButton* action_;
  QGraphicsOpacityEffect* opacity_;
  QVariantAnimation* animation_ = nullptr;
  std::function<void()> fadeDone_;
  QTimer expiry_;
  std::optional<SnackBar> current_;
  std::deque<SnackBar> queue_;
  bool leaving_ = false;
};

// The one shared handle of the root messenger: the root attaches its messenger, everything
// else asks for it when it has something to show. Copies share the handle.
class MessengerKey {
 public:
  MessengerKey() : slot_(std::make_shared<QPointer<Messenger>>()) {}

  void attach(Messenger* messenger) { *slot_ = messenger; }
  // None before the root exists or after it is gone.
  Messenger* currentState() const { return slot_->data(); }
  // A snack bar on the root messenger, when there is one.
  void showSnackBar(const QString& text) const {
    if (Messenger* m = currentState()) m->showSnackBar(text);
  }

 private:
  std::shared_ptr<QPointer<Messenger>> slot_;
};

// What the caller of a background write hears once it is done (both optional). They run on
// the GUI thread after the write, the failure one after its snack bar; what they throw is
// caught. A callback that touches a widget guards it (QPointer): the write may end after the
// widget has gone.
struct BackgroundCallbacks {
  std::function<void()> onSuccess;
  // The error's text, as the snack bar shows it after the label.
  std::function<void(const QString& error)> onFailure;
};

// Runs `write` on the next event-loop turn and returns at once. A failure shows
// `label + ": " + its message` on the root messenger, or nothing when there is none yet;
// success shows nothing. No exception leaves the write.
void runInBackground(const MessengerKey& key, std::function<void()> write, const QString& label);
void runInBackground(const MessengerKey& key, std::function<void()> write, const QString& label,
                     BackgroundCallbacks callbacks);

}  // namespace zentrova
