/*
 * Checks AmountEcho, the line shown under a number field with the value as it will be stored.
 * echoText turns typed text and an EchoKind into that line and sets an error flag. addAmountEcho
 * puts an echo under a field inside the field's own layout, and the echo then follows the field's
 * text and its visibility.
 */
#include "core/kit/amount_echo.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::makeWindow;

TEST(AmountEchoTest, ShowsWhatWillBeStored) {
  struct Case {
    const char* typed;
    EchoKind kind;
    const char* echo;
    bool error;
  };
  // Money reads a point as the thousands separator and a comma as the decimal one, so 1.250 gives
  // ₺1.250,00. 1.25 has two digits after the point, not a group of three, and is an error. Empty
  // or non-numeric text gives no echo and no error.
  const Case cases[] = {
      {"1.250", EchoKind::money, "₺1.250,00", false},
      {"5.000", EchoKind::money, "₺5.000,00", false},
      {"1.234,56", EchoKind::money, "₺1.234,56", false},
      {"1250,5", EchoKind::money, "₺1.250,50", false},
      {"12,5", EchoKind::money, "₺12,50", false},
      {"1.25", EchoKind::money, "1.250 ya da 1.234,56 biçiminde yazın", true},
      {"1,234.5", EchoKind::money, "1.250 ya da 1.234,56 biçiminde yazın", true},
      {"1e3", EchoKind::money, "1.250 ya da 1.234,56 biçiminde yazın", true},
      {"10,005", EchoKind::money, "Tutara en fazla 2 ondalık yazın", true},
      {"0", EchoKind::money, "₺0,00", false},
      {"", EchoKind::money, "", false},
      {"abc", EchoKind::money, "", false},
      {"2,5", EchoKind::quantity, "2,5", false},
      {"1.250", EchoKind::quantity, "1.250", false},
      {"0,125", EchoKind::quantity, "0,125", false},
      {"18", EchoKind::percent, "%18", false},
      {"1,5", EchoKind::percent, "%1,5", false},
      // A rate typed with a point is told the rate's form, not an amount's.
      {"100.5", EchoKind::percent, "18 ya da 12,5 biçiminde yazın", true},
      {"12.5", EchoKind::percent, "18 ya da 12,5 biçiminde yazın", true},
      {"12.5", EchoKind::quantity, "1.250 ya da 1.234,56 biçiminde yazın", true},
  };
  for (const Case& c : cases) {
    // The flag starts at the opposite of the expected value, so a call that never writes it fails
    // the check.
    bool error = !c.error;
    EXPECT_EQ(AmountEcho::echoText(QString::fromUtf8(c.typed), c.kind, &error), QString::fromUtf8(c.echo)) << c.typed;
    EXPECT_EQ(error, c.error) << c.typed;
  }
}

TEST(AmountEchoTest, SitsUnderItsFieldInAnyLayoutAndFollowsTyping) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical);
    auto window = makeWindow(600, 300);
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(window.get()))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(window.get()));
    auto* before = new QLineEdit(window.get());
    auto* field = new QLineEdit(window.get());
    field->setObjectName(QStringLiteral("amountField"));
    auto* after = new QLineEdit(window.get());
    layout->addWidget(before);
    layout->addWidget(field, 2);
    layout->addWidget(after);

    AmountEcho* echo = addAmountEcho(field);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->objectName(), QStringLiteral("amountFieldEcho"));
    // The field's slot at index 1 now holds the echo's parent with the same stretch of 2, so the
    // layout still counts three items.
    EXPECT_EQ(layout->count(), 3);
    EXPECT_EQ(layout->stretch(1), 2);
    EXPECT_EQ(layout->itemAt(1)->widget(), echo->parentWidget());

    field->insert(QStringLiteral("1.250"));
    EXPECT_EQ(echo->text(), QStringLiteral("₺1.250,00"));
    EXPECT_TRUE(testing::waitUntil([&] { return echo->isVisible(); }));
    // The echo's top lies at or below the field's bottom edge.
    EXPECT_GE(echo->mapTo(window.get(), QPoint()).y(), field->mapTo(window.get(), QPoint(0, field->height())).y());

    // The field is cleared first so insert leaves exactly 1.25.
    field->clear();
    field->insert(QStringLiteral("1.25"));
    EXPECT_TRUE(echo->isError());
    field->setText(QStringLiteral("1.234,56"));
    EXPECT_FALSE(echo->isError());
    EXPECT_EQ(echo->text(), QStringLiteral("₺1.234,56"));

    // A screen that hides the field (a service has no stock) hides its echo with it.
    field->hide();
    // waitUntil polls, giving the echo time to follow the field's visibility.
    EXPECT_TRUE(testing::waitUntil([&] { return !echo->isVisible(); }));
    field->show();
    EXPECT_TRUE(testing::waitUntil([&] { return echo->isVisible(); }));
  }
}

TEST(AmountEchoTest, AHiddenFieldKeepsItsEchoHiddenUntilShown) {
  auto window = makeWindow(400, 200);
  auto* layout = new QVBoxLayout(window.get());
  auto* field = new QLineEdit(window.get());
  layout->addWidget(field);
  field->hide();
  AmountEcho* echo = addAmountEcho(field, EchoKind::quantity);
  field->setText(QStringLiteral("2,5"));
  // Pending events run before the check, so a late show of the echo would be seen.
  testing::drainEvents();
  EXPECT_FALSE(echo->isVisible());
  field->show();
  EXPECT_TRUE(testing::waitUntil([&] { return echo->isVisible(); }));
  EXPECT_EQ(echo->text(), QStringLiteral("2,5"));
}

}  // namespace
}  // namespace zentrova
