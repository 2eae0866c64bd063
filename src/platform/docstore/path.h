#pragma once

#include <QString>
#include <QStringList>

namespace zentrova::docstore {

// A validated slash-separated resource path. Collection paths have an odd number of
// segments, document paths an even number.
class ResourcePath {
 public:
  ResourcePath() = default;
  // Throws invalid-argument for empty/"."/".." segments, overlong segments or stray slashes.
  static ResourcePath parse(const QString& path);

  bool isEmpty() const { return segments_.isEmpty(); }
  bool isDocument() const { return !segments_.isEmpty() && segments_.size() % 2 == 0; }
  bool isCollection() const { return segments_.size() % 2 == 1; }
  qsizetype size() const { return segments_.size(); }
  const QStringList& segments() const { return segments_; }
  // The last segment; empty for the empty (root) path.
  const QString& last() const;
  ResourcePath parent() const;
  // Appends one segment (validated) or a relative path of several.
  ResourcePath child(const QString& relative) const;
  const QString& toString() const { return text_; }

  friend bool operator==(const ResourcePath& a, const ResourcePath& b) { return a.text_ == b.text_; }

 private:
  QStringList segments_;
  QString text_;
};

// Checks a single id (a document id or a collection id) taken from outside:
// non-empty, no "/", not "." or "..", at most 1,500 UTF-8 bytes. Throws invalid-argument.
void validateSegment(const QString& segment);
bool isValidSegment(const QString& segment);

// Segment-wise order of two slash-separated paths (what document-id order means).
int comparePaths(const QString& a, const QString& b);

// A field path: dotted text split into segments ("a.b" → ["a","b"]).
class FieldPath {
 public:
  FieldPath() = default;
  FieldPath(const QString& dotted);  // NOLINT: convenient at call sites
  FieldPath(const char* dotted) : FieldPath(QString::fromUtf8(dotted)) {}
  static FieldPath fromSegments(QStringList segments);

  const QStringList& segments() const { return segments_; }
  QString toString() const { return segments_.join(u'.'); }

 private:
  QStringList segments_;
};

}  // namespace zentrova::docstore
