#pragma once

#include <QPersistentModelIndex>
#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QString>
#include <functional>
#include <vector>

#include "features/customers/data/models/ledger_transaction.h"

class QVariantAnimation;

namespace zentrova {

// The statement's entries as a list model: the customer's live list and the entries its
// filters keep, pointing into that list.
class StatementEntryModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void setEntries(LedgerTransactionList entries, std::vector<const LedgerTransaction*> shown);
  const LedgerTransaction* entryAt(int row) const;
  int rowOf(const QString& entryId) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  LedgerTransactionList entries_;
  std::vector<const LedgerTransaction*> shown_;
};

// What one entry card shows, worked out once per paint (QtGui only, tested without a view).
struct StatementTileText {
  QString title;         // "Veresiye (Borç)" / "Ödeme"
  QString itemsChip;     // "2 ürün", empty without lines
  QString dateLine;      // "05.03.2026 14:07"
  QString methodLabel;   // a collection's method ("Nakit" when none), empty for a debt
  QString noteLine;      // empty without a note
  QString dueLine;       // "Vadesi geçti: …" / "Vade: …", empty without a due date
  bool overdue = false;
  QString amount;        // "+₺150,00", "-₺80,00", or "₺ ••••" while masked
  bool chevron = false;  // the entry has lines
};

StatementTileText statementTileText(const LedgerTransaction& entry, const QDateTime& now, bool masked);

// The entry list of the statement: one painted card per entry. A tap opens the entry, its
// receipt button ("Fiş Al") asks for the receipt, and a leftward drag past 40 % of the width
// over a red band, the context menu's "Sil" or the Delete key ask to move it to the trash;
// the owner answers through `settle` whether it went (else the card slides back).
class StatementEntryList : public QListView {
 public:
  struct Actions {
    std::function<void(const LedgerTransaction&)> open;
    std::function<void(const LedgerTransaction&)> receipt;
    std::function<void(const LedgerTransaction&, std::function<void(bool deleted)> settle)> requestDelete;
    // Whether the entry may go to the trash here; unset: every entry may. An entry that may
    // not has no "Sil", no swipe and no Delete key.
    std::function<bool(const LedgerTransaction&)> mayDelete;
  };

  static constexpr qreal kSwipeThreshold = 0.4;

  explicit StatementEntryList(QWidget* parent = nullptr);

  StatementEntryModel* entryModel() const { return model_; }
  void setActions(Actions actions) { actions_ = std::move(actions); }
  void setNow(const QDateTime& now) { now_ = now; }
  QDateTime now() const { return now_; }
  void setMasked(bool masked);
  bool masked() const { return masked_; }

  // Where the card of `row` is drawn, its receipt button included (viewport coordinates).
  QRect cardRect(int row) const;
  QRect receiptButtonRect(int row) const;
  // The card of `entryId` shifted left by a drag (0 when none).
  int swipeOffset(const QString& entryId) const;
  // A drag of the card in `row` by `dx` pixels (negative: leftwards), released; tests call it.
  void swipeRow(int row, int dx);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void finishSwipe(int dx);
  bool mayDelete(const LedgerTransaction& entry) const;
  void askDelete(const LedgerTransaction& entry);
  void slideBack();
  void invoke(const std::function<void()>& action, const char* where);

  StatementEntryModel* model_;
  Actions actions_;
  QDateTime now_;
  bool masked_ = false;

  QPoint pressPos_;
  // The entry pressed, following it through a refill (then invalid): a tap or a swipe acts on
  // that entry or on none, never on the one that took its row.
  QPersistentModelIndex pressIndex_;
  bool pressed_ = false;
  bool swiping_ = false;
  QString swipeId_;
  int swipeDx_ = 0;
  bool awaiting_ = false;  // a delete question is open
  QVariantAnimation* slide_ = nullptr;
};

}  // namespace zentrova
