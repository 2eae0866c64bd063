// A quotation editor saves only what it was opened on: an editor left under a preview, a second
// editor of the same quotation, a status change or the trash in between make its save a
// refusal that offers the newer version, never a silent overwrite. A page whose quotation went
// to the trash says so, and a double click on "Kaydet ve Önizle" does not press what the
// preview puts under the pointer.
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyleHints>
#include <QWindow>

#include "core/data/stale_record.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/form_dialog.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/quote_preview_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "quote_screen_fixture.h"
#include "recording_launcher.h"

// What QTest drives a window's mouse through: the event time is ours to give.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace zentrova::testing {
namespace {

class QuoteStaleEditTest : public QuoteScreenFixture {
 protected:
  static QuoteItem serviceLine() {
    return QuoteItem{std::nullopt, "Montaj", 1, "iş", 250, QuoteItemType::service, 0, 20};
  }
  QuoteEditorState newEditor() {
    QuoteEditorState s = QuoteEditorState::forNew(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    s.customerNameText = "Stale Test";
    s.addLine(serviceLine());
    return s;
  }
  QString storedTitle(const QString& id) { return repository().fetchQuote(id)->title.value_or(QString()); }
  // A service from the catalogue, through the line dialog.
  void addLine(QuoteEditorForm* form) {
    db().doc("businesses/" + kBusiness + "/products/s1")
        .set({{"name", "Montaj"}, {"price", 250.0}, {"unit", "iş"}, {"isService", true}});
    const qsizetype before = form->state().items().size();
    form->addItem(true);
    OverlayRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    auto* list = need<QListView>(sheet, "catalogPickerList");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
    Q_EMIT list->clicked(list->model()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] {
      OverlayDialog* d = topDialogOf(&host);
      return d && d->findChild<FormDialogBody*>("quoteLineDialog");
    }));
    ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return form->state().items().size() == before + 1; }));
  }
  QAbstractButton* snackAction() {
    for (auto* b : messenger->findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == kLoadNewerLabel) return b;
    return nullptr;
  }
};

TEST_F(QuoteStaleEditTest, TheRepositoryWritesOnlyOverTheQuotationTheEditorWasOpenedOn) {
  QuoteEditorState first = newEditor();
  const QString id = *first.save(repository()).id;
  const Quotation opened = *repository().fetchQuote(id);
  QuoteInput changed = QuoteEditorState::forExisting(opened).input();
  changed.title = "Birinci";
  repository().updateQuotation(id, changed, opened);
  EXPECT_EQ(storedTitle(id), "Birinci") << "unchanged since it was opened: written";

  struct Case {
    const char* what;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"another edit", [&] { quotes().doc(id).update({{"title", "Başka sayfa"}}); }},
      {"a status", [&] { repository().setStatus(id, QuoteStatus::accepted); }},
      {"the trash", [&] { repository().deleteQuotation(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    repository().restoreQuotation(id);
    const Quotation before = *repository().fetchQuote(id);
    c.meanwhile();
    const Quotation after = *repository().fetchQuote(id);
    QuoteInput stale = QuoteEditorState::forExisting(before).input();
    stale.title = "Eski sayfa";
    EXPECT_THROW(repository().updateQuotation(id, stale, before), StaleRecordError);
    EXPECT_EQ(*repository().fetchQuote(id), after) << "nothing written";
  }
}

// The sequence a user met: a new quotation saved and previewed, edited from the preview to
// "V2 baslik", then the first editor, still beneath, saved again.
TEST_F(QuoteStaleEditTest, TheFirstEditorLeftBeneathThePreviewNoLongerSavesOverTheLaterEdit) {
  QuoteEditorState first = newEditor();
  const auto added = first.save(repository());
  ASSERT_TRUE(added.id);
  const QString id = *added.id;

  QuoteEditorState second = QuoteEditorState::forExisting(*repository().fetchQuote(id));
  second.title = "V2 baslik";
  ASSERT_TRUE(second.save(repository()).id);
  ASSERT_EQ(storedTitle(id), "V2 baslik");

  const auto stale = first.save(repository());
  EXPECT_FALSE(stale.id);
  EXPECT_TRUE(stale.stale);
  EXPECT_EQ(stale.message, "Teklif kaydedilemedi: " + kStaleRecordMessage);
  EXPECT_EQ(storedTitle(id), "V2 baslik") << "the later edit stays";

  // The editor's own saves follow one another: each is the version it writes over next.
  second.note = "ikinci kayıt";
  ASSERT_TRUE(second.save(repository()).id);
  second.note = "üçüncü kayıt";
  ASSERT_TRUE(second.save(repository()).id);
  EXPECT_EQ(repository().fetchQuote(id)->note, "üçüncü kayıt");
}

// Another device may write the moment a save commits, before anything else runs here: the
// editor's next save still finds that write and is refused, whether the save it follows added
// the quotation or updated it. Without such a write its saves follow one another, values the
// repository tidies (a trimmed name, a rounded rate, a fraction of a kuruş) included.
TEST_F(QuoteStaleEditTest, AWriteRightAfterTheSaveCommitsRefusesTheEditorsNextSave) {
  struct Case {
    const char* what;
    bool afterTheAdd;  // else after an update
    std::function<void(const QString& id)> meanwhile;
  };
  const Case cases[] = {
      {"an edit after the add", true, [&](const QString& id) { quotes().doc(id).update({{"title", "Başka cihaz"}}); }},
      {"a status after the add", true, [&](const QString& id) { repository().setStatus(id, QuoteStatus::rejected); }},
      {"an edit after an update", false, [&](const QString& id) { quotes().doc(id).update({{"title", "Başka cihaz"}}); }},
      {"the trash after an update", false, [&](const QString& id) { repository().deleteQuotation(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuoteEditorState editor = newEditor();
    editor.customerNameText = "  Stale Test  ";
    editor.discountType = QuoteDiscountType::percent;
    editor.discountText = "12,345";
    editor.note = "ilk";
    editor.validUntil = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
    editor.replaceLine(0, QuoteItem{std::nullopt, " Montaj ", 3, "iş", 99.999, QuoteItemType::service, 7.555, 10});
    // Writes once, straight after the next commit, to the quotation just written.
    bool armed = false;
    db().setAfterTransactionCommitHook([&] {
      if (!armed) return;
      armed = false;
      for (const auto& doc : quotes().get()) c.meanwhile(doc.id());
    });
    armed = c.afterTheAdd;
    const auto first = editor.save(repository());
    ASSERT_TRUE(first.id) << first.message.toStdString();
    if (!c.afterTheAdd) {
      editor.note = "ikinci";
      ASSERT_TRUE(editor.save(repository()).id) << "nothing came in between";
      editor.note = "üçüncü";
      armed = true;
      ASSERT_TRUE(editor.save(repository()).id);
    }
    ASSERT_FALSE(armed) << "the other device wrote";
    const Quotation meanwhile = *repository().fetchQuote(*first.id);

    editor.note = "üstüne";
    const auto next = editor.save(repository());
    EXPECT_FALSE(next.id);
    EXPECT_TRUE(next.stale);
    EXPECT_EQ(*repository().fetchQuote(*first.id), meanwhile) << "the other device's write stays";
    db().setAfterTransactionCommitHook({});
    repository().permanentlyDeleteQuotation(*first.id);
  }
}

TEST_F(QuoteStaleEditTest, ARefusedEditorKeepsItsTypingAndLoadsTheNewerVersionWhenAsked) {
  QuoteEditorState seed = newEditor();
  const QString id = *seed.save(repository()).id;
  auto* screen = show(new CreateQuoteScreen(services(), id));
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "form"; }));
  QuoteEditorForm* form = screen->form();
  quotes().doc(id).update({{"title", "Başka sayfada yazıldı"}});
  drainEvents();
  EXPECT_EQ(screen->form(), form) << "a change elsewhere leaves the open form alone";

  need<QLineEdit>(form, "titleField")->setText("Bu sayfada yazıldı");
  needButton(form, "saveQuote")->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Teklif kaydedilemedi: " + kStaleRecordMessage);
  EXPECT_EQ(pops, 0) << "the page stays";
  EXPECT_EQ(storedTitle(id), "Başka sayfada yazıldı");
  EXPECT_EQ(need<QLineEdit>(form, "titleField")->text(), "Bu sayfada yazıldı") << "the typing stays";

  QAbstractButton* load = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (load = snackAction()) != nullptr; }));
  load->click();
  ASSERT_TRUE(waitUntil([&] { return screen->form() && screen->form() != form; }));
  form = screen->form();
  EXPECT_EQ(need<QLineEdit>(form, "titleField")->text(), "Başka sayfada yazıldı");
  need<QLineEdit>(form, "titleField")->setText("Yeni hâli üstüne");
  needButton(form, "saveQuote")->click();
  ASSERT_TRUE(waitUntil([&] { return pops == 1; }));
  EXPECT_EQ(storedTitle(id), "Yeni hâli üstüne");
}

TEST_F(QuoteStaleEditTest, PagesOfAQuotationMovedToTheTrashSaySoAndOfferNothing) {
  // A new quotation's editor, once saved, follows the quotation it made.
  auto* fresh = show(new CreateQuoteScreen(services(), std::nullopt));
  need<QLineEdit>(fresh->form(), "customerNameField")->setText("Stale Test");
  addLine(fresh->form());
  needButton(fresh->form(), "saveQuote")->click();
  ASSERT_TRUE(waitUntil([&] { return pops == 1; }));
  const QString id = (*quotes().get().begin()).id();
  auto* editor = show(new CreateQuoteScreen(services(), id));
  auto* preview = show(new QuotePreviewScreen(services(), id));
  ASSERT_TRUE(waitUntil([&] { return editor->bodyState() == "form" && preview->bodyState() == "body"; }));
  EXPECT_TRUE(needButton(preview, "editQuote")->isEnabled());

  repository().deleteQuotation(id);
  ASSERT_TRUE(waitUntil([&] {
    return fresh->bodyState() == "trashed" && editor->bodyState() == "trashed" && preview->bodyState() == "trashed";
  }));
  EXPECT_EQ(editor->form(), nullptr);
  EXPECT_EQ(need<QLabel>(preview, "quotePreviewMessage")->text(), "Bu teklif çöp kutusuna taşındı");
  EXPECT_FALSE(needButton(preview, "editQuote")->isEnabled());
  EXPECT_FALSE(needButton(preview, "deleteQuote")->isEnabled());
  EXPECT_EQ(button(preview, "whatsappQuote"), nullptr) << "the actions went with the body";

  repository().restoreQuotation(id);
  ASSERT_TRUE(waitUntil([&] { return preview->bodyState() == "body"; }));
  EXPECT_TRUE(needButton(preview, "editQuote")->isEnabled());
}

// The second press of a double click on "Kaydet ve Önizle" arrives once the preview stands
// where the editor was: it must not send the WhatsApp message under the pointer.
TEST_F(QuoteStaleEditTest, ADoubleClickOnSaveAndPreviewDoesNotPressThePreviewsButtons) {
  QWidget* preview = nullptr;
  QuoteScreenServices s = services();
  CreateQuoteScreen* editor = nullptr;
  s.nav.push = [&](const QString& location) {
    pushed << location;
    editor->hide();
    preview = new QuotePreviewScreen(services(), location.section('/', -1));
    host.layout()->addWidget(preview);
  };
  editor = show(new CreateQuoteScreen(s, std::nullopt));
  QuoteEditorForm* form = editor->form();
  need<QLineEdit>(form, "customerNameField")->setText("Stale Test");
  addLine(form);
  QWindow* window = host.windowHandle();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
  QAbstractButton* save = button(form, "saveAndPreview");
  const QPoint at = save->mapTo(&host, QPoint(save->width() / 2, save->height() - 8));

  int t = 100000;
  auto mouse = [&](QEvent::Type type, Qt::MouseButtons state) {
    qt_handleMouseEvent(window, at, host.mapToGlobal(at), state, Qt::LeftButton, type, Qt::NoModifier, t);
    t += 20;
  };
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, Qt::NoButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* p = dynamic_cast<QuotePreviewScreen*>(preview);
    return p && p->bodyState() == "body";
  }));
  drainEvents();
  QAbstractButton* whatsapp = button(preview, "whatsappQuote");
  ASSERT_NE(whatsapp, nullptr);
  ASSERT_EQ(host.childAt(at), whatsapp) << "the preview's button now lies under the pointer";
  ASSERT_LT(40, QGuiApplication::styleHints()->mouseDoubleClickInterval());

  mouse(QEvent::MouseButtonPress, Qt::LeftButton);  // within the double-click time
  mouse(QEvent::MouseButtonRelease, Qt::NoButton);
  drainEvents();
  EXPECT_TRUE(static_cast<RecordingLauncher&>(app->launcher()).opened.isEmpty()) << "nothing was sent";
  EXPECT_EQ(pushed.size(), 1);

  // A click of its own still sends.
  t += 10 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, Qt::NoButton);
  drainEvents();
  EXPECT_EQ(static_cast<RecordingLauncher&>(app->launcher()).opened.size(), 1);
}

}  // namespace
}  // namespace zentrova::testing
