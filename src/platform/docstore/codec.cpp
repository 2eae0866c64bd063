#include "platform/docstore/codec.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/docstore/error.h"

namespace zentrova::docstore {

namespace {

constexpr char kFormatVersion = 1;

enum Tag : unsigned char {
  TNull = 0, TFalse, TTrue, TInt, TDouble, TTimestamp, TString, TBytes, TArray, TMap,
};

void putVarint(QByteArray& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.append(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.append(static_cast<char>(v));
}

void putFixed(QByteArray& out, std::uint64_t v) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(b, 8);
}

void putString(QByteArray& out, const QString& s) {
  const QByteArray u = s.toUtf8();
  putVarint(out, static_cast<std::uint64_t>(u.size()));
  out.append(u);
}

void putValue(QByteArray& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: out.append(char(TNull)); break;
    case Value::Type::Boolean: out.append(char(v.toBool() ? TTrue : TFalse)); break;
    case Value::Type::Integer:
      out.append(char(TInt));
      putFixed(out, static_cast<std::uint64_t>(v.toInteger()));
      break;
    case Value::Type::Double: {
      out.append(char(TDouble));
      const double d = v.toDouble();
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      putFixed(out, bits);
      break;
    }
    case Value::Type::Timestamp:
      out.append(char(TTimestamp));
      putFixed(out, static_cast<std::uint64_t>(v.toTimestamp().micros));
      break;
    case Value::Type::String:
      out.append(char(TString));
      putString(out, v.toString());
      break;
    case Value::Type::Bytes: {
      out.append(char(TBytes));
      const QByteArray b = v.toBytes();
      putVarint(out, static_cast<std::uint64_t>(b.size()));
      out.append(b);
      break;
    }
    case Value::Type::Array:
      out.append(char(TArray));
      putVarint(out, v.toArray().size());
      for (const auto& e : v.toArray()) putValue(out, e);
      break;
    case Value::Type::Map:
      out.append(char(TMap));
      putVarint(out, v.toMap().size());
      for (const auto& [k, e] : v.toMap()) {
        putString(out, k);
        putValue(out, e);
      }
      break;
    case Value::Type::Sentinel:
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Özel değer saklanamaz"));
  }
}

struct Reader {
  const unsigned char* p;
  const unsigned char* end;
  int depth = 0;

  [[noreturn]] static void corrupt() {
    throw DatabaseException(ErrorCode::DataLoss, QStringLiteral("Kayıt verisi bozuk"));
  }
  unsigned char byte() {
    if (p >= end) corrupt();
    return *p++;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned char b = byte();
      v |= std::uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    corrupt();
  }
  std::uint64_t fixed() {
    if (end - p < 8) corrupt();
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    p += 8;
    return v;
  }
  std::string_view bytes() {
    const std::uint64_t n = varint();
    if (n > std::uint64_t(end - p)) corrupt();
    std::string_view s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
  }
};

// Field names repeat across every document: share one QString per name.
struct KeyInterner {
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, QString, Hash, std::equal_to<>> keys;
  QString get(std::string_view s) {
    auto it = keys.find(s);
    if (it != keys.end()) return it->second;
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (keys.size() < 4096) keys.emplace(std::string(s), q);
    return q;
  }
};

thread_local KeyInterner interner;

// Short values repeat too (business ids, types, units, product names): share them while the
// table has room. Long texts are mostly unique and are not worth the lookup.
struct ValueInterner {
  std::unordered_map<std::string, QString, KeyInterner::Hash, std::equal_to<>> values;
  QString get(std::string_view s) {
    if (s.size() > 24) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    auto it = values.find(s);
    if (it != values.end()) return it->second;
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (values.size() < 65536) values.emplace(std::string(s), q);
    return q;
  }
};

thread_local ValueInterner valueInterner;

Value readValue(Reader& r);

MapValue readMapBody(Reader& r) {
  if (++r.depth > kMaxNestingDepth) Reader::corrupt();
  const std::uint64_t n = r.varint();
  if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
  // Names go to a small buffer first, so a map of a known shape allocates no key list.
  constexpr std::size_t kInline = 32;
  QString inlineKeys[kInline];
  std::vector<QString> spillKeys;
  if (n > kInline) spillKeys.resize(n);
  QString* keys = n > kInline ? spillKeys.data() : inlineKeys;
  std::vector<Value> values;
  values.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    keys[i] = interner.get(r.bytes());
    if (i > 0 && compareUtf8(keys[i - 1], keys[i]) >= 0) Reader::corrupt();
    values.push_back(readValue(r));
  }
  --r.depth;
  return MapValue::fromSorted(keys, n, std::move(values));
}

Value readValue(Reader& r) {
  switch (r.byte()) {
    case TNull: return Value();
    case TFalse: return Value(false);
    case TTrue: return Value(true);
    case TInt: return Value(static_cast<std::int64_t>(r.fixed()));
    case TDouble: {
      const std::uint64_t bits = r.fixed();
      double d;
      std::memcpy(&d, &bits, 8);
      return Value(d);
    }
    case TTimestamp: return Value(Timestamp{static_cast<std::int64_t>(r.fixed())});
    case TString:
      return Value(valueInterner.get(r.bytes()));
    case TBytes: {
      const auto s = r.bytes();
      return Value(QByteArray(s.data(), static_cast<qsizetype>(s.size())));
    }
    case TArray: {
      if (++r.depth > kMaxNestingDepth) Reader::corrupt();
      const std::uint64_t n = r.varint();
      if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
      ArrayValue a;
      a.reserve(n);
      for (std::uint64_t i = 0; i < n; ++i) a.push_back(readValue(r));
      --r.depth;
      return Value(std::move(a));
    }
    case TMap: return Value(readMapBody(r));
    default: Reader::corrupt();
  }
}

}  // namespace

QString internFieldName(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  return interner.get(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QByteArray encodeDocument(const MapValue& data) {
  QByteArray out;
  out.reserve(256);
  out.append(kFormatVersion);
  putVarint(out, data.size());
  for (const auto& [k, v] : data) {
    putString(out, k);
    putValue(out, v);
  }
  return out;
}

MapValue decodeDocument(const char* bytes, std::size_t size) {
  Reader r{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + size};
  if (r.byte() != kFormatVersion) Reader::corrupt();
  MapValue m = readMapBody(r);
  if (r.p != r.end) Reader::corrupt();
  return m;
}

}  // namespace zentrova::docstore
