#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

#include "core/overlays/form_dialog.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "dialog_support.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The quotation editor worked by keys alone, on a seeded shop:
//   ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter=Sizes/QuoteEditorKeys.*
// keeps a picture at each stop of the walk.
class QuoteEditorKeys : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  QWidget* focus() const { return QApplication::focusWidget(); }
  void key(int k, const QString& text = {}) {
    QWidget* target = focus();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(focus() ? focus() : target, &release);
    drainEvents();
  }
  void type(const QString& text) {
    for (QChar c : text) key(c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown), QString(c));
  }
  // Whether `w` shows whole in the editor's scrolling column (what stands in the bar of the
  // saves is always in view).
  static bool inView(QuoteEditorForm* form, QWidget* w) {
    auto* scroll = form->findChild<QScrollArea*>("quoteEditorScroll");
    if (!scroll->widget()->isAncestorOf(w)) return true;
    const QRect r(w->mapTo(scroll->viewport(), QPoint()), w->size());
    return r.top() >= 0 && r.bottom() <= scroll->viewport()->height();
  }
  QuoteEditorForm* openEditor(SeededWalk& walk) {
    QWidget* window = &walk.app().window();
    window->activateWindow();
    waitUntil([&] { return window->isActiveWindow(); });
    walk.app().router().push("/quotes/new");
    QuoteEditorForm* form = nullptr;
    waitUntil([&] { return (form = findIn<QuoteEditorForm>(walk.app().router().currentPage())) != nullptr; });
    // The PDF switches come with the business profile, after the form.
    waitUntil([&] { return form && form->findChild<QWidget*>("showBusinessName") != nullptr; });
    return form;
  }
  // The editor at the test's size, holding one catalogue line; null (the failure said) when not.
  QuoteEditorForm* openEditorWithLine(SeededWalk& walk) {
    const auto [width, height] = GetParam();
    if (const QString why = walk.open(width, height, false); !why.isEmpty()) {
      ADD_FAILURE() << why.toStdString();
      return nullptr;
    }
    QuoteEditorForm* form = openEditor(walk);
    if (!form) {
      ADD_FAILURE() << "the editor did not open";
      return nullptr;
    }
    addLine(&walk.app().window(), form);
    return HasFatalFailure() ? nullptr : form;
  }
  // One catalogue product as a line, through its dialog (the lines are not what is walked here).
  void addLine(QWidget* window, QuoteEditorForm* form) {
    form->addItem(false);
    ASSERT_TRUE(waitUntil([&] { return topOverlaySettled(window); }));
    auto* items = need<QListView>(OverlayRoute::topOf(window), "catalogPickerList");
    ASSERT_TRUE(waitUntil([&] { return items->isVisible() && items->model()->rowCount() > 0; }));
    Q_EMIT items->clicked(items->model()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) && topOverlaySettled(window); }));
    ASSERT_TRUE(clickTopDialogAction(window, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) == nullptr && form->state().items().size() == 1; }));
  }
};

// Name, Return, phone, Return, title, Return: each in its own field, then on through the one-line
// fields into the note; Tab from there reaches "Kaydet", and Return on it stores what was typed.
TEST_P(QuoteEditorKeys, ReturnFillsTheHeaderAndTheQuotationIsSavedAsTyped) {
  SeededWalk walk;
  QuoteEditorForm* form = openEditorWithLine(walk);
  ASSERT_NE(form, nullptr);

  auto* name = need<QLineEdit>(form, "customerNameField");
  auto* phone = form->findChild<QLineEdit*>("customerPhoneField");
  auto* title = form->findChild<QLineEdit*>("titleField");
  name->setFocus(Qt::TabFocusReason);
  drainEvents();
  type("Klavye Test");
  key(Qt::Key_Return);
  EXPECT_EQ(focus(), phone);
  type("0532 123 45 67");
  key(Qt::Key_Return);
  EXPECT_EQ(focus(), title);
  type("Klavye teklifi");
  walk.snap("quote-keys-1-title");
  key(Qt::Key_Return);
  EXPECT_EQ(focus(), form->findChild<QLineEdit*>("discountField"));
  EXPECT_EQ(name->text(), "Klavye Test");
  EXPECT_EQ(phone->text(), "0532 123 45 67");
  EXPECT_EQ(title->text(), "Klavye teklifi");

  // On through the discount (and the default rate while VAT is on) into the note.
  auto* note = form->findChild<QPlainTextEdit*>("noteField");
  for (int i = 0; i < 3 && focus() != note; ++i) {
    key(Qt::Key_Return);
    EXPECT_TRUE(inView(form, focus())) << focus()->objectName().toStdString();
  }
  ASSERT_EQ(focus(), note) << "Return never reached the note";
  walk.snap("quote-keys-2-note");

  // Tab leaves the note and goes on to "Kaydet", every stop in view.
  for (int i = 0; i < 40 && focus() != form->findChild<QWidget*>("saveQuote"); ++i) {
    key(Qt::Key_Tab);
    ASSERT_NE(focus(), nullptr);
    EXPECT_TRUE(inView(form, focus())) << focus()->objectName().toStdString();
  }
  ASSERT_EQ(focus(), form->findChild<QWidget*>("saveQuote"));
  walk.snap("quote-keys-3-save");
  key(Qt::Key_Return);

  const QuoteRepository& quotes = walk.app().providers().get<QuoteProviders>().quoteRepositoryProvider();
  const auto live = quotes.watchQuotes();
  std::optional<Quotation> saved;
  ASSERT_TRUE(waitUntil([&] {
    if (!live->get().hasValue()) return false;
    for (const Quotation& q : live->get().value())
      if (q.title.value_or(QString()) == "Klavye teklifi") saved = q;
    return saved.has_value();
  }));
  EXPECT_EQ(saved->customerName, "Klavye Test");
  EXPECT_EQ(saved->customerPhone.value_or(QString()), "0532 123 45 67");
}

// A line edited or removed through its dialog is built again: the keyboard goes to the line in
// its place (or "Ürün Ekle" when none is left), never out of the page, so Escape still asks
// before the typed quotation goes.
TEST_P(QuoteEditorKeys, ALineRebuiltKeepsTheKeyboardAndEscapeStillAsks) {
  SeededWalk walk;
  QuoteEditorForm* form = openEditorWithLine(walk);
  ASSERT_NE(form, nullptr);
  QWidget* window = &walk.app().window();
  need<QLineEdit>(form, "customerNameField")->setFocus(Qt::TabFocusReason);
  drainEvents();
  type("Klavye Test");

  for (const char* answer : {"Kaydet", "Sil"}) {
    SCOPED_TRACE(answer);
    need<QWidget>(form, "quoteLine0")->setFocus(Qt::TabFocusReason);
    drainEvents();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) && topOverlaySettled(window); }));
    ASSERT_TRUE(clickTopDialogAction(window, answer));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window) == nullptr && routesAtRest(window); }));
    ASSERT_NE(focus(), nullptr) << "the keyboard fell out of the page";
    EXPECT_EQ(focus()->objectName(), std::string(answer) == "Sil" ? "addProduct" : "quoteLine0");
  }
  key(Qt::Key_Escape);
  EXPECT_EQ(keyboardDialogAction(window), "Düzenlemeye Dön") << "Escape went past the question";
  EXPECT_NE(findIn<QuoteEditorForm>(walk.app().router().currentPage()), nullptr);
}

// Tab walks the editor in the order it stands, the lines and PDF switches built after it
// included, with the two saves last; whatever has the keyboard shows above their bar.
TEST_P(QuoteEditorKeys, TabFollowsTheScreenWithTheSavesLast) {
  SeededWalk walk;
  QuoteEditorForm* form = openEditorWithLine(walk);
  ASSERT_NE(form, nullptr);

  const QStringList order = {
      "pickCustomer",   "customerNameField", "customerPhoneField", "titleField",        "addProduct",
      "addService",     "quoteLine0",        "discountField",      "discountAmount",    "discountPercent",
      "vatSwitch",      "vatRateField",      "noteField",          "quoteDate",         "validUntil",
      "clearValidUntil", "showLogo",         "showBusinessName",   "showContactFooter", "style_classic",
      "style_darkModern", "style_colorHeader", "style_accentFramed", "swatch_1565C0",   "swatch_D32F2F",
      "swatch_2E7D32",  "swatch_6A1B9A",     "swatch_37474F",      "swatch_EF6C00",     "swatch_00838F",
      "swatch_AD1457",  "swatch_4E342E",     "swatch_212121",      "customColor",       "saveQuote",
      "saveAndPreview"};
  // What Tab can reach now: shown and enabled (a widget put in a layout shows on the next turn).
  drainEvents();
  QStringList expected;
  for (const QString& name : order) {
    const auto named = form->findChildren<QWidget*>(name);
    ASSERT_FALSE(named.isEmpty()) << name.toStdString();
    ASSERT_EQ(named.size(), 1) << name.toStdString();
    QWidget* w = named.front();
    if (w->isVisibleTo(form) && w->isEnabled()) expected << name;
  }

  need<QWidget>(form, "pickCustomer")->setFocus(Qt::TabFocusReason);
  drainEvents();
  QStringList walked{"pickCustomer"};
  for (int i = 0; i < 2 * int(order.size()) && walked.size() < expected.size(); ++i) {
    key(Qt::Key_Tab);
    QWidget* now = focus();
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(form->isAncestorOf(now)) << "left the editor after " << walked.join(", ").toStdString();
    EXPECT_TRUE(inView(form, now)) << now->objectName().toStdString();
    walked << now->objectName();
    if (now->objectName() == "swatch_6A1B9A") walk.snap("quote-keys-4-swatch");
  }
  EXPECT_EQ(walked.join(", ").toStdString(), expected.join(", ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuoteEditorKeys,
                         ::testing::Values(std::make_pair(1366, 768), std::make_pair(1024, 768)));

}  // namespace
}  // namespace zentrova::testing
