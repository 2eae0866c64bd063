/*
 * Tests WhatsappTemplateRepository on the fixture store: seeding six defaults only once, the
 * per-category default flag, writes that keep fields they do not name, reading stored documents
 * with fallbacks, and the pure choice made by resolveEffectiveTemplate. Reads go through all(),
 * which opens a new live list each time and waits for it to stop loading.
 */
#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "core/data/record_error.h"
#include "core/data/settings/whatsapp_template_repository.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::waitUntil;

namespace {

// The repository is built from the fixture's database as a member initializer, for business
// "123456".
class WhatsappTemplatesTest : public BusinessFixture {
 protected:
  WhatsappTemplateRepository repo{db(), "123456"};
  // Returns the loaded list, or an empty list when the watch ended in an error.
  WhatsappTemplateList all() {
    const auto live = repo.watchTemplates();
    EXPECT_TRUE(waitUntil([&] { return !live->get().isLoading(); }));
    return live->get().hasValue() ? live->get().value() : WhatsappTemplateList{};
  }
  // On a miss it records a failure and returns the first element so the test can continue.
  const WhatsappTemplate& named(const WhatsappTemplateList& list, const QString& name) {
    for (const auto& t : list)
      if (t.name == name) return t;
    ADD_FAILURE() << "no template " << name.toStdString();
    return list.front();
  }
};

// seedDefaultsIfEmpty returns true only for the call that seeded; the second call finds templates
// already there.
TEST_F(WhatsappTemplatesTest, SeedsSixDefaultsOnlyIntoAnEmptyCollection) {
  EXPECT_TRUE(repo.seedDefaultsIfEmpty());
  EXPECT_FALSE(repo.seedDefaultsIfEmpty());
  const WhatsappTemplateList list = all();
  ASSERT_EQ(list.size(), 6u);
  QStringList names;
  for (const auto& t : list) names << t.name;
  EXPECT_EQ(names, (QStringList{"Genel Bilgilendirme", "Hoş Geldiniz", "Sipariş Onayı", "Tahsilat Hatırlatma",
                                "Vade Hatırlatma (3 Gün Kaldı)", "Ödeme Alındı"}))
      << "sorted by character codes: Ö after V";
  // The reminder is seeded as the active default of the tahsilat category, with content
  // defaultReminderTemplate(), zero uses and updatedAt set, so fetchEffectiveTemplate picks it.
  const WhatsappTemplate& reminder = named(list, "Tahsilat Hatırlatma");
  EXPECT_EQ(reminder.content, defaultReminderTemplate());
  EXPECT_EQ(reminder.category, WhatsappTemplateCategory::tahsilat);
  EXPECT_TRUE(reminder.isDefault && reminder.active);
  EXPECT_EQ(reminder.usageCount, 0);
  EXPECT_TRUE(reminder.updatedAt.has_value());
  // The order confirmation is seeded switched off.
  EXPECT_FALSE(named(list, "Sipariş Onayı").active);
  EXPECT_EQ(named(list, "Genel Bilgilendirme").category, WhatsappTemplateCategory::diger);
  EXPECT_EQ(repo.fetchEffectiveTemplate()->name, "Tahsilat Hatırlatma");
}

// The defaults are given once: templates the owner removed or switched off stay so, while a
// business that never had them (made before they came with it, or restored from such a
// backup) gets them, and one with templates of its own only the marker.
TEST_F(WhatsappTemplatesTest, TheDefaultsAreGivenOnceAndNeverAgainAfterTheOwnerRemovedThem) {
  ASSERT_TRUE(repo.seedDefaultsIfEmpty());
  // Keeps only the reminder, switched off, and deletes every other template.
  for (const auto& t : all()) t.name == "Tahsilat Hatırlatma" ? repo.setActive(t.id, false) : repo.deleteTemplate(t.id);
  EXPECT_FALSE(repo.seedDefaultsIfEmpty());
  EXPECT_EQ(all().size(), 1u);
  // A reminder that is switched off leaves no effective template.
  EXPECT_EQ(repo.fetchEffectiveTemplate(), std::nullopt) << "the shop switched its reminder off";
  repo.deleteTemplate(all().front().id);
  // The collection is now empty, yet nothing is seeded, because the defaults were already given
  // once.
  EXPECT_FALSE(repo.seedDefaultsIfEmpty());
  EXPECT_TRUE(all().empty());

  // A second business adds its own template before any seeding; neither seeding call writes
  // anything, even after that template is deleted.
  WhatsappTemplateRepository own{db(), "654321"};
  own.addTemplate({WhatsappTemplateCategory::tahsilat, "Borcunuz {tutar}", "", "Benim"});
  EXPECT_FALSE(own.seedDefaultsIfEmpty());
  // The added template is the only active tahsilat one, so it is the effective template even
  // though it is not flagged default.
  own.deleteTemplate(own.fetchEffectiveTemplate()->id);
  EXPECT_FALSE(own.seedDefaultsIfEmpty()) << "its own templates counted as given";
  EXPECT_TRUE(db().collection("businesses/654321/whatsappTemplates").get().empty());
}

// The category passed is tahsilat, so only the reminder loses its flag; the welcome and due-date
// defaults keep theirs.
TEST_F(WhatsappTemplatesTest, ChoosingADefaultClearsOnlyItsCategory) {
  repo.seedDefaultsIfEmpty();
  const QString paid = named(all(), "Ödeme Alındı").id;
  repo.setDefaultForCategory(paid, WhatsappTemplateCategory::tahsilat);
  const WhatsappTemplateList list = all();
  EXPECT_TRUE(named(list, "Ödeme Alındı").isDefault);
  EXPECT_FALSE(named(list, "Tahsilat Hatırlatma").isDefault);
  EXPECT_TRUE(named(list, "Hoş Geldiniz").isDefault);
  EXPECT_TRUE(named(list, "Vade Hatırlatma (3 Gün Kaldı)").isDefault);

  // An inactive template chosen as default becomes active too.
  const QString order = named(list, "Sipariş Onayı").id;
  repo.setDefaultForCategory(order, WhatsappTemplateCategory::siparisTeslimat);
  EXPECT_TRUE(named(all(), "Sipariş Onayı").active);
}

TEST_F(WhatsappTemplatesTest, WritesKeepWhatTheyDoNotName) {
  // The first field of the tuple is the category and the second is the content.
  const QString id = repo.addTemplate({WhatsappTemplateCategory::hosGeldiniz, "Selam {musteri_adi}", "", "Selam"});
  // Two increments give usageCount 2 and set lastUsedAt. The later setActive and updateTemplate
  // leave the count alone, and the update also keeps active and isDefault.
  repo.incrementUsage(id);
  repo.incrementUsage(id);
  repo.setActive(id, false);
  repo.updateTemplate(id, {WhatsappTemplateCategory::diger, "Yeni", "açıklama", "Selam 2"});
  const WhatsappTemplate t = all().front();
  EXPECT_EQ(t.usageCount, 2);
  EXPECT_FALSE(t.active);
  EXPECT_FALSE(t.isDefault);
  EXPECT_EQ(t.category, WhatsappTemplateCategory::diger);
  EXPECT_EQ(t.content, "Yeni");
  EXPECT_TRUE(db().doc("businesses/123456/whatsappTemplates/" + id).get().contains("lastUsedAt"));

  // After deletion, each write on the id throws instead of recreating the document.
  repo.deleteTemplate(id);
  EXPECT_THROW(repo.updateTemplate(id, {}), DatabaseException);
  EXPECT_THROW(repo.setActive(id, true), DatabaseException);
  EXPECT_THROW(repo.incrementUsage(id), DatabaseException);
}

TEST_F(WhatsappTemplatesTest, StoredFormsReadWithFallbacks) {
  const auto doc = db().doc("businesses/123456/whatsappTemplates/t");
  // "Tahsilat" differs from the stored category name only in letter case, yet it falls back to
  // diger. A usage count of 3.9 reads as 3, a missing active reads as true and a missing updatedAt
  // stays empty.
  doc.set({{"category", "Tahsilat"}, {"usageCount", 3.9}});
  const WhatsappTemplate t = WhatsappTemplate::fromDocument(doc.get());
  EXPECT_EQ(t.category, WhatsappTemplateCategory::diger) << "names match exactly";
  EXPECT_EQ(t.usageCount, 3);
  EXPECT_TRUE(t.active);
  EXPECT_FALSE(t.updatedAt.has_value());
  // The string "true" in a bool field fails the read.
  doc.set({{"active", "true"}});
  EXPECT_THROW(WhatsappTemplate::fromDocument(doc.get()), RecordFormatError);
  EXPECT_EQ(WhatsappTemplateCategoryX::fromStorage(std::nullopt), WhatsappTemplateCategory::diger);
  EXPECT_EQ(label(WhatsappTemplateCategory::siparisTeslimat), "Sipariş & Teslimat");
}

// Only tahsilat templates are considered. An active default wins; otherwise the first active one
// in list order. Inactive defaults and defaults of other categories are skipped, as the third to
// fifth cases show.
TEST(ResolveEffectiveTemplateTest, PrefersTheActiveDefaultReminder) {
  const auto make = [](const char* id, WhatsappTemplateCategory c, bool active, bool isDefault) {
    WhatsappTemplate t;
    t.id = QString::fromLatin1(id);
    t.category = c;
    t.active = active;
    t.isDefault = isDefault;
    return t;
  };
  using C = WhatsappTemplateCategory;
  const struct {
    WhatsappTemplateList list;
    const char* expected;  // nullptr: none
  } cases[] = {
      {{}, nullptr},
      {{make("a", C::tahsilat, true, false), make("b", C::tahsilat, true, true)}, "b"},
      {{make("a", C::tahsilat, false, true), make("b", C::tahsilat, true, false), make("c", C::tahsilat, true, false)},
       "b"},
      {{make("a", C::tahsilat, false, true), make("b", C::diger, true, true)}, nullptr},
      {{make("a", C::vadeHatirlatma, true, true), make("b", C::tahsilat, true, false)}, "b"},
  };
  for (const auto& c : cases) {
    const auto chosen = resolveEffectiveTemplate(c.list);
    if (!c.expected)
      EXPECT_FALSE(chosen.has_value());
    else
      EXPECT_EQ(chosen ? chosen->id : QString("<none>"), QString::fromLatin1(c.expected));
  }
}

}  // namespace
