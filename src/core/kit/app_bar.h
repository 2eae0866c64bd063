#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace zentrova {

class KitIconButton;

// The narrow layout's top bar: a leading control (usually AppMenuButton), the title, the
// screen's actions and then the lock buttons.
class AppBar : public QWidget {
 public:
  static constexpr int kHeight = 64;

  AppBar(const QString& title, QWidget* leading = nullptr, const QList<QWidget*>& actions = {},
         QWidget* parent = nullptr, bool lockButtons = true);

  void setTitle(const QString& title);
  QString title() const;
  QWidget* leading() const { return leading_; }
  QList<QWidget*> actions() const { return actions_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QWidget* leading_;
  QLabel* title_;
  QList<QWidget*> actions_;
};

// The leading "Geri" control of a pushed page's bar; a click runs `onBack`.
KitIconButton* makeBackButton(std::function<void()> onBack, QWidget* parent = nullptr);

}  // namespace zentrova
