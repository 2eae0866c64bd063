/*
 * Checks that PageStack takes its size hint, minimum size and height-for-width answers only from
 * the page it is currently showing. CountingPage returns fixed sizes and counts every query made
 * to it, so a nonzero count on a hidden page shows that it was measured. A second test checks size
 * policies, explicit minimum sizes and an empty stack, following the rules of a stacked layout.
 */
#include "core/router/page_stack.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

namespace {

using zentrova::PageStack;

// A page of a given size that counts how often it is measured.
class CountingPage : public QWidget {
 public:
  // A positive hfwPerWidth switches on height-for-width in the size policy. The page then answers
  // 1000 × hfw / width; for example, 50 at width 500 gives 100.
  CountingPage(QSize hint, QSize minimum, int hfwPerWidth = 0) : hint_(hint), minimum_(minimum), hfw_(hfwPerWidth) {
    if (hfw_ > 0) {
      QSizePolicy p = sizePolicy();
      p.setHeightForWidth(true);
      setSizePolicy(p);
    }
  }
  QSize sizeHint() const override { ++asked; return hint_; }
  QSize minimumSizeHint() const override { ++asked; return minimum_; }
  bool hasHeightForWidth() const override { ++asked; return hfw_ > 0; }
  int heightForWidth(int w) const override { ++asked; return hfw_ > 0 ? hfw_ * 1000 / qMax(w, 1) : -1; }
  // Mutable so that the const size queries can still increase it.
  mutable int asked = 0;

 private:
  QSize hint_, minimum_;
  int hfw_;
};

TEST(PageStackTest, SizesByTheShownPageAndNeverMeasuresTheHiddenOnes) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* stack = new PageStack(&window);
  layout->addWidget(stack);
  auto* big = new CountingPage(QSize(1600, 1200), QSize(1400, 1000), 50);
  auto* small = new CountingPage(QSize(300, 200), QSize(120, 80));
  stack->addWidget(small);
  stack->addWidget(big);
  stack->setCurrentWidget(small);
  window.resize(640, 480);
  window.show();

  // Zeroed after the window has been shown, so only the queries made from here on are counted.
  big->asked = 0;
  EXPECT_EQ(stack->sizeHint(), QSize(300, 200));
  EXPECT_EQ(stack->minimumSizeHint(), QSize(120, 80));
  EXPECT_FALSE(stack->hasHeightForWidth());
  // -1 means the stack gives no height-for-width answer while the small page is shown.
  EXPECT_EQ(stack->heightForWidth(500), -1);
  // The window is not held at the hidden page's size either.
  EXPECT_LE(window.minimumSizeHint().width(), 300);
  EXPECT_EQ(big->asked, 0);

  stack->setCurrentWidget(big);
  EXPECT_EQ(stack->sizeHint(), QSize(1600, 1200));
  EXPECT_EQ(stack->minimumSizeHint(), QSize(1400, 1000));
  EXPECT_TRUE(stack->hasHeightForWidth());
  // The shown page now answers: 50 × 1000 / 500 = 100.
  EXPECT_EQ(stack->heightForWidth(500), 100);
}

TEST(PageStackTest, KeepsTheStackedLayoutsRulesForPoliciesAndSetMinimums) {
  PageStack stack;
  auto* page = new QLabel(QStringLiteral("Bir sayfa"));
  stack.addWidget(page);
  const QSize hint = page->sizeHint();

  page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // An Ignored horizontal policy makes the page's width count as 0 in both hints, while the height
  // still comes from the label's own hint.
  EXPECT_EQ(stack.sizeHint().width(), 0);
  EXPECT_EQ(stack.sizeHint().height(), hint.height());
  EXPECT_EQ(stack.minimumSizeHint().width(), 0);

  page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  page->setMinimumSize(500, 40);
  // An explicit minimum size wins over the label's own minimum hint.
  EXPECT_EQ(stack.minimumSizeHint(), QSize(500, 40));

  PageStack empty;
  // With no pages at all, both hints are zero sizes rather than invalid ones.
  EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
  EXPECT_EQ(empty.minimumSizeHint(), QSize(0, 0));
}

}  // namespace
