#pragma once

#include <QWidget>

#include "app/application.h"
#include "core/lists/unreadable_notice.h"
#include "test_support.h"

namespace zentrova::testing {

// The visible notice of the page shown, once it names `count` records; null otherwise.
inline UnreadableNotice* noticeNaming(Application& app, qsizetype count) {
  UnreadableNotice* found = nullptr;
  waitUntil([&] {
    found = nullptr;
    QWidget* page = app.router().currentPage();
    if (!page) return false;
    for (auto* n : page->findChildren<UnreadableNotice*>())
      if (n->isVisible()) found = n;
    return found && found->records().size() == count;
  });
  return found && found->records().size() == count ? found : nullptr;
}

}  // namespace zentrova::testing
