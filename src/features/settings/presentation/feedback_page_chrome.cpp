/*
 * Builds the 64 px top bar for feedback pages: a back button, the title, then the given actions,
 * which the bar takes over. Back pops the detail pane when one holds the page; otherwise it walks
 * up the parents to the first Router and goes back there, and with neither it does nothing.
 */
#include "features/settings/presentation/feedback_page_chrome.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/router/router.h"
#include "core/window/detail_pane.h"

namespace zentrova {

QWidget* makeFeedbackPageBar(QWidget* page, const QString& title, const QList<QWidget*>& actions) {
  auto* bar = new QWidget(page);
  bar->setFixedHeight(64);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(8);
  auto* back = new KitIconButton(Glyph::ArrowBack, QStringLiteral("Geri"), false, bar);
  back->setObjectName(QStringLiteral("feedbackBack"));
  back->setOnClick([page] {
    if (DetailPane::of(page)) return popDetailScreen(page);
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
      if (auto* router = dynamic_cast<router::Router*>(w)) {
        router->goBack();
        return;
      }
  });
  row->addWidget(back);
  auto* label = new QLabel(title, bar);
  label->setObjectName(QStringLiteral("feedbackTitle"));
  label->setFont(kit::fontPx(page->font(), 20, QFont::DemiBold));
  row->addWidget(label, 1);
  for (QWidget* action : actions) {
    // Reparenting hands each action to the bar, which owns it from then on.
    action->setParent(bar);
    row->addWidget(action);
  }
  return bar;
}

}  // namespace zentrova
