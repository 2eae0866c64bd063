#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

class QLabel;

namespace zentrova {

class KitIconButton;

// The first row of a sheet: its title, an optional small component, and the close button
// ("Kapat") that closes the sheet holding the header.
class SheetHeader : public QWidget {
 public:
  explicit SheetHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr,
                       std::optional<QFont> titleFont = std::nullopt);

  QString title() const;
  // A sheet whose kind the user switches renames itself.
  void setTitle(const QString& title);
  // The title in a colour of its own (a debt's red) instead of the strong text colour.
  void setTitleColor(const QColor& color);
  QWidget* trailing() const { return trailing_; }
  KitIconButton* closeButton() const { return close_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QLabel* title_;
  QWidget* trailing_;
  KitIconButton* close_;
  std::optional<QFont> titleFont_;
  QColor titleColor_;
};

}  // namespace zentrova
