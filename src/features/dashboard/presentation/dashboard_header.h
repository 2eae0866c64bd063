#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "features/dashboard/presentation/dashboard_services.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

namespace zentrova {

class KitIconButton;

// Whether the narrow screen's customer search is open; kept for the application's life.
state::LivePtr<bool> mobileSearchExpanded();

// The search text of a query: trimmed and lower-cased by the plain Unicode mapping.
QString customerSearchText(const QString& query);
// The first `limit` customers, in list order, whose lower-cased name holds the search text.
std::vector<const Customer*> searchCustomers(const CustomerList& customers, const QString& query, int limit = 5);
// The bell's badge: the count, "9+" from 10 on, nothing at 0.
QString notificationBadgeText(int count);
// "HH:mm • dd.MM.yyyy" of the last sign-in, in the device's local time.
QString formatLastSignIn(const QDateTime& time);

// "Müşteri ara...": matches under the field as the user types, at most five; choosing one
// clears the field and opens the customer's statement. The keyboard stays in the field: Down
// and Up choose a match, Return opens it (the only one without choosing); Esc closes the matches,
// and once they are closed empties the field.
class CustomerSearchField : public QWidget {
 public:
  // Floating: the matches hang over the page below the field instead of pushing it down.
  CustomerSearchField(const DashboardServices& services, bool floating, QWidget* parent = nullptr);
  ~CustomerSearchField() override;
  QLineEdit* input() const { return input_; }
  // The names listed now ("Eşleşen müşteri yok" alone when nothing matches; empty: no box).
  QStringList shownNames() const;
  QStringList shownBalances() const;
  void choose(int row);
  // The match Return opens, marked in the box; -1 while none is chosen.
  int currentRow() const { return current_; }
  // The matches box (on the window when floating); hidden while nothing is listed.
  QWidget* resultsBox() const { return results_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void placeResults();
  // Closes the matches until the text changes or the field is pressed again.
  void dismiss();
  void setCurrent(int row);
  // Down, Up, Return and Esc typed in the field; false for what the field keeps.
  bool handleKey(QKeyEvent* event);
  const DashboardServices& services_;
  bool floating_;
  bool dismissed_ = false;
  int current_ = -1;
  QLineEdit* input_;
  std::vector<QPointer<ClickableRow>> rows_;
  QPointer<QWidget> results_;
  std::vector<const Customer*> matches_;
  CustomerList matchedFrom_;
  std::vector<state::Subscription> subscriptions_;
};

// The bell with the overdue customers plus the unread notifications as its badge.
class NotificationsButton : public QAbstractButton {
 public:
  NotificationsButton(const DashboardServices& services, QWidget* parent = nullptr);
  QString badgeText() const { return badge_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  const DashboardServices& services_;
  QString badge_;
  std::vector<state::Subscription> subscriptions_;
};

// The business's name and logo; opens the account menu. Compact: the avatar alone.
class ProfileChip : public ClickableRow {
 public:
  ProfileChip(const DashboardServices& services, bool compact, QWidget* parent = nullptr);
  QString businessName() const { return name_; }
  QString initial() const;
  // Builds the account menu as it opens now (the caller owns it).
  QMenu* buildAccountMenu();
  void openAccountMenu();
  // Where a menu of `menuSize` opens: its right edge under the chip's.
  QPoint accountMenuOrigin(const QSize& menuSize) const;
  // What an entry of the menu does: "business", "staff", "notifications", "settings", "help",
  // "feedback", "admin_feedback", "signout".
  void choose(const QString& value);
  // The sign-out question; only a yes signs out.
  void confirmSignOut();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  const DashboardServices& services_;
  bool compact_;
  QString name_;
  QString logoUrl_;
  QPixmap logo_;
  InitialAvatar* avatar_;
  QLabel* nameLabel_ = nullptr;
  state::Subscription subscription_;
};

// The top of the home screen: the greeting, and on wide windows the search, the bell, the lock
// buttons and the profile chip; on narrow ones the search under the greeting while it is open.
class DashboardHeader : public QWidget {
 public:
  DashboardHeader(const DashboardServices& services, bool wide, QWidget* parent = nullptr);
  CustomerSearchField* search() const { return search_; }
  NotificationsButton* bell() const { return bell_; }
  ProfileChip* chip() const { return chip_; }

 private:
  void refreshSearch();
  const DashboardServices& services_;
  bool wide_;
  QPointer<CustomerSearchField> search_;
  NotificationsButton* bell_ = nullptr;
  ProfileChip* chip_ = nullptr;
  QWidget* searchSlot_ = nullptr;
  state::Subscription expanded_;
};

}  // namespace zentrova
