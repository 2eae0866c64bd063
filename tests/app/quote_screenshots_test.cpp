/*
 * Walks the quotation pages on a seeded shop for each size and theme, taking numbered snapshots
 * along the way. It opens the list, then builds a new quotation in the editor with a saved
 * customer and one catalogue product and one service through the line dialog. A title, a discount,
 * a style and a colour are set before the quotation is previewed. The preview is marked accepted
 * and turned into a sale, then the quotation is moved to the trash and seen on the trash screen.
 * Before acting, each step waits for the top overlay to settle or for a page's bodyState to reach
 * its ready value. Dialogs are answered by clicking the action with the given label.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include "core/kit/kit_buttons.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "dialog_support.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/quote_preview_screen.h"
#include "features/quotes/presentation/quote_trash_screen.h"
#include "features/quotes/presentation/quotes_list_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the quotations, on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:44 app_tests
//   --gtest_filter=Sizes/QuoteScreenshots.*
// Without them, on a small shop seeded for the run.
class QuoteScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Short aliases for two shared helpers used many times below.
constexpr auto named = visibleNamedButton;
constexpr auto settled = topOverlaySettled;

TEST_P(QuoteScreenshots, Walk) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  QWidget* window = &walk.app().window();

  auto* list = walk.go<QuotesListScreen>("/quotes");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(waitUntil([&] { return list->bodyState() == "list"; }));
  walk.snap("1-list");

  walk.app().router().push("/quotes/new");
  CreateQuoteScreen* editor = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (editor = findIn<CreateQuoteScreen>(walk.app().router().currentPage())); }));
  QuoteEditorForm* form = editor->form();
  ASSERT_NE(form, nullptr);

  // A saved customer.
  form->pickCustomer();
  ASSERT_TRUE(waitUntil([&] { return settled(window); }));
  auto* customers = OverlayRoute::topOf(window)->findChild<QListView*>();
  ASSERT_TRUE(waitUntil([&] { return customers && customers->model()->rowCount() > 0; }));
  // The third customer (row 2) is picked, and the wait for no top overlay confirms the picker has
  // closed.
  Q_EMIT customers->clicked(customers->model()->index(2, 0));
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window) == nullptr; }));

  // A product and a service from the catalogue, each through the line dialog.
  for (bool service : {false, true}) {
    form->addItem(service);
    ASSERT_TRUE(waitUntil([&] { return settled(window); }));
    auto* items = need<QListView>(OverlayRoute::topOf(window), "catalogPickerList");
    ASSERT_TRUE(waitUntil([&] { return items->isVisible() && items->model()->rowCount() > 0; }));
    // The picker picture is taken once, in the 1280-wide light run only.
    if (!service && width == 1280 && !dark) walk.snap("2-catalogue-picker");
    // Row 1 of the catalogue for the product, row 0 for the service.
    Q_EMIT items->clicked(items->model()->index(service ? 0 : 1, 0));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) && settled(window); }));
    auto* body = need<FormDialogBody>(topDialogOf(window), "quoteLineDialog");
    ASSERT_NE(body, nullptr);
    // Line dialog fields are set by position: the product gets "3", "10" and "20" in fields 1, 4
    // and 5, and the service gets "1", an empty field 4 and "10".
    qobject_cast<QLineEdit*>(body->fields()[1])->setText(service ? "1" : "3");
    qobject_cast<QLineEdit*>(body->fields()[4])->setText(service ? "" : "10");
    qobject_cast<QLineEdit*>(body->fields()[5])->setText(service ? "10" : "20");
    if (service) walk.snap("3-line-dialog");
    ASSERT_TRUE(clickTopDialogAction(window, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) == nullptr; }));
  }
  need<QLineEdit>(form, "titleField")->setText("Mutfak tadilatı");
  need<QLineEdit>(form, "discountField")->setText("5");
  named(form, "discountPercent")->click();
  named(form, "style_colorHeader")->click();
  named(form, "swatch_D32F2F")->click();
  walk.snap("4-editor-top");
  auto* scroll = need<QScrollArea>(form, "quoteEditorScroll");
  // Scrolling to the maximum brings the end of the editor into the second picture.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  walk.snap("5-editor-bottom");

  named(form, "saveAndPreview")->click();
  QuotePreviewScreen* preview = nullptr;
  // A preview counts as shown only once its body state reads "body".
  ASSERT_TRUE(waitUntil(
      [&] { return (preview = findIn<QuotePreviewScreen>(walk.app().router().currentPage())) && preview->bodyState() == "body"; }));
  named(preview, "status_accepted")->click();
  // The convert button is waited for after the status click, since the preview shows it only once
  // the status has changed.
  ASSERT_TRUE(waitUntil([&] { return named(preview, "convertToSale") != nullptr; }));
  walk.snap("6-preview");
  preview->convertToSale();
  ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) && settled(window); }));
  ASSERT_TRUE(clickTopDialogAction(window, "Satışa Çevir"));
  // The convertedBox appearing marks that the conversion was stored and shown.
  ASSERT_TRUE(waitUntil([&] { return preview->findChild<QWidget*>("convertedBox") != nullptr; }));
  walk.snap("7-converted");

  preview->confirmDelete();
  ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) && settled(window); }));
  walk.snap("8-trash-question");
  ASSERT_TRUE(clickTopDialogAction(window, "Taşı"));
  // After the move to the trash, the current page no longer holds a preview.
  ASSERT_TRUE(waitUntil([&] { return findIn<QuotePreviewScreen>(walk.app().router().currentPage()) == nullptr; }));
  // The list is reached again through walk.go, so the trash button is pressed on the current list.
  list = walk.go<QuotesListScreen>("/quotes");
  ASSERT_NE(list, nullptr);
  list->openTrash();
  QuoteTrashScreen* trash = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (trash = findIn<QuoteTrashScreen>(walk.app().router().currentPage())); }));
  ASSERT_TRUE(waitUntil([&] { return trash->bodyState() == "list"; }));
  walk.snap("9-trash");
}

// Five runs: 1280×800 light and dark, 600×900 light, and 420×800 light and dark.
INSTANTIATE_TEST_SUITE_P(Sizes, QuoteScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(420, 800, false),
                                           std::make_tuple(420, 800, true)));

}  // namespace
}  // namespace zentrova::testing
