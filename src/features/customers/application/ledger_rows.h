#pragma once

#include <QDateTime>
#include <QStringList>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "features/customers/data/chunk_instants.h"
#include "features/customers/data/models/ledger_transaction.h"

namespace zentrova {

// An ordered selection of entries of one live list. It holds the list, so the entries it
// points to live as long as it does; copying it copies no entry.
class LedgerRows {
 public:
  LedgerRows() = default;
  LedgerRows(LedgerTransactionList source, std::vector<const LedgerTransaction*> rows)
      : source_(std::move(source)),
        rows_(std::make_shared<const std::vector<const LedgerTransaction*>>(std::move(rows))) {}
  // Every entry of `source`, in its order, with no row list: an unfiltered feed of a large
  // shop would keep a pointer per entry.
  static LedgerRows whole(LedgerTransactionList source) {
    LedgerRows r;
    r.source_ = std::move(source);
    r.whole_ = true;
    return r;
  }

  qsizetype size() const { return whole_ ? source_.size() : rows_ ? static_cast<qsizetype>(rows_->size()) : 0; }
  bool isEmpty() const { return size() == 0; }
  const LedgerTransaction& operator[](qsizetype i) const { return *pointerAt(i); }
  const LedgerTransaction* pointerAt(qsizetype i) const {
    return whole_ ? &source_.at(i) : (*rows_)[static_cast<std::size_t>(i)];
  }
  // Whether the rows are the source's entries in its order, all of them.
  bool isWhole() const { return whole_; }
  // Calls `f` with each row's entry (a pointer), in order.
  template <typename F>
  void forEach(F&& f) const {
    if (whole_) {
      for (const LedgerTransaction& e : source_) f(&e);
    } else if (rows_) {
      for (const LedgerTransaction* e : *rows_) f(e);
    }
  }
  // The listed rows, without a copy; empty for a whole list (walk source() instead).
  const std::vector<const LedgerTransaction*>& listed() const {
    static const std::vector<const LedgerTransaction*> none;
    return rows_ ? *rows_ : none;
  }
  // The rows as a list of their own.
  std::vector<const LedgerTransaction*> pointerList() const {
    std::vector<const LedgerTransaction*> out;
    out.reserve(static_cast<std::size_t>(size()));
    forEach([&](const LedgerTransaction* e) { out.push_back(e); });
    return out;
  }
  const LedgerTransactionList& source() const { return source_; }

 private:
  LedgerTransactionList source_;
  std::shared_ptr<const std::vector<const LedgerTransaction*>> rows_;
  bool whole_ = false;
};

// The instants (milliseconds since the epoch) of each entry's date and due date. Reading a
// local date-time's instant is what a walk over 100,000 entries pays most for, so each chunk
// of the live list is read once and kept while the list holds it: a keystroke reads none. The
// tables are the chunks' shared ones (`entryInstants`), which the ledger figures keep anyway.
class LedgerInstants {
 public:
  static constexpr qint64 kNoDue = ChunkInstants::kNoDue;
  struct Times {
    qint64 date = 0;
    qint64 due = kNoDue;
  };

  // The table of one chunk, in its order; read on first use.
  const ChunkInstants& of(const LedgerTransactionList::ChunkPtr& chunk);
  // Forgets the chunks `list` no longer holds and indexes the ones read so far by address.
  void update(const LedgerTransactionList& list);
  // The times of an entry of a chunk read so far (found by its address); read afresh for any
  // other entry.
  Times timesOf(const LedgerTransaction& entry) const;

  static Times read(const LedgerTransaction& entry);

 private:
  struct Cached {
    LedgerTransactionList::ChunkPtr chunk;
    std::shared_ptr<const ChunkInstants> times;
  };
  struct Span {
    const LedgerTransaction* begin;
    const LedgerTransaction* end;
    const ChunkInstants* times;
  };
  std::unordered_map<const void*, Cached> chunks_;
  std::vector<Span> spans_;  // by address
};

// Local-time bounds of the date windows the list screens offer, taken once from `now`.
struct DayWindows {
  explicit DayWindows(const QDateTime& now);
  qint64 todayStart;     // today 00:00
  qint64 tomorrowStart;  // today 00:00 + 24 h
  qint64 weekStart;      // today 00:00 − (weekday − 1) × 24 h: Monday 00:00
  qint64 monthStart;     // the 1st of this month, 00:00
  qint64 nextMonthStart;
};

// The distinct non-empty author names of `rows`, sorted by code units.
QStringList performerNames(const LedgerRows& rows);
QStringList performerNames(const LedgerTransactionList& entries);

// `performerNames` of a live list (of its payments alone with `paymentsOnly`), the names kept
// per chunk: after one new entry only its chunk is read again. One walk at a time uses it.
class AuthorNames {
 public:
  explicit AuthorNames(bool paymentsOnly) : paymentsOnly_(paymentsOnly) {}
  QStringList of(const LedgerTransactionList& all);

 private:
  struct Cached {
    std::shared_ptr<const void> chunk;
    QStringList names;
  };
  bool paymentsOnly_;
  std::unordered_map<const void*, Cached> chunks_;
};

}  // namespace zentrova
