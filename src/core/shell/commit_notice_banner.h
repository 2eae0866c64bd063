#pragma once

#include <QWidget>

#include "platform/state/live.h"

class QLabel;

namespace zentrova::shell {

// The strip that tells, once the shop's server is back, what became of a save whose
// connection broke before the server answered (saved after all, sent again, or not saved).
// It stays until "Tamam" is pressed, which empties `notice`.
class CommitNoticeBanner : public QWidget {
 public:
  // `notice` may be empty (nothing to follow: never shown).
  explicit CommitNoticeBanner(state::LivePtr<QString> notice, QWidget* parent = nullptr);

  QString text() const;

 private:
  QLabel* label_;
  state::Subscription subscription_;
};

}  // namespace zentrova::shell
