/*
 * Builds the dashboard's header: a title and subtitle, a customer search field with a box of
 * matches, a notification bell with a count badge, and a profile chip that opens an account menu.
 * On a wide page the controls sit beside the titles, or under them when too narrow. On a narrow
 * page only the search shows, in a slot that is opened and closed through the shared live value
 * from `mobileSearchExpanded`. The search field rebuilds its matches whenever the text, the
 * customer list or the amount masking changes. It also watches the whole application's events to
 * handle its keys, presses outside it and the moves of its containers. A theme picked in the
 * account menu marks the window, so the chip built for the new theme opens the menu again once it
 * is shown.
 */
#include "features/dashboard/presentation/dashboard_header.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <exception>

#include "core/data/error_text.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/lock_button_slot.h"
#include "core/kit/reflow_grid.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/services/privacy_mode.h"
#include "core/shell/shell_add_actions.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// The most matches `refresh` asks `searchCustomers` for; further matching customers are never
// listed.
constexpr int kSearchLimit = 5;
// The matches box: at least the field's width, as wide as its names where the window has room,
// a margin from the window's edge.
constexpr int kResultsInset = 8;

// A label at `px` pixels in the palette's placeholder colour, so it follows theme switches without
// its own style sheet.
QLabel* greyLabel(const QString& text, qreal px, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  label->setFont(kit::fontPx(label->font(), px));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// An empty builder means that screen was not supplied, and the menu choice then does nothing.
void openScreen(QWidget* from, const PageBuilder& builder) {
  if (builder) openDetailScreen(from, builder);
}

}  // namespace

// A function-local static, so every header shares one live value, created false on the first call;
// the narrow header subscribes to it and the mobile toggle sets it.
state::LivePtr<bool> mobileSearchExpanded() {
  static const state::LivePtr<bool> expanded = state::Live<bool>::create(false);
  return expanded;
}

// `refresh` shows the matches box only when this is not empty, so a query of only spaces keeps the
// box hidden.
QString customerSearchText(const QString& query) { return foldForSearch(query.trimmed()); }

// Matches keep the order of `customers`, and the result points into that list, so the caller must
// keep the list alive and unchanged while it uses them. For example, with limit 5 and twelve
// matching names, only the first five in list order are returned.
std::vector<const Customer*> searchCustomers(const CustomerList& customers, const QString& query, int limit) {
  std::vector<const Customer*> out;
  const FoldedQuery text(query.trimmed());
  if (text.isEmpty()) return out;
  for (const Customer& c : customers) {
    if (!text.matches(c.name)) continue;
    out.push_back(&c);
    if (static_cast<int>(out.size()) >= limit) break;  // the rest is never shown
  }
  return out;
}

// Zero or less gives an empty text, which `paintEvent` takes as no badge; 1 to 9 are shown as
// counts, and 10 or more show as "9+", so 4 overdue plus 7 unread gives "9+".
QString notificationBadgeText(int count) {
  if (count <= 0) return {};
  return count >= 10 ? QStringLiteral("9+") : Formatters::count(count);
}

// Converted to local time first, so a sign-in stored in another zone shows the user's own clock
// time before the date.
QString formatLastSignIn(const QDateTime& time) {
  const QDateTime local = time.toLocalTime();
  return local.toString(QStringLiteral("HH:mm")) + QStringLiteral(" • ") + Formatters::dateOnly(local);
}

// --- search ---

CustomerSearchField::CustomerSearchField(const DashboardServices& services, bool floating, QWidget* parent)
    : QWidget(parent), services_(services), floating_(floating) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  input_ = new QLineEdit(this);
  input_->setPlaceholderText(QStringLiteral("Müşteri ara..."));
  input_->addAction(glyphIcon(Glyph::Search, QPalette::PlaceholderText), QLineEdit::LeadingPosition);
  input_->setClearButtonEnabled(true);
  input_->setMinimumHeight(40);
  input_->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 10px; padding: 0 8px; background: %1; }")
                            .arg(kit::colorsOf(this).neutralFill.name(QColor::HexArgb)));
  column->addWidget(input_);
  results_ = new QFrame(this);
  results_->setProperty("card", true);
  auto* rows = new QVBoxLayout(results_);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(0);
  results_->hide();
  // The floating box is left out of the column: `refresh` moves it onto the window, so it lies
  // over the page instead of pushing the content below the field down.
  if (floating_)
    results_->setAttribute(Qt::WA_StyledBackground);
  else
    column->addWidget(results_);
  // Any edit clears both the dismissal and the keyboard's current row before the rows are rebuilt
  // for the new text.
  connect(input_, &QLineEdit::textChanged, this, [this] {
    dismissed_ = false;
    current_ = -1;
    refresh();
  });
  // A press anywhere else closes the matches; the field keeps its text.
  qApp->installEventFilter(this);
  // A change of the masking or of the customer list rebuilds the rows, so the balances and matches
  // shown follow the live data.
  for (const auto& live : {services_.data.amountsMasked}) subscriptions_.push_back(live->subscribe([this](const bool&) { refresh(); }));
  subscriptions_.push_back(services_.data.customers->subscribe([this](const auto&) { refresh(); }));
}

void CustomerSearchField::refresh() {
  if (!results_) return;  // a sweep of the window's overlays took the box
  const auto& async = services_.data.customers->get();
  // `matches_` points into `matchedFrom_`, so this list must stay untouched until the next refresh
  // replaces both.
  matchedFrom_ = dataOrEmpty(async);
  matches_ = searchCustomers(matchedFrom_, input_->text(), kSearchLimit);
  // Keeps the keyboard's row inside the new matches: with row 3 marked and only two matches left
  // it becomes 1, and with no matches it becomes -1, so nothing is marked.
  current_ = std::min(current_, static_cast<int>(matches_.size()) - 1);
  // Emptied before the old rows are deleted, so `setCurrent` never tints a row that is going away.
  rows_.clear();
  QLayout* rows = results_->layout();
  while (QLayoutItem* item = rows->takeAt(0)) {
    // A chosen row is still in its click: it goes later, out of sight at once.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  // The rows are already removed, so when the box is hidden for an empty query or a dismissal, no
  // stale rows remain to show later.
  if (customerSearchText(input_->text()).isEmpty() || dismissed_) {
    results_->hide();
    return;
  }
  // Moved onto the window the first time it shows, or after the field lands in another window, and
  // marked as a window overlay; that is why an overlay sweep can delete it, which the check at the
  // top guards.
  if (floating_ && results_->parentWidget() != window()) {
    results_->setParent(window());
    markWindowOverlay(results_);
  }
  // The single "no match" label is named like a match's name, so `shownNames` reports it as well.
  if (matches_.empty()) {
    QLabel* none = greyLabel(QStringLiteral("Eşleşen müşteri yok"), 13, results_);
    none->setObjectName(QStringLiteral("name"));
    none->setContentsMargins(12, 10, 12, 10);
    rows->addWidget(none);
  }
  const bool masked = services_.data.amountsMasked->get();
  for (std::size_t i = 0; i < matches_.size(); ++i) {
    const Customer& c = *matches_[i];
    // A divider goes between rows, never above the first.
    if (i > 0) rows->addWidget(kit::makeDivider(results_));
    auto* row = new ClickableRow(results_, 6);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    auto* avatar = new InitialAvatar(26, row);
    avatar->setName(c.name);
    line->addWidget(avatar);
    QLabel* name = plainLabel(c.name, row);
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(c.name);
    line->addWidget(name, 1);
    QLabel* balance = plainLabel(maskedCurrency(masked, c.balance), row);
    balance->setObjectName(QStringLiteral("balance"));
    balance->setFont(kit::fontPx(balance->font(), 13, QFont::Bold));
    // A positive balance is shown in red; zero or a negative balance is shown in green.
    balance->setStyleSheet(QStringLiteral("color: %1").arg((c.balance > 0 ? dash::kRed700 : dash::kGreen700).name()));
    line->addWidget(balance);
    const int index = static_cast<int>(i);
    // Only the index is captured; `choose` checks it against the matches of the moment the row is
    // clicked.
    row->setOnClick([this, index] { choose(index); });
    // The mouse's: the keyboard stays in the field and chooses with the arrows.
    row->setFocusPolicy(Qt::NoFocus);
    rows->addWidget(row);
    rows_.push_back(row);
  }
  // Marks the clamped row among the new rows, or clears every mark when it is -1.
  setCurrent(current_);
  results_->show();
  if (floating_) {
    // New rows show only later on their own; the height is measured now.
    for (int i = 0; i < rows->count(); ++i)
      if (QWidget* w = rows->itemAt(i)->widget()) w->show();
    // Laid out now, so the size hint that `placeResults` reads already counts the new rows.
    results_->layout()->activate();
    placeResults();
    // Raised above the window's other children, which the floating box now shares as its siblings.
    results_->raise();
  }
}

void CustomerSearchField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The chosen match's mark takes the colours of a theme switched while it shows.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) setCurrent(current_);
}

// Installed on the application, so it sees the events of every object; it hands each event on to
// the base class unless the field handled a key, so presses elsewhere still reach their widgets.
bool CustomerSearchField::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched == input_) {
        // A match opened from here builds a page: nothing it throws leaves the filter.
        bool held = false;
        kit::invokeSafely([&] { held = handleKey(static_cast<QKeyEvent*>(event)); }, "dashboard search key");
        if (held) return true;
      }
      break;
    case QEvent::MouseButtonPress:
      // Where it lands on screen: a press that a widget passes on to its parents is one press.
      if (watched->isWidgetType()) {
        // What the press lands on, so a dialog or menu lying over the field is not the field.
        const QWidget* hit = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // True when the press lands on `w` or inside it; a press over no widget of this
        // application counts as outside both the field and the box, so it closes the matches.
        const auto under = [hit](const QWidget* w) { return hit && w && (hit == w || w->isAncestorOf(hit)); };
        if (under(input_)) {
          if (dismissed_) {
            // Back into the field: its matches again.
            dismissed_ = false;
            kit::invokeSafely([this] { refresh(); }, "dashboard search");
          }
        } else if (results_ && results_->isVisible() && !under(results_)) {
          dismiss();
        }
      }
      break;
    case QEvent::FocusIn:
      if (watched == input_ && dismissed_) {
        dismissed_ = false;
        kit::invokeSafely([this] { refresh(); }, "dashboard search");
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
      // The floating box belongs to the window, not to the field, so it does not move with it on
      // its own; a move or resize of any container of the field places it again.
      if (auto* w = qobject_cast<QWidget*>(watched);
          floating_ && results_ && results_->isVisible() && w && w->isAncestorOf(this))
        placeResults();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// Returns whether the key was used; any modifier other than the keypad's leaves the key to the
// field, so shortcuts such as Ctrl with an arrow key still work there.
bool CustomerSearchField::handleKey(QKeyEvent* event) {
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  const int count = static_cast<int>(matches_.size());
  const bool shown = results_ && results_->isVisible();
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
      if (!shown && dismissed_ && count > 0) {
        // Closed by a press elsewhere: the arrows bring the matches back.
        dismissed_ = false;
        refresh();
      } else if (shown && count > 0) {
        // Stops at both ends: Down on the last row stays there, and Up with nothing marked (-1)
        // goes to row 0 through the `std::max`.
        setCurrent(event->key() == Qt::Key_Down ? std::min(current_ + 1, count - 1) : std::max(current_ - 1, 0));
      }
      // Held by the field while it has text: the page under it does not scroll.
      return !input_->text().isEmpty();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // With the box hidden, Return and Enter are left to the field and the page.
      if (!shown) return false;
      if (current_ >= 0) choose(current_);
      else if (count == 1) choose(0);
      else if (count > 1) setCurrent(0);  // several: Return goes into the list, it opens nobody
      return true;
    case Qt::Key_Escape:
      // The innermost first: the open matches close (the text stays), then the text goes.
      if (shown) dismiss();
      else if (!input_->text().isEmpty()) input_->clear();
      else return false;
      return true;
    default:
      return false;
  }
}

// The highlight colour at 14% opacity fills the marked row and the full colour outlines it; every
// other row loses its tint, and -1 clears them all.
void CustomerSearchField::setCurrent(int row) {
  current_ = row;
  const QColor mark = palette().color(QPalette::Highlight);
  QColor fill = mark;
  fill.setAlphaF(0.14f);
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i]) {
      if (static_cast<int>(i) == row) rows_[i]->setTint(fill, mark);
      else rows_[i]->setTint(std::nullopt);
    }
}

// Only hides the box: the text and the matches stay, and `dismissed_` keeps `refresh` from showing
// the box until the field is pressed or focused, an arrow key is pressed, or the text changes.
void CustomerSearchField::dismiss() {
  dismissed_ = true;
  if (results_) results_->hide();
}

CustomerSearchField::~CustomerSearchField() {
  // A floating box lives on the window, not on this field.
  if (floating_ && results_) delete results_.data();
}

void CustomerSearchField::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Leaving the page takes the floating matches along.
  if (floating_ && results_) results_->hide();
}

void CustomerSearchField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The box follows the field when the page scrolls or the window resizes: the application's
  // filter hears every container between them.
  if (floating_) refresh();
}

// Example: in a window 1000 wide, a 280-wide field at x 600 and names needing 450 give room
// max(280, 984) = 984, width clamp(450, 280, 984) = 450 and x max(8, min(600, 1000 - 8 - 450)) =
// 542, so the box shifts 58 left to keep its margin.
void CustomerSearchField::placeResults() {
  QWidget* host = window();
  // Under the field and lined up with it, as wide as the names need (never narrower than the
  // field); moved left only as far as the window's right edge asks.
  const QPoint below = input_->mapTo(host, QPoint(0, input_->height() + 6));
  const int room = std::max(input_->width(), host->width() - 2 * kResultsInset);
  const int w = std::clamp(results_->layout()->sizeHint().width(), input_->width(), room);
  const int x = std::max(kResultsInset, std::min(below.x(), host->width() - kResultsInset - w));
  // A layout whose height depends on its width gets its height for the chosen width; any other
  // layout gets the height of its size hint.
  const int h = results_->layout()->hasHeightForWidth() ? results_->layout()->heightForWidth(w)
                                                       : results_->layout()->sizeHint().height();
  results_->setGeometry(x, below.y(), w, h);
}

// Empty while the box is hidden; otherwise the texts of every label named "name", including the
// "no match" label, except those with the "gone" property set.
QStringList CustomerSearchField::shownNames() const {
  QStringList out;
  if (results_->isHidden()) return out;
  for (QLabel* l : results_->findChildren<QLabel*>(QStringLiteral("name")))
    if (!l->property("gone").toBool()) out << l->text();
  return out;
}

QStringList CustomerSearchField::shownBalances() const {
  QStringList out;
  // The balance labels of the rows in the box, in the order of its children.
  for (QLabel* l : results_->findChildren<QLabel*>(QStringLiteral("balance"))) out << l->text();
  return out;
}

// An index outside the current matches does nothing. The id is read before the text is cleared,
// because clearing fires `textChanged`, whose `refresh` rebuilds `matches_` and leaves the chosen
// pointer no longer among them.
void CustomerSearchField::choose(int row) {
  if (row < 0 || row >= static_cast<int>(matches_.size())) return;
  const QString id = matches_[static_cast<std::size_t>(row)]->id;
  input_->clear();
  input_->clearFocus();
  pushCustomerStatement(services_, id);
}

// --- bell ---

NotificationsButton::NotificationsButton(const DashboardServices& services, QWidget* parent)
    : QAbstractButton(parent), services_(services) {
  setToolTip(QStringLiteral("Bildirimler"));
  setAccessibleName(QStringLiteral("Bildirimler"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The panel opens only when its hook is supplied, and anything it throws is caught inside
  // `invokeSafely`.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (services_.hooks.notificationPanel)
      kit::invokeSafely([this] { services_.hooks.notificationPanel(this); }, "notification panel");
  });
  // Either count changing repaints the badge for their sum.
  subscriptions_.push_back(services_.data.overdueCount->subscribe([this](const int&) { refresh(); }));
  subscriptions_.push_back(services_.data.unreadNotifications->subscribe([this](const int&) { refresh(); }));
  refresh();
}

void NotificationsButton::refresh() {
  // The badge counts overdue debts and unread notifications together: 4 overdue and 7 unread give
  // 11, shown as "9+".
  badge_ = notificationBadgeText(services_.data.overdueCount->get() + services_.data.unreadNotifications->get());
  update();
}

QSize NotificationsButton::sizeHint() const { return QSize(40, 40); }

void NotificationsButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGlyph(p, Glyph::Notifications, paintRoundHover(p, this), kit::colorsOf(this).neutralText);
  if (badge_.isEmpty()) return;
  const QFont f = kit::fontPx(font(), 10, QFont::Bold);
  // At least 16 wide, so a single digit still gets a round badge; longer texts get their width
  // plus 8.
  const qreal w = std::max<qreal>(16, QFontMetricsF(f).horizontalAdvance(badge_) + 8);
  // Its right edge lies 6 from the button's right edge and its top lies 2 from the button's top,
  // so it overlaps the bell's upper corner.
  const QRectF badge(width() - 6 - w, 6 - 4, w, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(dash::kRed);
  p.drawRoundedRect(badge, 8, 8);
  p.setPen(Qt::white);
  p.setFont(f);
  p.drawText(badge, Qt::AlignCenter, badge_);
}

// --- profile chip and account menu ---

namespace {
// Set on the window while a theme chosen in the account menu rebuilds the page.
constexpr char kReopenMenuProperty[] = "reopenAccountMenu";
}  // namespace

// Compact shows only the avatar in a more rounded row; the full chip adds a tinted background, the
// name, a caption and a chevron.
ProfileChip::ProfileChip(const DashboardServices& services, bool compact, QWidget* parent)
    : ClickableRow(parent, compact ? 15 : 12), services_(services), compact_(compact) {
  setToolTip(QStringLiteral("Hesap"));
  setAccessibleName(QStringLiteral("Hesap"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(compact ? 2 : 8, compact ? 2 : 6, compact ? 2 : 10, compact ? 2 : 6);
  row->setSpacing(10);
  avatar_ = new InitialAvatar(compact ? 30 : 34, this);
  row->addWidget(avatar_);
  if (!compact) {
    setTint(kit::colorsOf(this).neutralFill);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    nameLabel_ = plainLabel(QString(), this);
    nameLabel_->setFont(kit::fontPx(nameLabel_->font(), 14, QFont::DemiBold));
    nameLabel_->setMaximumWidth(180);
    texts->addWidget(nameLabel_);
    texts->addWidget(greyLabel(QStringLiteral("Esnaf Hesabı"), 11, this));
    row->addLayout(texts);
    row->addWidget(new IconBadge(Glyph::ExpandMore, kit::colorsOf(this).neutralText, 20, IconBadge::Shape::Plain, this));
  }
  setOnClick([this] { openAccountMenu(); });
  subscription_ = services_.data.businessProfile->subscribe([this](const auto&) { refresh(); });
  refresh();
}

QString ProfileChip::initial() const { return avatar_->initial(); }

void ProfileChip::refresh() {
  const auto& profile = services_.data.businessProfile->get();
  const BusinessProfile* p = profile.valueOrNull();
  // The stored name is used only when it is not blank after trimming; otherwise, or with no
  // profile, a fixed default name shows.
  name_ = p && !p->businessName.trimmed().isEmpty() ? p->businessName : QStringLiteral("İşletmem");
  avatar_->setName(name_);
  avatar_->setColor(palette().color(QPalette::Highlight));
  if (nameLabel_) nameLabel_->setText(nameLabel_->fontMetrics().elidedText(name_, Qt::ElideRight, 180));
  const QString url = p && p->logoUrl ? *p->logoUrl : QString();
  // The logo is fetched again only when its address changes; a profile update with the same
  // address keeps the image it has.
  if (url == logoUrl_) return;
  logoUrl_ = url;
  // The old image is cleared before the new one loads, so the avatar shows the initial meanwhile,
  // and also when the address is empty.
  logo_ = QPixmap();
  avatar_->setLogo(logo_);
  if (url.isEmpty() || !services_.loadLogo) return;
  services_.loadLogo(url, this, [this, url](const QByteArray& bytes) {
    // A reply that arrives after the address has changed again is dropped; empty bytes or data
    // that does not decode leave the initial in place.
    if (url != logoUrl_) return;
    QPixmap pix;
    if (!bytes.isEmpty() && pix.loadFromData(bytes)) {
      logo_ = pix;
      avatar_->setLogo(pix);
    }
  });
}

namespace {

// One entry of the account menu: icon, title, description and a chevron, 48 pixels high.
QWidgetAction* menuEntry(QMenu* menu, AnyIcon icon, const QString& title, const QString& description,
                         const QString& value, const QColor& colour, std::function<void(const QString&)> choose) {
  // The row's click and the action's trigger, which the keyboard fires, both pass `value` to
  // `choose`; the click closes the menu first. An invalid `colour` leaves the icon in the neutral
  // text colour and the title in its default colour.
  auto* action = new QWidgetAction(menu);
  action->setData(value);
  action->setText(title);
  auto* row = new ClickableRow(menu, 8);
  row->setFixedHeight(48);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 4, 12, 4);
  line->setSpacing(12);
  const QColor iconColour = colour.isValid() ? colour : kit::colorsOf(menu).neutralText;
  line->addWidget(new IconBadge(icon, iconColour, 22, IconBadge::Shape::Tile, row));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  QLabel* t = plainLabel(title, row);
  t->setFont(kit::fontPx(t->font(), 14, QFont::DemiBold));
  if (colour.isValid()) t->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
  texts->addWidget(t);
  QLabel* d = greyLabel(description, 11.5, row);
  d->setMinimumWidth(0);
  d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(d);
  line->addLayout(texts, 1);
  line->addWidget(new IconBadge(Glyph::ChevronRight, kit::colorsOf(menu).neutralText, 18, IconBadge::Shape::Plain, row));
  row->setOnClick([menu, value, choose] {
    menu->close();
    choose(value);
  });
  action->setDefaultWidget(row);
  QObject::connect(action, &QAction::triggered, menu, [value, choose] { choose(value); });
  menu->addAction(action);
  return action;
}

// The theme row's two segments: Left and Right move between them (the menu would take them as
// Up and Down); Up and Down go on to the menu's other rows.
class SegmentArrows : public QObject {
 public:
  SegmentArrows(QWidget* sun, QWidget* moon) : QObject(sun), sun_(sun), moon_(moon) {
    sun->installEventFilter(this);
    moon->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    QWidget* to = key == Qt::Key_Left ? sun_.data() : moon_.data();
    if (to && to != watched) to->setFocus(Qt::TabFocusReason);
    return true;
  }

 private:
  QPointer<QWidget> sun_;
  QPointer<QWidget> moon_;
};

}  // namespace

// A new menu is built for each opening from the current name, logo, user and theme;
// `openAccountMenu` makes it delete itself on close.
QMenu* ProfileChip::buildAccountMenu() {
  auto* menu = new QMenu(this);
  menu->setToolTip(QStringLiteral("Hesap"));
  // Wide enough for the longest description ("Hesabınızdan güvenli şekilde çıkış yapın").
  menu->setMinimumWidth(350);
  menu->setMaximumWidth(380);
  const auth::AuthState user = services_.currentUser ? services_.currentUser() : auth::AuthState();

  // The identity block.
  auto* identity = new QWidgetAction(menu);
  auto* block = new QWidget(menu);
  auto* row = new QHBoxLayout(block);
  row->setContentsMargins(14, 12, 14, 10);
  row->setSpacing(12);
  auto* big = new InitialAvatar(48, block);
  big->setName(name_);
  big->setColor(palette().color(QPalette::Highlight));
  if (!logo_.isNull()) big->setLogo(logo_);
  row->addWidget(big);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* nameRow = new QHBoxLayout;
  QLabel* name = plainLabel(QString(), block);
  name->setFont(kit::fontPx(name->font(), 15, QFont::Bold));
  name->setText(name->fontMetrics().elidedText(name_, Qt::ElideRight, 170));
  name->setObjectName(QStringLiteral("identityName"));
  nameRow->addWidget(name);
  QLabel* badge = plainLabel(QStringLiteral("Esnaf Hesabı"), block);
  badge->setStyleSheet(QStringLiteral("color: #2E7D32; background: rgba(67,160,71,0.14); border-radius: 6px; padding: 1px 6px;"));
  badge->setFont(kit::fontPx(badge->font(), 10.5, QFont::DemiBold));
  nameRow->addWidget(badge);
  nameRow->addStretch();
  texts->addLayout(nameRow);
  // The last-sign-in line shows only for a user whose sign-in time is valid.
  if (user && user->lastSignInTime().isValid()) {
    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(5);
    // A green dot: the account is the one signed in now.
    const qreal dpr = block->devicePixelRatioF();
    // Drawn at the screen's pixel ratio, so the 8-pixel dot stays sharp on high-density displays.
    QPixmap dotPicture(QSize(8, 8) * dpr);
    dotPicture.setDevicePixelRatio(dpr);
    dotPicture.fill(Qt::transparent);
    {
      QPainter p(&dotPicture);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x43, 0xA0, 0x47));
      p.drawEllipse(QRectF(0, 0, 8, 8));
    }
    auto* dot = new QLabel(block);
    dot->setObjectName(QStringLiteral("lastSignInDot"));
    dot->setPixmap(dotPicture);
    dot->setFixedSize(8, 8);
    lastRow->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel* last = greyLabel(QStringLiteral("Son giriş: ") + formatLastSignIn(user->lastSignInTime()), 11.5, block);
    last->setObjectName(QStringLiteral("lastSignIn"));
    lastRow->addWidget(last, 1);
    texts->addLayout(lastRow);
  }
  row->addLayout(texts, 1);
  identity->setDefaultWidget(block);
  menu->addAction(identity);
  menu->addSeparator();

  // Holds the chip only through a `QPointer`, so a choice made after the chip was destroyed does
  // nothing.
  auto choose = [self = QPointer<ProfileChip>(this)](const QString& value) {
    if (self) self->choose(value);
  };
  menuEntry(menu, DashIcon::Store, QStringLiteral("İşletme Bilgileri"), QStringLiteral("Firma bilgilerinizi görüntüleyin"),
            QStringLiteral("business"), {}, choose);
  menuEntry(menu, Glyph::Groups, QStringLiteral("Kullanıcılar & Yetkiler"), QStringLiteral("Kullanıcıları yönetin"),
            QStringLiteral("staff"), {}, choose);
  menu->addSeparator();
  menuEntry(menu, Glyph::Notifications, QStringLiteral("Bildirimler"), QStringLiteral("Bildirim tercihlerinizi düzenleyin"),
            QStringLiteral("notifications"), {}, choose);
  menuEntry(menu, Glyph::Tune, QStringLiteral("Ayarlar"), QStringLiteral("Genel ayarları düzenleyin"),
            QStringLiteral("settings"), {}, choose);
  menu->addSeparator();
  menuEntry(menu, Glyph::HeadsetMic, QStringLiteral("Yardım Merkezi"), QStringLiteral("Sık sorulan sorular ve destek"),
            QStringLiteral("help"), {}, choose);
  menuEntry(menu, Glyph::Mail, QStringLiteral("Geri Bildirim Gönder"), QStringLiteral("Öneri ve görüşlerinizi iletin"),
            QStringLiteral("feedback"), {}, choose);
  // The admin entry needs both the check hook and a yes for the signed-in user's email.
  if (user && services_.isAdministrator && services_.isAdministrator(user->email()))
    menuEntry(menu, Glyph::Shield, QStringLiteral("Geri Bildirim Paneli"),
              QStringLiteral("Tüm işletmelerden gelen mesajlar (admin)"), QStringLiteral("admin_feedback"), {}, choose);
  menu->addSeparator();

  // The theme row: not a choice, so the menu stays open.
  auto* themeAction = new QWidgetAction(menu);
  auto* themeRow = new QWidget(menu);
  auto* line = new QHBoxLayout(themeRow);
  line->setContentsMargins(14, 6, 14, 6);
  line->setSpacing(12);
  line->addWidget(new IconBadge(DashIcon::Sun, kit::colorsOf(menu).neutralText, 22, IconBadge::Shape::Tile, themeRow));
  auto* themeTexts = new QVBoxLayout;
  themeTexts->setSpacing(0);
  QLabel* themeTitle = plainLabel(QStringLiteral("Tema"), themeRow);
  themeTitle->setFont(kit::fontPx(themeTitle->font(), 14, QFont::DemiBold));
  themeTexts->addWidget(themeTitle);
  // The segment matching this mode starts checked, tinted and in the highlight colour; the other
  // stays grey.
  const bool dark = services_.data.themeMode->get() == theme::ThemeMode::Dark;
  QLabel* modeText = greyLabel(dark ? QStringLiteral("Koyu tema") : QStringLiteral("Açık tema"), 11.5, themeRow);
  modeText->setObjectName(QStringLiteral("themeModeText"));
  themeTexts->addWidget(modeText);
  line->addLayout(themeTexts, 1);
  auto* segments = new QWidget(themeRow);
  segments->setObjectName(QStringLiteral("themeToggle"));
  auto* segRow = new QHBoxLayout(segments);
  segRow->setContentsMargins(2, 2, 2, 2);
  segRow->setSpacing(2);
  const QColor primary = palette().color(QPalette::Highlight);
  ClickableRow* pair[2] = {nullptr, nullptr};
  // Sun first, then moon, so `pair[0]` is the sun and `pair[1]` the moon, the order
  // `SegmentArrows` and the focus proxy assume.
  for (const bool moon : {false, true}) {
    auto* seg = new ClickableRow(segments, 8);
    pair[moon ? 1 : 0] = seg;
    seg->setObjectName(moon ? QStringLiteral("moon") : QStringLiteral("sun"));
    seg->setToolTip(moon ? QStringLiteral("Koyu tema") : QStringLiteral("Açık tema"));
    seg->setFixedSize(34, 28);
    const bool selected = moon == dark;
    seg->setCheckable(true);
    seg->setChecked(selected);
    if (selected) seg->setTint(kit::withAlpha(primary, 0.12));
    auto* segLine = new QHBoxLayout(seg);
    segLine->setContentsMargins(7, 4, 7, 4);
    segLine->addWidget(new IconBadge(moon ? AnyIcon(DashIcon::Moon) : AnyIcon(DashIcon::Sun), selected ? primary : dash::kGrey,
                                     20, IconBadge::Shape::Plain, seg));
    seg->setOnClick([this, moon, modeText] {
      // The switch builds the dashboard, this chip and its menu again: the chip built then
      // opens the menu anew, in the new colours, so it stays open for the user.
      if (moon != kit::isDark(this))
        if (QWidget* w = window()) w->setProperty(kReopenMenuProperty, true);
      if (services_.setThemeMode) services_.setThemeMode(moon ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
      // The caption changes at once, even before the new theme rebuilds anything.
      modeText->setText(moon ? QStringLiteral("Koyu tema") : QStringLiteral("Açık tema"));
    });
    segRow->addWidget(seg);
  }
  segments->setStyleSheet(QStringLiteral("#themeToggle { border: 1px solid %1; border-radius: 10px; }")
                              .arg(kit::colorsOf(menu).neutralBorder.name()));
  line->addWidget(segments);
  // The arrow keys stop on the row like on any other: its focus goes to the theme in use.
  themeRow->setFocusPolicy(Qt::StrongFocus);
  // Keyboard focus entering the row goes to the segment of the theme in use.
  themeRow->setFocusProxy(pair[dark ? 1 : 0]);
  new SegmentArrows(pair[0], pair[1]);
  themeAction->setDefaultWidget(themeRow);
  menu->addAction(themeAction);
  menu->addSeparator();
  menuEntry(menu, DashIcon::Logout, QStringLiteral("Çıkış Yap"), QStringLiteral("Hesabınızdan güvenli şekilde çıkış yapın"),
            QStringLiteral("signout"), dash::kRed700, choose);
  return menu;
}

void ProfileChip::showEvent(QShowEvent* event) {
  ClickableRow::showEvent(event);
  QWidget* w = window();
  if (!w || !w->property(kReopenMenuProperty).toBool()) return;
  // Cleared before the timer is set, so only the first chip shown after the switch reopens the
  // menu, and only once.
  w->setProperty(kReopenMenuProperty, false);
  // Once the new page has laid itself out, so the menu opens under the chip.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) openAccountMenu();
  });
}

void ProfileChip::openAccountMenu() {
  QMenu* menu = buildAccountMenu();
  // Each opening builds a new menu, so the closed one is deleted rather than kept.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(accountMenuOrigin(menu->sizeHint()));
}

// Example: a 200-wide chip and a 350-wide menu give x = -150 in the chip's coordinates, so the
// menu's right edge meets the chip's and its top lies 8 below it.
QPoint ProfileChip::accountMenuOrigin(const QSize& menuSize) const {
  // Right-aligned under the chip: the chip sits at the window's right edge, and a menu opening
  // rightwards would hang outside the window.
  return mapToGlobal(QPoint(width() - menuSize.width(), height() + 8));
}

// A value not listed here does nothing; settings goes through the navigator's route instead of
// opening a screen.
void ProfileChip::choose(const QString& value) {
  const DashboardHooks& h = services_.hooks;
  if (value == QLatin1String("business"))
    openScreen(this, h.businessProfileScreen);
  else if (value == QLatin1String("staff"))
    openScreen(this, h.staffManagementScreen);
  else if (value == QLatin1String("notifications"))
    openScreen(this, h.notificationSettingsScreen);
  else if (value == QLatin1String("settings")) {
    if (services_.navigator.go) services_.navigator.go(QStringLiteral("/settings"));
  } else if (value == QLatin1String("help"))
    openScreen(this, h.helpCenterScreen);
  else if (value == QLatin1String("feedback"))
    openScreen(this, h.feedbackScreen);
  else if (value == QLatin1String("admin_feedback"))
    openScreen(this, h.adminFeedbackScreen);
  else if (value == QLatin1String("signout"))
    confirmSignOut();
}

void ProfileChip::confirmSignOut() {
  // The hook and the messenger are captured by value, not the chip, so the dialog's callback needs
  // nothing from the chip.
  const MessengerKey messenger = services_.messenger;
  auto signOut = services_.signOut;
  openChoiceDialog(this, QStringLiteral("Çıkış Yap"),
                   QStringLiteral("Hesabından çıkış yapmak istediğine emin misin? Tekrar giriş yapman gerekecek."),
                   QStringLiteral("Vazgeç"), QStringLiteral("Çıkış Yap"), true, [signOut, messenger](bool yes) {
                     if (!yes || !signOut) return;
                     // A failed sign-out is reported in a snack bar when a messenger state exists;
                     // otherwise the error is dropped.
                     try {
                       signOut();
                     } catch (...) {
                       if (Messenger* m = messenger.currentState())
                         m->showSnackBar(SnackBar(QStringLiteral("Çıkış yapılamadı: ") + errorText(std::current_exception())));
                     }
                   });
}

// --- header ---

DashboardHeader::DashboardHeader(const DashboardServices& services, bool wide, QWidget* parent)
    : QWidget(parent), services_(services), wide_(wide) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
  row->setSpacing(8);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  QLabel* title = plainLabel(QStringLiteral("Ana Sayfa"), this);
  title->setFont(kit::fontPx(title->font(), 26, QFont::Bold));
  titles->addWidget(title);
  QLabel* subtitle = greyLabel(QStringLiteral("Hoş geldiniz! İşletmenizin güncel durumunu aşağıdan inceleyebilirsiniz."), 13, this);
  subtitle->setWordWrap(true);
  titles->addWidget(subtitle);
  row->addLayout(titles, 1);
  column->addLayout(row);
  // Wide: the search, bell, lock buttons and chip sit in one row of controls beside the titles.
  if (wide) {
    // The controls stand beside the titles while both fit, else under them.
    auto* controls = new QWidget(this);
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    search_ = new CustomerSearchField(services, true, controls);
    search_->setFixedWidth(280);
    line->addWidget(search_, 1, Qt::AlignTop);
    bell_ = new NotificationsButton(services, controls);
    line->addWidget(bell_, 0, Qt::AlignTop);
    for (QWidget* lock : makeLockButtons(controls)) line->addWidget(lock, 0, Qt::AlignTop);
    chip_ = new ProfileChip(services, false, controls);
    line->addWidget(chip_, 0, Qt::AlignTop);
    row->addWidget(controls, 0, Qt::AlignTop | Qt::AlignLeft);
    new BoxDirectionByWidth(this, row, [title, controls](int width) {
      // Side by side only when the width holds the title (counted as at least 260), an 8 gap and
      // the controls: a 180-wide title and 600-wide controls need max(180, 260) + 8 + 600 = 868.
      return width >= std::max(title->sizeHint().width(), 260) + 8 + controls->sizeHint().width();
    });
    return;
  }
  // Narrow: only the search, in its own slot under the titles, created while the shared toggle is
  // open.
  searchSlot_ = new QWidget(this);
  auto* slot = new QVBoxLayout(searchSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  column->addWidget(searchSlot_);
  expanded_ = mobileSearchExpanded()->subscribe([this](const bool&) { refreshSearch(); });
  refreshSearch();
}

// Builds the field when the toggle opens and deletes it when it closes, so each opening starts
// with an empty query; the slot's visibility follows the toggle.
void DashboardHeader::refreshSearch() {
  const bool open = mobileSearchExpanded()->get();
  if (open && !search_) {
    search_ = new CustomerSearchField(services_, false, searchSlot_);
    searchSlot_->layout()->addWidget(search_);
    // Opened by the toggle: ready for typing.
    QPointer<CustomerSearchField> field = search_;
    // Focused on the next turn of the event loop, once the field is laid out and shown; the
    // `QPointer` skips a field already closed by then.
    QTimer::singleShot(0, search_, [field] {
      if (field && field->isVisible()) field->input()->setFocus(Qt::OtherFocusReason);
    });
  } else if (!open && search_) {
    // Closing the search drops its query.
    search_->deleteLater();
    search_ = nullptr;
  }
  searchSlot_->setVisible(open);
}

}  // namespace zentrova
