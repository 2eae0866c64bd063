#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/application/active_staff_profile.h"
#include "core/data/staff_access.h"

namespace zentrova {

// "az önce", "12 dk önce", "3 sa önce", "6 gün önce", else the local date "dd.MM.yyyy".
// Whole units, truncated; a time after `now` (a clock ahead of this one) is "az önce".
QString relativeSignInLabel(const QDateTime& at, const QDateTime& now);

// The four figures over the staff list, counted over every row, active or not.
struct StaffStatCounts {
  int total = 0;
  int full = 0;     // preset `full`
  int limited = 0;  // total minus full
  int inactive = 0;
  friend bool operator==(const StaffStatCounts&, const StaffStatCounts&) = default;
};
StaffStatCounts staffStatCounts(const std::vector<StaffAccessEntry>& staff);

// One slice of the role distribution.
struct RoleShare {
  StaffRolePreset preset;
  int count = 0;
  int percent = 0;  // of all rows, rounded to a whole number
  friend bool operator==(const RoleShare&, const RoleShare&) = default;
};
// Presets that occur, by count (largest first); equal counts keep their first occurrence.
std::vector<RoleShare> roleDistribution(const std::vector<StaffAccessEntry>& staff);
// The colour a preset is drawn in (chart and legend).
QColor presetColor(StaffRolePreset preset);

// Keys granted in the map (value true), "stock" counted on its own.
int grantedCount(const PermissionMap& permissions);

// The permission editor's tick: the module's key and the keys it implies set to `granted`;
// every other key of the map stays as it is. An unknown module changes nothing.
PermissionMap toggleStaffModule(const PermissionMap& permissions, const QString& moduleKey, bool granted);

// The four counter jobs of the staff home, in their order.
enum class StaffHomeAction { AddDebt, TakePayment, MakeSale, ScanBarcode };
struct StaffHomeTile {
  StaffHomeAction action;
  QString label;
  QString permission;  // the key that must be granted for the tile to show
  QColor color;
};
const std::vector<StaffHomeTile>& staffHomeTiles();
// The tiles a member with `permissions` may use, in their order.
std::vector<StaffHomeTile> permittedStaffHomeTiles(const PermissionMap& permissions);

// Phone numbers shorter than this (in digits) are refused at staff sign-in and creation:
// shorter ones would all share very few sign-in addresses.
inline constexpr int kMinStaffPhoneDigits = 10;

// Field checks of the staff login and the add-staff sheet: the message under the field, or
// none when the text passes.
std::optional<QString> validateBusinessNumber(const QString& text);
std::optional<QString> validateLoginPhone(const QString& text);
std::optional<QString> validateLoginPassword(const QString& text);
std::optional<QString> validateStaffName(const QString& text);
std::optional<QString> validateStaffPhone(const QString& text);
std::optional<QString> validateStaffPassword(const QString& text);

}  // namespace zentrova
