#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/state/live.h"

namespace zentrova {

// Counts the tracked sheets that are open and remembers where each was opened, so that a
// branch change can close them all and the shell's add button the newest.
class SheetVisibilityController {
 public:
  using Done = std::function<void(const QVariant&)>;
  // Starts a sheet; it must call the completion once, with the result, when the sheet closes.
  using Opener = std::function<void(Done completion)>;

  SheetVisibilityController();

  // Registers a sheet opened from `origin` for as long as it is open: the count rises now and
  // falls when the sheet completes, before `done` hears the result. When `open` throws, the
  // registration is undone and the exception passes on unchanged.
  void track(QWidget* origin, const Opener& open, Done done = {});

  // Open tracked sheets now.
  int count() const { return count_->get(); }
  // The same count for listeners (told on a later turn, like every live value).
  state::LivePtr<int> countState() const { return count_; }
  // Where the open sheets were opened, oldest first (a gone widget reads as null).
  std::vector<QWidget*> origins() const;

  // Pops the top route of the window the newest sheet was opened from; nothing when no sheet
  // is registered or its origin is gone.
  void closeTopmost();
  // The same for every registered sheet, newest first.
  void closeAll();
  // Forgets every registration (the sheets are gone with their shell); the count is 0 now.
  void reset();

 private:
  struct Entry {
    std::uint64_t id;
    QPointer<QWidget> origin;
  };
  void remove(std::uint64_t id);
  static void popTopRouteOf(QWidget* origin);

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  state::LivePtr<int> count_;
};

// The application's one controller.
SheetVisibilityController& sheetVisibilityController();

}  // namespace zentrova
