/*
 * Checks TagInput by driving it through an Owner that plays the parent's part: it keeps each
 * reported tag list and feeds it back into the widget. Text is typed into the input's field.
 * Adding is done by sending Enter to the field or by clicking a button found by object name,
 * either "addTag" or a "suggestion:" button; removing is done by clicking a "tag:" button. The
 * tests cover trimming, refusing case-only duplicates, clearing the field, hiding a suggestion
 * while its tag is present, and removing only the exact tag.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "features/customers/presentation/widgets/tag_input.h"
#include "test_support.h"

using zentrova::testing::need;

using namespace zentrova;

namespace {

// An owner that keeps the list the way the customer sheet does: stores each report and hands it back.
struct Owner {
  QStringList tags;
  std::vector<QStringList> reports;
  std::unique_ptr<TagInput> input;

  explicit Owner(QStringList initial, QStringList suggestions = customerTagSuggestions()) : tags(std::move(initial)) {
    // Each report is recorded before it is stored and pushed back through setTags, so an empty
    // reports list means the input asked for no change.
    input = std::make_unique<TagInput>(tags, [this](const QStringList& next) {
      reports.push_back(next);
      tags = next;
      input->setTags(next);
    }, suggestions);
  }
  void type(const QString& text) { input->field()->setText(text); }
  void pressEnter() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(input->field(), &press);
  }
  QToolButton* button(const QString& name) { return input->findChild<QToolButton*>(name); }
};

}  // namespace

TEST(TagInput, AddingTrimsRefusesCaseDuplicatesAndClearsTheField) {
  struct Case {
    QStringList initial;
    QString typed;
    bool viaButton;
    QStringList expected;   // the list afterwards
    bool reported;
    QString fieldAfter;
  };
  // A refused duplicate ("vip") still clears the field, but blanks sent through the button leave "
  // " in place and report nothing.
  const Case cases[] = {
      {{}, "  VIP  ", false, {"VIP"}, true, ""},
      {{"VIP"}, "vip", false, {"VIP"}, false, ""},
      {{"VIP"}, "Toptancı", true, {"VIP", "Toptancı"}, true, ""},
      {{"VIP"}, "", false, {"VIP"}, false, ""},
      {{"VIP"}, "   ", true, {"VIP"}, false, "   "},
      {{"ışık"}, "IŞIK", false, {"ışık", "IŞIK"}, true, ""},  // the plain mapping: "I" is not "ı"
      {{}, "😀 müşteri", false, {"😀 müşteri"}, true, ""},
  };
  for (const Case& c : cases) {
    Owner owner(c.initial);
    owner.type(c.typed);
    if (c.viaButton) owner.button("addTag")->click();
    else owner.pressEnter();
    EXPECT_EQ(owner.tags, c.expected) << c.typed.toStdString();
    EXPECT_EQ(!owner.reports.empty(), c.reported) << c.typed.toStdString();
    EXPECT_EQ(owner.input->field()->text(), c.fieldAfter) << c.typed.toStdString();
  }
}

TEST(TagInput, SuggestionsHideWhileTheTagIsThereAndRemovingIsExact) {
  Owner owner({"VIP", "vip2", "Düzenli"});
  EXPECT_EQ(owner.input->shownSuggestions(), (QStringList{"Toptancı", "Riskli", "İnşaat"}));

  owner.type("riskli");
  owner.pressEnter();
  // "riskli" was added in lower case and still hides "Riskli", so hiding ignores case.
  EXPECT_EQ(owner.input->shownSuggestions(), (QStringList{"Toptancı", "İnşaat"}));
  EXPECT_EQ(owner.button("suggestion:Riskli"), nullptr);

  // A tapped suggestion is added and the half-typed text is lost.
  owner.type("yar");
  owner.button("suggestion:Toptancı")->click();
  EXPECT_EQ(owner.tags, (QStringList{"VIP", "vip2", "Düzenli", "riskli", "Toptancı"}));
  EXPECT_TRUE(owner.input->field()->text().isEmpty());

  // Removing "riskli" takes out that exact tag only. The suggestion list is read after queued
  // events run, since it may be rebuilt after the click returns.
  owner.button("tag:riskli")->click();
  EXPECT_EQ(owner.tags, (QStringList{"VIP", "vip2", "Düzenli", "Toptancı"}));
  zentrova::testing::drainEvents();
  EXPECT_EQ(owner.input->shownSuggestions(), (QStringList{"Riskli", "İnşaat"}));
  EXPECT_NE(owner.button("suggestion:Riskli"), nullptr);

  // With no suggestions given, the suggestions container is hidden.
  Owner bare({}, {});
  EXPECT_TRUE(need<QWidget>(bare.input, "tagSuggestions")->isHidden());
}
