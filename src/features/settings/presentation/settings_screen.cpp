#include "features/settings/presentation/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/app_menu_button.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/kit_style.h"

namespace zentrova {

SettingsScreen::SettingsScreen(std::vector<SettingsEntry> entries, std::function<void()> signOut, QWidget* parent)
    : QWidget(parent), signOut_(std::move(signOut)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QWidget(this);
  bar->setFixedHeight(64);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 0, 16, 0);
  menu_ = new AppMenuButton(bar);
  barRow->addWidget(menu_);
  auto* title = new QLabel(QStringLiteral("Ayarlar"), bar);
  title->setFont(kit::fontPx(font(), 22));
  barRow->addSpacing(8);
  barRow->addWidget(title, 1);
  layout->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 8, 16, 16);
  col->setSpacing(10);
  for (const SettingsEntry& entry : entries) {
    auto* button = new QPushButton(body);
    button->setObjectName(QStringLiteral("settingsEntry"));
    button->setAccessibleName(entry.title);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(68);
    button->setStyleSheet(
        QStringLiteral("QPushButton#settingsEntry { text-align: left; border-radius: 16px; "
                       "padding: 0px; border: 1px solid palette(mid); background: palette(base); }"
                       "QPushButton#settingsEntry:hover { background: palette(alternate-base); }"));
    auto* texts = new QVBoxLayout(button);
    texts->setContentsMargins(18, 12, 18, 12);
    auto* t = new QLabel(entry.title, button);
    t->setFont(kit::fontPx(font(), 15, QFont::DemiBold));
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    auto* s = new QLabel(entry.subtitle, button);
    s->setForegroundRole(QPalette::PlaceholderText);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(s);
    const auto open = entry.open;
    connect(button, &QPushButton::clicked, this, [this, open] {
      if (open) kit::invokeSafely([&] { open(this); }, "settings entry");
    });
    col->addWidget(button);
  }
  if (signOut_) {
    auto* signOutButton = new QPushButton(QStringLiteral("Çıkış Yap"), body);
    signOutButton->setObjectName(QStringLiteral("settingsSignOut"));
    signOutButton->setProperty("variant", QStringLiteral("outlined"));
    signOutButton->setCursor(Qt::PointingHandCursor);
    connect(signOutButton, &QPushButton::clicked, this, [this] { confirmSignOut(); });
    col->addSpacing(8);
    col->addWidget(signOutButton, 0, Qt::AlignLeft);
  }
  col->addStretch();
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
}

void SettingsScreen::confirmSignOut() {
  if (!signOut_) return;
  if (!confirmDialog(this, QStringLiteral("Çıkış Yap"), QStringLiteral("Hesabından çıkış yapılsın mı?"),
                     QStringLiteral("Çıkış Yap")))
    return;
  kit::invokeSafely(signOut_, "sign-out");
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  menu_->setVisible(!window() || window()->width() < 900);
}

}  // namespace zentrova
