#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace zentrova {

// The title bar of a pushed sign-in page: a back arrow (only when there is somewhere to go
// back to) and the title.
class AuthAppBar : public QWidget {
 public:
  AuthAppBar(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  QToolButton* backButton() const { return back_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshIcon();

  QToolButton* back_;
  QLabel* title_;
};

}  // namespace zentrova
