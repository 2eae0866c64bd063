#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "core/kit/elided_line.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// A line too long for its width shows its whole text in a tooltip; one that fits shows none,
// and a tooltip of its own (a masked value's) wins.
TEST(ElidedLine, ACutLineTellsItsWholeTextInATooltip) {
  const QString name = QStringLiteral("Ayçiçek Yağı 5 L Ekonomik Paket Büyük Boy");
  ElidedLine line(name);
  line.show();
  const auto tooltipAt = [&](int width) {
    line.resize(width, 24);
    QToolTip::hideText();
    drainEvents();
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), line.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&line, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltipAt(line.fontMetrics().horizontalAdvance(name) + 10), QString());
  EXPECT_EQ(tooltipAt(80), name);
  line.setToolTip(QStringLiteral("•••"));
  QToolTip::hideText();
  QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), line.mapToGlobal(QPoint(4, 4)));
  line.resize(80, 24);
  QApplication::sendEvent(&line, &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("•••"));
  QToolTip::hideText();
}

}  // namespace
}  // namespace zentrova::testing
