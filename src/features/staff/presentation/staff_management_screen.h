#pragma once

#include <QWidget>
#include <exception>
#include <optional>
#include <vector>

#include "core/data/staff_access.h"
#include "core/kit/window_width.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "features/staff/presentation/staff_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QColor;
class QLabel;
class QVBoxLayout;

namespace zentrova {

// The owner's page of the business's staff: the business number, the figures, the live list
// with a detail panel or the role distribution on wide windows, and every staff action.
class StaffManagementScreen : public QWidget {
 public:
  static constexpr int kWideMinWidth = kWideWindowFrom;

  explicit StaffManagementScreen(StaffScreenServices services, QWidget* parent = nullptr);
  ~StaffManagementScreen() override;

  // The actions of the page, each ending with its own message.
  void addStaff();
  void editStaffRole(const StaffAccessEntry& entry);
  void toggleStaffStatus(const StaffAccessEntry& entry);
  void removeStaff(const StaffAccessEntry& entry);
  void applyStaffStatus(const StaffAccessEntry& entry);
  void applyRemoveStaff(const StaffAccessEntry& entry);
  // A row tap: selects in the wide layout, opens the role sheet in the narrow one.
  void tapRow(const QString& id);

  bool isWide() const { return wide_; }
  const std::optional<QString>& selectedId() const { return selectedId_; }
  // What the side panel shows: "detail", "distribution" or "" (narrow, or no list).
  QString sidePanelKind() const { return sidePanelKind_; }
  // The texts shown in the figures row, in order ("3", "1", "2", "1"); empty while hidden.
  QStringList figureTexts() const { return figureTexts_; }
  // Subtitles of the list rows, in order.
  QStringList rowSubtitles() const { return rowSubtitles_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void rebuildKeyed();
  QWidget* buildBusinessCard();
  QWidget* buildFigures(const std::vector<StaffAccessEntry>& list);
  QWidget* buildListCard(const std::vector<StaffAccessEntry>& list);
  QWidget* buildRow(const StaffAccessEntry& entry);
  QWidget* buildDetailPanel(const StaffAccessEntry& entry);
  QWidget* buildRoleDistribution(const std::vector<StaffAccessEntry>& list);
  void showRowMenu(const StaffAccessEntry& entry, QWidget* anchor);
  void submitNewStaff(AddStaffSheet* sheet, const NewStaffInput& input);
  void reinstateStaff(AddStaffSheet* sheet, const NewStaffInput& input);
  void addedMessage(const NewStaffInput& input);
  // The end of adding a member: the sheet closes and the page says so, or the sheet (while
  // it is open) shows why not.
  void addingEnded(AddStaffSheet* sheet, const NewStaffInput& input, std::exception_ptr failure);
  void message(const QString& text);
  // Asks first; `apply` runs on the entry only for yes and only while the page lives.
  void confirmThenApply(const QString& title, const QString& text, const QString& confirmLabel, const QColor& color,
                        const StaffAccessEntry& entry, void (StaffManagementScreen::*apply)(const StaffAccessEntry&));
  std::optional<QString> businessUid() const;
  bool windowIsWide() const;

  StaffScreenServices services_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
  bool wide_ = false;
  bool rebuildQueued_ = false;
  std::optional<QString> selectedId_;
  QString sidePanelKind_;
  QStringList figureTexts_;
  QStringList rowSubtitles_;
  state::Subscription listSubscription_;
  state::Subscription idSubscription_;
};

// Builds the staff management page for the detail pane or a pushed page.
QWidget* buildStaffManagementScreen(const StaffScreenServices& services);

}  // namespace zentrova
