/*
 * Implements a titled page for a screen that has no real builder, with a "being prepared" card
 * below the title. Its back and menu buttons start hidden. refreshChrome decides which of them
 * shows from where the page sits: inside a detail pane, at the top of a router with something to
 * pop, or as a first page in a shell whose window is narrower than the pane minimum. That decision
 * runs again on every show and resize, as the page's place and the window width can change.
 */
#include "core/router/placeholder_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/router/router.h"
#include "core/widgets/app_menu_button.h"
#include "core/widgets/detail_pane.h"
#include "core/widgets/kit_buttons.h"

namespace zentrova::router {

namespace {
// Walks up the parent chain to the nearest Router and returns nullptr when the page is not inside
// one.
Router* routerOf(const QWidget* page) {
  for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
    if (auto* r = dynamic_cast<Router*>(w)) return r;
  return nullptr;
}
}  // namespace

PlaceholderPage::PlaceholderPage(const QString& title, const QString& caption, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("placeholderPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 32);
  layout->setSpacing(6);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(8);
  // Hidden until refreshChrome decides. A click goes back through the router found at that moment
  // and does nothing outside a router.
  back_ = new KitIconButton(Glyph::ArrowBack, QStringLiteral("Geri"), false, this);
  back_->setOnClick([this] {
    if (Router* r = routerOf(this)) r->goBack();
  });
  back_->hide();
  top->addWidget(back_);
  menu_ = new AppMenuButton(this);
  menu_->hide();
  top->addWidget(menu_);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("pageTitle"));
  heading->setTextFormat(Qt::PlainText);
  heading->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 700;"));
  top->addWidget(heading, 1);
  layout->addLayout(top);
  if (!caption.isEmpty()) {
    auto* sub = new QLabel(caption, this);
    sub->setTextFormat(Qt::PlainText);
    sub->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(sub);
  }
  layout->addSpacing(20);

  auto* card = new QFrame(this);
  card->setProperty("card", true);
  card->setMinimumHeight(180);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(24, 24, 24, 24);
  auto* note = new QLabel(QStringLiteral("Bu ekran hazırlanıyor."), card);
  note->setAlignment(Qt::AlignCenter);
  note->setForegroundRole(QPalette::PlaceholderText);
  note->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent; border: none;"));
  cardLayout->addWidget(note);
  layout->addWidget(card);
  layout->addStretch(1);
}

// Shown again after a navigation, the page may now stand over another page or be a first page
// again.
void PlaceholderPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshChrome();
}

// A resize may move the window across the narrow-shell width.
void PlaceholderPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refreshChrome();
}

void PlaceholderPage::refreshChrome() {
  Router* router = routerOf(this);
  const bool inPane = DetailPane::of(this) != nullptr;
  // Inside a detail pane the page always counts as pushed. Elsewhere it does only when it is the
  // router's current page and the router can pop.
  const bool pushed = inPane || (router && router->currentPage() == this && router->canPop());
  const bool narrowShell = router && router->currentShell() && window()->width() < DetailPaneController::kPaneMinWidth;
  back_->setVisible(pushed);
  // The back and menu buttons are never shown together. Neither shows for a first page in a wide
  // shell or outside a router.
  menu_->setVisible(!pushed && narrowShell);
}

// The page is created without a parent; the caller takes it over.
QWidget* buildPlaceholderPage(const QString& title, const QString& caption) {
  return new PlaceholderPage(title, caption);
}

}  // namespace zentrova::router
