/*
 * Builds the theme page: a card of three radio buttons, one per theme mode, with a divider between
 * each pair. Clicking a radio writes its mode to the app's theme service. Which radio is checked
 * is decided by render(), which runs once at construction and again from the subscription on the
 * mode state, so the checked radio follows the stored mode rather than only the last click.
 */
#include "features/settings/presentation/general_settings_screen.h"

#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

GeneralSettingsScreen::GeneralSettingsScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Tema"), parent), services_(std::move(services)) {
  column()->addWidget(settingsText(QStringLiteral("Görünüm"), 17, QFont::DemiBold, false, columnWidget()));
  column()->addWidget(settingsText(QStringLiteral("Uygulamanın açık, koyu ya da cihazının sistem temasını takip edecek "
                                                  "şekilde görünmesini seçebilirsin."),
                                   14, QFont::Normal, true, columnWidget()));
  QVBoxLayout* cardColumn = nullptr;
  auto* card = settingsCard(columnWidget(), &cardColumn, 4);
  struct Mode {
    theme::ThemeMode mode;
    QString label;
    Glyph glyph;
  };
  const std::vector<Mode> modes = {{theme::ThemeMode::Light, QStringLiteral("Açık"), Glyph::LightMode},
                                   {theme::ThemeMode::Dark, QStringLiteral("Koyu"), Glyph::DarkMode},
                                   {theme::ThemeMode::System, QStringLiteral("Sistemi Kullan"), Glyph::BrightnessAuto}};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    if (i > 0) cardColumn->addWidget(kit::makeDivider(card));
    auto* radio = new QRadioButton(modes[i].label, card);
    radio->setIcon(glyphIcon(modes[i].glyph, QPalette::PlaceholderText));
    radio->setIconSize(QSize(22, 22));
    radio->setMinimumHeight(52);
    radio->setFont(kit::fontPx(font(), 15));
    radio->setStyleSheet(QStringLiteral("QRadioButton { padding-left: 12px; }"));
    // Copied out of the loop so each lambda keeps its own mode and the raw AppContext pointer
    // instead of capturing `this`; a null app makes the click do nothing.
    const theme::ThemeMode mode = modes[i].mode;
    AppContext* app = services_.app;
    connect(radio, &QRadioButton::clicked, this, [app, mode] {
      if (app) app->themeMode().setThemeMode(mode);
    });
    cardColumn->addWidget(radio);
    options_.emplace_back(mode, radio);
  }
  column()->addWidget(card);
  column()->addStretch(1);
  render();
  // Without an app there is no mode state to follow, so the radios stay as the first render() left
  // them, with Light checked.
  if (services_.app) {
    // The QPointer makes a callback that arrives after this screen is destroyed do nothing; the
    // subscription itself lives in modeSub_ for the screen's lifetime.
    QPointer<GeneralSettingsScreen> self(this);
    modeSub_ = services_.app->themeMode().state()->subscribe([self](theme::ThemeMode) {
      if (self) self->render();
    });
  }
}

QRadioButton* GeneralSettingsScreen::option(theme::ThemeMode mode) const {
  // Linear search over the entries; a mode with no radio gives nullptr.
  for (const auto& [m, radio] : options_)
    if (m == mode) return radio;
  return nullptr;
}

void GeneralSettingsScreen::render() {
  // Light is the fallback when no app is available; each radio is checked exactly when its mode
  // equals the current one, so at most one is on.
  const theme::ThemeMode current = services_.app ? services_.app->themeMode().mode() : theme::ThemeMode::Light;
  for (const auto& [m, radio] : options_) radio->setChecked(m == current);
}

}  // namespace zentrova
