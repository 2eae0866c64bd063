#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <memory>

#include "core/window/wheel_guard.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// A wheel turn as the window system delivers it (only those travel on to the parents):
// notify() directly, as sendEvent() would mark it as sent by the program.
void wheelOver(QWidget* w, int deltaY) {
  const QPointF local = QRectF(w->rect()).center();
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(w, &e);
}

// A long form in a scroll area with one field near its top.
struct Form {
  QScrollArea area;
  QWidget* field = nullptr;
};

struct FieldCase {
  const char* name;
  std::function<QWidget*(QWidget*)> make;
  std::function<QString(QWidget*)> value;
};

// The wheel over a drop-down or spin box without focus scrolls the form and leaves the value;
// once the field has the focus the wheel changes it.
TEST(WheelGuard, AFieldChangesOnlyWithFocusAndTheFormScrollsOtherwise) {
  WheelGuard guard;
  qApp->installEventFilter(&guard);
  const FieldCase cases[] = {
      {"combo",
       [](QWidget* p) {
         auto* c = new QComboBox(p);
         c->addItems({"adet", "metre", "kg", "litre"});
         return c;
       },
       [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
      {"spin",
       [](QWidget* p) {
         auto* s = new QSpinBox(p);
         s->setRange(0, 100);
         s->setValue(50);
         return s;
       },
       [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
      {"double spin",
       [](QWidget* p) {
         auto* s = new QDoubleSpinBox(p);
         s->setRange(0, 100);
         s->setValue(5);
         return s;
       },
       [](QWidget* w) { return QString::number(static_cast<QDoubleSpinBox*>(w)->value()); }},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<Form>();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addSpacing(80);
    form->field = c.make(page);
    column->addWidget(form->field);
    column->addSpacing(3000);
    form->area.setWidget(page);
    form->area.resize(400, 300);
    form->area.show();
    ASSERT_TRUE(waitUntil([&] { return form->area.isVisible(); }));
    EXPECT_NE(form->field->focusPolicy(), Qt::WheelFocus) << "a wheel never takes the focus";

    const QString before = c.value(form->field);
    wheelOver(form->field, -120);
    EXPECT_EQ(c.value(form->field), before);
    EXPECT_GT(form->area.verticalScrollBar()->value(), 0) << "the form scrolled instead";
    EXPECT_FALSE(form->field->hasFocus());

    form->area.verticalScrollBar()->setValue(0);
    form->area.activateWindow();
    form->field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return form->field->hasFocus(); }));
    wheelOver(form->field, -120);
    EXPECT_NE(c.value(form->field), before) << "a focused field takes the wheel";
  }
  qApp->removeEventFilter(&guard);
}

}  // namespace
}  // namespace zentrova::testing
