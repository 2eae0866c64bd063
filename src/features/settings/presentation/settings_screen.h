#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace zentrova {

// One entry of the settings page: opens its screen from the given widget.
struct SettingsEntry {
  QString title;
  QString subtitle;
  std::function<void(QWidget* context)> open;
};

// "/settings": the owner's settings, one card per entry. Entries join as their screens land.
class SettingsScreen : public QWidget {
 public:
  // `signOut` runs after the owner confirms "Çıkış Yap"; no button without one.
  explicit SettingsScreen(std::vector<SettingsEntry> entries, std::function<void()> signOut = {},
                          QWidget* parent = nullptr);
  // Asks, then signs the owner out.
  void confirmSignOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* menu_;
  std::function<void()> signOut_;
};

}  // namespace zentrova
