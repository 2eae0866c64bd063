#pragma once

#include <QString>
#include <algorithm>
#include <utility>
#include <vector>

namespace zentrova {

// The one alphabetical order of names, the Turkish one, the same on every machine whatever
// locale data it has: a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z, letters
// of either case together ("Çelik" after "Cem" and before "Demir", "İpek" after "Işık"),
// â î û with their plain letters, digits and blanks before letters. Equal names apart from
// case keep a fixed order (upper case first).
//
// The key is computed once per name; comparing two keys is a plain comparison of texts.
QString nameSortKey(const QString& name);

// Whether `a` comes before `b`; < 0, 0, > 0 like a comparison.
int compareNames(const QString& a, const QString& b);

// Sorts `items` stably by the name `nameOf` gives, each name keyed once.
template <typename T, typename NameOf>
void sortByName(std::vector<T>& items, NameOf nameOf, bool descending = false) {
  std::vector<std::pair<QString, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(nameSortKey(nameOf(items[i])), i);
  std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
    return descending ? b.first < a.first : a.first < b.first;
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const auto& k : keys) sorted.push_back(std::move(items[k.second]));
  items = std::move(sorted);
}

}  // namespace zentrova
