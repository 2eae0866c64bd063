#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace zentrova {
class KitIconButton;
}

namespace zentrova::router {

// A plain page with the screen's title, standing in until the screen itself is built. Like
// every page it has a way out: a back button while it stands over another page, and the
// drawer's menu button when it is a branch's first page in the narrow shell.
class PlaceholderPage : public QWidget {
 public:
  explicit PlaceholderPage(const QString& title, const QString& caption = {}, QWidget* parent = nullptr);

  KitIconButton* backButton() const { return back_; }
  KitIconButton* menuButton() const { return menu_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshChrome();

  KitIconButton* back_;
  KitIconButton* menu_;
};

QWidget* buildPlaceholderPage(const QString& title, const QString& caption = {});

}  // namespace zentrova::router
