#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace zentrova {

// What a keyboard-wedge scanner types into `root` while the keyboard is on a control there that
// is not a text field (a button, a line of a cart): a quick run of printable keys ended by
// Return is one code, handed to `onCode`, and that Return goes no further (it would press the
// button under the keyboard). Keys typed at a person's pace pass as they always did; a text
// field takes a scan as typing. Lives as long as `root`.
class WedgeScanReader : public QObject {
 public:
  // The longest pause between two keys of one scan, and the fewest keys a code has.
  static constexpr quint64 kKeyGapMs = 50;
  static constexpr int kMinimumLength = 4;

  WedgeScanReader(QWidget* root, std::function<void(const QString& code)> onCode);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> root_;
  std::function<void(const QString&)> onCode_;
  QString code_;
  quint64 lastKeyAt_ = 0;
};

}  // namespace zentrova
