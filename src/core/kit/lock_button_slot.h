#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace zentrova {

// The lock buttons (screen lock, then privacy) that end the actions of the page header and
// of the narrow app bar. Their maker is registered once at start-up; until then the bars
// leave the place empty.
using LockButtonsFactory = std::function<QList<QWidget*>(QWidget* parent)>;

void setLockButtonsFactory(LockButtonsFactory factory);
// Fresh buttons from the registered maker; none without one.
QList<QWidget*> makeLockButtons(QWidget* parent);

}  // namespace zentrova
