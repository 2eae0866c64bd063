#pragma once

#include <QWidget>

#include "features/settings/data/feedback_item.h"
#include "features/settings/presentation/feedback_services.h"
#include "platform/state/live.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zentrova {

class FeedbackInboxModel;
class FeedbackDetailDialog;

// "Geri Bildirim Paneli": every business's feedback, newest first and live, for the
// configured administrator alone; anyone else sees only the refusal.
class AdminFeedbackScreen : public QWidget {
 public:
  explicit AdminFeedbackScreen(FeedbackServices services, QWidget* parent = nullptr);
  ~AdminFeedbackScreen() override;

  static QString deniedText() { return QStringLiteral("Bu sayfayı görüntüleme yetkin yok."); }
  // This desktop receives no push messages.
  static bool isRegisteredOnThisDevice() { return false; }

  FeedbackInboxModel* model() const { return model_; }
  QListView* listView() const { return list_; }
  // Opens the message of `row` and marks it read.
  FeedbackDetailDialog* openDetail(int row);
  void togglePush();

 private:
  void render(const state::AsyncValue<FeedbackList>& value);

  FeedbackServices services_;
  FeedbackInboxModel* model_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* message_ = nullptr;
  state::LivePtr<state::AsyncValue<FeedbackList>> inbox_;
  state::Subscription subscription_;
};

}  // namespace zentrova
