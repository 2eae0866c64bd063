/*
 * Manages a business's WhatsApp templates. Live and one-shot reads decode documents through
 * templatesOf, writes build their text fields through textFields, and the defaults come from
 * kSeeds. addDefaults puts the six defaults into the batch that creates a business, and
 * seedDefaultsIfEmpty writes them later; both set the whatsappTemplatesSeeded marker in
 * settings/business so seeding does not repeat. Picking the reminder text reads only tahsilat
 * templates and prefers one that is default and active.
 */
#include "core/data/settings/whatsapp_template_repository.h"

#include <algorithm>

#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using docstore::FieldValue::serverTimestamp;
using docstore::MapValue;

namespace {
const QString kCategory = QStringLiteral("category");
const QString kIsDefault = QStringLiteral("isDefault");
const QString kActive = QStringLiteral("active");
// In settings/business: the defaults were given, once; the owner decides about them from then on.
const QString kSeeded = QStringLiteral("whatsappTemplatesSeeded");

// Every text write also stamps updatedAt with the server time, so updated templates and seeds both
// carry it.
MapValue textFields(const WhatsappTemplateFields& f) {
  return {{kCategory, storageName(f.category)},
          {QStringLiteral("content"), f.content},
          {QStringLiteral("description"), f.description},
          {QStringLiteral("name"), f.name},
          {QStringLiteral("updatedAt"), serverTimestamp()}};
}

struct Seed {
  const char* name;
  const char* description;
  WhatsappTemplateCategory category;
  const char* content;
  bool active;
  bool isDefault;
};

// Six seeds. Three are active defaults, one each for tahsilat, vadeHatirlatma and hosGeldiniz; one
// is an active non-default tahsilat text; two are inactive. The first seed is the only tahsilat
// template that is both default and active, so resolveEffectiveTemplate picks it on a fresh
// business.
const Seed kSeeds[] = {
    {"Tahsilat Hatırlatma", "Ödenmemiş borç hatırlatma mesajı", WhatsappTemplateCategory::tahsilat,
     "Merhaba {musteri_adi},\nGüncel veresiye bakiyeniz: {tutar}.\n\n{banka_bilgisi}", true, true},
    {"Vade Hatırlatma (3 Gün Kaldı)", "Vadesi yaklaşan borç hatırlatma", WhatsappTemplateCategory::vadeHatirlatma,
     "Merhaba {musteri_adi},\nVadesi yaklaşan {tutar} tutarındaki ödemenizi hatırlatmak isteriz.\n\n{banka_bilgisi}",
     true, true},
    {"Hoş Geldiniz", "Yeni müşteri için hoş geldiniz mesajı", WhatsappTemplateCategory::hosGeldiniz,
     "Merhaba {musteri_adi}, bizi tercih ettiğiniz için teşekkür ederiz! Herhangi bir sorunuz olursa bu numaradan "
     "bize ulaşabilirsiniz.",
     true, true},
    {"Ödeme Alındı", "Ödeme alındı bilgilendirme mesajı", WhatsappTemplateCategory::tahsilat,
     "Merhaba {musteri_adi}, {tutar} tutarındaki ödemeniz alınmıştır. Teşekkür ederiz.", true, false},
    {"Sipariş Onayı", "Siparişiniz onaylandı mesajı", WhatsappTemplateCategory::siparisTeslimat,
     "Merhaba {musteri_adi}, siparişiniz onaylanmıştır.", false, false},
    {"Genel Bilgilendirme", "Genel bilgilendirme mesaj şablonu", WhatsappTemplateCategory::diger,
     "Merhaba {musteri_adi},", false, false},
};

void addSeeds(docstore::WriteBatch& batch, const docstore::CollectionReference& templates) {
  for (const Seed& s : kSeeds) {
    // The literals hold Turkish letters, so they are decoded as UTF-8.
    MapValue data = textFields({s.category, QString::fromUtf8(s.content), QString::fromUtf8(s.description),
                                QString::fromUtf8(s.name)});
    data.set(kActive, s.active);
    data.set(kIsDefault, s.isDefault);
    data.set(QStringLiteral("usageCount"), 0);
    batch.set(templates.doc(), data);
  }
}

WhatsappTemplateList templatesOf(const docstore::QuerySnapshot& snap) {
  WhatsappTemplateList list;
  list.reserve(snap.size());
  for (const auto& doc : snap) list.push_back(WhatsappTemplate::fromDocument(doc));
  return list;
}
}  // namespace

std::optional<WhatsappTemplate> resolveEffectiveTemplate(const WhatsappTemplateList& templates) {
  // Two passes. Given A (tahsilat, active) and B (tahsilat, default, inactive), the first pass
  // finds nothing because B is inactive, and the second returns A. A list with no active tahsilat
  // template gives none.
  const auto isReminder = [](const WhatsappTemplate& t) { return t.category == WhatsappTemplateCategory::tahsilat; };
  for (const auto& t : templates)
    if (isReminder(t) && t.isDefault && t.active) return t;
  for (const auto& t : templates)
    if (isReminder(t) && t.active) return t;
  return std::nullopt;
}

WhatsappTemplateRepository::WhatsappTemplateRepository(docstore::Database& db, QString businessId)
    : BusinessCollectionRepository(db, std::move(businessId), QStringLiteral("whatsappTemplates")) {}

state::LivePtr<state::AsyncValue<WhatsappTemplateList>> WhatsappTemplateRepository::watchTemplates() const {
  return state::liveQuery<WhatsappTemplateList>(collection(), [](const docstore::QuerySnapshot& snap) {
    WhatsappTemplateList list = templatesOf(snap);
    // stable_sort with the id as a tie-break gives a fixed order for equal names. The comparison
    // goes by UTF-16 code units, so "Zeynep" sorts before "ahmet".
    std::stable_sort(list.begin(), list.end(), [](const WhatsappTemplate& a, const WhatsappTemplate& b) {
      const int c = QString::compare(a.name, b.name, Qt::CaseSensitive);
      return c != 0 ? c < 0 : a.id < b.id;
    });
    return list;
  });
}

bool WhatsappTemplateRepository::defaultsSeeded(const docstore::DocumentSnapshot& businessSettings) {
  return businessSettings.getBool(kSeeded);
}

void WhatsappTemplateRepository::addDefaults(docstore::WriteBatch& batch, const docstore::DocumentReference& business) {
  addSeeds(batch, business.collection(QStringLiteral("whatsappTemplates")));
  // Merge adds the marker without touching the other business settings fields.
  batch.set(business.collection(QStringLiteral("settings")).doc(QStringLiteral("business")), MapValue{{kSeeded, true}},
            docstore::SetOptions::Merge());
}

bool WhatsappTemplateRepository::seedDefaultsIfEmpty() const {
  const auto templates = collectionForWrite();
  const docstore::DocumentReference settings = businessSettingsDocument(db_, businessId_);
  // Once the marker is set, nothing more is read or written and false is returned.
  if (defaultsSeeded(settings.get())) return false;
  // A business made before its templates came with it (or restored from such a backup).
  const bool empty = templates.limit(1).get().empty();
  docstore::WriteBatch batch = db_.batch();
  if (empty) addSeeds(batch, templates);
  // The marker is written even when templates already exist, so a business with its own texts is
  // not checked again.
  batch.set(settings, MapValue{{kSeeded, true}}, docstore::SetOptions::Merge());
  batch.commit();
  // True only when this call wrote the six seeds.
  return empty;
}

QString WhatsappTemplateRepository::addTemplate(const WhatsappTemplateFields& fields) const {
  MapValue data = textFields(fields);
  // A template the owner adds starts active, not a default, with usage 0. It becomes a default
  // only through setDefaultForCategory.
  data.set(kActive, true);
  data.set(kIsDefault, false);
  data.set(QStringLiteral("usageCount"), 0);
  return collectionForWrite().add(data).id();
}

void WhatsappTemplateRepository::updateTemplate(const QString& templateId, const WhatsappTemplateFields& fields) const {
  collectionForWrite().doc(templateId).update(textFields(fields));
}

void WhatsappTemplateRepository::setActive(const QString& templateId, bool active) const {
  collectionForWrite().doc(templateId).update({{kActive, active}});
}

void WhatsappTemplateRepository::deleteTemplate(const QString& templateId) const {
  collectionForWrite().doc(templateId).remove();
}

void WhatsappTemplateRepository::setDefaultForCategory(const QString& templateId,
                                                       WhatsappTemplateCategory category) const {
  const auto templates = collectionForWrite();
  // Finds the category's current defaults so they can be cleared in the same batch as the new
  // choice.
  const auto current =
      templates.whereEqualTo(kCategory, storageName(category)).whereEqualTo(kIsDefault, true).get();
  docstore::WriteBatch batch = db_.batch();
  for (const auto& doc : current)
    if (doc.id() != templateId) batch.update(templates.doc(doc.id()), {{kIsDefault, false}});
  // Setting active as well keeps the chosen default eligible for the first pass of
  // resolveEffectiveTemplate.
  batch.update(templates.doc(templateId), {{kIsDefault, true}, {kActive, true}});
  batch.commit();
}

void WhatsappTemplateRepository::incrementUsage(const QString& templateId) const {
  // The count is raised by the store's increment, with no read of the current value here.
  collectionForWrite().doc(templateId).update({{QStringLiteral("usageCount"), docstore::FieldValue::increment(1)},
                                               {QStringLiteral("lastUsedAt"), serverTimestamp()}});
}

std::optional<WhatsappTemplate> WhatsappTemplateRepository::fetchEffectiveTemplate() const {
  return resolveEffectiveTemplate(
      templatesOf(collection().whereEqualTo(kCategory, storageName(WhatsappTemplateCategory::tahsilat)).get()));
}

}  // namespace zentrova
