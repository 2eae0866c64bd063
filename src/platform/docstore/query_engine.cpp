#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"
#include "platform/docstore/query_scratch.h"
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

// An order value flattened for sorting: timestamps, booleans and integers compare as
// int64, doubles as double, everything else through the value itself. Keeps the sort
// inside one compact array instead of chasing each document's fields.
struct SortKey {
  Value value;
  std::int64_t i;
  double d;
  std::uint8_t rank;
  enum Kind : std::uint8_t { Int, Dbl, Other } kind;

  explicit SortKey(Value v) : i(0), d(0), rank(static_cast<std::uint8_t>(typeOrder(v))), kind(Other) {
    if (v.isInteger()) {
      kind = Int;
      i = v.toInteger();
    } else if (v.isDouble() && !std::isnan(v.toDouble())) {
      kind = Dbl;
      d = v.toDouble();
    } else if (v.isTimestamp()) {
      kind = Int;
      i = v.toTimestamp().micros;
    } else if (v.isBool()) {
      kind = Int;
      i = v.toBool();
    }
    value = std::move(v);
  }
};

// The order key of a top-level field read in place: times, integers and booleans make a
// Value that allocates nothing.
SortKey inPlaceKey(const CompactValue& v) {
  switch (v.type()) {
    case Value::Type::Timestamp: return SortKey(Value(v.toTimestamp()));
    case Value::Type::Integer: return SortKey(Value(v.toInteger()));
    case Value::Type::Boolean: return SortKey(Value(v.toBool()));
    default: return SortKey(v.decode());
  }
}

// A filter or order on a top-level field is read in place from the compact form; an equality
// with a text compares the stored bytes, so the feed's filter on the business id makes no
// string per document.
struct InPlace {
  bool usable = false;
  QString name;
  bool textEquality = false;
  std::string utf8;
};

InPlace inPlaceFilter(const Filter& f) {
  InPlace p;
  if (f.field.segments().size() != 1) return p;
  p.usable = true;
  p.name = f.field.segments()[0];
  if (f.op == FilterOp::Equal && f.value.isString()) {
    p.textEquality = true;
    p.utf8 = f.value.stringRef().toStdString();
  }
  return p;
}

int compareKeys(const SortKey& a, const SortKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.kind == SortKey::Int && b.kind == SortKey::Int) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
  if (a.kind == SortKey::Dbl && b.kind == SortKey::Dbl) return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
  return compareValues(a.value, b.value);
}

// Document order by path, without building paths for documents of one collection.
int compareDocumentPaths(const StoredDocument& a, const StoredDocument& b) {
  if (a.sameParent(b)) return comparePaths(a.id, b.id);
  return comparePaths(a.path(), b.path());
}

}  // namespace

bool queryMatches(const QuerySpec& q, const StoredDocument& doc) {
  if (!doc.exists) return false;
  Value v;
  for (const auto& f : q.filters)
    if (!doc.field(f.field, v) || !filterMatches(f, v)) return false;
  for (const auto& o : q.orders)
    if (!doc.field(o.field, v)) return false;
  return true;
}

int compareInQuery(const QuerySpec& q, const DocumentSnapshot& a, const DocumentSnapshot& b) {
  for (const auto& o : q.orders) {
    Value va, vb;
    const bool ha = a.exists() && a.stored()->field(o.field, va);
    const bool hb = b.exists() && b.stored()->field(o.field, vb);
    int c = (ha && hb) ? compareValues(va, vb) : (ha ? 1 : (hb ? -1 : 0));
    if (c != 0) return o.descending ? -c : c;
  }
  const int c = (a.stored() && b.stored()) ? compareDocumentPaths(*a.stored(), *b.stored()) : comparePaths(a.path(), b.path());
  return (!q.orders.empty() && q.orders.back().descending) ? -c : c;
}

namespace {

// The working arrays of a query, kept between the queries of a thread: a query over tens of
// thousands of documents would otherwise have fresh pages mapped for them every time.
struct Scratch {
  std::vector<StoredDocumentPtr> hits;
  std::vector<SortKey> keys;
  std::vector<std::pair<std::int64_t, std::uint32_t>> flat, spare;
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> counts;  // of the radix sort's digits

  void reset() {
    hits.clear();
    keys.clear();
    flat.clear();
    order.clear();
  }
  // What a very large query left is given back rather than kept.
  void trim() {
    constexpr std::size_t kKeep = std::size_t(1) << 18;
    if (hits.capacity() > kKeep) hits = {};
    if (keys.capacity() > kKeep / 4) keys = {};
    if (flat.capacity() > kKeep) flat = {};
    if (spare.capacity() > kKeep) spare = {};
    if (order.capacity() > kKeep) order = {};
  }
};

// The key of a time, an integer or a boolean as a plain number; false for another type.
bool plainKey(const CompactValue& v, Value::Type& type, std::int64_t& key) {
  type = v.type();
  switch (type) {
    case Value::Type::Timestamp: key = v.toTimestamp().micros; return true;
    case Value::Type::Integer: key = v.toInteger(); return true;
    case Value::Type::Boolean: key = v.toBool(); return true;
    default: return false;
  }
}

// Sorts (key, index) pairs by key, ascending or descending, and equal keys by `less`. Large
// arrays go by radix, 16 bits at a time and skipping the digits all keys share (the times of
// one business span a few years), which takes a fraction of a comparison sort.
template <typename Less>
void sortPlain(std::vector<std::pair<std::int64_t, std::uint32_t>>& flat,
               std::vector<std::pair<std::int64_t, std::uint32_t>>& spare, std::vector<std::uint32_t>& counts,
               const Less& less, bool descending) {
  constexpr std::size_t kRadixFrom = 4096;
  if (flat.size() < kRadixFrom) {
    std::sort(flat.begin(), flat.end(), less);
    return;
  }
  // Signed order as unsigned, reversed for a descending sort.
  auto digits = [descending](std::int64_t k) {
    const std::uint64_t u = static_cast<std::uint64_t>(k) ^ (std::uint64_t(1) << 63);
    return descending ? ~u : u;
  };
  spare.resize(flat.size());
  std::uint64_t all = 0;
  const std::uint64_t first = digits(flat[0].first);
  for (const auto& e : flat) {
    const std::uint64_t d = digits(e.first);
    all |= d ^ first;  // the bits where some key differs from the first
  }
  counts.resize(std::size_t(1) << 16);
  for (unsigned shift = 0; shift < 64; shift += 16) {
    if (((all >> shift) & 0xFFFF) == 0) continue;  // every key has this digit alike
    std::fill(counts.begin(), counts.end(), 0);
    for (const auto& e : flat) ++counts[(digits(e.first) >> shift) & 0xFFFF];
    std::size_t at = 0;
    for (auto& c : counts) {
      const std::size_t n = c;
      c = static_cast<std::uint32_t>(at);
      at += n;
    }
    for (const auto& e : flat) spare[counts[(digits(e.first) >> shift) & 0xFFFF]++] = e;
    flat.swap(spare);
  }
  // Equal keys are rare; order each run of them as the comparison sort would.
  for (std::size_t i = 0; i < flat.size();) {
    std::size_t j = i + 1;
    while (j < flat.size() && flat[j].first == flat[i].first) ++j;
    if (j - i > 1) std::sort(flat.begin() + static_cast<std::ptrdiff_t>(i), flat.begin() + static_cast<std::ptrdiff_t>(j), less);
    i = j;
  }
}

Value plainValue(Value::Type type, std::int64_t key) {
  switch (type) {
    case Value::Type::Timestamp: return Value(Timestamp{key});
    case Value::Type::Boolean: return Value(key != 0);
    default: return Value(key);
  }
}

// Fetches the candidates a few ahead: they sit all over the heap. The order is the one the
// loop chases the pointers in (slot, then document, then its fields).
void fetchAhead(const std::vector<const StoredDocumentPtr*>& candidates, std::size_t ci, std::size_t end) {
  if (ci + 16 < end) __builtin_prefetch(candidates[ci + 16]);
  if (ci + 8 < end) __builtin_prefetch(candidates[ci + 8]->get());
  if (ci + 4 < end) __builtin_prefetch((*candidates[ci + 4])->compactData());
}

// Whether the document passes every filter, read in place where the plan allows.
bool passesFilters(const QuerySpec& q, const std::vector<InPlace>& filterPlan, const StoredDocument& doc,
                   const CompactMap& fields) {
  Value v;
  for (std::size_t k = 0; k < q.filters.size(); ++k) {
    const Filter& f = q.filters[k];
    const InPlace& p = filterPlan[k];
    bool ok;
    if (p.textEquality) {
      const CompactValue found = fields.find(p.name);
      ok = found.type() == Value::Type::String && found.utf8() == p.utf8;
    } else if (p.usable) {
      const CompactValue found = fields.find(p.name);
      ok = !found.isMissing() && filterMatches(f, found.decode());
    } else {
      ok = doc.field(f.field, v) && filterMatches(f, v);
    }
    if (!ok) return false;
  }
  return true;
}

// One part of the candidates of a query with one plain order (a time, an integer or a
// boolean): its matches go to the shared arrays from its first candidate's place on.
struct PlainPart {
  std::size_t from = 0, to = 0, matched = 0;
  Value::Type type = Value::Type::Null;
  bool plain = true;  // false: a key of another kind turned up
  std::exception_ptr failure;
};

// Filters the part's candidates and takes their order keys, as the one-pass loop below does
// for plain keys; gives up (plain = false) at the first key of another kind.
void plainPass(const QuerySpec& q, const std::vector<InPlace>& filterPlan, const QString& orderName,
               const std::vector<const StoredDocumentPtr*>& candidates, std::vector<StoredDocumentPtr>& hits,
               std::vector<std::pair<std::int64_t, std::uint32_t>>& flat, PlainPart& part) {
  try {
    const std::size_t to = part.to;
    std::size_t at = part.from;
    for (std::size_t ci = part.from; ci < to; ++ci) {
      fetchAhead(candidates, ci, to);
      const StoredDocumentPtr* c = candidates[ci];
      const StoredDocument& doc = **c;
      if (!doc.exists) continue;
      const CompactMap fields(doc.compact());
      if (!passesFilters(q, filterPlan, doc, fields)) continue;
      const CompactValue found = fields.find(orderName);
      if (found.isMissing()) continue;
      Value::Type type;
      std::int64_t key = 0;
      if (!plainKey(found, type, key) || (at > part.from && type != part.type)) {
        part.plain = false;
        break;
      }
      part.type = type;
      flat[at] = {key, static_cast<std::uint32_t>(at)};
      hits[at++] = *c;
    }
    part.matched = at - part.from;
  } catch (...) {
    part.failure = std::current_exception();
  }
}

// A large query with one plain order filters on a few threads, into `hits` and `flat`; false
// when some key was of another kind (the caller then takes the general way).
bool plainInParallel(const QuerySpec& q, const std::vector<InPlace>& filterPlan, const QString& orderName,
                     const std::vector<const StoredDocumentPtr*>& candidates, std::vector<StoredDocumentPtr>& hits,
                     std::vector<std::pair<std::int64_t, std::uint32_t>>& flat, Value::Type& type) {
  const std::size_t n = candidates.size();
  const std::size_t parts = std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
  hits.resize(n);
  flat.resize(n);
  std::vector<PlainPart> done(parts);
  for (std::size_t p = 0; p < parts; ++p) {
    done[p].from = n * p / parts;
    done[p].to = n * (p + 1) / parts;
  }
  std::vector<std::thread> helpers;
  std::size_t started = 1;
  try {
    for (; started < parts; ++started)
      helpers.emplace_back([&, p = started] { plainPass(q, filterPlan, orderName, candidates, hits, flat, done[p]); });
  } catch (const std::system_error&) {
    // No more threads to be had: this one takes the parts no thread was started for.
  }
  plainPass(q, filterPlan, orderName, candidates, hits, flat, done[0]);
  for (std::size_t p = started; p < parts; ++p) plainPass(q, filterPlan, orderName, candidates, hits, flat, done[p]);
  for (auto& t : helpers) t.join();
  for (const PlainPart& part : done)
    if (part.failure) std::rethrow_exception(part.failure);
  bool typed = false;
  for (const PlainPart& part : done) {
    if (!part.plain) return false;
    if (part.matched == 0) continue;
    if (typed && part.type != type) return false;
    type = part.type;
    typed = true;
  }
  // Close the gaps between the parts' matches.
  std::size_t total = 0;
  for (const PlainPart& part : done) {
    for (std::size_t k = 0; k < part.matched; ++k, ++total) {
      flat[total] = {flat[part.from + k].first, static_cast<std::uint32_t>(total)};
      if (total != part.from + k) hits[total] = std::move(hits[part.from + k]);
    }
  }
  hits.resize(total);
  flat.resize(total);
  return true;
}

}  // namespace

namespace {
Scratch& threadScratch() {
  thread_local Scratch scratch;
  return scratch;
}
}  // namespace

void releaseQueryScratch() { threadScratch() = Scratch(); }

std::vector<DocumentSnapshot> evaluateQuery(const QuerySpec& q, const std::vector<const StoredDocumentPtr*>& candidates) {
  const std::size_t m = q.orders.size();
  Scratch& scratch = threadScratch();
  scratch.reset();
  // One pass: filter, and pull out the order keys of what matches. A match is counted in while
  // its document is in the cache: in sorted order the counts lie all over the heap.
  std::vector<StoredDocumentPtr>& hits = scratch.hits;
  std::vector<SortKey>& keys = scratch.keys;
  // The common case — one order on a time or an integer — keeps plain pairs in one compact
  // array while every key is of one such type; the general keys below take over otherwise.
  std::vector<std::pair<std::int64_t, std::uint32_t>>& flat = scratch.flat;
  hits.reserve(candidates.size());
  std::vector<InPlace> filterPlan, orderPlan;
  for (const auto& f : q.filters) filterPlan.push_back(inPlaceFilter(f));
  for (const auto& o : q.orders) {
    InPlace p;
    if (o.field.segments().size() == 1) {
      p.usable = true;
      p.name = o.field.segments()[0];
    }
    orderPlan.push_back(std::move(p));
  }
  bool plain = m == 1 && q.limit < 0 && orderPlan[0].usable;
  Value::Type plainType = Value::Type::Null;
  // Tens of thousands of documents (the first load of a whole collection group) filter on a
  // few threads; the sort below is the same.
  constexpr std::size_t kParallelFrom = 16384;
  bool filtered = false;
  if (plain && candidates.size() >= kParallelFrom) {
    filtered = plainInParallel(q, filterPlan, orderPlan[0].name, candidates, hits, flat, plainType);
    if (!filtered) {
      hits.clear();
      flat.clear();
    }
  }
  if (plain && !filtered) flat.reserve(candidates.size());
  const std::size_t count = filtered ? 0 : candidates.size();
  for (std::size_t ci = 0; ci < count; ++ci) {
    fetchAhead(candidates, ci, count);
    const StoredDocumentPtr* c = candidates[ci];
    const StoredDocument& doc = **c;
    if (!doc.exists) continue;
    bool ok = true;
    Value v;
    const CompactMap fields(doc.compact());
    if (!passesFilters(q, filterPlan, doc, fields)) continue;
    if (plain) {
      const CompactValue found = fields.find(orderPlan[0].name);
      if (found.isMissing()) continue;
      Value::Type type;
      std::int64_t key = 0;
      if (plainKey(found, type, key) && (flat.empty() || type == plainType)) {
        plainType = type;
        flat.emplace_back(key, static_cast<std::uint32_t>(hits.size()));
        hits.push_back(*c);
        continue;
      }
      // A key of another kind: every key so far becomes a general one.
      plain = false;
      keys.reserve(candidates.size());
      for (const auto& [k, i] : flat) keys.emplace_back(plainValue(plainType, k));
      flat.clear();
      keys.push_back(inPlaceKey(found));
      hits.push_back(*c);
      continue;
    }
    const std::size_t mark = keys.size();
    for (std::size_t k = 0; k < m; ++k) {
      const OrderBy& o = q.orders[k];
      if (orderPlan[k].usable) {
        const CompactValue found = fields.find(orderPlan[k].name);
        if (found.isMissing()) {
          ok = false;
          break;
        }
        keys.push_back(inPlaceKey(found));
        continue;
      }
      if (!doc.field(o.field, v)) {
        ok = false;
        break;
      }
      keys.emplace_back(std::move(v));
      v = Value();
    }
    if (!ok) {
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(mark), keys.end());
      continue;
    }
    hits.push_back(*c);
  }

  const bool lastDesc = m > 0 && q.orders.back().descending;
  std::vector<std::uint32_t>& order = scratch.order;
  // An order on a nested field may still have keys of one plain kind only.
  if (!plain && m == 1 && q.limit < 0 && !keys.empty() &&
      std::all_of(keys.begin(), keys.end(), [&](const SortKey& k) { return k.kind == SortKey::Int && k.rank == keys[0].rank; })) {
    plain = true;
    flat.resize(hits.size());
    for (std::uint32_t i = 0; i < flat.size(); ++i) flat[i] = {keys[i].i, i};
  }
  if (plain) {
    auto byKey = [&](const std::pair<std::int64_t, std::uint32_t>& a, const std::pair<std::int64_t, std::uint32_t>& b) {
      if (a.first != b.first) return lastDesc ? a.first > b.first : a.first < b.first;
      const int c = compareDocumentPaths(*hits[a.second], *hits[b.second]);
      return lastDesc ? c > 0 : c < 0;
    };
    sortPlain(flat, scratch.spare, scratch.counts, byKey, lastDesc);
    order.resize(flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) order[i] = flat[i].second;
  } else {
    order.resize(hits.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    auto less = [&](std::uint32_t a, std::uint32_t b) {
      for (std::size_t k = 0; k < m; ++k) {
        const int c = compareKeys(keys[a * m + k], keys[b * m + k]);
        if (c != 0) return q.orders[k].descending ? c > 0 : c < 0;
      }
      const int c = compareDocumentPaths(*hits[a], *hits[b]);
      return lastDesc ? c > 0 : c < 0;
    };
    const std::size_t limit = q.limit >= 0 ? std::min<std::size_t>(static_cast<std::size_t>(q.limit), order.size()) : order.size();
    if (limit < order.size()) {
      std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(limit), order.end(), less);
      order.resize(limit);
    } else {
      std::sort(order.begin(), order.end(), less);
    }
  }
  std::vector<DocumentSnapshot> out;
  out.reserve(order.size());
  for (const std::uint32_t j : order) out.emplace_back(std::move(hits[j]));
  scratch.reset();  // the matches of a limited query that did not make it go now
  scratch.trim();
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
