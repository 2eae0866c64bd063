#pragma once

#include <QPersistentModelIndex>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/lock/owner_lock_services.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

#include <QListView>

class QLabel;
class QStackedWidget;

namespace zentrova {

class TrashRowModel;

// One card of a trash list, as the page shows it.
struct TrashRow {
  QString id;
  QString title;
  QString subtitle;            // a date or a phone; may be empty
  std::optional<QDateTime> deletedAt;
  QString amount;              // already masked where the screen masks
  QColor accent;               // the card's border and amount; invalid: grey border, plain amount
  enum class Avatar { debt, payment, initial } avatar = Avatar::initial;
};

// The cards of a trash list: a model/view list (1,000 cards cost no widgets) whose "Geri Getir"
// and "Kalıcı Sil" are painted and hit-tested; the days-left line is asked of `daysLeft` when
// painted, and "Kalıcı Sil" shows only while `canDelete` says so.
class TrashCardList : public QListView {
 public:
  TrashCardList(std::function<QString(const QDateTime&)> daysLeft, std::function<bool()> canDelete,
                QWidget* parent = nullptr);
  void setRows(std::vector<TrashRow> rows);
  // The retention changed: the days-left lines are read again.
  void refreshDays();
  // 0: "Geri Getir", 1: "Kalıcı Sil" (Enter and Delete on the focused card).
  std::function<void(const QString& id, int button)> onButton;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // A button acts only on the card it was pressed on, while that card still holds its record.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TrashRowModel* model_;
  QPersistentModelIndex pressed_;
};

// The frame both trash screens share: a back button and the title, the states of the stream
// (loading, "Bir hata oluştu: …", the empty bin with the retention, the cards), the cards as a
// model/view list with "Geri Getir" and "Kalıcı Sil" (hidden for staff), the days-left line
// from the live retention, and the purge that runs once when it opens.
class TrashPage : public QWidget {
 public:
  struct Actions {
    // Runs on the GUI thread; throws on failure. True when something was restored.
    std::function<bool(const QString& id)> restore;
    std::function<void(const QString& id)> deleteForGood;
    // The purge with a retention of 1..365 days; never called with anything else.
    std::function<void(int days)> purge;
    std::function<QString(const QString& id)> restoredText;
    std::function<QString(const QString& id)> deleteQuestion;
    QString deletedText;
  };

  TrashPage(const CustomerScreenServices& services, OwnerLockServices ownerLock, const QString& title,
            const QString& emptyWhat, Actions actions, QWidget* parent = nullptr);
  ~TrashPage() override;

  // The stream's state: loading, an error, or the rows.
  void setLoading();
  void setError(const QString& error);
  void setRows(std::vector<TrashRow> rows);

  void restore(const QString& id);
  // Asks for the owner PIN, then deletes for good.
  void deleteForGood(const QString& id);
  // Starts the purge with the retention read once (1..365 days only; a failed read purges
  // nothing). Called once by the screens when they open.
  void purgeOnOpen();

  std::int64_t retentionDays() const;
  QString daysLeftText(const QDateTime& deletedAt) const;
  QString statusText() const;
  TrashCardList* list() const { return list_; }
  bool deleteAllowed() const;
  void setNowForTesting(std::function<QDateTime()> now) { now_ = std::move(now); }

 private:
  void showSnack(const QString& text) const;
  void refreshTexts();

  CustomerScreenServices services_;
  OwnerLockServices ownerLock_;
  Actions actions_;
  QString emptyWhat_;
  state::LivePtr<state::AsyncValue<std::int64_t>> retention_;
  std::vector<state::Subscription> subscriptions_;
  std::function<QDateTime()> now_;
  QStackedWidget* body_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  TrashCardList* list_ = nullptr;
  bool busy_ = false;
};

}  // namespace zentrova
