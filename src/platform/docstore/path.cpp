/*
 * Builds and checks slash-separated resource paths and dotted field paths, throwing
 * invalid-argument with the bad text quoted (cut to 80 characters) when a check fails. parse
 * splits the text and checks each segment. child skips splitting when given a single segment.
 * parent trims the stored text rather than joining segments again. Both field-path constructors
 * reject empty or ill-formed UTF-16 segments.
 */
#include "platform/docstore/path.h"

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"
#include "platform/docstore/text_order.h"

namespace zentrova::docstore {

namespace {
constexpr qsizetype kMaxSegmentBytes = 1500;

QString describe(const QString& s) {
  return s.size() > 80 ? QStringLiteral("\"%1…\"").arg(s.left(80)) : QStringLiteral("\"%1\"").arg(s);
}
}  // namespace

bool isValidSegment(const QString& segment) {
  if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
  if (segment.contains(u'/') || !segment.isValidUtf16()) return false;
  // A UTF-16 unit encodes to at most 3 UTF-8 bytes, so up to 500 units can never pass 1,500 bytes
  // and the encoding is skipped. At 600 units (1,800 > 1,500) the text is encoded: 600 ASCII units
  // give 600 bytes and pass.
  if (segment.size() * 3 > kMaxSegmentBytes && segment.toUtf8().size() > kMaxSegmentBytes) return false;
  return true;
}

void validateSegment(const QString& segment) {
  if (!isValidSegment(segment))
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz kimlik: %1").arg(describe(segment)));
}

ResourcePath ResourcePath::parse(const QString& path) {
  ResourcePath p;
  // Empty text is the root path, not an error.
  if (path.isEmpty()) return p;
  // split keeps empty parts, so "a//b", "/a" or "a/" yield an empty segment and are refused below.
  p.segments_ = path.split(u'/');
  for (const auto& s : p.segments_)
    if (!isValidSegment(s))
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz kayıt yolu: %1").arg(describe(path)));
  // The text is kept as given, so toString and operator== need no join.
  p.text_ = path;
  return p;
}

const QString& ResourcePath::last() const {
  static const QString empty;
  return segments_.isEmpty() ? empty : segments_.last();
}

ResourcePath ResourcePath::parent() const {
  ResourcePath p;
  // One segment or none: the parent is the root.
  if (segments_.size() <= 1) return p;
  p.segments_ = segments_.mid(0, segments_.size() - 1);
  // Segments hold no "/", so cutting the last one and its slash is exact: "a/b/cc" (6 characters,
  // last "cc") gives left(6 - 2 - 1) = "a/b".
  p.text_ = text_.left(text_.size() - segments_.last().size() - 1);
  return p;
}

ResourcePath ResourcePath::child(const QString& relative) const {
  // Mostly one segment (an id or a collection's name): no splitting needed.
  if (!relative.contains(u'/')) {
    if (!isValidSegment(relative))
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz kayıt yolu: %1").arg(describe(relative)));
    ResourcePath p;
    p.segments_.reserve(segments_.size() + 1);
    p.segments_.append(segments_);
    p.segments_.append(relative);
    p.text_ = text_.isEmpty() ? relative : text_ + u'/' + relative;
    return p;
  }
  const ResourcePath rel = parse(relative);
  if (rel.isEmpty())
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz kayıt yolu: boş"));
  ResourcePath p;
  p.segments_ = segments_ + rel.segments_;
  p.text_ = text_.isEmpty() ? rel.text_ : text_ + u'/' + rel.text_;
  return p;
}

int comparePaths(const QString& a, const QString& b) {
  // Segment-wise order equals character order with "/" below every other character, so one
  // pass over the common prefix is enough.
  return compareCodePoints<true>(a, b);
}

FieldPath::FieldPath(const QString& dotted) {
  // Mostly a plain field name: no splitting needed.
  if (!dotted.contains(u'.')) {
    if (dotted.isEmpty() || !dotted.isValidUtf16())
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz alan yolu: %1").arg(describe(dotted)));
    segments_ = QStringList{internFieldName(dotted)};
    return;
  }
  // Empty parts survive the split, so "a..b", ".a" or "a." throw.
  segments_ = dotted.split(u'.');
  for (auto& s : segments_) {
    if (s.isEmpty() || !s.isValidUtf16())
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz alan yolu: %1").arg(describe(dotted)));
    s = internFieldName(s);
  }
}

FieldPath FieldPath::fromSegments(QStringList segments) {
  if (segments.isEmpty())
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz alan yolu: boş"));
  for (const auto& s : segments)
    if (s.isEmpty() || !s.isValidUtf16()) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Geçersiz alan yolu: boş parça"));
  FieldPath f;
  f.segments_ = std::move(segments);
  return f;
}

}  // namespace zentrova::docstore
