#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/kit/figure_card.h"
#include "core/kit/page_header_bar.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/mobile_filter_bar.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// One list screen: its route, the object name of its paging row (none when it shows every row),
// what a row is called in it, and what it says when a search finds nothing.
struct ListScreenCase {
  const char* route;
  const char* pager;
  const char* noun;
  const char* noMatch;
};

const ListScreenCase kListScreens[] = {
    {"/customers", "customerPagination", "müşteri", "Aramanızla eşleşen müşteri yok"},
    {"/transactions", "", "", "Eşleşen hareket bulunamadı"},
    {"/collections", "pagination", "tahsilat", "Eşleşen tahsilat yok"},
    {"/products", "productPagination", "ürün", "Aramayla eşleşen ürün yok"},
    {"/sales", "pagination", "satış", "Eşleşen satış yok"},
    {"/expenses", "", "", "Eşleşen gider yok"},
};

template <typename T>
QList<T*> shownOf(QWidget* page) {
  QList<T*> out;
  for (QWidget* w : page->findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w); t && w->isVisible()) out << t;
  return out;
}

// The wide search row: the field with its search icon, 40 px high and no wider than the shared
// width, beside the filter button.
QString searchRowFault(QWidget* page, QLineEdit** found) {
  for (FilterButton* filter : shownOf<FilterButton>(page)) {
    for (QLineEdit* field : filter->parentWidget()->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!field->isVisible()) continue;
      *found = field;
      if (field->actions().isEmpty()) return QStringLiteral("no search icon");
      if (field->height() < 40) return QStringLiteral("field %1 px high").arg(field->height());
      if (field->maximumWidth() != ListSearchRow::kSearchFieldWidth)
        return QStringLiteral("field up to %1 px wide").arg(field->maximumWidth());
      return {};
    }
  }
  return QStringLiteral("no search field beside a filter button");
}

// The paging row: "1-10 / 60 ürün", "Sayfa boyutu", "İlk" and the arrows around "1 / 6" and "Son";
// the customers' row: "Toplam 60 müşteri", the sizes and the arrows around the page number.
QString pagerFault(QWidget* pager, const QString& noun) {
  const QString range = need<QLabel>(pager, pager->objectName().replace("Pagination", "Range").replace("pagination", "range"))->text();
  if (noun == QStringLiteral("müşteri")) {
    if (!QRegularExpression(QStringLiteral("^Toplam \\d+ müşteri$")).match(range).hasMatch()) return "range " + range;
    QStringList tips;
    for (QAbstractButton* b : pager->findChildren<QAbstractButton*>())
      if (!b->isHidden()) tips << (b->text().isEmpty() ? b->toolTip() : b->text());
    if (tips != QStringList{"Önceki sayfa", "Sonraki sayfa"}) return "buttons " + tips.join(", ");
    const QLabel* number = pager->findChild<QLabel*>(QStringLiteral("customerPageNumber"));
    return number && number->text() == QStringLiteral("1") ? QString() : QStringLiteral("page number");
  }
  if (!QRegularExpression(QStringLiteral("^1-\\d+ / \\d+ ") + noun + "$").match(range).hasMatch()) return "range " + range;
  QString number;
  QStringList labels;
  for (QLabel* l : pager->findChildren<QLabel*>()) {
    labels << l->text();
    if (l->objectName().endsWith("ageNumber")) number = l->text();
  }
  if (!QRegularExpression(QStringLiteral("^1 / \\d+$")).match(number).hasMatch()) return "page " + number;
  if (!labels.contains(QStringLiteral("Sayfa boyutu"))) return QStringLiteral("no \"Sayfa boyutu\"");
  QStringList tips;
  for (QAbstractButton* b : pager->findChildren<QAbstractButton*>()) tips << (b->text().isEmpty() ? b->toolTip() : b->text());
  if (tips != QStringList{"İlk", "Önceki sayfa", "Sonraki sayfa", "Son"}) return "buttons " + tips.join(", ");
  return {};
}

// Every list screen has the same frame: the header at the same place, the search row with its
// rule above the rows, figure cards with their icons, the one paging row at the same height
// from the window's foot; a search that finds nothing shows the empty state with the screen's
// words and no paging row ("1-0 / 0" never shows).
TEST(ListFrame, EveryListScreenHasTheOneForm) {
  for (const int width : {1280, 900}) {
    SeededWalk walk;
    ASSERT_EQ(walk.open(width, 800, false), QString());
    QWidget* window = &walk.app().window();
    std::optional<QPoint> headerAt;
    std::optional<int> pagerFoot;
    for (const ListScreenCase& c : kListScreens) {
      SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.route).arg(width).toStdString());
      walk.app().router().go(c.route);
      QWidget* page = nullptr;
      QLineEdit* search = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        page = walk.app().router().location() == c.route ? walk.app().router().currentPage() : nullptr;
        return page && searchRowFault(page, &search).isEmpty() && !shownOf<FigureCard>(page).isEmpty() &&
               (!*c.pager || (page->findChild<QWidget*>(c.pager) && page->findChild<QWidget*>(c.pager)->isVisible()));
      })) << (page ? searchRowFault(page, &search).toStdString() : "no page");

      // The layouts the page's first show asked for run before its first paint; a busy machine
      // may not have reached them yet when the rows arrived.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const QList<PageHeaderBar*> headers = shownOf<PageHeaderBar>(page);
      ASSERT_EQ(headers.size(), 1);
      const QPoint at = headers[0]->mapTo(headers[0]->window(), QPoint(0, 0));
      if (!headerAt) headerAt = at;
      EXPECT_EQ(at, *headerAt) << "the header stands where the other lists have it";

      for (FigureCard* card : shownOf<FigureCard>(page)) {
        auto* icon = card->findChild<QLabel*>("icon");
        EXPECT_TRUE(icon && icon->isVisible()) << card->objectName().toStdString() << " has no icon";
      }
      if (*c.pager) {
        auto* pager = need<QWidget>(page, c.pager);
        EXPECT_EQ(pagerFault(pager, c.noun), QString());
        const int foot = window->height() - pager->mapTo(window, QPoint(0, pager->height())).y();
        if (!pagerFoot) pagerFoot = foot;
        EXPECT_EQ(foot, *pagerFoot) << "the paging row stands as high as on the other lists";
      }
      QList<QWidget*> rules;
      for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("searchRowRule")))
        if (w->isVisible()) rules << w;
      ASSERT_EQ(rules.size(), 1) << "one rule under the search row";
      EXPECT_GE(rules[0]->mapTo(window, QPoint(0, 0)).y(), search->mapTo(window, QPoint(0, search->height())).y());
      EXPECT_EQ(rules[0]->width(), search->parentWidget()->width()) << "the rule spans the search row";

      search->setText(QStringLiteral("zqxj yok böyle"));
      const auto emptyShown = [&] {
        for (ListEmptyState* empty : shownOf<ListEmptyState>(page))
          if (empty->title()->text() == QString::fromUtf8(c.noMatch)) return true;
        return false;
      };
      EXPECT_TRUE(waitUntil(emptyShown)) << "no empty state saying " << c.noMatch;
      walk.snap(QStringLiteral("no-match-") + QString::fromUtf8(c.route).mid(1));
      if (*c.pager) {
        EXPECT_FALSE(need<QWidget>(page, c.pager)->isVisible()) << "a paging row over no rows";
      }
      for (QLabel* label : shownOf<QLabel>(page))
        EXPECT_FALSE(label->text().startsWith(QStringLiteral("1-0")) || label->text() == QStringLiteral("0 / 0"))
            << label->text().toStdString();
      search->clear();
    }
  }
}

// A side panel taller than its view scrolls to the control Tab reaches, and shows its top again
// once the focus has left it, rather than staying cut where the last control was.
TEST(ListFrame, ASidePanelShowsItsTopAgainOnceTheFocusLeavesIt) {
  SeededWalk walk;
  ASSERT_EQ(walk.open(1280, 680, false), QString());
  QWidget* window = &walk.app().window();
  window->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
  walk.app().router().go("/collections");
  QScrollArea* panel = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    panel = window->findChild<QScrollArea*>(QStringLiteral("collectionsSidePanel"));
    return panel && panel->isVisible() && panel->findChildren<QToolButton*>().size() == 4;
  }, 8000));
  const QList<QToolButton*> shortcuts = panel->findChildren<QToolButton*>();
  auto tab = [] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    drainEvents();
  };
  // The layouts the page's first show asked for, as before its first paint.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  drainEvents();
  shortcuts[2]->setFocus(Qt::TabFocusReason);
  tab();
  ASSERT_EQ(QApplication::focusWidget(), shortcuts[3]);
  const int bottom = shortcuts[3]->mapTo(panel->viewport(), QPoint(0, shortcuts[3]->height())).y();
  EXPECT_LE(bottom, panel->viewport()->height()) << "the focused control is in view; scrolled by "
                                                  << panel->verticalScrollBar()->value() << " of "
                                                  << panel->verticalScrollBar()->maximum();
  ASSERT_GT(panel->verticalScrollBar()->value(), 0) << "the panel fits: the window is too tall to show the fault";
  tab();
  ASSERT_FALSE(panel->isAncestorOf(QApplication::focusWidget()));
  EXPECT_TRUE(waitUntil([&] { return panel->verticalScrollBar()->value() == 0; }, 2000))
      << "left at " << panel->verticalScrollBar()->value();

  // At 800 px the panel stands whole above the add button: nothing of it is cut.
  window->resize(1280, 800);
  EXPECT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return panel->verticalScrollBar()->maximum() == 0;
  }, 3000)) << "the panel scrolls by " << panel->verticalScrollBar()->maximum() << " px";
}

}  // namespace
}  // namespace zentrova::testing
