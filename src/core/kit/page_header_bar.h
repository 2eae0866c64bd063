#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace zentrova {

// The top of a list screen in the wide layout: title and subtitle on the left, the screen's
// actions on the right, ended by the lock buttons.
class PageHeaderBar : public QWidget {
 public:
  PageHeaderBar(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
                QWidget* parent = nullptr, bool lockButtons = true);

  void setTitle(const QString& title);
  QString title() const;
  QString subtitle() const;
  // The controls on the right, lock buttons included, in order.
  QList<QWidget*> actions() const { return actions_; }
  // Puts `action` first among the controls on the right (a control made after the header).
  void addLeadingAction(QWidget* action);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QLabel* title_;
  QLabel* subtitle_;
  QHBoxLayout* row_;
  QList<QWidget*> actions_;
};

}  // namespace zentrova
