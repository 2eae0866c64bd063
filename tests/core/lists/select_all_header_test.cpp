#include <gtest/gtest.h>

#include <QImage>
#include <QTableView>

#include "core/lists/list_screen_parts.h"
#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

class Page : public TickedPageModel {
 public:
  explicit Page(QObject* parent) : TickedPageModel({"", "Ad"}, 2, parent) {}
  void show(const QSet<QString>& ticked) {
    beginResetModel();
    setPage(0, 2, ticked);
    endResetModel();
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }

 protected:
  QString rowId(int row) const override { return QString::number(row); }
};

// How many pixels where the box belongs (the middle of the tick column's header) differ clearly
// from the header's background beside it.
int boxPixels(const QImage& header, int columnWidth) {
  const QPoint middle(columnWidth / 2, header.height() / 2);
  const QColor background = header.pixelColor(2, middle.y());
  int differing = 0;
  for (int y = middle.y() - 7; y <= middle.y() + 7; ++y)
    for (int x = middle.x() - 7; x <= middle.x() + 7; ++x) {
      const QColor c = header.pixelColor(x, y);
      differing += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                       std::abs(c.blue() - background.blue()) >
                   60;
    }
  return differing;
}

// The select-all box is seen in the header of the tick column, empty, partly ticked and ticked,
// in both themes, on the header's own background.
TEST(SelectAllHeaderTest, TheBoxShowsInEveryStateAndTheme) {
  for (const theme::ThemeData& theme : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    SCOPED_TRACE(theme.brightness == theme::Brightness::Dark ? "dark" : "light");
    QTableView table;
    table.setPalette(theme.palette);
    table.setHorizontalHeader(new SelectAllHeader(&table));
    auto* model = new Page(&table);
    table.setModel(model);
    table.setColumnWidth(0, 40);
    table.resize(300, 200);
    QHeaderView* header = table.horizontalHeader();
    // As the list screens set it.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    for (const QSet<QString>& ticked : {QSet<QString>{}, QSet<QString>{"0"}, QSet<QString>{"0", "1"}}) {
      model->show(ticked);
      SCOPED_TRACE(int(model->pageState()));
      const QImage image = header->grab().toImage();
      EXPECT_GE(boxPixels(image, 40), 20);
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
