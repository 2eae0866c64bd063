/*
 * Builds the wide layout's navigation column: a header with logo, brand and collapse toggle, a
 * scrolling list of entries, a divider and a footer for the business or the staff member. Sidebar
 * holds the collapsed flag, the current branch and the accent colours. The header, footer and
 * entries read these back from it while painting, so Sidebar calls update on them whenever one
 * changes. An entry's click goes through Sidebar::select, which marks and repaints the selection
 * before the select callback runs. Collapsing changes the fixed width, animated or at once, and
 * applyCollapsedLook swaps tooltips, the toggle's icon and the footer layout.
 */
#include "core/shell/shell_sidebar.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/kit/app_logo.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"
#include "core/shell/shell_icon_button.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

namespace {
// Icons, the logo and the avatar share one centre line, so nothing moves sideways while the
// sidebar collapses or expands.
constexpr int kIconCentre = 26;
// Left and right padding of the sidebar's column; header, entries and footer place their contents
// inside it.
constexpr int kHorizontalMargin = 12;
const QColor kIconGrey(0xA3, 0xA9, 0xB5);
const QColor kLabelGrey(0xD3, 0xD7, 0xDE);
const QColor kCaptionGrey(0x8D, 0x94, 0xA1);
// The owner avatar's fill when no logo is set; it is the same value as the sidebar's default
// accent.
const QColor kOwnerAvatar = QColor::fromRgba(0xFF0F766E);

void paintAvatar(QPainter& p, const QRectF& box, const QColor& fill, const QColor& ink, NavIcon icon) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(box);
  const qreal s = box.width() * 0.55;
  paintNavIcon(p, icon, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), ink);
}
}  // namespace

// --- Header: logo, brand and the collapse toggle ---

class Sidebar::Header : public QWidget {
 public:
  // The sidebar creates the toggle and it is reparented here, so the header positions it while the
  // sidebar keeps the pointer for icon changes and the click callback.
  Header(Sidebar* sidebar, ShellIconButton* toggle) : QWidget(sidebar), sidebar_(sidebar), toggle_(toggle) {
    setFixedHeight(40);
    toggle_->setParent(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    // Collapsed, only the toggle shows, centred by place().
    if (sidebar_->isCollapsed()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int logo = 26;
    const qreal dpr = devicePixelRatioF();
    // The logo pixmap is cached and rebuilt only when it is missing or the device pixel ratio has
    // changed, for example after the window moves to a screen with another scale.
    if (logo_.isNull() || !qFuzzyCompare(logo_.devicePixelRatio(), dpr)) logo_ = appLogoPixmap(logo, dpr);
    p.drawPixmap(QPointF(kIconCentre - logo / 2.0, (height() - logo) / 2.0), logo_);
    const QFont f = kit::fontPx(font(), 20, 700);
    p.setFont(f);
    p.setPen(Qt::white);
    const int left = kIconCentre + logo / 2 + 12;
    // The brand starts at 51 (26 + 13 + 12), ends 8 px before the toggle and elides; the clamp
    // keeps the width from going negative when the toggle sits further left.
    const QRect box(left, 0, std::max(0, toggle_->x() - 8 - left), height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(QStringLiteral("Zentrova"), Qt::ElideRight, box.width()));
  }

 public:
  void place() {
    // Collapsed, the toggle is centred horizontally; expanded, it sits at the right edge.
    const int x = sidebar_->isCollapsed() ? (width() - toggle_->width()) / 2 : width() - toggle_->width();
    toggle_->move(x, (height() - toggle_->height()) / 2);
    // The brand's width depends on where the toggle is, so the header repaints after every move.
    update();
  }

 private:
  Sidebar* sidebar_;
  ShellIconButton* toggle_;
  QPixmap logo_;
};

// --- Footer: the business card or the staff member with sign-out ---

class Sidebar::Footer : public QWidget {
 public:
  explicit Footer(Sidebar* sidebar) : QWidget(sidebar), sidebar_(sidebar) {
    // The button is always made but shown only for staff; signOut() returns null in owner mode.
    signOut_ = new ShellIconButton(NavIcon::Logout, QStringLiteral("Çıkış Yap"), this, 36, 20);
    signOut_->setColor(kIconGrey);
    signOut_->hide();
    setAttribute(Qt::WA_Hover);
  }

  void setOwner(const QString& name) {
    staff_ = false;
    title_ = name;
    caption_ = QStringLiteral("Esnaf hesabı");
    refresh();
  }
  void setStaff(const QString& name) {
    staff_ = true;
    title_ = name;
    caption_ = QStringLiteral("Personel");
    refresh();
  }
  // Called after every mode change and from applyCollapsedLook; it works out visibility, height,
  // tooltip and button position again from staff_ and the sidebar's flag.
  void refresh() {
    const bool collapsed = sidebar_->isCollapsed();
    signOut_->setVisible(staff_);
    // Collapsed, the staff sign-out button moves below the 48 px avatar row, so the footer grows
    // by 4 px plus the button's height.
    setFixedHeight(collapsed && staff_ ? 48 + 4 + signOut_->height() : 48);
    // Collapsed, the name is not drawn, so it moves into the tooltip instead.
    setToolTip(collapsed ? title_ : QString());
    place();
    update();
  }

  void setLogo(const QImage& logo) {
    logo_ = logo;
    update();
  }
  bool hasLogo() const { return !logo_.isNull(); }

  ShellIconButton* signOut() const { return staff_ ? signOut_ : nullptr; }
  void setOnSignOut(std::function<void()> onSignOut) { signOut_->setOnClick(std::move(onSignOut)); }
  QString title() const { return title_; }
  QString caption() const { return caption_; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool collapsed = sidebar_->isCollapsed();
    constexpr int avatar = 36;
    // Collapsed, the avatar is centred in the footer; expanded, it sits on kIconCentre like the
    // entry icons and the logo.
    const QRectF box = collapsed ? QRectF((width() - avatar) / 2.0, 6, avatar, avatar)
                                 : QRectF(kIconCentre - avatar / 2.0, 6, avatar, avatar);
    // Staff get the badge in accent colours; owners get their logo when one is set, otherwise the
    // store icon.
    if (staff_)
      paintAvatar(p, box, sidebar_->accent(), sidebar_->onAccent(), NavIcon::Badge);
    else if (!logo_.isNull())
      paintLogo(p, box);
    else
      paintAvatar(p, box, kOwnerAvatar, Qt::white, NavIcon::Store);
    if (collapsed) return;
    const int left = static_cast<int>(box.right()) + 12;
    // For staff the text stops 4 px before the sign-out button; for owners it runs to the right
    // edge.
    const int right = staff_ ? signOut_->x() - 4 : width();
    const QFont nameFont = kit::fontPx(font(), 14, 600);
    const QFont captionFont = kit::fontPx(font(), 12);
    const int w = std::max(0, right - left);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    // Name and caption sit in two rows beside the avatar, 6–26 and 26–42, each elided to the space
    // left.
    p.drawText(QRect(left, 6, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(title_, Qt::ElideRight, w));
    p.setFont(captionFont);
    p.setPen(kCaptionGrey);
    p.drawText(QRect(left, 26, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(captionFont).elidedText(caption_, Qt::ElideRight, w));
  }

 private:
  void place() {
    // Matches refresh's height: collapsed puts the button in the row under the avatar; expanded
    // centres it vertically in the 48 px row at the right edge.
    if (sidebar_->isCollapsed())
      signOut_->move((width() - signOut_->width()) / 2, 48 + 4);
    else
      signOut_->move(width() - signOut_->width(), (48 - signOut_->height()) / 2);
  }

  // The logo scaled to cover the circle, centred, on white (logos are often transparent).
  void paintLogo(QPainter& p, const QRectF& box) const {
    // save and restore undo the clip and the smooth-transform hint, so later drawing on this
    // painter is unaffected.
    p.save();
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);
    p.fillPath(circle, Qt::white);
    // Expanding keeps the aspect ratio while covering both sides of the box: a 200×100 logo in a
    // 36 px box becomes 72×36, and the clip trims its left and right.
    const QSizeF size = QSizeF(logo_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                       size.height()),
                logo_);
    p.restore();
  }

  Sidebar* sidebar_;
  ShellIconButton* signOut_;
  QImage logo_;
  bool staff_ = false;
  QString title_;
  QString caption_;
};

// --- Entries ---

SidebarEntry::SidebarEntry(const VisibleNavItem& entry, Sidebar* sidebar, QWidget* parent)
    : QAbstractButton(parent), entry_(entry), sidebar_(sidebar) {
  setText(entry.item.label);
  setAccessibleName(entry.item.label);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Tab focus only, so a mouse click does not leave the focus fill on the entry.
  setFocusPolicy(Qt::TabFocus);
  setFixedHeight(44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Selection goes through the sidebar, which repaints at once and then calls its select callback.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { sidebar_->select(entry_.branch); });
  // A tap on it while a sheet is open closes the sheet and still goes to the section.
  markReachableThroughBarrier(this);
}

void SidebarEntry::setSelected(bool selected) {
  // Skips the repaint when nothing changes, since setCurrent calls this for every entry.
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void SidebarEntry::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 12, 12);
  // Selected beats pressed, which beats hover or focus; these two share the faintest fill.
  if (selected_)
    p.fillPath(shape, sidebar_->accent());
  else if (isDown())
    p.fillPath(shape, QColor(255, 255, 255, 26));
  else if (underMouse() || hasFocus())
    p.fillPath(shape, QColor(255, 255, 255, 15));
  const bool collapsed = sidebar_->isCollapsed();
  // Collapsed icons are 2 px larger; both sizes are centred on kIconCentre.
  const int icon = collapsed ? 22 : 20;
  paintNavIcon(p, entry_.item.icon, QRectF(kIconCentre - icon / 2.0, (height() - icon) / 2.0, icon, icon),
               selected_ ? sidebar_->onAccent() : kIconGrey);
  if (collapsed) return;
  const QFont f = kit::fontPx(font(), 14, selected_ ? 600 : 400);
  p.setFont(f);
  p.setPen(selected_ ? sidebar_->onAccent() : kLabelGrey);
  // The label starts at 50 (24 px right of the icon centre) and ends 10 px before the right edge.
  const QRect box(kIconCentre + 10 + 14, 0, std::max(0, width() - kIconCentre - 24 - 10), height());
  p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, box.width()));
}

// --- Sidebar ---

Sidebar::Sidebar(QWidget* parent) : QWidget(parent), accent_(QColor::fromRgba(0xFF0F766E)) {
  setObjectName(QStringLiteral("shellSidebar"));
  // Starts expanded; setCollapsed later changes the fixed width, and the surrounding layout
  // follows it.
  setFixedWidth(kExpandedWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kHorizontalMargin, 18, kHorizontalMargin, 14);
  column->setSpacing(0);

  toggle_ = new ShellIconButton(NavIcon::Menu, QStringLiteral("Menüyü daralt"), this);
  toggle_->setColor(kLabelGrey);
  header_ = new Header(this, toggle_);
  column->addWidget(header_);
  column->addSpacing(22);

  // Only the entry list scrolls, so header and footer stay put when there are more entries than
  // fit.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  list_ = new QWidget;
  list_->setAutoFillBackground(false);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(4);
  // The trailing stretch keeps the entries at the top; setItems inserts each entry before it, at
  // count() - 1.
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  list_->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.08);"));
  column->addSpacing(10);
  column->addWidget(divider);
  column->addSpacing(10);

  footer_ = new Footer(this);
  column->addWidget(footer_);
  // A default title until the real owner or staff footer is set.
  footer_->setOwner(QStringLiteral("İşletmem"));
}

void Sidebar::setItems(const std::vector<VisibleNavItem>& items) {
  // The list is rebuilt only if the count changed or any position has a different branch or label;
  // otherwise the existing widgets stay, with their hover state.
  bool same = items.size() == entries_.size();
  for (std::size_t i = 0; same && i < items.size(); ++i)
    same = entries_[i]->branch() == items[i].branch && entries_[i]->label() == items[i].item.label;
  if (same) return;
  for (SidebarEntry* entry : entries_) {
    listLayout_->removeWidget(entry);
    entry->hide();
    // deleteLater rather than delete keeps each old entry valid until the event loop is back, in
    // case it is still handling an event.
    entry->deleteLater();
  }
  entries_.clear();
  for (const VisibleNavItem& item : items) {
    auto* entry = new SidebarEntry(item, this, list_);
    // New entries take the current selection and collapsed tooltip here, because setCurrent and
    // applyCollapsedLook only reach entries that already exist.
    entry->setSelected(item.branch == current_);
    entry->setToolTip(collapsed_ ? item.item.label : QString());
    listLayout_->insertWidget(listLayout_->count() - 1, entry);
    entries_.push_back(entry);
  }
}

void Sidebar::setCurrent(int branch) {
  current_ = branch;
  for (SidebarEntry* entry : entries_) entry->setSelected(entry->branch() == branch);
}

void Sidebar::setCollapsed(bool collapsed, bool animate) {
  // Same state and no animation running: the width is set to its target again, and restyling and
  // animation are skipped.
  if (collapsed == collapsed_ && !(widthAnimation_ && widthAnimation_->state() == QAbstractAnimation::Running)) {
    setFixedWidth(collapsed ? kCollapsedWidth : kExpandedWidth);
    return;
  }
  collapsed_ = collapsed;
  // Tooltips, toggle icon and footer switch at the start, so entries stop drawing labels as soon
  // as the width begins to shrink.
  applyCollapsedLook();
  const int target = collapsed ? kCollapsedWidth : kExpandedWidth;
  // A running animation is stopped and replaced, so reversing midway starts from the current
  // width.
  if (widthAnimation_) {
    widthAnimation_->stop();
    widthAnimation_->deleteLater();
    widthAnimation_ = nullptr;
  }
  // A hidden sidebar snaps, as there is nothing on screen to animate.
  if (!animate || !isVisible()) {
    setFixedWidth(target);
    return;
  }
  auto* animation = new QVariantAnimation(this);
  widthAnimation_ = animation;
  animation->setStartValue(width());
  animation->setEndValue(target);
  animation->setDuration(kAnimationMs);
  animation->setEasingCurve(kit::easeInOut());
  QObject::connect(animation, &QVariantAnimation::valueChanged, this,
                   [this](const QVariant& v) { setFixedWidth(v.toInt()); });
  // The pointer is cleared only if it still names this animation, so a newer one is never
  // forgotten.
  QObject::connect(animation, &QVariantAnimation::finished, this, [this, animation] {
    if (widthAnimation_ == animation) widthAnimation_ = nullptr;
    animation->deleteLater();
  });
  animation->start();
}

void Sidebar::applyCollapsedLook() {
  toggle_->setIcon(collapsed_ ? NavIcon::MenuOpen : NavIcon::Menu,
                   collapsed_ ? QStringLiteral("Menüyü genişlet") : QStringLiteral("Menüyü daralt"));
  for (SidebarEntry* entry : entries_) {
    entry->setToolTip(collapsed_ ? entry->label() : QString());
    entry->update();
  }
  header_->place();
  footer_->refresh();
}

void Sidebar::setAccent(const QColor& accent, const QColor& onAccent) {
  // An unchanged pair costs no repaint.
  if (accent_ == accent && onAccent_ == onAccent) return;
  accent_ = accent;
  onAccent_ = onAccent;
  update();
  for (SidebarEntry* entry : entries_) entry->update();
  footer_->update();
}

void Sidebar::setOwnerFooter(const QString& businessName) {
  footer_->setOwner(businessName);
}
void Sidebar::setOwnerLogo(const QImage& logo) {
  footer_->setLogo(logo);
}
bool Sidebar::hasOwnerLogo() const {
  return footer_->hasLogo();
}
void Sidebar::setStaffFooter(const QString& staffName) {
  footer_->setStaff(staffName);
}

void Sidebar::setOnToggle(std::function<void()> onToggle) {
  toggle_->setOnClick(std::move(onToggle));
}

void Sidebar::setOnSignOut(std::function<void()> onSignOut) {
  footer_->setOnSignOut(std::move(onSignOut));
}

ShellIconButton* Sidebar::signOutButton() const {
  return footer_->signOut();
}
QString Sidebar::footerTitle() const {
  return footer_->title();
}
QString Sidebar::footerCaption() const {
  return footer_->caption();
}

void Sidebar::select(int branch) {
  // The copy keeps the callable alive even if it reassigns onSelect_ while running.
  const auto onSelect = onSelect_;
  if (branch != current_ && isVisible()) {
    // The click shows at once: the new section's page is built after this paint.
    setCurrent(branch);
    repaint();
  }
  // The callback runs even when the branch was already current, through kit::invokeSafely under
  // the label "sidebar entry".
  kit::invokeSafely(
      [&] {
        if (onSelect) onSelect(branch);
      },
      "sidebar entry");
}

void Sidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The dark fill is painted here; the scroll viewport and the list leave autofill off, so it
  // shows through behind the entries.
  p.fillRect(rect(), QColor::fromRgba(kBackground));
}

}  // namespace zentrova::shell
