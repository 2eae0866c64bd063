#pragma once

#include <QFrame>
#include <QString>
#include <functional>

#include "core/data/unreadable_records.h"
#include "platform/state/live.h"

class QLabel;

namespace zentrova {

class KitButton;
class OverlayDialog;

// How the owner removes unreadable records, registered once at start-up (the store, the owner's
// confirmation, the messenger). Without it, or while `offered` says no (a staff member signed
// in), the list of them offers no removal.
struct UnreadableRemoval {
  std::function<bool()> offered;
  // Confirms and removes `records`, telling how it went.
  std::function<void(QWidget* from, const UnreadableRecords& records)> remove;
};
void setUnreadableRemoval(UnreadableRemoval removal);

// "3 kayıt okunamadı; …": the notice's text for `count` records left out.
QString unreadableNoticeText(qsizetype count);
// What kind of record a stored path holds, as the owner calls it ("Müşteri", "Satış", …).
QString unreadableRecordKind(const QString& path);

// A strip above a list or a page's figures while some stored records could not be read: how
// many, that the page and its totals leave them out, and "Göster", which lists them and lets
// the owner remove them. Hidden while there are none.
class UnreadableNotice : public QFrame {
  Q_OBJECT

 public:
  explicit UnreadableNotice(QWidget* parent = nullptr);

  void setRecords(const UnreadableRecords& records);
  // Follows `records` from now on (the subscription lives as long as the notice).
  void follow(const state::LivePtr<UnreadableRecords>& records);
  const UnreadableRecords& records() const { return records_; }

  QLabel* text() const { return text_; }
  KitButton* showButton() const { return show_; }
  // The list of the records over the window (what "Göster" opens); null without a window.
  OverlayDialog* openList();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UnreadableRecords records_;
  QLabel* text_;
  KitButton* show_;
  state::Subscription subscription_;
};

}  // namespace zentrova
