#pragma once

#include <QString>
#include <vector>

#include "platform/docstore/path.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

namespace zentrova::docstore {

enum class FilterOp { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, ArrayContains, In };

struct Filter {
  FieldPath field;
  FilterOp op;
  Value value;
};

struct OrderBy {
  FieldPath field;
  bool descending = false;
};

// What a query asks for, independent of any backend.
struct QuerySpec {
  // A collection path ("businesses/1/customers"), or for a group query the collection id.
  QString target;
  bool collectionGroup = false;
  std::vector<Filter> filters;
  std::vector<OrderBy> orders;
  int limit = -1;  // < 0: no limit
};

// Whether `doc` passes every filter and has every ordered field.
bool queryMatches(const QuerySpec& q, const StoredDocument& doc);
inline bool queryMatches(const QuerySpec& q, const DocumentSnapshot& doc) {
  return doc.exists() && queryMatches(q, *doc.stored());
}
// Query order: the orderBy fields, then the document path (in the direction of the last order).
int compareInQuery(const QuerySpec& q, const DocumentSnapshot& a, const DocumentSnapshot& b);
// Filters, sorts and limits `candidates` (which must all be in scope). Only the documents
// that make it into the result are copied.
std::vector<DocumentSnapshot> evaluateQuery(const QuerySpec& q, const std::vector<const StoredDocumentPtr*>& candidates);
// Rejects malformed queries (empty "in", negative limits other than -1) with invalid-argument.
void validateQuery(const QuerySpec& q);

}  // namespace zentrova::docstore
