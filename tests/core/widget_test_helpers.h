#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <memory>
#include <typeinfo>

#include "test_support.h"

namespace zentrova::testing {

// A press and release at `pos` of `top`, delivered to the widget a real click would hit there.
inline void clickAt(QWidget* top, QPoint pos) {
  QWidget* target = top->childAt(pos);
  if (!target) target = top;
  const QPointF local = target->mapFrom(top, pos);
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// A click in the middle of `widget`.
inline void click(QWidget* widget) {
  QWidget* top = widget->window();
  clickAt(top, widget->mapTo(top, widget->rect().center()));
}

inline void pressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// The first descendant of `root` of class T. (findChild cannot tell our classes apart: they
// carry no meta-object of their own.)
template <typename T>
T* findWidget(const QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w)) return t;
  return nullptr;
}
// The same once there is one, for a widget the test goes on to use.
template <typename T>
T* needWidget(const QWidget* root) {
  return needFound([&] { return root ? findWidget<T>(root) : nullptr; }, typeid(T).name(), QString());
}

// A shown top-level window of the given size.
inline std::unique_ptr<QWidget> makeWindow(int width, int height) {
  auto window = std::make_unique<QWidget>();
  window->resize(width, height);
  window->show();
  drainEvents();
  return window;
}

}  // namespace zentrova::testing
