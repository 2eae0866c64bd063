#pragma once

#include <QString>

namespace zentrova {

// Searches lower-case both sides with the plain Unicode mapping, the same on every machine:
// "I" → "i", "İ" → "i̇" (i and a combining dot), "ı" stays "ı". The Turkish dotted and
// dotless rules are deliberately not applied, so "ISIK" does not find "ışık".
QString lowerInvariant(const QString& text);

// Whether `text`, lower-cased, contains `query`, lower-cased. An empty query is contained in
// every text.
bool containsFolded(const QString& text, const QString& query);

// A query lower-cased once for many tests (a list filter on every keystroke).
class FoldedQuery {
 public:
  explicit FoldedQuery(const QString& query) : folded_(lowerInvariant(query)) {}

  const QString& text() const { return folded_; }
  bool isEmpty() const { return folded_.isEmpty(); }
  // Whether `text`, lower-cased, contains the query.
  bool matches(const QString& text) const;

 private:
  QString folded_;
};

// The first character of `name` upper-cased with the same plain mapping ("i" → "I", "ş" → "Ş"),
// for avatars; "?" when the name is blank. Blanks in front are skipped.
QString initialOf(const QString& name);

}  // namespace zentrova
