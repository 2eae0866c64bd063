/*
 * Works out the customer list screen from a loaded customer list: the group and tag choices, the
 * filtered rows, the cards above the table, bulk tag edits, the selected rows and the CSV export.
 * Every function is free and keeps no state between calls; callers pass in the list along with the
 * ledger maps (bought this month, due dates, latest entry dates). Rows are DebtorRef pointers into
 * that list, wrapped with it in CustomerRows, so they stay in list order and stay valid while the
 * rows are held.
 */
#include "features/customers/application/customer_list_logic.h"

#include <QMap>
#include <algorithm>

#include "core/text/name_collation.h"
#include "core/text/csv_writer.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// Built once on first call and returned by reference, so every untagged customer gets the same
// string.
const QString& generalGroup() {
  static const QString g = QStringLiteral("Genel");
  return g;
}

// Both ends local midnights; the whole last day counts.
bool inDayRange(const QDateTime& at, const CustomerDayRange& range) {
  // Example: a range of 3 to 5 March gives start 3 March 00:00 and end 6 March 00:00, so 5 March
  // 23:59 passes and 6 March 00:00 does not.
  const QDateTime start = range.start.startOfDay();
  const QDateTime endExclusive = range.end.addDays(1).startOfDay();
  return at >= start && at < endExclusive;
}

// The set removes repeats but has no order, so the items are copied out and sorted with each
// string as its own sort key.
QStringList sortedUnique(QSet<QString> values) {
  QStringList list(values.begin(), values.end());
  std::vector<QString> v(list.begin(), list.end());
  sortByName(v, [](const QString& s) { return s; });
  return QStringList(v.begin(), v.end());
}

}  // namespace

// The first tag is used as it is stored, so "vip" and "VIP" make two groups.
QString groupOf(const Customer& customer) {
  return customer.tags.isEmpty() ? generalGroup() : customer.tags.first();
}

QStringList customerGroups(const CustomerList& customers) {
  QSet<QString> groups;
  for (const Customer& c : customers) groups.insert(groupOf(c));
  return sortedUnique(std::move(groups));
}

QStringList customerTags(const CustomerList& customers) {
  QSet<QString> tags;
  for (const Customer& c : customers)
    for (const QString& t : c.tags) tags.insert(t);
  return sortedUnique(std::move(tags));
}

// Every check is a `continue`, so a customer must pass all of them. Setting both onlyWithDebt and
// onlyNoDebt therefore leaves no rows.
CustomerRows applyCustomerFilters(const CustomerList& customers, const QSet<QString>& boughtThisMonth,
                                  const CustomerDateMap& dueDates, const CustomerDateMap& lastDates,
                                  const QString& query, const CustomerFilterState& f, const QDateTime& now) {
  const FoldedQuery search(query.trimmed());
  const QSet<QString> tagSet(f.tags.begin(), f.tags.end());
  // Upcoming covers the next eight days: a due date of now plus 7 days and 23 hours passes, and
  // one of now plus 8 days does not.
  const QDateTime upcomingEnd = now.addDays(8);
  std::vector<DebtorRef> rows;
  rows.reserve(static_cast<std::size_t>(customers.size()));
  for (const Customer& c : customers) {
    // A blank query passes everyone. The account code is searched only when the customer has one.
    if (!search.isEmpty() && !search.matches(c.name) && !(c.accountCode && search.matches(*c.accountCode))) continue;
    if (f.onlyWithDebt && !(c.balance > 0)) continue;
    if (f.onlyNoDebt && !(c.balance <= 0)) continue;
    if (f.onlyRisky && c.riskLevel != CustomerRiskLevel::risky) continue;
    if (f.onlyBoughtThisMonth && !boughtThisMonth.contains(c.id)) continue;
    // Untagged customers belong to "Genel", so picking that group shows them.
    if (f.group && groupOf(c) != *f.group) continue;
    if (!f.riskLevels.isEmpty() && !f.riskLevels.contains(c.riskLevel)) continue;
    // One shared tag is enough; the customer does not need every chosen tag.
    if (!tagSet.isEmpty() && std::none_of(c.tags.begin(), c.tags.end(), [&](const QString& t) { return tagSet.contains(t); }))
      continue;
    if (f.minBalance && !(c.balance >= *f.minBalance)) continue;
    if (f.maxBalance && !(c.balance <= *f.maxBalance)) continue;
    // Once a creation range is set, customers with no creation time are dropped.
    if (f.createdRange && !(c.createdAt && inDayRange(*c.createdAt, *f.createdRange))) continue;
    if (f.lastTxRange) {
      const auto it = lastDates.constFind(c.id);
      // A customer with no entry in the map (for example while the ledger is loading) fails this
      // filter.
      if (it == lastDates.constEnd() || !inDayRange(*it, *f.lastTxRange)) continue;
    }
    if (f.vadeFilter != VadeFilter::all) {
      const auto it = dueDates.constFind(c.id);
      const bool has = it != dueDates.constEnd();
      bool pass = false;
      switch (f.vadeFilter) {
        case VadeFilter::all: pass = true; break;
        // Overdue is strictly before now; a due date equal to now counts as upcoming.
        case VadeFilter::overdue: pass = has && *it < now; break;
        case VadeFilter::upcoming: pass = has && *it >= now && *it < upcomingEnd; break;
        // With empty maps every customer passes "none", and none pass "overdue" or "upcoming".
        case VadeFilter::none: pass = !has; break;
      }
      if (!pass) continue;
    }
    rows.push_back(DebtorRef{&c});
  }
  return CustomerRows(customers, std::move(rows));
}

// Negative balances lower totalReceivable; only owingCount ignores them. The month is compared in
// local time: if now is 2 March, a customer created on 28 February is not counted as new.
CustomerListFigures customerListFigures(const CustomerList& customers, double todayCollections, const QDateTime& now) {
  CustomerListFigures figures;
  figures.todayCollections = todayCollections;
  const QDate today = now.toLocalTime().date();
  for (const Customer& c : customers) {
    figures.totalReceivable += c.balance;
    ++figures.customerCount;
    if (c.balance > 0) ++figures.owingCount;
    if (c.createdAt) {
      const QDate d = c.createdAt->toLocalTime().date();
      if (d.year() == today.year() && d.month() == today.month()) ++figures.newThisMonth;
    }
  }
  return figures;
}

// Example: tags ["VIP","kurumsal"], add ["vip","Yeni"], remove ["KURUMSAL"]. "vip" replaces "VIP"
// at index 0, "Yeni" is appended, then "kurumsal" is removed, giving ["vip","Yeni"]. Repeats in
// `tags` itself also collapse to one entry.
QStringList mergeTags(const QStringList& tags, const QStringList& add, const QStringList& remove) {
  QStringList keys;
  QStringList values;
  auto put = [&](const QString& tag) {
    const QString key = lowerInvariant(tag);
    const auto at = keys.indexOf(key);
    if (at >= 0) {
      values[at] = tag;
    } else {
      keys.append(key);
      values.append(tag);
    }
  };
  for (const QString& t : tags) put(t);
  for (const QString& t : add) put(t);
  for (const QString& t : remove) {
    const auto at = keys.indexOf(lowerInvariant(t));
    if (at >= 0) {
      keys.removeAt(at);
      values.removeAt(at);
    }
  }
  return values;
}

CustomerRows selectedCustomers(const CustomerList& customers, const QSet<QString>& selectedIds) {
  std::vector<DebtorRef> rows;
  // An empty selection skips the scan and returns no rows.
  if (!selectedIds.isEmpty())
    for (const Customer& c : customers)
      if (selectedIds.contains(c.id)) rows.push_back(DebtorRef{&c});
  return CustomerRows(customers, std::move(rows));
}

QByteArray customersCsv(const CustomerRows& customers) {
  CsvWriter csv;
  csv.row({QStringLiteral("Ad"), QStringLiteral("Cari Kod"), QStringLiteral("Telefon"), QStringLiteral("Grup"),
           QStringLiteral("Tür"), QStringLiteral("Bakiye"), QStringLiteral("Risk Durumu"), QStringLiteral("Not")});
  for (const DebtorRef& ref : customers) {
    const Customer& c = *ref;
    // Customers without a note get an empty cell.
    QString note = c.note.value_or(QString());
    note.replace(u';', u',');
    note.replace(u'\n', u' ');
    // The account code and phone go through code() rather than text(); the balance is written with
    // two decimals.
    csv.text(c.name)
        .code(c.accountCode.value_or(QString()))
        .code(c.phone.value_or(QString()))
        .text(groupOf(c))
        .text(label(c.customerType))
        .number(c.balance, 2)
        .text(label(c.riskLevel))
        .text(note)
        .endRow();
  }
  return csv.bytes();
}

QString customersCsvFileName(const QDateTime& localNow) {
  return QStringLiteral("musteriler_") + csvTimestamp(localNow) + QStringLiteral(".csv");
}

}  // namespace zentrova
