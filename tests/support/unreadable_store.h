#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "platform/docstore/docstore.h"

namespace zentrova::testing {

// Stored records with one field of another type, as a member's rows written before the server
// checked them, a damaged file or an old one would hold them: copies of records of the business
// with that field changed, under ids of their own. `readable` counts what the business held
// before (every record the lists should still show).
struct UnreadableStore {
  QString businessId;
  // The customer whose statement holds the damaged entry.
  QString customerId;
  std::vector<std::pair<QString, docstore::MapValue>> documents;  // path and fields

  struct Counts {
    int customers = 0, entries = 0, sales = 0, products = 0, expenses = 0, quotes = 0;
    int customerEntries = 0;  // of customerId
  };
  Counts readable;
  Counts damaged;
};

namespace unreadable_detail {

inline bool trashed(const docstore::DocumentSnapshot& d) {
  const docstore::Value* v = d.data().find(QStringLiteral("deletedAt"));
  return v && !v->isNull();
}

}  // namespace unreadable_detail

// Reads the business of `db` (its only one) and makes the damaged copies: five customers whose
// name is a number, one entry whose amount is a text, three sales whose cancellation time is a
// text, and a product, an expense and a quotation with a text where a number belongs.
inline UnreadableStore damagedCopies(docstore::Database& db) {
  using docstore::MapValue;
  using docstore::Value;
  UnreadableStore out;
  const auto businesses = db.collection(QStringLiteral("businesses")).get();
  if (businesses.empty()) return out;
  out.businessId = businesses[0].id();
  const QString business = QStringLiteral("businesses/") + out.businessId;
  auto add = [&](const QString& collection, const QString& id, MapValue data, const QString& field, Value value) {
    data.set(field, std::move(value));
    out.documents.push_back({collection + u'/' + id, std::move(data)});
  };

  std::optional<docstore::DocumentSnapshot> customer;
  for (const auto& c : db.collection(business + QStringLiteral("/customers")).get()) {
    // The business's entries are every customer's, in the trash or not.
    const auto entries = db.collection(c.path() + QStringLiteral("/transactions")).get();
    out.readable.entries += static_cast<int>(entries.size());
    if (unreadable_detail::trashed(c)) continue;
    ++out.readable.customers;
    if (!customer && !entries.empty()) {
      customer = c;
      out.customerId = c.id();
      out.readable.customerEntries = static_cast<int>(entries.size());
      add(c.path() + QStringLiteral("/transactions"), QStringLiteral("bozuk-hareket"), entries[0].data(),
          QStringLiteral("amount"), Value(QStringLiteral("çok")));
      out.damaged.entries = out.damaged.customerEntries = 1;
    }
  }
  if (customer)
    for (int i = 1; i <= 5; ++i)
      add(business + QStringLiteral("/customers"), QStringLiteral("bozuk-musteri-%1").arg(i), customer->data(),
          QStringLiteral("name"), Value(std::int64_t{42 + i}));
  out.damaged.customers = customer ? 5 : 0;

  const auto sales = db.collection(business + QStringLiteral("/sales")).get();
  out.readable.sales = static_cast<int>(sales.size());
  for (int i = 1; i <= 3 && !sales.empty(); ++i, ++out.damaged.sales)
    add(business + QStringLiteral("/sales"), QStringLiteral("bozuk-satis-%1").arg(i), sales[0].data(),
        QStringLiteral("cancelledAt"), Value(QStringLiteral("dün")));

  auto firstActive = [&](const QString& collection, int& count) {
    std::optional<docstore::DocumentSnapshot> first;
    for (const auto& d : db.collection(business + u'/' + collection).get()) {
      if (unreadable_detail::trashed(d)) continue;
      ++count;
      if (!first) first = d;
    }
    return first;
  };
  if (auto p = firstActive(QStringLiteral("products"), out.readable.products)) {
    add(business + QStringLiteral("/products"), QStringLiteral("bozuk-urun"), p->data(), QStringLiteral("price"),
        Value(QStringLiteral("on lira")));
    out.damaged.products = 1;
  }
  if (auto e = firstActive(QStringLiteral("expenses"), out.readable.expenses)) {
    add(business + QStringLiteral("/expenses"), QStringLiteral("bozuk-gider"), e->data(), QStringLiteral("amount"),
        Value(QStringLiteral("250")));
    out.damaged.expenses = 1;
  }
  if (auto q = firstActive(QStringLiteral("quotes"), out.readable.quotes)) {
    add(business + QStringLiteral("/quotes"), QStringLiteral("bozuk-teklif"), q->data(), QStringLiteral("vatRate"),
        Value(QStringLiteral("yirmi")));
    out.damaged.quotes = 1;
  }
  return out;
}

}  // namespace zentrova::testing
