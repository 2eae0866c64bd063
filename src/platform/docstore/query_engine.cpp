#include <algorithm>

#include "platform/docstore/error.h"
#include "platform/docstore/query_spec.h"

namespace zentrova::docstore {

namespace {

bool sameTypeClass(const Value& a, const Value& b) { return typeOrder(a) == typeOrder(b); }

bool filterMatches(const Filter& f, const Value& v) {
  switch (f.op) {
    case FilterOp::Equal:
      return v == f.value;
    case FilterOp::NotEqual:
      return !(v == f.value);
    case FilterOp::Less:
      return sameTypeClass(v, f.value) && compareValues(v, f.value) < 0;
    case FilterOp::LessOrEqual:
      return sameTypeClass(v, f.value) && compareValues(v, f.value) <= 0;
    case FilterOp::Greater:
      return sameTypeClass(v, f.value) && compareValues(v, f.value) > 0;
    case FilterOp::GreaterOrEqual:
      return sameTypeClass(v, f.value) && compareValues(v, f.value) >= 0;
    case FilterOp::ArrayContains: {
      if (!v.isArray()) return false;
      const auto& a = v.toArray();
      return std::any_of(a.begin(), a.end(), [&](const Value& e) { return e == f.value; });
    }
    case FilterOp::In: {
      const auto& options = f.value.toArray();
      return std::any_of(options.begin(), options.end(), [&](const Value& e) { return v == e; });
    }
  }
  return false;
}

}  // namespace

bool queryMatches(const QuerySpec& q, const DocumentSnapshot& doc) {
  if (!doc.exists()) return false;
  for (const auto& f : q.filters) {
    const Value* v = doc.get(f.field);
    if (!v || !filterMatches(f, *v)) return false;
  }
  for (const auto& o : q.orders)
    if (!doc.get(o.field)) return false;
  return true;
}

int compareInQuery(const QuerySpec& q, const DocumentSnapshot& a, const DocumentSnapshot& b) {
  for (const auto& o : q.orders) {
    const Value* va = a.get(o.field);
    const Value* vb = b.get(o.field);
    int c = (va && vb) ? compareValues(*va, *vb) : (va ? 1 : (vb ? -1 : 0));
    if (c != 0) return o.descending ? -c : c;
  }
  const int c = comparePaths(a.path(), b.path());
  return (!q.orders.empty() && q.orders.back().descending) ? -c : c;
}

std::vector<DocumentSnapshot> evaluateQuery(const QuerySpec& q, std::vector<DocumentSnapshot> candidates) {
  std::erase_if(candidates, [&](const DocumentSnapshot& d) { return !queryMatches(q, d); });

  // Pull the order keys out once so the sort does not search maps on every comparison.
  struct Keyed {
    std::vector<const Value*> keys;
    std::size_t index;
  };
  std::vector<Keyed> keyed(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    keyed[i].index = i;
    keyed[i].keys.reserve(q.orders.size());
    for (const auto& o : q.orders) keyed[i].keys.push_back(candidates[i].get(o.field));
  }
  const bool lastDesc = !q.orders.empty() && q.orders.back().descending;
  auto less = [&](const Keyed& a, const Keyed& b) {
    for (std::size_t k = 0; k < q.orders.size(); ++k) {
      int c = compareValues(*a.keys[k], *b.keys[k]);
      if (c != 0) return q.orders[k].descending ? c > 0 : c < 0;
    }
    const int c = comparePaths(candidates[a.index].path(), candidates[b.index].path());
    return lastDesc ? c > 0 : c < 0;
  };
  const std::size_t limit = q.limit >= 0 ? static_cast<std::size_t>(q.limit) : keyed.size();
  if (limit < keyed.size()) {
    std::partial_sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(limit), keyed.end(), less);
    keyed.resize(limit);
  } else {
    std::sort(keyed.begin(), keyed.end(), less);
  }
  std::vector<DocumentSnapshot> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(std::move(candidates[k.index]));
  return out;
}

void validateQuery(const QuerySpec& q) {
  for (const auto& f : q.filters) {
    if (f.value.containsSentinel())
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Sorguda geçersiz değer"));
    if (f.op == FilterOp::In && (!f.value.isArray() || f.value.toArray().empty()))
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("'in' filtresi boş olmayan bir liste ister"));
  }
  if (q.limit < -1) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz sınır"));
}

}  // namespace zentrova::docstore
