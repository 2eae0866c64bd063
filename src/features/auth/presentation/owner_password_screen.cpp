/*
 * Runs the owner PIN settings page, which reads and writes everything through the
 * OwnerAuthController in the services. The constructor builds the widgets, renders once, then
 * schedules reload(), which pulls the PIN state, both histories and the three option values and
 * renders again. Typing in the new-PIN fields refreshes the two requirement icons. Saving,
 * removing and option changes each write to the controller and then reload or report through a
 * snack bar. A filling_ flag lets reload() set the combo boxes without their change handlers
 * writing the values back.
 */
#include "features/auth/presentation/owner_password_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/text/formatters.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/glyph_icon.h"
#include "features/auth/presentation/widgets/lock_screen_parts.h"

namespace zentrova {

namespace {

// Width cap handed to buildFrame for this page's column.
constexpr int kPasswordMaxWidth = 960;

// One combo entry; an empty value stands for "Kapalı" (off).
struct Choice {
  std::optional<int> value;
  QString label;
};

// Builds a combo box from the choices. An empty value is stored as an invalid QVariant, so
// "Kapalı" can be told apart from every number by QVariant::isValid rather than by a sentinel
// integer.
QComboBox* choiceBox(const QList<Choice>& choices, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const Choice& c : choices) box->addItem(c.label, c.value ? QVariant(*c.value) : QVariant());
  box->setMinimumWidth(150);
  return box;
}

// Selects the entry whose data matches value. An empty value matches only the invalid-data entry.
// Any number matches only valid data with an equal int. The last match wins, and index falls back
// to 0.
void selectValue(QComboBox* box, std::optional<int> value) {
  int index = 0;
  for (int i = 0; i < box->count(); ++i) {
    const QVariant data = box->itemData(i);
    if ((value && data.isValid() && data.toInt() == *value) || (!value && !data.isValid())) index = i;
  }
  // A stored value the list does not offer is shown all the same.
  if (value && (index == 0)) {
    // Example: a stored 45 minutes matches no entry, so "45" is appended with data 45 and
    // selected. On the next reload it is found among the items and is not appended again.
    box->addItem(QString::number(*value), *value);
    index = box->count() - 1;
  }
  // Fires currentIndexChanged. reload() calls this with filling_ set, so optionChosen ignores it.
  box->setCurrentIndex(index);
}

// Reverses choiceBox: invalid data means "off" (nullopt), otherwise the stored int.
std::optional<int> chosenValue(const QComboBox* box) {
  const QVariant data = box->currentData();
  if (!data.isValid()) return std::nullopt;
  return data.toInt();
}

// One option line: bold title over a muted explanation on the left, the combo box on the right.
// The box is reparented into the row, so it may be created with any parent.
QWidget* optionRow(const QString& title, const QString& explanation, QComboBox* box, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeText(title, 15, QFont::DemiBold, false, row));
  texts->addWidget(makeText(explanation, 13, QFont::Normal, true, row));
  layout->addLayout(texts, 1);
  box->setParent(row);
  layout->addWidget(box, 0, Qt::AlignVCenter);
  return row;
}

// Requirement line whose icon is handed back through the out parameter, so updateRequirements can
// later switch its glyph and colour.
QWidget* requirementRow(const QString& text, GlyphIcon** icon, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  *icon = new GlyphIcon(Glyph::RadioUnchecked, 18, std::nullopt, row);
  layout->addWidget(*icon);
  layout->addWidget(makeText(text, 13, QFont::Normal, false, row), 1);
  return row;
}

// Empties a history list. Widgets are released with deleteLater, while the layout items are
// deleted at once. The old labels leave the layout immediately even though they live until the
// event loop runs.
void clearList(QVBoxLayout* list) {
  while (QLayoutItem* item = list->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

// Collects the text of every QLabel still in the list, in order. After render() this is either the
// formatted times or the single empty-list message.
QStringList linesOf(const QVBoxLayout* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(list->itemAt(i)->widget())) out << label->text();
  return out;
}

}  // namespace

// build and render run with the values the members start with. Reading the controller waits until
// the next event-loop turn through reload().
OwnerPasswordScreen::OwnerPasswordScreen(OwnerLockScreenServices services, QWidget* parent)
    : LockSettingsScreen(std::move(services), QStringLiteral("ownerPasswordScreen"), parent) {
  build();
  render();
  QTimer::singleShot(0, this, [this] { reload(); });
}

void OwnerPasswordScreen::build() {
  // buildFrame returns the page's content column; its parent widget owns every card added below.
  QVBoxLayout* column = buildFrame(QStringLiteral("İşletme Şifresi"), kPasswordMaxWidth);
  QWidget* columnWidget = column->parentWidget();

  column->addWidget(makeText(QStringLiteral("Belirlersen, uygulama her açıldığında (Beni Hatırla seçilmediyse) bu şifre "
                                            "sorulur."),
                             13, QFont::Normal, true, columnWidget));

  // Status.
  QVBoxLayout* statusColumn = nullptr;
  QFrame* status = makeSettingsCard(columnWidget, &statusColumn);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(14);
  statusIcon_ = new GlyphIcon(Glyph::Lock, 26, std::nullopt, status);
  statusIcon_->setTile(48, kit::withAlpha(QColor(Qt::gray), 0.14), 24);
  statusRow->addWidget(statusIcon_);
  auto* statusTexts = new QVBoxLayout;
  statusTexts->setSpacing(2);
  statusTitle_ = makeText(QString(), 16, QFont::Bold, false, status);
  statusLine_ = makeText(QString(), 13, QFont::Normal, true, status);
  statusTexts->addWidget(statusTitle_);
  statusTexts->addWidget(statusLine_);
  statusRow->addLayout(statusTexts, 1);
  remove_ = new QPushButton(QStringLiteral("Kaldır"), status);
  remove_->setProperty("variant", QStringLiteral("text"));
  remove_->setProperty("danger", true);
  remove_->setCursor(Qt::PointingHandCursor);
  remove_->setAutoDefault(false);
  statusRow->addWidget(remove_);
  statusColumn->addLayout(statusRow);
  // The status card: icon, title and line change with hasPin_ in render(), and "Kaldır" is visible
  // only when a PIN exists.
  column->addWidget(status);

  // The PIN.
  QVBoxLayout* pinColumn = nullptr;
  QFrame* pinCard = makeSettingsCard(columnWidget, &pinColumn);
  pinTitle_ = makeText(QString(), 17, QFont::Bold, false, pinCard);
  pinColumn->addWidget(pinTitle_);
  oldPin_ = new AuthTextField(QStringLiteral("Eski Şifre"), AuthIcon::Lock, pinCard);
  newPin_ = new AuthTextField(QStringLiteral("Yeni Şifre"), AuthIcon::Lock, pinCard);
  repeat_ = new AuthTextField(QStringLiteral("Yeni Şifre (Tekrar)"), AuthIcon::Lock, pinCard);
  // All three PIN fields get the same PIN input setup and start obscured.
  for (AuthTextField* f : {oldPin_, newPin_, repeat_}) {
    makePinInput(f);
    pinColumn->addWidget(f);
  }
  oldPin_->addRevealButton([this] {
    oldHidden_ = !oldHidden_;
    oldPin_->setObscured(oldHidden_);
  });
  // One reveal button controls both new-PIN fields together; the old-PIN field has its own.
  newPin_->addRevealButton([this] {
    newHidden_ = !newHidden_;
    newPin_->setObscured(newHidden_);
    repeat_->setObscured(newHidden_);
  });
  for (AuthTextField* f : {oldPin_, newPin_, repeat_}) f->setObscured(true);
  pinColumn->addWidget(requirementRow(QStringLiteral("En az 4 haneli sayı"), &lengthIcon_, pinCard));
  pinColumn->addWidget(requirementRow(QStringLiteral("Şifreler eşleşiyor"), &matchIcon_, pinCard));
  save_ = new BusyButton(QStringLiteral("Şifreyi Kaydet"), pinCard);
  pinColumn->addWidget(save_);
  column->addWidget(pinCard);

  // The options.
  QVBoxLayout* optionsColumn = nullptr;
  QFrame* options = makeSettingsCard(columnWidget, &optionsColumn, 8);
  optionsColumn->addWidget(makeText(QStringLiteral("Ek Güvenlik Seçenekleri"), 17, QFont::Bold, false, options));
  // Minutes before the automatic lock; the first entry turns it off.
  autoLock_ = choiceBox({{std::nullopt, QStringLiteral("Kapalı")},
                         {5, QStringLiteral("5 dakika")},
                         {15, QStringLiteral("15 dakika")},
                         {30, QStringLiteral("30 dakika")},
                         {60, QStringLiteral("60 dakika")}},
                        options);
  attempts_ = choiceBox({{std::nullopt, QStringLiteral("Kapalı")},
                         {3, QStringLiteral("3 deneme")},
                         {5, QStringLiteral("5 deneme")},
                         {10, QStringLiteral("10 deneme")}},
                        options);
  // Days until a PIN change is demanded; the first entry turns it off.
  reminder_ = choiceBox({{std::nullopt, QStringLiteral("Kapalı")},
                         {30, QStringLiteral("30 gün")},
                         {60, QStringLiteral("60 gün")},
                         {90, QStringLiteral("90 gün")}},
                        options);
  optionsColumn->addWidget(optionRow(QStringLiteral("Otomatik Kilitleme"),
                                     QStringLiteral("Belirli bir süre işlem yapılmadığında uygulamayı kilitle."),
                                     autoLock_, options));
  optionsColumn->addWidget(optionRow(QStringLiteral("Hatalı Giriş Kilidi"),
                                     QStringLiteral("Arka arkaya hatalı girişlerde uygulamayı geçici kilitle."),
                                     attempts_, options));
  optionsColumn->addWidget(
      optionRow(QStringLiteral("Şifre Değiştirme Hatırlatması"),
                QStringLiteral("Süre dolunca girişte yeni şifre belirlemen otomatik istenir."), reminder_, options));
  optionsNote_ = makeText(QStringLiteral("Bu seçenekler ancak bir şifre belirledikten sonra aktif olur."), 13,
                          QFont::Normal, true, options);
  optionsColumn->addWidget(optionsNote_);
  column->addWidget(options);

  // The two histories.
  auto* historyHost = new QWidget(columnWidget);
  // The two history cards share this grid; applyLayout puts them side by side or one above the
  // other.
  historyGrid_ = new QGridLayout(historyHost);
  historyGrid_->setContentsMargins(0, 0, 0, 0);
  historyGrid_->setSpacing(16);
  QVBoxLayout* changesColumn = nullptr;
  QVBoxLayout* failuresColumn = nullptr;
  changesCard_ = makeSettingsCard(historyHost, &changesColumn, 6);
  failuresCard_ = makeSettingsCard(historyHost, &failuresColumn, 6);
  changesColumn->addWidget(makeText(QStringLiteral("Son Şifre Değişiklikleri"), 16, QFont::Bold, false, changesCard_));
  failuresColumn->addWidget(makeText(QStringLiteral("Hatalı Şifre Denemeleri"), 16, QFont::Bold, false, failuresCard_));
  changesList_ = new QVBoxLayout;
  failuresList_ = new QVBoxLayout;
  changesColumn->addLayout(changesList_);
  failuresColumn->addLayout(failuresList_);
  changesColumn->addStretch(1);
  failuresColumn->addStretch(1);
  column->addWidget(historyHost);
  column->addStretch(1);
  // Places the history cards for the current width once right after building; the base class is
  // expected to call it again on width changes.
  applyLayout();

  // Only the new and repeat fields drive the requirement icons; the old PIN takes no part in them.
  for (AuthTextField* f : {newPin_, repeat_})
    QObject::connect(f->input(), &QLineEdit::textChanged, this, [this] { updateRequirements(); });
  // Enter walks old → new → repeat, and Enter in the repeat field saves, the same as the button.
  QObject::connect(oldPin_->input(), &QLineEdit::returnPressed, this, [this] { newPin_->input()->setFocus(); });
  QObject::connect(newPin_->input(), &QLineEdit::returnPressed, this, [this] { repeat_->input()->setFocus(); });
  QObject::connect(repeat_->input(), &QLineEdit::returnPressed, this, [this] { savePassword(); });
  QObject::connect(save_, &QPushButton::clicked, this, [this] { savePassword(); });
  QObject::connect(remove_, &QPushButton::clicked, this, [this] { removePassword(); });
  // The box is captured so optionChosen can tell which of the three settings changed.
  for (QComboBox* box : {autoLock_, attempts_, reminder_})
    QObject::connect(box, &QComboBox::currentIndexChanged, this, [this, box] { optionChosen(box); });
  // Sets both icons for the empty fields, so they start unchecked and grey.
  updateRequirements();
}

// Reads the PIN state, both histories and the three option values, then renders. filling_ stays
// set while the boxes are selected, so no handler writes the same values back.
void OwnerPasswordScreen::reload() {
  OwnerAuthController* auth = services_.lock.ownerAuth;
  hasPin_ = auth->hasPassword();
  changes_ = auth->getPasswordChangeHistory();
  failures_ = auth->getFailedAttemptLog();
  filling_ = true;
  selectValue(autoLock_, auth->getAutoLockMinutes());
  selectValue(attempts_, auth->getMaxFailedAttempts());
  selectValue(reminder_, auth->getPasswordChangeReminderDays());
  filling_ = false;
  // True only for the reload that ends the loading state; later reloads (after save or remove) do
  // not move the focus.
  const bool first = loading_;
  loading_ = false;
  render();
  // Opened for typing a PIN: once the fields show, the first one takes the keyboard (unless a
  // field or a control of the page was chosen meanwhile).
  if (first) focusFirstFieldOf(this, false);
}

// Repaints every part that depends on stored state. It is safe to call repeatedly because the
// history lists are cleared before they are refilled.
void OwnerPasswordScreen::render() {
  showLoadingOrContent();
  statusIcon_->setGlyph(hasPin_ ? Glyph::Lock : Glyph::LockOpen);
  statusIcon_->setBrandTone(hasPin_);
  statusIcon_->setColor(QColor(Qt::gray));
  statusTitle_->setText(hasPin_ ? QStringLiteral("Kilit Aktif") : QStringLiteral("Kilit Kapalı"));
  statusLine_->setText(hasPin_ ? QStringLiteral("Açılışta şifre sorulur (hatırlanmadıysa)")
                               : QStringLiteral("Şifre belirlenmedi, uygulama direkt açılır"));
  remove_->setVisible(hasPin_);
  // The error colour comes from the current scheme, so a palette change has to re-run render() to
  // recolour it.
  remove_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(kit::schemeOf(this).error).name()));
  pinTitle_->setText(hasPin_ ? QStringLiteral("Şifreyi Değiştir") : QStringLiteral("Şifre Belirle"));
  oldPin_->setVisible(hasPin_);
  // Without a PIN the three options cannot be changed, and the note saying so shows instead.
  for (QComboBox* box : {autoLock_, attempts_, reminder_}) box->setEnabled(hasPin_);
  optionsNote_->setVisible(!hasPin_);

  clearList(changesList_);
  clearList(failuresList_);
  // An empty history gets one muted line with the empty text; otherwise one formatted line per
  // time, in the order given. Wrong-entry lines use the BrightText role.
  auto fill = [](QVBoxLayout* list, const QList<QDateTime>& times, const QString& empty, bool red, QWidget* card) {
    if (times.isEmpty()) {
      list->addWidget(makeText(empty, 13, QFont::Normal, true, card));
      return;
    }
    for (const QDateTime& t : times) {
      QLabel* line = makeText(Formatters::dateTime(t), 14, QFont::Normal, false, card);
      if (red) line->setForegroundRole(QPalette::BrightText);
      list->addWidget(line);
    }
  };
  fill(changesList_, changes_, QStringLiteral("Henüz şifre değişikliği yok."), false, changesCard_);
  fill(failuresList_, failures_, QStringLiteral("Hatalı deneme kaydı yok."), true, failuresCard_);
}

QStringList OwnerPasswordScreen::changeLines() const { return linesOf(changesList_); }
QStringList OwnerPasswordScreen::failedLines() const { return linesOf(failuresList_); }

// True when the wrong-entries card sits in row 1, i.e. under the changes card rather than beside
// it.
bool OwnerPasswordScreen::historyStacked() const {
  int row = 0, col = 0, rowSpan = 0, colSpan = 0;
  historyGrid_->getItemPosition(historyGrid_->indexOf(failuresCard_), &row, &col, &rowSpan, &colSpan);
  return row == 1;
}

// Re-adds both cards each time. Side by side, the failures card goes to (0,1) and both columns
// stretch equally. Stacked, it goes to (1,0) and column 1 gets no stretch.
void OwnerPasswordScreen::applyLayout() {
  const bool sideBySide = columnAtLeast(kHistorySideBySideFrom);
  historyGrid_->removeWidget(changesCard_);
  historyGrid_->removeWidget(failuresCard_);
  historyGrid_->addWidget(changesCard_, 0, 0);
  historyGrid_->addWidget(failuresCard_, sideBySide ? 0 : 1, sideBySide ? 1 : 0);
  historyGrid_->setColumnStretch(0, 1);
  historyGrid_->setColumnStretch(1, sideBySide ? 1 : 0);
}

void OwnerPasswordScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // remove_ is set only in build(), so a palette change that arrives before build has run is
  // ignored. Afterwards the status colours and requirement icons are recomputed for the new
  // palette.
  if (event->type() == QEvent::PaletteChange && remove_) {
    render();
    updateRequirements();
  }
}

// Example: new "12", repeat "12" gives length unmet and match met. An empty new PIN never counts
// as matching, even when the repeat is empty too. The count is of characters, compared against 4.
void OwnerPasswordScreen::updateRequirements() {
  lengthMet_ = newPin_->text().size() >= 4;
  matchMet_ = !newPin_->text().isEmpty() && newPin_->text() == repeat_->text();
  const QColor green = toneColor(this, NoteTone::Success);
  auto show = [green](GlyphIcon* icon, bool met) {
    icon->setGlyph(met ? Glyph::CheckCircle : Glyph::RadioUnchecked);
    icon->setColor(met ? green : QColor(Qt::gray));
  };
  show(lengthIcon_, lengthMet_);
  show(matchIcon_, matchMet_);
}

void OwnerPasswordScreen::setSaving(bool saving) {
  saving_ = saving;
  save_->setBusy(saving);
}

void OwnerPasswordScreen::snack(const QString& text) { services_.lock.showSnackBar(text); }

// Checks run in this order: already saving, length, match, then (after saving is set) the old PIN
// when one exists. Every early return leaves the fields untouched and saving cleared.
void OwnerPasswordScreen::savePassword() {
  if (saving_) return;
  const QString next = newPin_->text();
  if (next.size() < 4) {
    snack(QStringLiteral("Şifre en az 4 haneli olmalı"));
    return;
  }
  if (next != repeat_->text()) {
    snack(QStringLiteral("Şifreler eşleşmiyor"));
    return;
  }
  setSaving(true);
  OwnerAuthController* auth = services_.lock.ownerAuth;
  // Captured before the call because finish() runs reload(), which replaces hasPin_; the final
  // message must describe what this save did.
  const bool hadPin = hasPin_;
  auto finish = [this, hadPin] {
    // On success all three fields are emptied, the stored state is re-read, and only then is
    // saving cleared.
    for (AuthTextField* f : {oldPin_, newPin_, repeat_}) f->setText(QString());
    reload();
    setSaving(false);
    snack(hadPin ? QStringLiteral("Şifre güncellendi") : QStringLiteral("Şifre belirlendi"));
  };
  if (hadPin) {
    if (oldPin_->text().isEmpty()) {
      setSaving(false);
      snack(QStringLiteral("Eski şifreni gir"));
      return;
    }
    // Only Changed counts as success; Failed reports a save failure, and any other result is
    // reported as a wrong old PIN.
    auth->changePassword(next, oldPin_->text(), this, [this, finish](PinChangeResult result) {
      if (result == PinChangeResult::Changed) {
        finish();
        return;
      }
      setSaving(false);
      snack(result == PinChangeResult::Failed ? QStringLiteral("Şifre kaydedilemedi, tekrar dene.")
                                              : QStringLiteral("Eski şifre yanlış"));
    });
    return;
  }
  auth->setPassword(next, this, [this, finish](bool saved) {
    if (saved) {
      finish();
      return;
    }
    setSaving(false);
    snack(QStringLiteral("Şifre kaydedilemedi, tekrar dene."));
  });
}

void OwnerPasswordScreen::removePassword() {
  // The dialog answer may come after this screen is gone; the guarded pointer turns that answer
  // into a no-op.
  QPointer<OwnerPasswordScreen> self(this);
  openChoiceDialog(this, QStringLiteral("Kilidi Kaldır"),
                   QStringLiteral("İşletme şifresi kaldırılsın mı? Bir daha uygulama açılışında şifre sorulmaz."),
                   QStringLiteral("İptal"), QStringLiteral("Kaldır"), true, [self](bool yes) {
                     if (!yes || !self) return;
                     if (!self->services_.lock.ownerAuth->removePassword())
                       self->snack(QStringLiteral("Şifre kaldırılamadı, tekrar dene."));
                     // Reloads even after a failed removal, so the page shows whatever the
                     // controller still holds.
                     self->reload();
                   });
}

// Writes the chosen value of one box straight to the controller; nothing is kept on the screen.
void OwnerPasswordScreen::optionChosen(QComboBox* box) {
  if (filling_) return;
  OwnerAuthController* auth = services_.lock.ownerAuth;
  const std::optional<int> value = chosenValue(box);
  bool stored = true;
  if (box == autoLock_) {
    stored = auth->setAutoLockMinutes(value);
    // The auto-lock change bumps the shared counter by one, so whatever watches it re-reads the
    // idle lock. The bump happens even when storing failed.
    if (services_.idleLockReload) services_.idleLockReload->set(services_.idleLockReload->get() + 1);
  } else if (box == attempts_) {
    stored = auth->setMaxFailedAttempts(value);
  } else {
    stored = auth->setPasswordChangeReminderDays(value);
  }
  // Any one of the three writes failing gives the same snack bar; the box keeps showing the chosen
  // entry.
  if (!stored) snack(QStringLiteral("Ayar kaydedilemedi, tekrar dene."));
}

}  // namespace zentrova
