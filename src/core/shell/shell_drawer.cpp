/*
 * A left-side drawer built on OverlayRoute. The constructor builds a Surface with the logo header,
 * a scrolling column of NavTiles (one per content item) and, when a staff name is given, a
 * StaffRow holding the sign-out button. open() presents it. The layoutSurface, surfaceRect and
 * paintBelowSurface overrides slide the surface in with the route's progress and draw its shadow.
 * Choosing a tile or signing out pops the drawer first and then calls the callback, guarded by a
 * QPointer.
 */
#include "core/shell/shell_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/app_logo.h"
#include "core/kit/kit_style.h"
#include "core/shell/nav_tile.h"
#include "core/shell/shell_icon_button.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

namespace {
// Radius of the surface's right-hand corners and the base radius of its shadow.
constexpr int kCorner = 16;

QWidget* divider(QWidget* parent) { return kit::makeDivider(parent); }

// The staff member's row: badge, name over "Personel", and sign-out.
class StaffRow : public QWidget {
 public:
  // The sign-out button is reparented into the row and placed in resizeEvent.
  StaffRow(const QString& name, ShellIconButton* signOut, QWidget* parent) : QWidget(parent), name_(name) {
    setFixedHeight(60);
    signOut->setParent(this);
    signOut_ = signOut;
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // 4 px from the right edge, centred vertically.
    signOut_->move(width() - signOut_->width() - 4, (height() - signOut_->height()) / 2);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    paintNavIcon(p, NavIcon::Badge, QRectF(16, (height() - 24) / 2.0, 24, 24), QColor::fromRgba(c.scheme->primary));
    // 16 px margin + 24 px badge + 16 px gap = 56.
    const int left = 16 + 24 + 16;
    // Text stops 8 px short of the sign-out button and clamps to 0 when there is no room.
    const int w = std::max(0, signOut_->x() - 8 - left);
    const QFont nameFont = kit::fontPx(font(), 15, 600);
    const QFont subFont = kit::fontPx(font(), 13);
    p.setFont(nameFont);
    p.setPen(c.strongText);
    p.drawText(QRect(left, 10, w, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, w));
    p.setFont(subFont);
    p.setPen(c.neutralText);
    p.drawText(QRect(left, 32, w, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Personel"));
  }

 private:
  QString name_;
  ShellIconButton* signOut_;
};

}  // namespace

class ShellDrawer::Surface : public QWidget {
 public:
  explicit Surface(QWidget* parent) : QWidget(parent) {}

 protected:
  // Only the right corners are rounded. The left side stays square against the window edge the
  // drawer slides from.
  void paintEvent(QPaintEvent*) override {
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() + 1 - kCorner, r.top());
    path.arcTo(QRectF(r.right() + 1 - 2 * kCorner, r.top(), 2 * kCorner, 2 * kCorner), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1 - kCorner);
    path.arcTo(QRectF(r.right() + 1 - 2 * kCorner, r.bottom() + 1 - 2 * kCorner, 2 * kCorner, 2 * kCorner), 0, -90);
    path.lineTo(r.left(), r.bottom() + 1);
    path.closeSubpath();
    QPainter p(this);
    kit::paintSurface(p, this, path);
  }
};

ShellDrawer::ShellDrawer(QWidget* window, const Content& content, std::function<void(int branch)> onSelect,
                         std::function<void()> onSignOut)
    : OverlayRoute(window) {
  // Black at 138 / 255, about 54 %.
  setBarrierColor(QColor(0, 0, 0, 138));
  setExit(kExitMs, QEasingCurve(QEasingCurve::InCubic));
  surface_ = new Surface(this);

  auto* column = new QVBoxLayout(surface_);
  column->setContentsMargins(12, 20, 12, 12);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 4, 8, 16);
  header->setSpacing(12);
  header->addWidget(new AppLogo(28, surface_));
  auto* brand = new QLabel(QStringLiteral("Zentrova"), surface_);
  brand->setFont(kit::fontPx(font(), 20, 700));
  header->addWidget(brand, 1);
  column->addLayout(header);
  column->addWidget(divider(surface_));
  column->addSpacing(8);

  auto* scroll = new QScrollArea(surface_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  // Parentless until scroll->setWidget takes it.
  auto* list = new QWidget;
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(2);
  // The callbacks can outlive the drawer, so pop() runs only while it exists. onSelect is still
  // called either way, after the pop.
  QPointer<ShellDrawer> self(this);
  auto select = [self, onSelect = std::move(onSelect)](int branch) {
    if (self) self->pop();
    if (onSelect) onSelect(branch);
  };
  for (const VisibleNavItem& item : content.items) {
    // A tile is marked current when its branch equals currentBranch. The default of -1 marks none
    // unless an item carries -1.
    auto* tile = new NavTile(item, item.branch == content.currentBranch, select, list);
    listLayout->addWidget(tile);
    tiles_.push_back(tile);
  }
  listLayout->addStretch(1);
  scroll->setWidget(list);
  list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  // Without a staff name, signOut_ stays nullptr.
  if (content.staffName) {
    column->addSpacing(8);
    column->addWidget(divider(surface_));
    column->addSpacing(4);
    // Created without a parent; StaffRow reparents it.
    signOut_ = new ShellIconButton(NavIcon::Logout, QStringLiteral("Çıkış Yap"), nullptr);
    signOut_->setOnClick([self, onSignOut = std::move(onSignOut)] {
      if (self) self->pop();
      if (onSignOut) onSignOut();
    });
    column->addWidget(new StaffRow(*content.staffName, signOut_, surface_));
  }
}

QWidget* ShellDrawer::surface() const {
  return surface_;
}

void ShellDrawer::open() {
  present(kEnterMs, QEasingCurve(QEasingCurve::OutCubic));
}

int ShellDrawer::panelWidth() const {
  // Keeps at least 56 px of barrier visible. For example, a window of 320 gives 264, and windows
  // narrower than 56 give 0.
  return std::min(kWidth, std::max(0, width() - 56));
}

void ShellDrawer::layoutSurface(qreal progress) {
  const int w = panelWidth();
  // Slides from −w at progress 0 to 0 at progress 1. For example, w = 304 at progress 0.5 gives x
  // = −152.
  const int x = static_cast<int>(std::lround(-w + w * progress));
  surface_->setGeometry(x, 0, w, height());
}

QRect ShellDrawer::surfaceRect() const {
  return surface_->geometry();
}

void ShellDrawer::paintBelowSurface(QPainter& painter) {
  const QRect r = surface_->geometry();
  // Nothing to shadow while the surface is entirely off the left edge.
  if (r.right() < 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 1; i <= 8; ++i) {
    // Eight rounded rects, each i px wider to the right. At full progress the alpha falls from 8
    // (i = 1) to 1 (i = 8), and the whole shadow fades with progress.
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(8 * progress() / i)));
    painter.drawRoundedRect(QRectF(r).adjusted(0, 0, i, 0), kCorner + i, kCorner + i);
  }
}

}  // namespace zentrova::shell
