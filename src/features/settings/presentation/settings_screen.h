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
  explicit SettingsScreen(std::vector<SettingsEntry> entries, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* menu_;
};

}  // namespace zentrova
