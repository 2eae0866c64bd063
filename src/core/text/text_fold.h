#pragma once

#include <QString>

namespace zentrova {

// Plain Unicode lower-casing, the same on every machine: "I" → "i", "İ" → "i̇" (i and a
// combining dot), "ı" stays "ı". Kept for keys that are no search (tags compared for
// duplicates).
QString lowerInvariant(const QString& text);

// The one folding for search: case-insensitive the Turkish way, so a shop finds a name
// however it was typed. "İ", "I", "ı" and "i" all fold to "i" ("ibrahim" finds "İbrahim",
// "isik" and "ışık" find "IŞIK", "iphone" finds "IPHONE"); other letters lower-case
// ("ÇELİK" → "çelik", "ÖZ" → "öz"); decomposed letters are composed first. Accents other
// than the dot of the i are kept: "celik" does not find "Çelik".
QString foldForSearch(const QString& text);

// A query folded once for many tests (a list filter on every keystroke).
class FoldedQuery {
 public:
  explicit FoldedQuery(const QString& query) : folded_(foldForSearch(query)) {}

  const QString& text() const { return folded_; }
  bool isEmpty() const { return folded_.isEmpty(); }
  // Whether `text`, folded, contains the query.
  bool matches(const QString& text) const;
  // The same for a text folded beforehand with foldForSearch (a list keeps its records'
  // folded names, so a keystroke folds nothing but the query).
  bool matchesFolded(const QString& foldedText) const;

 private:
  QString folded_;
};

// Upper case the Turkish way: "i" → "İ", "ı" → "I".
QString turkishUpper(const QString& text);

// Each word's first letter upper-cased the Turkish way, the rest kept as typed
// ("ayşe yılmaz" → "Ayşe Yılmaz", "ismail ışık" → "İsmail Işık"). Words begin after white
// space and "-"; "ali'nin" keeps its lower-case "n".
QString capitalizeWordsTurkish(const QString& text);

// The first character of `name` upper-cased the Turkish way ("i" → "İ", "ş" → "Ş"), for
// avatars; "?" when the name is blank. Blanks in front are skipped.
QString initialOf(const QString& name);

}  // namespace zentrova
