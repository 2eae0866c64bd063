/*
 * Lists the WhatsApp message templates from a live stream, filtered by a category tab and a search
 * text, and offers view, edit, create, default, status and delete actions on them. Every change of
 * the stream, the tab or the query runs render(). render() rebuilds all rows from scratch and then
 * calls relayout(), which adapts the header and may schedule one more render when the row mode
 * flips. Writes go through the template repository, either without waiting or inside try blocks
 * that only log a warning on failure. Default templates are seeded on the first show.
 */
#include "features/settings/presentation/whatsapp_settings_screen.h"

#include <QBoxLayout>
#include <algorithm>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "core/application/feature_providers.h"
#include "core/text/formatters.h"
#include "core/application/settings_providers.h"
#include "core/text/text_fold.h"
#include "core/kit/flow_layout.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/popups.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {
using settings_look::kBrand;
using settings_look::kGreen;
using settings_look::kGrey;
// Below this content width, the search field goes under the category tabs and the create button
// shortens to "Yeni".
constexpr int kSearchBesideMinWidth = 600;
// Rows show their category, sends and date only where the name keeps room beside them.
constexpr int kFullRowsMinWidth = 860;
// Menu entries are matched by their text, so runMenuEntry compares against these same constants.
const QString kMakeDefault = QStringLiteral("Varsayılan Yap");
const QString kToDraft = QStringLiteral("Taslağa Al");
const QString kActivate = QStringLiteral("Aktifleştir");
const QString kDelete = QStringLiteral("Sil");

// Pairs of placeholder token and chip label, built on the first call. The editor's chips follow
// this order.
const std::vector<std::pair<QString, QString>>& placeholders() {
  static const std::vector<std::pair<QString, QString>> list = {
      {QStringLiteral("{musteri_adi}"), QStringLiteral("Müşteri Adı")},
      {QStringLiteral("{tutar}"), QStringLiteral("Tutar")},
      {QStringLiteral("{banka_bilgisi}"), QStringLiteral("Banka Bilgisi (Hazır Blok)")},
      {QStringLiteral("{banka_adi}"), QStringLiteral("Banka Adı")},
      {QStringLiteral("{hesap_sahibi}"), QStringLiteral("Hesap Sahibi")},
      {QStringLiteral("{iban}"), QStringLiteral("IBAN")}};
  return list;
}
}  // namespace

// The query must already be folded as foldForSearch folds it, since only the template's name and
// description are folded here. An empty query with no category keeps every template, in the given
// order.
WhatsappTemplateList filterTemplates(const WhatsappTemplateList& templates,
                                     const std::optional<WhatsappTemplateCategory>& category, const QString& query) {
  WhatsappTemplateList out;
  for (const WhatsappTemplate& t : templates) {
    if (category && t.category != *category) continue;
    if (!query.isEmpty() && !foldForSearch(t.name).contains(query) && !foldForSearch(t.description).contains(query))
      continue;
    out.push_back(t);
  }
  return out;
}

// Out-of-range positions go to the text end, so -1 / -1 appends: "Merhaba " with {musteri_adi}
// gives "Merhaba {musteri_adi}" and cursor 21 (8 + 13). Reversed ends are swapped: "abc" with 2 /
// 0 and {tutar} replaces "ab", giving "{tutar}c" and cursor 7.
std::pair<QString, int> insertPlaceholder(const QString& text, int start, int end, const QString& placeholder) {
  const int size = static_cast<int>(text.size());
  if (start < 0 || start > size) start = size;
  if (end < 0 || end > size) end = size;
  if (end < start) std::swap(start, end);
  QString out = text;
  out.replace(start, end - start, placeholder);
  // The second value is the cursor position just after the inserted token.
  return {out, start + static_cast<int>(placeholder.size())};
}

WhatsappSettingsScreen::WhatsappSettingsScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("WhatsApp Ayarları"), parent), services_(std::move(services)) {
  QPointer<WhatsappSettingsScreen> self(this);
  create_ = new KitButton(QStringLiteral("Yeni Şablon Oluştur"), KitButton::Variant::Filled, this);
  create_->setGlyph(Glyph::Add);
  create_->setFillColor(kBrand);
  create_->setOnClick([self] {
    if (self) self->openEditor();
  });
  barActions()->addWidget(create_);
  QWidget* host = columnWidget();
  column()->addWidget(settingsText(QStringLiteral("Müşterilerinize göndereceğiniz WhatsApp mesaj şablonlarını oluşturun, "
                                                  "düzenleyin ve yönetin."),
                                   14, QFont::Normal, true, host));
  QVBoxLayout* c = nullptr;
  auto* card = settingsCard(host, &c, 0);
  auto* header = new QWidget(card);
  headerLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, header);
  headerLayout_->setContentsMargins(12, 12, 12, 12);
  headerLayout_->setSpacing(10);
  // Every category whole and in view: the tabs wrap onto a second line rather than cut one or
  // hide the last ones past the edge.
  auto* tabs = new QWidget(header);
  auto* th = new FlowLayout(tabs, 6, 6);
  th->setContentsMargins(0, 0, 0, 0);
  // The first tab holds no category and stands for all of them. tabs_ keeps each tab with its
  // value, so render() can mark the selected one.
  std::vector<std::pair<std::optional<WhatsappTemplateCategory>, QString>> tabList = {{std::nullopt, QStringLiteral("Tümü")}};
  for (WhatsappTemplateCategory cat : kWhatsappTemplateCategories) tabList.emplace_back(cat, label(cat));
  for (const auto& [cat, text] : tabList) {
    auto* tab = new KitButton(text, KitButton::Variant::Outlined, tabs);
    tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto value = cat;
    tab->setOnClick([self, value] {
      if (self) self->selectCategory(value);
    });
    th->addWidget(tab);
    tabs_.emplace_back(cat, tab);
  }
  headerLayout_->addWidget(tabs, 1);
  search_ = new QLineEdit(header);
  search_->setPlaceholderText(QStringLiteral("Şablon ara..."));
  search_->setClearButtonEnabled(true);
  search_->addAction(glyphIcon(Glyph::Search), QLineEdit::LeadingPosition);
  search_->setMinimumHeight(40);
  headerLayout_->addWidget(search_);
  c->addWidget(header);
  c->addWidget(kit::makeDivider(card));
  rowsHost_ = new QWidget(card);
  rows_ = new QVBoxLayout(rowsHost_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  c->addWidget(rowsHost_);
  empty_ = settingsText(QString(), 14, QFont::Normal, true, card);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setContentsMargins(16, 24, 16, 24);
  c->addWidget(empty_);
  count_ = settingsText(QString(), 13, QFont::Normal, true, card);
  count_->setContentsMargins(16, 10, 16, 12);
  c->addWidget(count_);
  column()->addWidget(card);
  column()->addWidget(infoBox(QStringLiteral("Bu şablonlar şu an otomatik gönderilmiyor. İlgili ekranlardaki WhatsApp "
                                             "butonuna bastığınızda, kategorisinin varsayılan şablonuyla WhatsApp açılır ve "
                                             "gönderimi siz yaparsınız. Belirli bir kullanıcı sayısına ulaşınca gerçek "
                                             "WhatsApp Business API ile otomatik gönderim eklenecek."),
                              host));
  column()->addStretch(1);

  // Without providers, templates_ stays empty and render() shows an empty list.
  if (services_.providers) templates_ = services_.providers->get<SettingsProviders>().whatsappTemplatesStreamProvider();
  if (templates_)
    sub_ = templates_->subscribe([self](const state::AsyncValue<WhatsappTemplateList>&) {
      if (self) self->render();
    });
  render();
}

void WhatsappSettingsScreen::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  // seeded_ makes this run once per screen. Seeding and the search connection happen on the first
  // show only, so a later show adds no second connection.
  if (seeded_) return;
  seeded_ = true;
  if (services_.providers) {
    const WhatsappTemplateRepository repo =
        services_.providers->get<SettingsProviders>().whatsappTemplateRepositoryProvider();
    // The seeding is not awaited; the list changes only when the stream reports a new value.
    writeWithoutWaiting([repo] { repo.seedDefaultsIfEmpty(); }, "Template seeding");
  }
  QPointer<WhatsappSettingsScreen> self(this);
  connect(search_, &QLineEdit::textChanged, this, [self](const QString& text) {
    if (!self) return;
    // The query is folded once here, so filterTemplates compares it against folded names and
    // descriptions.
    self->query_ = foldForSearch(text.trimmed());
    self->render();
  });
}

void WhatsappSettingsScreen::selectCategory(const std::optional<WhatsappTemplateCategory>& category) {
  category_ = category;
  render();
}

QStringList WhatsappSettingsScreen::shownNames() const { return shown_; }

// Looks the id up in the stream's current value. Returns null while the stream has no value, or
// when no template has that id.
const WhatsappTemplate* WhatsappSettingsScreen::find(const QString& id) const {
  if (!templates_ || !templates_->get().hasValue()) return nullptr;
  for (const WhatsappTemplate& t : templates_->get().value())
    if (t.id == id) return &t;
  return nullptr;
}

void WhatsappSettingsScreen::render() {
  // Tabs are marked before the loading check, so a tab click shows at once even while the list
  // loads.
  for (const auto& [cat, tab] : tabs_) {
    const bool selected = cat == category_;
    tab->setGlyph(selected ? std::optional<Glyph>(Glyph::Check) : std::nullopt);
    tab->setStyleSheet(selected ? QStringLiteral("color: %1;").arg(kBrand.name()) : QString());
  }
  const auto value = templates_ ? templates_->get() : state::AsyncValue<WhatsappTemplateList>::data({});
  if (value.isLoading()) return showLoading();
  // Any error shows the error page, even when a list value is still held.
  if (value.hasError()) return showError(QStringLiteral("Durum okunamadı: ") + value.error());
  showBody();
  const WhatsappTemplateList shown = filterTemplates(value.value(), category_, query_);
  // Each rebuild deletes every row and divider widget before the new ones are added.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  shown_.clear();
  for (const WhatsappTemplate& t : shown) {
    rows_->addWidget(buildRow(t));
    rows_->addWidget(kit::makeDivider(rowsHost_));
    // shown_ keeps the names in display order for shownNames().
    shown_ << t.name;
  }
  empty_->setVisible(shown.empty());
  // There are two empty texts: one for no templates at all, and one for templates that the tab and
  // the query filter out.
  empty_->setText(value.value().empty() ? QStringLiteral("Henüz bir şablon yok.")
                                        : QStringLiteral("Aramanla eşleşen bir şablon bulunamadı."));
  // Counts the rows shown, not all templates.
  count_->setText(QStringLiteral("Toplam %1 şablon").arg(Formatters::count(shown.size())));
  // relayout() schedules another render only when narrow_ flips, so render and relayout do not
  // call each other endlessly.
  relayout();
}

QWidget* WhatsappSettingsScreen::buildRow(const WhatsappTemplate& t) {
  QPointer<WhatsappSettingsScreen> self(this);
  auto* row = new QWidget(rowsHost_);
  row->setAccessibleName(t.name);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(16, 10, 8, 10);
  h->setSpacing(8);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  auto* name = new ElidedLabel(t.name, row);
  name->setFont(kit::fontPx(font(), 14, QFont::Bold));
  nameRow->addWidget(name, 1);
  if (t.isDefault) nameRow->addWidget(chipLabel(QStringLiteral("Varsayılan"), kBrand, row));
  names->addLayout(nameRow);
  auto* description = new ElidedLabel(t.description, row);
  description->setForegroundRole(QPalette::PlaceholderText);
  names->addWidget(description);
  h->addLayout(names, 1);
  // The columns after the name are as wide in every row (their widest content), so badges and
  // counters stand in line and the name takes what is left.
  auto cell = [&](QWidget* content, int width) {
    // Each cell has a fixed width, with its content at the left and the stretch after it.
    auto* box = new QWidget(row);
    box->setFixedWidth(width);
    auto* b = new QHBoxLayout(box);
    b->setContentsMargins(0, 0, 0, 0);
    b->addWidget(content);
    b->addStretch(1);
    return box;
  };
  auto chipWidth = [&](const QStringList& texts) {
    // Measures each text as a real chip, deletes the probe, and adds 4 pixels to the widest width.
    int widest = 0;
    for (const QString& text : texts) {
      QLabel* probe = chipLabel(text, kGrey, row);
      widest = std::max(widest, probe->sizeHint().width());
      delete probe;
    }
    return widest + 4;
  };
  // A narrow window keeps the name, the status and the actions; the rest is in the view dialog.
  if (!narrow_) {
    QStringList categories;
    for (WhatsappTemplateCategory cat : kWhatsappTemplateCategories) categories << label(cat);
    // The category column is as wide as the widest category label, so it lines up across rows
    // whatever each row's category is.
    h->addWidget(cell(chipLabel(label(t.category), kGrey, row), chipWidth(categories)));
  }
  h->addWidget(cell(chipLabel(t.active ? QStringLiteral("Aktif") : QStringLiteral("Taslak"), t.active ? kGreen : kGrey, row),
                    chipWidth({QStringLiteral("Aktif"), QStringLiteral("Taslak")})));
  if (!narrow_) {
    const QFontMetrics metrics(font());
    auto* usage = new QLabel(QStringLiteral("%1 gönderim").arg(Formatters::count(t.usageCount)), row);
    usage->setTextFormat(Qt::PlainText);
    // The column is at least as wide as "99.999 gönderim". It is wider only for a row whose own
    // count needs more room.
    h->addWidget(cell(usage, std::max(metrics.horizontalAdvance(QStringLiteral("99.999 gönderim")),
                                      usage->sizeHint().width()) + 4));
    auto* date = new QLabel(
        t.updatedAt ? t.updatedAt->toLocalTime().toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—"), row);
    date->setTextFormat(Qt::PlainText);
    h->addWidget(cell(date, metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 8));
  }
  // A copy is captured, so the view and edit actions keep the template as it was when the row was
  // built, apart from t.
  const WhatsappTemplate copy = t;
  auto* view = new KitIconButton(Glyph::Visibility, QStringLiteral("Görüntüle"), true, row);
  view->setOnClick([self, copy] {
    if (self) self->viewTemplate(copy);
  });
  h->addWidget(view);
  auto* edit = new KitIconButton(Glyph::Edit, QStringLiteral("Düzenle"), true, row);
  edit->setOnClick([self, copy] {
    if (self) self->openEditor(copy);
  });
  h->addWidget(edit);
  auto* more = new KitIconButton(Glyph::MoreVert, QStringLiteral("Diğer"), true, row);
  const QString id = t.id;
  // The entries are asked for each time the menu opens, so they follow the template's current
  // default and active state rather than the state when the row was built.
  more->setOnClick([self, more, id] {
    if (!self) return;
    QMenu* menu = newPopupMenu(more);
    for (const QString& entry : self->menuEntries(id)) {
      QAction* action = menu->addAction(entry);
      if (entry == kDelete) markDestructive(action);
      // Run after the menu has gone: an entry may rebuild the row that holds it.
      QObject::connect(action, &QAction::triggered, self, [self, id, entry] {
        // singleShot(0) runs the entry on the next turn of the event loop.
        QTimer::singleShot(0, self, [self, id, entry] { if (self) self->runMenuEntry(id, entry); });
      });
    }
    // Its right edge under the button's, which stands at the right of the row: inside the window.
    menu->popup(more->mapToGlobal(QPoint(more->width() - menu->sizeHint().width(), more->height())));
  });
  h->addWidget(more);
  return row;
}

// For example, a default, active template gives "Taslağa Al" and "Sil", while a non-default draft
// gives "Varsayılan Yap", "Aktifleştir" and "Sil". An unknown id gives no entries.
QStringList WhatsappSettingsScreen::menuEntries(const QString& templateId) const {
  const WhatsappTemplate* t = find(templateId);
  if (!t) return {};
  QStringList entries;
  if (!t->isDefault) entries << kMakeDefault;
  entries << (t->active ? kToDraft : kActivate) << kDelete;
  return entries;
}

void WhatsappSettingsScreen::runMenuEntry(const QString& templateId, const QString& entry) {
  // The template is looked up again by id, so an entry for a template that is gone by now does
  // nothing.
  const WhatsappTemplate* found = find(templateId);
  if (!found || !services_.providers) return;
  // The template is copied before any write, because the write lambdas capture its fields by
  // value.
  const WhatsappTemplate t = *found;
  const WhatsappTemplateRepository repo = services_.providers->get<SettingsProviders>().whatsappTemplateRepositoryProvider();
  // isDefault is checked again, since the template may have become the default after the menu was
  // built.
  if (entry == kMakeDefault && !t.isDefault) {
    writeWithoutWaiting([repo, t] { repo.setDefaultForCategory(t.id, t.category); }, "Default template");
  } else if (entry == kToDraft || entry == kActivate) {
    // Both status entries flip the current state, whichever of the two labels was clicked.
    const bool active = !t.active;
    writeWithoutWaiting([repo, id = t.id, active] { repo.setActive(id, active); }, "Template status");
  } else if (entry == kDelete) {
    // Deletion asks for confirmation first.
    deleteTemplate(t);
  }
}

void WhatsappSettingsScreen::viewTemplate(const WhatsappTemplate& t) {
  // No dialog opens without a window to hold it.
  if (!window()) return;
  auto* body = new DialogBody(t.name, t.description);
  body->textLabel()->setForegroundRole(QPalette::PlaceholderText);
  // The content is plain text, so its placeholders show literally.
  auto* content = new QLabel(t.content);
  content->setObjectName(QStringLiteral("templateContent"));
  content->setTextFormat(Qt::PlainText);
  content->setWordWrap(true);
  content->setTextInteractionFlags(Qt::TextSelectableByMouse);
  content->setStyleSheet(QStringLiteral("QLabel#templateContent { background: %1; border-radius: 8px; padding: 10px; }")
                             .arg(kit::colorsOf(this).neutralFill.name(QColor::HexArgb)));
  body->addContent(content);
  KitButton* close = body->addAction(QStringLiteral("Kapat"), true);
  auto* dialog = new OverlayDialog(window(), body);
  close->setOnClick([dialog] { dialog->pop(); });
  dialog->open();
}

void WhatsappSettingsScreen::openEditor(const std::optional<WhatsappTemplate>& existing) {
  auto* body = new FormDialogBody(existing ? QStringLiteral("Şablonu Düzenle") : QStringLiteral("Yeni Şablon Oluştur"));
  // Field order matters: the save callback reads the name as text 0, the description as text 1 and
  // the message as text 2.
  body->addLineField(QStringLiteral("Şablon Adı"), existing ? existing->name : QString(),
                     [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Bir ad gir") : QString(); });
  body->addLineField(QStringLiteral("Kısa Açıklama"), existing ? existing->description : QString());
  auto* categoryBox = new QWidget;
  auto* cv = new QVBoxLayout(categoryBox);
  cv->setContentsMargins(0, 0, 0, 0);
  cv->setSpacing(4);
  cv->addWidget(settingsText(QStringLiteral("Kategori"), 13, QFont::DemiBold, false, categoryBox));
  auto* category = new QComboBox(categoryBox);
  category->setAccessibleName(QStringLiteral("Kategori"));
  for (WhatsappTemplateCategory cat : kWhatsappTemplateCategories) category->addItem(label(cat), static_cast<int>(cat));
  // A new template starts in the diger category.
  const WhatsappTemplateCategory initial = existing ? existing->category : WhatsappTemplateCategory::diger;
  category->setCurrentIndex(category->findData(static_cast<int>(initial)));
  cv->addWidget(category);
  cv->addWidget(settingsText(QStringLiteral("Metni yazarken imleçle işaretleyip aşağıdaki düğmelere tıkla:"), 13,
                             QFont::Normal, true, categoryBox));
  auto* chips = new QWidget(categoryBox);
  auto* flow = new FlowLayout(chips, 6, 6);
  cv->addWidget(chips);
  body->addContent(categoryBox);
  QPlainTextEdit* content = body->addTextArea(
      QStringLiteral("Mesaj Metni"), existing ? existing->content : QString(),
      [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Mesaj metni boş olamaz") : QString(); }, 5,
      QStringLiteral("Merhaba (Müşteri Adı düğmesine tıkla), ..."));
  // Until the user has placed the cursor, there is no selection: insertion appends.
  auto touched = std::make_shared<bool>(false);
  // Only cursor moves while the text area has focus count, so the prefilled text set at open
  // leaves touched false.
  connect(content, &QPlainTextEdit::cursorPositionChanged, content, [content, touched] {
    if (content->hasFocus()) *touched = true;
  });
  for (const auto& [placeholder, text] : placeholders()) {
    auto* chip = new KitButton(text, KitButton::Variant::Outlined, chips);
    chip->setGlyph(Glyph::Add);
    // With tab focus only, a click on a chip does not take focus or the selection away from the
    // text area.
    chip->setFocusPolicy(Qt::TabFocus);
    const QString ph = placeholder;
    chip->setOnClick([content, ph, touched] {
      QTextCursor cursor = content->textCursor();
      // Until the user has touched the text, -1 / -1 makes insertPlaceholder append.
      const int start = *touched ? cursor.selectionStart() : -1;
      const int end = *touched ? cursor.selectionEnd() : -1;
      const auto [updated, pos] = insertPlaceholder(content->toPlainText(), start, end, ph);
      // setPlainText moves the cursor, so the cursor is placed again afterwards, at the end of the
      // inserted token, clamped to the text length.
      content->setPlainText(updated);
      cursor = content->textCursor();
      cursor.setPosition(std::min(pos, static_cast<int>(updated.size())));
      content->setFocus();
      content->setTextCursor(cursor);
      *touched = true;
    });
    flow->addWidget(chip);
  }
  QPointer<WhatsappSettingsScreen> self(this);
  const std::optional<QString> id = existing ? std::optional<QString>(existing->id) : std::nullopt;
  // The combo box is not one of the form's text fields, so its choice reaches the save callback
  // through this shared value.
  auto chosenCategory = std::make_shared<WhatsappTemplateCategory>(initial);
  connect(category, &QComboBox::currentIndexChanged, category, [category, chosenCategory](int) {
    *chosenCategory = static_cast<WhatsappTemplateCategory>(category->currentData().toInt());
  });
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self, id, chosenCategory](const std::optional<QStringList>& texts) {
                   if (!self || !texts || !self->services_.providers) return;
                   WhatsappTemplateFields f;
                   // Every text is trimmed before saving. An id means the template is edited; no
                   // id means a new template is added.
                   f.name = texts->value(0).trimmed();
                   f.description = texts->value(1).trimmed();
                   f.content = texts->value(2).trimmed();
                   f.category = *chosenCategory;
                   const auto repo = self->services_.providers->get<SettingsProviders>().whatsappTemplateRepositoryProvider();
                   try {
                     if (id)
                       repo.updateTemplate(*id, f);
                     else
                       repo.addTemplate(f);
                   } catch (...) {
                     // A failed write is only logged.
                     qWarning("The template could not be stored.");
                   }
                 });
}

void WhatsappSettingsScreen::deleteTemplate(const WhatsappTemplate& t) {
  QPointer<WhatsappSettingsScreen> self(this);
  // Only the id is captured, so the confirmation deletes by id whatever has happened to the list
  // meanwhile.
  const QString id = t.id;
  openChoiceDialog(this, QStringLiteral("Şablonu Sil"),
                   QStringLiteral("\"%1\" şablonunu silmek istediğine emin misin?").arg(t.name), QStringLiteral("İptal"),
                   QStringLiteral("Sil"), true, [self, id](bool yes) {
                     if (!yes || !self || !self->services_.providers) return;
                     try {
                       self->services_.providers->get<SettingsProviders>().whatsappTemplateRepositoryProvider().deleteTemplate(id);
                     } catch (...) {
                       qWarning("The template could not be deleted.");
                     }
                   });
}

void WhatsappSettingsScreen::relayout() {
  // Two widths govern the layout: from 600 the search sits beside the tabs, and from 860 the rows
  // show every column.
  const bool beside = contentWidth() >= kSearchBesideMinWidth;
  create_->setText(beside ? QStringLiteral("Yeni Şablon Oluştur") : QStringLiteral("Yeni"));
  if (const bool compact = contentWidth() < kFullRowsMinWidth; narrow_ != compact) {
    narrow_ = compact;
    // Rows are built according to narrow_, so a flip schedules a full rebuild on the next loop
    // turn instead of rebuilding now.
    QTimer::singleShot(0, this, [this] { render(); });
  }
  headerLayout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // Beside the tabs, the search field has a fixed width of 240. When stacked, that fixed width is
  // lifted so the field spans the card.
  if (beside)
    search_->setFixedWidth(240);
  else {
    search_->setMinimumWidth(0);
    search_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

void WhatsappSettingsScreen::resizeEvent(QResizeEvent* event) {
  SettingsPage::resizeEvent(event);
  // Every resize checks both width thresholds again.
  relayout();
}

}  // namespace zentrova
