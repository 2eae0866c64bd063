#pragma once

#include <QWidget>

namespace zentrova::shell {

// The strip above the content while a staff member works: "Personel Modu • <name>".
class StaffModeBanner : public QWidget {
 public:
  static constexpr int kHeight = 30;

  explicit StaffModeBanner(QWidget* parent = nullptr);

  void setStaffName(const QString& name);
  // "Personel Modu • Ayşe", or "Personel Modu" without a name.
  QString text() const { return text_; }
  static QString textFor(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace zentrova::shell
