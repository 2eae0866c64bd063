/*
 * Builds a shell frame: a fixed-width dark sidebar with the app logo, a brand label and a list of
 * branch labels, beside the shell's content widget. A click on a list row sends goBranch to the
 * shell and says whether that row was already the current branch. Branch changes made elsewhere
 * come back through the shell's branch-changed handler and move the list's selection. Both lambdas
 * hold the shell by reference, so the shell must outlive the frame.
 */
#include "core/router/branch_list_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/widgets/app_logo.h"

namespace zentrova::router {

namespace {
// Written with full alpha as a QRgb; only its name goes into the style sheet, as %1.
constexpr QRgb kSidebarColor = 0xFF14171F;
}

QWidget* buildBranchListShell(NavigationShell& shell, const QStringList& labels, const QColor& accent) {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("branchShell"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* sidebar = new QWidget(frame);
  sidebar->setObjectName(QStringLiteral("branchSidebar"));
  sidebar->setAttribute(Qt::WA_StyledBackground);
  sidebar->setFixedWidth(240);
  // %1 is the sidebar background and %2 the caller's accent, used for the selected item.
  sidebar->setStyleSheet(QStringLiteral(R"(
#branchSidebar { background: %1; }
#branchSidebar QLabel#brand { color: #FFFFFF; font-size: 20px; font-weight: 700; }
#branchSidebar QListWidget { background: transparent; border: none; outline: 0; }
#branchSidebar QListWidget::item { color: #AEB3BE; padding: 11px 14px; margin: 2px 0px; border-radius: 12px; }
#branchSidebar QListWidget::item:hover { background: rgba(255, 255, 255, 0.07); color: #E6E8EC; }
#branchSidebar QListWidget::item:selected { background: %2; color: #FFFFFF; }
)")
                             .arg(QColor::fromRgba(kSidebarColor).name(), accent.name()));
  auto* side = new QVBoxLayout(sidebar);
  side->setContentsMargins(14, 18, 14, 18);
  side->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(6, 0, 0, 0);
  header->setSpacing(10);
  header->addWidget(new AppLogo(26, sidebar));
  auto* brand = new QLabel(QStringLiteral("Zentrova"), sidebar);
  brand->setObjectName(QStringLiteral("brand"));
  header->addWidget(brand, 1);
  side->addLayout(header);

  auto* list = new QListWidget(sidebar);
  list->addItems(labels);
  list->setFocusPolicy(Qt::NoFocus);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  side->addWidget(list, 1);
  row->addWidget(sidebar);

  // If the shell has no content widget yet, the frame holds only the sidebar.
  if (QWidget* content = shell.content()) row->addWidget(content, 1);

  // Reacts to clicked, not to current-row changes, so moving the selection in code does not
  // navigate. A click on the current row passes true to goBranch.
  QObject::connect(list, &QListWidget::clicked, list, [&shell](const QModelIndex& index) {
    shell.goBranch(index.row(), index.row() == shell.currentIndex());
  });
  // The selection is set with the list's signals blocked, so mirroring a branch change does not
  // feed back into the list.
  shell.setBranchChangedHandler([list](int index) {
    const QSignalBlocker block(list);
    list->setCurrentRow(index);
  });
  return frame;
}

}  // namespace zentrova::router
