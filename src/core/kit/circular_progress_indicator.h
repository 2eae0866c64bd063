#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace zentrova {

// An indeterminate circular progress ring in the palette's highlight (primary) colour,
// animating only while shown.
class CircularProgressIndicator : public QWidget {
  Q_OBJECT

 public:
  explicit CircularProgressIndicator(int size = 36, qreal strokeWidth = 4, QWidget* parent = nullptr);

  // A fixed colour instead of the palette's (white on a filled button).
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal stroke_;
  std::optional<QColor> color_;
  QTimer ticker_;
  QElapsedTimer clock_;
};

}  // namespace zentrova
