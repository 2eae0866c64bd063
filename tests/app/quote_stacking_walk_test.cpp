// The quotation pages as a new user walks them on a seeded shop: an editor left beneath a
// preview does not save over a later edit, each save-and-preview returns to the one preview of
// the quotation, moving it to the trash goes back to the list, and "Teklif Oluştur" from
// the add button opens over the screen it was pressed on. With ZENTROVA_SHOT_DIR set, the
// walk keeps its pictures there.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>

#include "core/data/stale_record.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/shell/app_shell.h"
#include "dialog_support.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/quote_preview_screen.h"
#include "features/quotes/presentation/quotes_list_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Branch index passed to branchDepth to count the pages stacked in the quotes branch.
constexpr int kQuotesBranch = 7;


// Each test owns a SeededWalk and opens it at its own size. The helpers wait for a page type to
// become current and read the stored title straight from the repository. They also find the
// messenger's text and its load-newer button.
class QuoteStackingWalk : public ::testing::Test {
 protected:
  router::Router& router() { return walk.app().router(); }
  QWidget* window() { return &walk.app().window(); }
  template <typename W>
  W* current() {
    W* page = nullptr;
    // The waitUntil result is ignored, so this returns null when the wait runs out and callers
    // check the pointer.
    waitUntil([&] { return (page = findIn<W>(router().currentPage())) != nullptr; });
    return page;
  }
  QuotePreviewScreen* previewShown() {
    QuotePreviewScreen* p = nullptr;
    // A preview is returned only once its body state reads "body", so callers never act on a page
    // still loading.
    waitUntil([&] { return (p = findIn<QuotePreviewScreen>(router().currentPage())) && p->bodyState() == "body"; });
    return p;
  }
  int quotesDepth() { return router().currentShell()->branchDepth(kQuotesBranch); }
  QString storedTitle(const QString& id) {
    const auto q = walk.app().providers().get<QuoteProviders>().quoteRepositoryProvider().fetchQuote(id);
    // A quotation missing from the repository reads as "(yok)", so a title comparison fails with a
    // readable value rather than an empty one.
    return q ? q->title.value_or(QString()) : QStringLiteral("(yok)");
  }
  QAbstractButton* snackAction() {
    // Any visible push button in the window labelled kLoadNewerLabel counts, which is how the
    // messenger's action is reached without knowing its name.
    for (auto* b : window()->findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == kLoadNewerLabel) return b;
    return nullptr;
  }
  QString snackText() {
    // With no messenger in the window the text is empty, so contains() checks simply keep waiting.
    auto* m = window()->findChild<Messenger*>();
    return m ? m->currentText() : QString();
  }
  // The first service of the catalogue, through its line dialog.
  void addService(QuoteEditorForm* form) {
    // Opens the picker for a service, takes row 0 and saves the line dialog unchanged, waiting for
    // each overlay to settle before the next click.
    form->addItem(true);
    ASSERT_TRUE(waitUntil([&] { return topOverlaySettled(window()); }));
    auto* items = need<QListView>(OverlayRoute::topOf(window()), "catalogPickerList");
    ASSERT_TRUE(waitUntil([&] { return items->isVisible() && items->model()->rowCount() > 0; }));
    Q_EMIT items->clicked(items->model()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) && topOverlaySettled(window()); }));
    ASSERT_TRUE(clickTopDialogAction(window(), "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) == nullptr; }));
  }

  // The helpers reach the application only through this walk, so every test opens it before
  // calling them.
  SeededWalk walk;
};

TEST_F(QuoteStackingWalk, AnEditorLeftBeneathThePreviewNoLongerSavesOverTheLaterEdit) {
  ASSERT_EQ(walk.open(1280, 800, false), QString());
  ASSERT_NE(walk.go<QuotesListScreen>("/quotes"), nullptr);
  router().push("/quotes/new");
  CreateQuoteScreen* first = current<CreateQuoteScreen>();
  ASSERT_NE(first, nullptr);
  QuoteEditorForm* form = first->form();
  need<QLineEdit>(form, "customerNameField")->setText("Stale Test");
  addService(form);
  visibleNamedButton(form, "saveAndPreview")->click();
  QuotePreviewScreen* preview = previewShown();
  ASSERT_NE(preview, nullptr);
  // The new quotation's id is the last path segment of the preview's location.
  const QString id = router().location().section('/', -1);
  walk.snap("stale-1-preview");

  visibleNamedButton(preview, "editQuote")->click();
  CreateQuoteScreen* second = nullptr;
  // Editing opens a new editor, not the first one, which stays beneath the preview.
  ASSERT_TRUE(waitUntil([&] { return (second = current<CreateQuoteScreen>()) && second != first && second->form(); }));
  need<QLineEdit>(second->form(), "titleField")->setText("V2 baslik");
  visibleNamedButton(second->form(), "saveAndPreview")->click();
  // Saving from the second editor returns to the very same preview object instead of pushing
  // another.
  ASSERT_EQ(previewShown(), preview) << "back on the one preview";
  ASSERT_EQ(storedTitle(id), "V2 baslik");
  // Three pages: the list, the first editor and the one preview; the second editor is no longer
  // stacked.
  EXPECT_EQ(quotesDepth(), 3) << "list, the first editor, one preview";

  // Back to the first editor, still showing the first version, and its "Kaydet".
  router().goBack();
  ASSERT_EQ(current<CreateQuoteScreen>(), first);
  walk.snap("stale-2-first-editor");
  // The first editor still holds the first version, and its save must be refused with the
  // stale-record message.
  visibleNamedButton(form, "saveQuote")->click();
  ASSERT_TRUE(waitUntil([&] { return snackText().contains(kStaleRecordMessage); }));
  walk.snap("stale-3-refused");
  EXPECT_EQ(storedTitle(id), "V2 baslik") << "the later edit stays";
  EXPECT_EQ(current<CreateQuoteScreen>(), first) << "the page stays";

  QAbstractButton* load = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (load = snackAction()) != nullptr; }));
  load->click();
  // Loading the newer version builds the form again, so the editor's form becomes a different
  // object holding the V2 title.
  ASSERT_TRUE(waitUntil([&] { return first->form() && first->form() != form; }));
  EXPECT_EQ(need<QLineEdit>(first->form(), "titleField")->text(), "V2 baslik");
  walk.snap("stale-4-newer-loaded");
}

TEST_F(QuoteStackingWalk, EditsReturnToTheOnePreviewAndTheTrashLeavesNoLivePage) {
  ASSERT_EQ(walk.open(1280, 800, false), QString());
  ASSERT_NE(walk.go<QuotesListScreen>("/quotes"), nullptr);
  router().push("/quotes/new");
  CreateQuoteScreen* first = current<CreateQuoteScreen>();
  need<QLineEdit>(first->form(), "customerNameField")->setText("Yığın Test");
  addService(first->form());
  visibleNamedButton(first->form(), "saveAndPreview")->click();
  QuotePreviewScreen* preview = previewShown();
  ASSERT_NE(preview, nullptr);
  // Three rounds of edit and save-and-preview, each of which must come back to the same preview.
  for (int edit = 1; edit <= 3; ++edit) {
    SCOPED_TRACE(edit);
    visibleNamedButton(preview, "editQuote")->click();
    CreateQuoteScreen* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = current<CreateQuoteScreen>()) && editor != first && editor->form(); }));
    need<QLineEdit>(editor->form(), "titleField")->setText(QStringLiteral("Sürüm %1").arg(edit));
    visibleNamedButton(editor->form(), "saveAndPreview")->click();
    ASSERT_EQ(previewShown(), preview);
  }
  // After three edits the depth is still three, so no round left an editor or a second preview
  // behind.
  EXPECT_EQ(quotesDepth(), 3);

  preview->confirmDelete();
  ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) && topOverlaySettled(window()); }));
  // The QPointer reads null once the first editor is destroyed, which shows the trash move closed
  // it.
  QPointer<CreateQuoteScreen> firstEditor(first);
  ASSERT_TRUE(clickTopDialogAction(window(), "Taşı"));
  // The editor that made the quotation has nothing left to show: the move ends on the list.
  ASSERT_TRUE(waitUntil([&] { return router().location() == "/quotes" && current<QuotesListScreen>(); }));
  // Only the list is left in the quotes branch after the move.
  EXPECT_EQ(quotesDepth(), 1);
  EXPECT_TRUE(waitUntil([&] { return firstEditor.isNull(); }));
  walk.snap("stack-1-back-on-the-list");
}

// At 880 pixels the add button of the home screen opens "Hızlı İşlemler"; its "Teklif
// Oluştur" opens the editor over the home screen, and back returns there.
TEST_F(QuoteStackingWalk, TheAddButtonsNewQuotationOpensOverTheCurrentScreen) {
  ASSERT_EQ(walk.open(880, 800, false), QString());
  ASSERT_NE(walk.go<DashboardScreen>("/home"), nullptr);
  auto* shell = findIn<shell::AppShell>(window());
  ASSERT_NE(shell, nullptr);
  // The shell's current index is recorded so the test can check that the editor opens without
  // switching branch.
  const int home = router().currentShell()->currentIndex();
  shell->tapAddButton();
  QWidget* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window()->findChild<QWidget*>("quickActionsSheet")) && topOverlaySettled(window()); }));
  walk.snap("add-1-quick-actions");
  // The sheet's button is looked up by the name "Teklif Oluştur" and clicked.
  need<QAbstractButton>(sheet, "Teklif Oluştur")->click();
  CreateQuoteScreen* editor = current<CreateQuoteScreen>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(router().currentShell()->currentIndex(), home) << "over the home screen";
  walk.snap("add-2-editor");
  router().goBack();
  ASSERT_NE(current<DashboardScreen>(), nullptr);
  // Back leaves the editor and lands on the home screen at /home.
  EXPECT_EQ(router().location(), "/home");
}

}  // namespace
}  // namespace zentrova::testing
