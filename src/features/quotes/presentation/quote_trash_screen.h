#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "features/quotes/presentation/quote_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zentrova {

class QuoteListModel;
class QuoteStatePages;
class TileListView;

// The retention a trash screen purges with: 1 to 365 days; none for anything else (an unread
// value, 0, 400), which purges nothing.
std::optional<int> quoteTrashPurgeDays(std::optional<std::int64_t> retentionDays);

// The trashed quotations, the latest first: each restores or is deleted for good behind the
// owner's PIN (Enter and Delete on the current card do the same). Opening it purges what has
// outlived the retention, after the list is shown.
class QuoteTrashScreen : public QWidget {
 public:
  explicit QuoteTrashScreen(QuoteScreenServices services, QWidget* parent = nullptr);
  ~QuoteTrashScreen() override;

  // "loading", "error", "empty" or "list".
  QString bodyState() const;
  TileListView* list() const { return list_; }
  void restore(int row);
  void confirmPermanentDelete(int row);

 private:
  void refresh();
  std::int64_t retentionDays() const;

  QuoteScreenServices services_;
  QuoteStatePages* stack_;
  QLabel* emptyHint_ = nullptr;
  QWidget* empty_;
  TileListView* list_;
  QuoteListModel* model_;
  state::LivePtr<state::AsyncValue<QuotationList>> trash_;
  state::LivePtr<state::AsyncValue<std::int64_t>> retention_;
  state::LivePtr<bool> masked_;
  state::Subscription trashSub_, retentionSub_, maskedSub_;
};

}  // namespace zentrova
