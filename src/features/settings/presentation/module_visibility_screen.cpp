/*
 * Shows the seven optional modules as switches and writes each change through the session's
 * module-visibility repository. The stored state comes from the disabledModules stream, where a
 * module listed in the set is off; render() maps the stream's loading, error and data states to a
 * spinner, an error line or the rows. Because writes are sent without waiting, a click is first
 * recorded in pending_ and counted in writesInFlight_, and render() shows the pending choice until
 * the stream agrees and no write of that key is still out. The second callback of a write can drop
 * its pending choice so the stored value shows again.
 */
#include "features/settings/presentation/module_visibility_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/application/session_context.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/shell/shell_icons.h"

namespace zentrova {

namespace {
struct ModuleInfo {
  QString key;
  QString label;
  QString description;
};

// The module's icon is the one its sidebar entry shows.
shell::NavIcon sidebarIcon(const QString& key) {
  // The sidebar item at index branch belongs to the module ownerModuleKey gives for that index;
  // the first match supplies the icon.
  const std::vector<shell::NavItem>& items = shell::ownerNavItems();
  for (std::size_t branch = 0; branch < items.size(); ++branch)
    if (shell::ownerModuleKey(static_cast<int>(branch)) == key) return items[branch].icon;
  // A key with no sidebar entry falls back to the settings icon.
  return shell::NavIcon::Settings;
}

// The sidebar icon in the muted text colour of the theme it is drawn in.
class ModuleIcon : public QWidget {
 public:
  ModuleIcon(shell::NavIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    shell::paintNavIcon(p, icon_, QRectF(rect()), kit::colorsOf(this).neutralText);
  }

 private:
  shell::NavIcon icon_;
};

const std::vector<ModuleInfo>& modules() {
  // Built once on first use; its order is the order of the rows.
  static const std::vector<ModuleInfo> list = {
      {QStringLiteral("veresiye"), QStringLiteral("Veresiyeler"), QStringLiteral("Tüm müşterilerin veresiye hareket akışı")},
      {QStringLiteral("urunler"), QStringLiteral("Ürünler"), QStringLiteral("Ürün/hizmet listesi, stok ve barkod")},
      {QStringLiteral("satis"), QStringLiteral("Satışlar"), QStringLiteral("Peşin satış kaydı ve fiş")},
      {QStringLiteral("tahsilat"), QStringLiteral("Tahsilatlar"), QStringLiteral("Vadesi gelen/geçen ödemeler")},
      {QStringLiteral("raporlar"), QStringLiteral("Raporlar"), QStringLiteral("Dönem bazlı özet raporlar")},
      {QStringLiteral("teklifler"), QStringLiteral("Teklifler"), QStringLiteral("Teklif oluşturma ve PDF çıktısı")},
      {QStringLiteral("gider"), QStringLiteral("Giderler"), QStringLiteral("Kira, fatura, maaş gibi işletme giderleri")},
  };
  return list;
}
}  // namespace

ModuleVisibilityScreen::ModuleVisibilityScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Modüler Yapı"), parent), services_(std::move(services)) {
  column()->addWidget(settingsText(QStringLiteral("Kullanmadığın bölümleri kapatarak ana menüyü sadeleştirebilirsin. Ana "
                                                  "Sayfa, Müşteriler ve Ayarlar her zaman açık kalır."),
                                   14, QFont::Normal, true, columnWidget()));
  QVBoxLayout* cardColumn = nullptr;
  auto* card = settingsCard(columnWidget(), &cardColumn, 0);
  // The card holds three alternatives, spinner, error text and rows, and render() shows the one
  // that matches the stream.
  spinner_ = new QWidget(card);
  auto* spinRow = new QVBoxLayout(spinner_);
  spinRow->setContentsMargins(16, 16, 16, 16);
  spinRow->addWidget(new CircularProgressIndicator(28, 3, spinner_), 0, Qt::AlignCenter);
  cardColumn->addWidget(spinner_);
  cardState_ = settingsText(QString(), 14, QFont::Normal, false, card);
  cardState_->setContentsMargins(16, 16, 16, 16);
  cardColumn->addWidget(cardState_);
  rows_ = new QWidget(card);
  auto* rowsColumn = new QVBoxLayout(rows_);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  for (std::size_t i = 0; i < modules().size(); ++i) {
    const ModuleInfo& m = modules()[i];
    if (i > 0) rowsColumn->addWidget(kit::makeDivider(rows_));
    auto* row = new QWidget(rows_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(16);
    const shell::NavIcon navIcon = sidebarIcon(m.key);
    // Kept so moduleIcon can answer without searching the sidebar again.
    icons_.insert(m.key, navIcon);
    h->addWidget(new ModuleIcon(navIcon, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsText(m.label, 15, QFont::DemiBold, false, row));
    texts->addWidget(settingsText(m.description, 13, QFont::Normal, true, row));
    h->addLayout(texts, 1);
    auto* sw = new KitSwitch(row);
    sw->setAccessibleName(m.label);
    h->addWidget(sw);
    const QString key = m.key;
    SessionContext* session = services_.session;
    QPointer<ModuleVisibilityScreen> self(this);
    // The handler captures the session pointer and a QPointer rather than `this`, so a click
    // without a session or after destruction does nothing.
    connect(sw, &KitSwitch::clicked, this, [self, session, key](bool on) {
      if (!session || !self) return;
      // Takes the repository of this moment; the switch shows the choice until the stream has it.
      const ModuleVisibilityRepository repo = session->moduleVisibilityRepository();
      // The choice is recorded and the write counted before it is sent, so render() keeps showing
      // it until the stream catches up.
      self->pending_.insert(key, on);
      ++self->writesInFlight_[key];
      // Runs when a write ends: decrements the count and, at zero, removes the key and renders,
      // letting a pending choice that now matches the stream be dropped. Clicking on then off
      // gives a count of 2; the first to end leaves 1 and returns early.
      auto landed = [self, key] {
        if (!self || --self->writesInFlight_[key] > 0) return;
        self->writesInFlight_.remove(key);
        self->render();  // the stream may have nothing new to say when the last write restored its value
      };
      writeWithoutWaiting(
          [repo, key, on, landed] {
            repo.setModuleEnabled(key, on);
            landed();
          },
          "Module switch", [self, key, on, landed] {
            // Only when this is the key's last write in flight and the pending value is still this
            // write's value; a later opposite click's choice is left alone. The default !on makes
            // a missing key compare unequal.
            if (self && self->writesInFlight_.value(key) == 1 && self->pending_.value(key, !on) == on)
              self->pending_.remove(key);  // the stored choice shows again
            landed();
          });
      // Renders at once so the switch shows the click before any write lands.
      self->render();
    });
    rowsColumn->addWidget(row);
    switches_.emplace_back(key, sw);
  }
  cardColumn->addWidget(rows_);
  column()->addWidget(card);
  column()->addStretch(1);
  if (services_.session) {
    // Without a session disabled_ stays null, and render() treats that as data with nothing
    // disabled.
    disabled_ = services_.session->disabledModules();
    QPointer<ModuleVisibilityScreen> self(this);
    sub_ = disabled_->subscribe([self](const state::AsyncValue<QSet<QString>>&) {
      if (self) self->render();
    });
  }
  render();
}

KitSwitch* ModuleVisibilityScreen::moduleSwitch(const QString& key) const {
  for (const auto& [k, sw] : switches_)
    if (k == key) return sw;
  return nullptr;
}

std::optional<shell::NavIcon> ModuleVisibilityScreen::moduleIcon(const QString& key) const {
  const auto it = icons_.constFind(key);
  if (it == icons_.constEnd()) return std::nullopt;
  return *it;
}

void ModuleVisibilityScreen::render() {
  const state::AsyncValue<QSet<QString>> value =
      disabled_ ? disabled_->get() : state::AsyncValue<QSet<QString>>::data({});
  spinner_->setVisible(value.isLoading());
  cardState_->setVisible(value.hasError());
  cardState_->setText(QStringLiteral("Durum okunamadı: ") + value.error());
  rows_->setVisible(value.hasData());
  if (!value.hasData()) return;
  for (const auto& [key, sw] : switches_) {
    // A module is on when it is absent from the disabled set, so an empty set turns every switch
    // on.
    const bool stored = !value.value().contains(key);
    const auto pending = pending_.constFind(key);
    const bool shown = pending == pending_.constEnd() ? stored : *pending;
    // The choice stands until the stream shows it and no later write of it is on its way.
    if (pending != pending_.constEnd() && *pending == stored && !writesInFlight_.contains(key)) pending_.erase(pending);
    // Blocked so the programmatic change emits none of the switch's signals and cannot start
    // another write.
    const QSignalBlocker block(sw);
    sw->setChecked(shown);
  }
}

}  // namespace zentrova
