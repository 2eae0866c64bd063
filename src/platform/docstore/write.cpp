/*
 * Builds and checks writes, then applies them to a document. makeSet, makeUpdate and makeDelete
 * check the path, the field names and the values up front, throwing InvalidArgument at the first
 * problem. applyWrite later turns a write and the document's current fields into its new fields.
 * resolve settles each sentinel against the field's previous value, with commitMicros as the
 * server time. Merges go through mergeInto and updates through setAtPath; both rebuild each map on
 * the way down, because stored maps are immutable.
 */
#include "platform/docstore/write.h"

#include <algorithm>
#include <limits>

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"

namespace zentrova::docstore {

namespace {

[[noreturn]] void invalid(const QString& what) { throw DatabaseException(ErrorCode::InvalidArgument, what); }

void requireDocumentPath(const ResourcePath& p) {
  if (!p.isDocument()) invalid(QStringLiteral("Belge yolu bekleniyordu: \"%1\"").arg(p.toString()));
}

void validateFieldName(const QString& name) {
  if (name.isEmpty()) invalid(QStringLiteral("Boş alan adı"));
  if (!name.isValidUtf16()) invalid(QStringLiteral("Alan adı geçersiz karakter içeriyor"));
}

// Sentinels may sit in maps but never inside arrays; delete-field only where allowed.
// `level` is how deep `v` sits, a field of the document being at level 2.
void validateValue(const Value& v, bool allowDelete, bool insideArray, int level) {
  // The depth limit applies only to values that hold others: containers, and array sentinels,
  // whose elements sit one level deeper.
  if ((v.isArray() || v.isMap() || (v.sentinel() && v.sentinel()->elements)) && level > kMaxNestingDepth)
    invalid(QStringLiteral("Veri çok derin iç içe geçmiş"));
  if (const Sentinel* s = v.sentinel()) {
    // insideArray is true for array elements and for the elements of arrayUnion and arrayRemove,
    // so a sentinel nested in either is rejected.
    if (insideArray) invalid(QStringLiteral("Dizi içinde özel değer kullanılamaz"));
    if (s->kind == Sentinel::Kind::DeleteField && !allowDelete)
      invalid(QStringLiteral("Alan silme yalnızca güncelleme ve birleştirmede kullanılabilir"));
    if (s->kind == Sentinel::Kind::Increment && !(s->operand && s->operand->isNumber()))
      invalid(QStringLiteral("Artış değeri sayı olmalı"));
    if (s->elements)
      for (const auto& e : *s->elements) validateValue(e, false, true, level + 1);
    return;
  }
  if (v.isString()) {
    // Stored as UTF-8, a lone surrogate would silently turn into another character.
    if (!v.stringRef().isValidUtf16()) invalid(QStringLiteral("Metin geçersiz karakter içeriyor"));
  } else if (v.isArray()) {
    for (const auto& e : v.toArray()) validateValue(e, false, true, level + 1);
  } else if (v.isMap()) {
    for (const auto& [k, e] : v.toMap()) {
      validateFieldName(k);
      // Permission to delete carries into nested maps but never into arrays.
      validateValue(e, allowDelete, false, level + 1);
    }
  }
}

// True when `v` is a map whose every leaf is a delete-field marker: merged into a field that
// holds no map, it has nothing to delete.
bool onlyDeletes(const Value& v) {
  if (const Sentinel* s = v.sentinel()) return s->kind == Sentinel::Kind::DeleteField;
  // An empty map, or any leaf other than a delete marker, makes the answer false. {a:{b:delete}}
  // gives true; {a:{}} and {a:{b:delete, c:1}} give false.
  if (!v.isMap() || v.toMap().isEmpty()) return false;
  for (const auto& [k, e] : v.toMap())
    if (!onlyDeletes(e)) return false;
  return true;
}

Value addNumbers(const Value& current, const Value& by) {
  if (current.isInteger() && by.isInteger()) {
    std::int64_t r;
    // Integer overflow saturates instead of wrapping: int64 max plus 1 stays max, and min plus -1
    // stays min. Any double operand makes the result a double.
    if (__builtin_add_overflow(current.toInteger(), by.toInteger(), &r))
      r = by.toInteger() > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return Value(r);
  }
  return Value(current.toDouble() + by.toDouble());
}

// The stored value a sentinel leaves, given the field's previous value (nullptr = missing).
// Returns false for delete-field.
bool resolve(const Value& v, const Value* previous, std::int64_t commitMicros, Value& out);

MapValue resolveMap(const MapValue& m, std::int64_t commitMicros) {
  MapValue out;
  out.reserve(m.size());
  for (const auto& [k, v] : m) {
    Value r;
    // With no previous value, increment yields its operand, arrayUnion its elements without
    // duplicates and arrayRemove an empty array, while delete markers drop the field. appendSorted
    // is valid here because m is already sorted.
    if (resolve(v, nullptr, commitMicros, r)) out.appendSorted(k, std::move(r));
  }
  return out;
}

bool resolve(const Value& v, const Value* previous, std::int64_t commitMicros, Value& out) {
  const Sentinel* s = v.sentinel();
  if (!s) {
    // A map without sentinels is returned as the same shared value; a map with sentinels is
    // rebuilt with them resolved.
    out = (v.isMap() && v.containsSentinel()) ? Value(resolveMap(v.toMap(), commitMicros)) : v;
    return true;
  }
  switch (s->kind) {
    case Sentinel::Kind::ServerTimestamp:
      out = Value(Timestamp{commitMicros});
      return true;
    case Sentinel::Kind::DeleteField:
      return false;
    case Sentinel::Kind::Increment:
      // A missing or non-numeric previous value is replaced by the operand: previous 5 and operand
      // 2 give 7, previous "x" and operand 2 give 2.
      out = (previous && previous->isNumber()) ? addNumbers(*previous, *s->operand) : *s->operand;
      return true;
    case Sentinel::Kind::ArrayUnion: {
      ArrayValue a = (previous && previous->isArray()) ? previous->toArray() : ArrayValue();
      for (const auto& e : *s->elements)
        if (std::find(a.begin(), a.end(), e) == a.end()) a.push_back(e);
      out = Value(std::move(a));
      return true;
    }
    case Sentinel::Kind::ArrayRemove: {
      ArrayValue a = (previous && previous->isArray()) ? previous->toArray() : ArrayValue();
      // Every occurrence of any listed element is removed.
      std::erase_if(a, [&](const Value& e) { return std::find(s->elements->begin(), s->elements->end(), e) != s->elements->end(); });
      out = Value(std::move(a));
      return true;
    }
  }
  return false;
}

// Deep merge of `incoming` into `target`: nested maps merge, everything else replaces.
void mergeInto(MapValue& target, const MapValue& incoming, std::int64_t commitMicros) {
  for (const auto& [k, v] : incoming) {
    Value* existing = target.findMutable(k);
    // Only non-empty maps merge. An empty incoming map falls through and replaces the field with
    // an empty map.
    if (v.isMap() && !v.toMap().isEmpty()) {
      // A map of only delete markers aimed at a missing or non-map field is skipped. Merging
      // {a:{b:delete}} therefore leaves a=5 as 5 and creates no empty map a.
      if (!(existing && existing->isMap()) && onlyDeletes(v)) continue;
      MapValue inner = (existing && existing->isMap()) ? existing->toMap() : MapValue();
      mergeInto(inner, v.toMap(), commitMicros);
      // The field is set again with the rebuilt map; existing is never written through, because
      // stored maps are immutable.
      target.set(k, Value(std::move(inner)));
      continue;
    }
    Value r;
    if (resolve(v, existing, commitMicros, r))
      target.set(k, std::move(r));
    else
      target.remove(k);
  }
}

// Sets (or deletes) the value at a dotted path, creating intermediate maps.
void setAtPath(MapValue& target, const QStringList& segs, qsizetype i, const Value& v, std::int64_t commitMicros) {
  const QString& key = segs[i];
  Value* existing = target.findMutable(key);
  if (i + 1 == segs.size()) {
    Value r;
    if (resolve(v, existing, commitMicros, r))
      target.set(key, std::move(r));
    else
      target.remove(key);
    return;
  }
  // Deleting through a path that is missing or not a map changes nothing. Any other value replaces
  // a non-map on the way, so setting a.b.c where a=5 gives a = {b:{c:...}}.
  if (!(existing && existing->isMap()) && v.sentinel() && v.sentinel()->kind == Sentinel::Kind::DeleteField) return;
  MapValue inner = (existing && existing->isMap()) ? existing->toMap() : MapValue();
  setAtPath(inner, segs, i + 1, v, commitMicros);
  target.set(key, Value(std::move(inner)));
}

}  // namespace

Write makeSet(const ResourcePath& path, MapValue data, bool merge) {
  requireDocumentPath(path);
  for (const auto& [k, v] : data) {
    validateFieldName(k);
    // Delete markers are allowed only in merges; document fields start at level 2.
    validateValue(v, merge, false, 2);
  }
  Write w;
  w.kind = merge ? Write::Kind::Merge : Write::Kind::Set;
  w.path = path;
  w.data = std::move(data);
  return w;
}

Write makeUpdate(const ResourcePath& path, const MapValue& dottedFields) {
  std::vector<std::pair<FieldPath, Value>> fields;
  fields.reserve(dottedFields.size());
  // Entries come out in key order, and each key is parsed as a FieldPath.
  for (const auto& [k, v] : dottedFields) fields.emplace_back(FieldPath(k), v);
  return makeUpdate(path, std::move(fields));
}

Write makeUpdate(const ResourcePath& path, std::vector<std::pair<FieldPath, Value>> fields) {
  requireDocumentPath(path);
  if (fields.empty()) invalid(QStringLiteral("Güncellenecek alan yok"));
  for (const auto& [f, v] : fields) {
    // A dotted path creates one map per segment but the last.
    const int level = 1 + static_cast<int>(f.segments().size());
    // Rejected on the path alone, before the value is examined.
    if (level - 1 > kMaxNestingDepth) invalid(QStringLiteral("Veri çok derin iç içe geçmiş"));
    validateValue(v, true, false, level);
  }
  Write w;
  w.kind = Write::Kind::Update;
  w.path = path;
  w.fields = std::move(fields);
  return w;
}

Write makeDelete(const ResourcePath& path) {
  requireDocumentPath(path);
  Write w;
  w.kind = Write::Kind::Delete;
  w.path = path;
  return w;
}

std::optional<MapValue> applyWrite(const Write& w, std::optional<MapValue> base, std::int64_t commitMicros) {
  switch (w.kind) {
    case Write::Kind::Delete:
      // Delete and Set ignore base; Merge on a missing document starts from an empty map.
      return std::nullopt;
    case Write::Kind::Set:
      return resolveMap(w.data, commitMicros);
    case Write::Kind::Merge: {
      MapValue m = base ? std::move(*base) : MapValue();
      mergeInto(m, w.data, commitMicros);
      return m;
    }
    case Write::Kind::Update: {
      // Unlike Merge, an update requires an existing document and throws NotFound otherwise.
      if (!base)
        throw DatabaseException(ErrorCode::NotFound,
                                QStringLiteral("Güncellenecek kayıt bulunamadı: %1").arg(w.path.toString()));
      MapValue m = std::move(*base);
      // Fields are applied in order, so where two paths overlap, the later one wins.
      for (const auto& [f, v] : w.fields) setAtPath(m, f.segments(), 0, v, commitMicros);
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace zentrova::docstore
