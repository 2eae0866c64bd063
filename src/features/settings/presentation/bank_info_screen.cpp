/*
 * Shows a settings page that lists the bank accounts added to WhatsApp debt messages. It also
 * shows a summary of the account count and the default account. The constructor builds the static
 * parts and subscribes to the account stream. Each stream value, expand or preview toggle, or
 * width change across kCardButtonsInlineFrom calls render, which deletes and rebuilds every card.
 * Which cards are expanded or previewed is kept as sets of account ids, so rebuilds keep it. Add,
 * edit, delete, set-default and the legacy carry-over all write through the bank account
 * repository, and none of them redraws the page itself.
 */
#include "features/settings/presentation/bank_info_screen.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

#include "core/application/feature_providers.h"
#include "core/text/formatters.h"
#include "core/application/settings_providers.h"
#include "core/services/whatsapp_share.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {
using settings_look::kBrand;
// The summary cards sit side by side from 800px of content width. Card buttons share the name row
// from 600px; below that they get their own row.
constexpr int kSummaryRowMinWidth = 800;
constexpr int kCardButtonsInlineFrom = 600;

// Empty values show an em dash, so a field never looks missing.
QString orDash(const QString& s) { return s.isEmpty() ? QStringLiteral("—") : s; }

// Builds a caption over the value. The caption is also the value's accessible name, since the
// value label alone would not say what it is.
QWidget* fieldPair(const QString& label, const QString& value, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(2);
  v->addWidget(settingsText(label, 12, QFont::Normal, true, box));
  auto* val = new ElidedLabel(orDash(value), box);
  val->setFont(kit::fontPx(box->font(), 14, QFont::DemiBold));
  val->setAccessibleName(label);
  v->addWidget(val);
  return box;
}

// Reparents both halves into one row with equal stretch, so paired fields line up in two even
// columns.
QWidget* pairRow(QWidget* a, QWidget* b, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(16);
  a->setParent(row);
  b->setParent(row);
  h->addWidget(a, 1);
  h->addWidget(b, 1);
  return row;
}
}  // namespace

// Renders a template made only of the {banka_bilgisi} placeholder with the account's bank info.
// The result is trimmed so the preview has no stray blank lines.
QString bankPreviewText(const BankAccount& account) {
  return renderMessageTemplate(QStringLiteral("{banka_bilgisi}"), account.toBankInfo(), QString(), 0).trimmed();
}

BankInfoScreen::BankInfoScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Banka Bilgileri"), parent), services_(std::move(services)) {
  // Each callback holds a QPointer, so one that fires after the page is destroyed does nothing.
  QPointer<BankInfoScreen> self(this);
  add_ = new KitButton(QStringLiteral("Yeni Banka Ekle"), KitButton::Variant::Filled, this);
  add_->setGlyph(Glyph::Add);
  add_->setFillColor(kBrand);
  add_->setOnClick([self] {
    if (self) self->openAccountDialog();
  });
  barActions()->addWidget(add_);
  QWidget* host = columnWidget();
  column()->addWidget(settingsText(QStringLiteral("WhatsApp'tan borç paylaşırken mesajınıza otomatik banka bilgilerinizi "
                                                  "ekleyebilirsiniz."),
                                   14, QFont::Normal, true, host));
  auto* summary = new QWidget(host);
  summaryLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, summary);
  summaryLayout_->setContentsMargins(0, 0, 0, 0);
  summaryLayout_->setSpacing(12);
  QVBoxLayout* c = nullptr;
  auto* total = settingsCard(summary, &c, 16);
  c->setSpacing(4);
  c->addWidget(sectionTitle(Glyph::AccountBalance, QStringLiteral("Toplam Banka"), total));
  summaryCount_ = settingsText(QStringLiteral("0"), 26, QFont::Bold, false, total);
  c->addWidget(summaryCount_);
  c->addWidget(settingsText(QStringLiteral("Banka kaydedildi"), 12, QFont::Normal, true, total));
  summaryLayout_->addWidget(total, 1);
  auto* def = settingsCard(summary, &c, 16);
  c->setSpacing(4);
  c->addWidget(settingsText(QStringLiteral("Varsayılan Hesap"), 13, QFont::Normal, true, def));
  auto* defRow = new QHBoxLayout;
  summaryDefault_ = new ElidedLabel(QStringLiteral("Henüz yok"), def);
  summaryDefault_->setFont(kit::fontPx(font(), 16, QFont::Bold));
  defRow->addWidget(summaryDefault_, 1);
  summaryBadge_ = chipLabel(QStringLiteral("Varsayılan"), kBrand, def);
  defRow->addWidget(summaryBadge_);
  c->addLayout(defRow);
  c->addStretch(1);
  summaryLayout_->addWidget(def, 1);
  summaryLayout_->addWidget(infoBox(QStringLiteral("Varsayılan hesap, borç paylaşım mesajlarında ve tahsilat linklerinde "
                                                   "otomatik kullanılır."),
                                    summary),
                            2);
  column()->addWidget(summary);

  empty_ = settingsCard(host, &c, 24);
  c->setSpacing(6);
  auto* emptyIcon = new GlyphLabel(Glyph::AccountBalance, 36, QColor(), empty_, true);
  c->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  auto* emptyTitle = settingsText(QStringLiteral("Henüz banka eklenmedi"), 16, QFont::DemiBold, false, empty_);
  emptyTitle->setAlignment(Qt::AlignCenter);
  c->addWidget(emptyTitle);
  auto* emptySub = settingsText(QStringLiteral("Başlamak için \"Yeni Banka Ekle\"ye tıkla."), 13, QFont::Normal, true, empty_);
  emptySub->setAlignment(Qt::AlignCenter);
  c->addWidget(emptySub);
  column()->addWidget(empty_);

  cardsHost_ = new QWidget(host);
  cards_ = new QVBoxLayout(cardsHost_);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(12);
  column()->addWidget(cardsHost_);

  auto* safe = new QFrame(host);
  safe->setObjectName(QStringLiteral("bankSafeBox"));
  safe->setStyleSheet(QStringLiteral("QFrame#bankSafeBox { background: rgba(255,179,0,0.14); border-radius: 12px; }"));
  auto* sr = new QHBoxLayout(safe);
  sr->setContentsMargins(14, 12, 14, 12);
  sr->setSpacing(12);
  auto* lock = new QLabel(safe);
  lock->setPixmap(glyphIcon(Glyph::Lock, QColor(0xB2, 0x6A, 0x00)).pixmap(22, 22));
  sr->addWidget(lock, 0, Qt::AlignTop);
  auto* st = new QVBoxLayout;
  st->addWidget(settingsText(QStringLiteral("Bilgileriniz Güvende"), 14, QFont::DemiBold, false, safe));
  st->addWidget(settingsText(QStringLiteral("Banka bilgileriniz yalnızca size özeldir ve güvenli şekilde saklanır. "
                                            "Üçüncü kişilerle paylaşılmaz."),
                             13, QFont::Normal, true, safe));
  sr->addLayout(st, 1);
  column()->addWidget(safe);
  column()->addStretch(1);

  // Without providers there is no stream. render then treats the null accounts_ as an empty list.
  if (services_.providers) accounts_ = services_.providers->get<SettingsProviders>().bankAccountsStreamProvider();
  if (accounts_)
    sub_ = accounts_->subscribe([self](const state::AsyncValue<BankAccountList>&) {
      if (self) self->render();
    });
  // The first render happens now, whether or not the stream has delivered anything yet.
  render();
}

void BankInfoScreen::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  // The carry-over of old data runs once for this page's lifetime, on first show rather than at
  // construction. It is not awaited.
  if (migrated_ || !services_.providers) return;
  migrated_ = true;
  const BankAccountRepository repo = services_.providers->get<SettingsProviders>().bankAccountRepositoryProvider();
  writeWithoutWaiting([repo] { repo.migrateLegacyIfEmpty(); }, "Bank account carry-over");
}

void BankInfoScreen::render() {
  const auto value = accounts_ ? accounts_->get() : state::AsyncValue<BankAccountList>::data({});
  // While loading, or on an error, render returns before touching the cards. The rebuild only
  // happens when data is present.
  if (value.isLoading()) return showLoading();
  if (value.hasError()) return showError(QStringLiteral("Durum okunamadı: ") + value.error());
  showBody();
  const BankAccountList& list = value.value();
  summaryCount_->setText(Formatters::count(list.size()));
  const BankAccount* picked = resolveDefaultBankAccount(list);
  // A default account without a bank name shows "Henüz yok" while the badge still shows, because
  // the badge follows only whether an account was picked.
  summaryDefault_->setFullText(picked && !picked->bankName.isEmpty() ? picked->bankName : QStringLiteral("Henüz yok"));
  summaryBadge_->setVisible(picked != nullptr);
  empty_->setVisible(list.empty());
  // Every card is deleted and built again, so a pointer returned by card() is stale after any
  // render.
  for (auto& [id, w] : cardWidgets_) delete w;
  cardWidgets_.clear();
  // The width mode the cards were built for is recorded so resizeEvent can tell when they must be
  // rebuilt.
  cardsNarrow_ = contentWidth() < kCardButtonsInlineFrom;
  for (const BankAccount& account : list) {
    QWidget* w = buildCard(account);
    cards_->addWidget(w);
    cardWidgets_.emplace_back(account.id, w);
  }
  cardsHost_->setVisible(!list.empty());
  relayout();
}

// A linear search by id. It returns null when the account has no card.
QWidget* BankInfoScreen::card(const QString& id) const {
  for (const auto& [i, w] : cardWidgets_)
    if (i == id) return w;
  return nullptr;
}

QWidget* BankInfoScreen::buildCard(const BankAccount& account) {
  QPointer<BankInfoScreen> self(this);
  QVBoxLayout* c = nullptr;
  auto* card = settingsCard(cardsHost_, &c, 14);
  card->setObjectName(QStringLiteral("bankCard"));
  card->setAccessibleName(account.bankName);
  c->setSpacing(10);
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  auto* icon = new GlyphLabel(Glyph::AccountBalance, 26, kBrand, card);
  head->addWidget(icon);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  // An account without a bank name shows a placeholder title. The summary shows "Henüz yok" in
  // that case instead.
  auto* name = new ElidedLabel(account.bankName.isEmpty() ? QStringLiteral("Banka adı belirtilmedi") : account.bankName, card);
  name->setFont(kit::fontPx(font(), 15, QFont::Bold));
  nameRow->addWidget(name, 1);
  if (account.isDefault) nameRow->addWidget(chipLabel(QStringLiteral("Varsayılan"), kBrand, card));
  names->addLayout(nameRow);
  auto* holder = new ElidedLabel(orDash(account.accountHolder), card);
  holder->setForegroundRole(QPalette::PlaceholderText);
  names->addWidget(holder);
  head->addLayout(names, 1);
  // On a narrow page the buttons take a row of their own under the name.
  const bool narrow = cardsNarrow_;
  // When narrow, the buttons go into a separate layout added under the head. Otherwise `buttons`
  // is the head itself, and the toggle is appended after them.
  QHBoxLayout* buttons = narrow ? new QHBoxLayout : head;
  const QString id = account.id;
  // The default account has no "Varsayılan Yap" button.
  if (!account.isDefault) {
    auto* makeDefault = new KitButton(QStringLiteral("Varsayılan Yap"), KitButton::Variant::Text, card);
    makeDefault->setObjectName(QStringLiteral("makeDefault"));
    makeDefault->setOnClick([self, id] {
      if (!self || !self->services_.providers) return;
      const BankAccountRepository repo = self->services_.providers->get<SettingsProviders>().bankAccountRepositoryProvider();
      // The write is not awaited. The card's badge changes only when the page renders again.
      writeWithoutWaiting([repo, id] { repo.setDefault(id); }, "Default bank account");
    });
    buttons->addWidget(makeDefault);
  }
  auto* edit = new KitButton(QStringLiteral("Düzenle"), KitButton::Variant::Outlined, card);
  // The account is captured by value, so the dialog edits the data the card was built from.
  edit->setOnClick([self, account] {
    if (self) self->openAccountDialog(account);
  });
  buttons->addWidget(edit);
  auto* remove = new KitButton(QStringLiteral("Kaldır"), KitButton::Variant::Outlined, card);
  remove->setProperty("danger", true);
  remove->setOnClick([self, account] {
    if (self) self->deleteAccount(account);
  });
  buttons->addWidget(remove);
  // Expansion is read from the id set, so an open card reopens after each rebuild.
  const bool open = expanded_.contains(id);
  auto* toggle = new KitIconButton(open ? Glyph::ExpandLess : Glyph::ExpandMore,
                                   open ? QStringLiteral("Gizle") : QStringLiteral("Detaylar"), true, card);
  toggle->setOnClick([self, id] {
    // The toggle is deferred to the event loop because render deletes this card, and its button
    // with it, while the click would still be running.
    if (self) QTimer::singleShot(0, self, [self, id] { if (self) self->toggleExpanded(id); });
  });
  head->addWidget(toggle);
  c->addLayout(head);
  if (narrow) {
    buttons->addStretch(1);
    c->addLayout(buttons);
  }
  // A collapsed card ends after the head and button rows.
  if (!open) return card;

  c->addWidget(kit::makeDivider(card));
  c->addWidget(pairRow(fieldPair(QStringLiteral("Banka Adı"), account.bankName, card),
                       fieldPair(QStringLiteral("Hesap Sahibi"), account.accountHolder, card), card));
  c->addWidget(pairRow(fieldPair(QStringLiteral("IBAN"), account.iban, card),
                       fieldPair(QStringLiteral("Hesap Numarası"), account.accountNumber, card), card));
  // The branch row appears only when at least one branch field has text; otherwise the card would
  // show two dashes.
  if (!account.branchName.isEmpty() || !account.branchCode.isEmpty())
    c->addWidget(pairRow(fieldPair(QStringLiteral("Şube Adı"), account.branchName, card),
                         fieldPair(QStringLiteral("Şube Kodu"), account.branchCode, card), card));
  auto* box = new QFrame(card);
  box->setObjectName(QStringLiteral("bankMessageBox"));
  box->setStyleSheet(QStringLiteral("QFrame#bankMessageBox { background: rgba(46,125,50,0.10); border-radius: 10px; }"));
  auto* bv = new QVBoxLayout(box);
  bv->setContentsMargins(12, 10, 12, 10);
  auto* br = new QHBoxLayout;
  auto* chat = new GlyphLabel(Glyph::Chat, 18, QColor(0x2E, 0x7D, 0x32), box);
  br->addWidget(chat);
  br->addWidget(settingsText(QStringLiteral("Bu banka bilgileri borç paylaşımında aşağıdaki gibi mesajınıza eklenir."), 13,
                             QFont::Normal, false, box),
                1);
  const bool previewing = previewed_.contains(id);
  auto* previewButton = new KitButton(previewing ? QStringLiteral("Gizle") : QStringLiteral("Önizleme"),
                                      KitButton::Variant::Text, box);
  previewButton->setGlyph(previewing ? Glyph::VisibilityOff : Glyph::Visibility);
  previewButton->setOnClick([self, id] {
    // Deferred for the same reason as the expand toggle: togglePreview rebuilds the card that
    // holds this button.
    if (self) QTimer::singleShot(0, self, [self, id] { if (self) self->togglePreview(id); });
  });
  br->addWidget(previewButton);
  bv->addLayout(br);
  if (previewing) {
    auto* text = new QLabel(bankPreviewText(account), box);
    text->setObjectName(QStringLiteral("bankPreview"));
    // Plain text keeps account data from being read as rich text, and the preview text can be
    // selected to copy.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("QLabel#bankPreview { background: palette(base); border: 1px solid palette(mid); "
                                       "border-radius: 8px; padding: 10px; }"));
    bv->addWidget(text);
  }
  c->addWidget(box);
  return card;
}

// Flips the id's membership and rebuilds, since cards are never edited in place.
void BankInfoScreen::toggleExpanded(const QString& id) {
  if (expanded_.contains(id))
    expanded_.remove(id);
  else
    expanded_.insert(id);
  render();
}

void BankInfoScreen::togglePreview(const QString& id) {
  if (previewed_.contains(id))
    previewed_.remove(id);
  else
    previewed_.insert(id);
  render();
}

void BankInfoScreen::relayout() {
  // At 800px and wider the summary is one row; below that it stacks vertically. The add button
  // shortens to "Yeni" below 600px.
  summaryLayout_->setDirection(contentWidth() >= kSummaryRowMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  add_->setText(contentWidth() >= 600 ? QStringLiteral("Yeni Banka Ekle") : QStringLiteral("Yeni"));
}

void BankInfoScreen::resizeEvent(QResizeEvent* event) {
  SettingsPage::resizeEvent(event);
  relayout();
  // The cards may have been built before the page had its width (the accounts were at hand
  // when it opened): they follow the width the page has, whatever it had then.
  if (!cardWidgets_.empty() && cardsNarrow_ != (contentWidth() < kCardButtonsInlineFrom)) {
    QPointer<BankInfoScreen> self(this);
    QTimer::singleShot(0, this, [self] {
      // The check repeats when the timer fires. After several resizes in one pass, the first timer
      // renders and updates cardsNarrow_, and the later ones find nothing to do.
      if (self && self->cardsNarrow_ != (self->contentWidth() < kCardButtonsInlineFrom)) self->render();
    });
  }
}

void BankInfoScreen::openAccountDialog(const std::optional<BankAccount>& existing) {
  auto* body = new FormDialogBody(existing ? QStringLiteral("Banka Bilgilerini Düzenle") : QStringLiteral("Yeni Banka Ekle"),
                                  QStringLiteral("IBAN, hesap sahibi ve banka adı WhatsApp borç paylaşımı mesajına "
                                                 "otomatik eklenir."));
  // A new account starts from a default BankAccount, so every field begins empty.
  const BankAccount a = existing.value_or(BankAccount{});
  body->addLineField(QStringLiteral("Banka Adı"), a.bankName,
                     [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Banka adı gir") : QString(); });
  body->addLineField(QStringLiteral("Hesap Sahibi"), a.accountHolder);
  QLineEdit* iban = body->addLineField(QStringLiteral("IBAN"), a.iban);
  iban->setInputMethodHints(Qt::ImhUppercaseOnly);
  body->addLineField(QStringLiteral("Hesap Numarası (isteğe bağlı)"), a.accountNumber);
  // Branch name and code share one row of the form.
  body->beginRow();
  body->addLineField(QStringLiteral("Şube Adı"), a.branchName);
  body->addLineField(QStringLiteral("Şube Kodu"), a.branchCode);
  body->endRow();
  QPointer<BankInfoScreen> self(this);
  // An id means the save updates that account; no id means it adds a new one.
  const std::optional<QString> id = existing ? std::optional<QString>(existing->id) : std::nullopt;
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self, id](const std::optional<QStringList>& texts) {
                   // A null `texts` means the dialog was cancelled.
                   if (!self || !texts || !self->services_.providers) return;
                   BankAccountFields f;
                   // The indices follow the order the fields were added: bank, holder, IBAN,
                   // account number, branch name, branch code. Adding or moving a field shifts
                   // them. value() gives an empty string for a missing index.
                   f.bankName = texts->value(0).trimmed();
                   f.accountHolder = texts->value(1).trimmed();
                   f.iban = texts->value(2).trimmed();
                   f.accountNumber = texts->value(3).trimmed();
                   f.branchName = texts->value(4).trimmed();
                   f.branchCode = texts->value(5).trimmed();
                   const auto repo = self->services_.providers->get<SettingsProviders>().bankAccountRepositoryProvider();
                   try {
                     if (id)
                       repo.updateAccount(*id, f);
                     else
                       repo.addAccount(f);
                   } catch (...) {
                     // A failed save is only logged; the dialog has already closed and the user
                     // sees no error.
                     qWarning("The bank account could not be stored.");
                   }
                 });
}

void BankInfoScreen::deleteAccount(const BankAccount& account) {
  QString text = QStringLiteral("\"%1\" hesabı silinsin mi?").arg(account.bankName);
  // Deleting the default account adds a note that another account becomes the default.
  if (account.isDefault)
    text += QStringLiteral(" Bu hesap varsayılan — silinince kalan hesaplardan biri otomatik varsayılan yapılır.");
  QPointer<BankInfoScreen> self(this);
  const QString id = account.id;
  openChoiceDialog(this, QStringLiteral("Banka Hesabını Kaldır"), text, QStringLiteral("İptal"), QStringLiteral("Kaldır"),
                   true, [self, id](bool yes) {
                     // Nothing is deleted on "İptal", after the page is gone, or without
                     // providers.
                     if (!yes || !self || !self->services_.providers) return;
                     try {
                       self->services_.providers->get<SettingsProviders>().bankAccountRepositoryProvider().deleteAccount(id);
                     } catch (...) {
                       // As with saving, a failed delete is only logged.
                       qWarning("The bank account could not be deleted.");
                     }
                   });
}

}  // namespace zentrova
