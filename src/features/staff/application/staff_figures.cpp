/*
 * Helpers behind the staff screens: sign-in age labels, figures over the staff list, preset
 * colours, permission-map edits, the home tiles a map allows and the form field checks. Only the
 * fixed tile table is shared state, built once and returned by reference; every other function
 * works on its arguments alone and returns new values.
 */
#include "features/staff/application/staff_figures.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "core/data/record_limits.h"
#include "core/data/staff_credentials.h"

namespace zentrova {

QString relativeSignInLabel(const QDateTime& at, const QDateTime& now) {
  // Positive when `at` lies before `now`; a later `at` gives a negative count and falls into the
  // first case. Example: 150 seconds gives 150 / 60 = 2, so "2 dk önce"; exactly 7 days already
  // shows the date.
  const qint64 seconds = at.secsTo(now);
  if (seconds < 60) return QStringLiteral("az önce");
  if (seconds < 3600) return QStringLiteral("%1 dk önce").arg(seconds / 60);
  if (seconds < 86400) return QStringLiteral("%1 sa önce").arg(seconds / 3600);
  if (seconds < 7 * 86400) return QStringLiteral("%1 gün önce").arg(seconds / 86400);
  return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

StaffStatCounts staffStatCounts(const std::vector<StaffAccessEntry>& staff) {
  StaffStatCounts counts;
  counts.total = static_cast<int>(staff.size());
  for (const auto& entry : staff) {
    // Full and inactive are counted independently, so an inactive full member adds to both;
    // limited is every non-full preset, custom included.
    if (entry.rolePreset == StaffRolePreset::full) ++counts.full;
    if (!entry.isActive) ++counts.inactive;
  }
  counts.limited = counts.total - counts.full;
  return counts;
}

std::vector<RoleShare> roleDistribution(const std::vector<StaffAccessEntry>& staff) {
  std::vector<RoleShare> shares;
  for (const auto& entry : staff) {
    auto it =
        std::find_if(shares.begin(), shares.end(), [&](const RoleShare& s) { return s.preset == entry.rolePreset; });
    // Each preset gets one entry, created on its first occurrence; stable_sort then keeps that
    // first-seen order among equal counts.
    if (it == shares.end())
      shares.push_back(RoleShare{entry.rolePreset, 1, 0});
    else
      ++it->count;
  }
  std::stable_sort(shares.begin(), shares.end(),
                   [](const RoleShare& a, const RoleShare& b) { return a.count > b.count; });
  // An empty list leaves `shares` empty, so the division by a zero total never runs. Example: 3 of
  // 7 rows gives lround(42.86) = 43, so the percents need not add up to 100.
  const double total = static_cast<double>(staff.size());
  for (auto& share : shares) share.percent = static_cast<int>(std::lround(share.count * 100.0 / total));
  return shares;
}

QColor presetColor(StaffRolePreset preset) {
  switch (preset) {
    case StaffRolePreset::full:
      return QColor::fromRgba(0xFF0F766E);
    case StaffRolePreset::salesOnly:
      return QColor::fromRgba(0xFF2563EB);
    case StaffRolePreset::customersOnly:
      return QColor::fromRgba(0xFFF59E0B);
    case StaffRolePreset::custom:
      // custom, and any value outside the listed cases, takes the colour after the switch.
      break;
  }
  return QColor::fromRgba(0xFF8B5CF6);
}

int grantedCount(const PermissionMap& permissions) {
  return static_cast<int>(std::count(permissions.cbegin(), permissions.cend(), true));
}

PermissionMap toggleStaffModule(const PermissionMap& permissions, const QString& moduleKey, bool granted) {
  PermissionMap next = permissions;
  for (const StaffModule& module : staffModules()) {
    if (module.key != moduleKey) continue;
    // insert overwrites an existing value, so the module and every key it implies end up equal to
    // `granted`, whatever they held before.
    next.insert(module.key, granted);
    for (const QString& implied : module.impliedKeys) next.insert(implied, granted);
  }
  return next;
}

const std::vector<StaffHomeTile>& staffHomeTiles() {
  // Built once on first use; callers may keep the returned reference for the rest of the program.
  static const std::vector<StaffHomeTile> tiles{
      {StaffHomeAction::AddDebt, QStringLiteral("Veresiye Ekle"), QStringLiteral("debts"),
       QColor::fromRgba(0xFFE53935)},
      {StaffHomeAction::TakePayment, QStringLiteral("Tahsilat Yap"), QStringLiteral("payments"),
       QColor::fromRgba(0xFF43A047)},
      {StaffHomeAction::MakeSale, QStringLiteral("Satış Yap"), QStringLiteral("sales"), QColor::fromRgba(0xFF1E88E5)},
      {StaffHomeAction::ScanBarcode, QStringLiteral("Barkod Okut"), QStringLiteral("products"),
       QColor::fromRgba(0xFF757575)},
  };
  return tiles;
}

std::vector<StaffHomeTile> permittedStaffHomeTiles(const PermissionMap& permissions) {
  std::vector<StaffHomeTile> tiles;
  for (const auto& tile : staffHomeTiles())
    if (isGranted(permissions, tile.permission)) tiles.push_back(tile);
  return tiles;
}

namespace {
std::optional<QString> phoneCheck(const QString& text, const char* emptyMessage) {
  // Whitespace-only text counts as empty and gets the caller's message rather than the length one.
  if (text.trimmed().isEmpty()) return QString::fromUtf8(emptyMessage);
  if (normalizePhone(text).size() < kMinStaffPhoneDigits)
    return QStringLiteral("Telefon numarası en az %1 rakam olmalı").arg(kMinStaffPhoneDigits);
  return std::nullopt;
}
}  // namespace

std::optional<QString> validateBusinessNumber(const QString& text) {
  if (isValidBusinessId(text)) return std::nullopt;
  return QStringLiteral("6 haneli işletme numarası gerekli");
}

std::optional<QString> validateLoginPhone(const QString& text) {
  return phoneCheck(text, "Telefon numarası gerekli");
}

std::optional<QString> validateLoginPassword(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Şifre gerekli");
  return std::nullopt;
}

std::optional<QString> validateStaffName(const QString& text) {
  const std::optional<QString> plain = limits::plainLine(text, limits::kMaxNameLength);
  if (!plain) return limits::tooLongMessage(QStringLiteral("İsim"), limits::kMaxNameLength);
  if (plain->isEmpty()) return QStringLiteral("İsim gerekli");
  return std::nullopt;
}

std::optional<QString> validateStaffPhone(const QString& text) {
  return phoneCheck(text, "Telefon gerekli");
}

std::optional<QString> validateStaffPassword(const QString& text) {
  // toUcs4 counts code points, so a character outside the basic plane counts as one; "abcde" (5)
  // is refused, "abcdef" passes.
  if (text.toUcs4().size() < 6) return QStringLiteral("En az 6 karakter olmalı");
  return std::nullopt;
}

}  // namespace zentrova
