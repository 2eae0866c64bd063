/*
 * Builds the staff member's home: a top bar with the menu, a greeting, a scan-sound button and
 * sign-out, over a scrolling grid of job tiles and a fallback text. refreshProfile rebuilds the
 * tiles from the active staff profile's permissions whenever that profile changes, and layoutTiles
 * then picks two or four columns from the window width and hands the tiles to TileGrid, which
 * places them by hand. A tile click goes to runAction, which checks the permission again and calls
 * the matching handler from the screen's services. Sign-out asks first, starts the sign-out and
 * moves to the splash route.
 */
#include "features/staff/presentation/staff_home_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/application/active_staff_profile.h"
#include "core/application/session_context.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "core/shell/shell_add_actions.h"
#include "features/staff/presentation/widgets/staff_widgets.h"

namespace zentrova {

namespace {
constexpr int kGap = 16;
constexpr qreal kTileAspect = 1.1;  // width / height

StaffIcon iconOf(StaffHomeAction action) {
  switch (action) {
    case StaffHomeAction::AddDebt:
      return StaffIcon::AddCard;
    case StaffHomeAction::TakePayment:
      return StaffIcon::Payments;
    case StaffHomeAction::MakeSale:
      return StaffIcon::Cart;
    case StaffHomeAction::ScanBarcode:
      break;
  }
  // ScanBarcode and any value outside the listed ones draw the scanner icon.
  return StaffIcon::Scanner;
}

// A glyph-less icon button whose picture is one of the staff icons.
class StaffIconButton : public KitIconButton {
 public:
  StaffIconButton(StaffIcon icon, const QString& tip, QWidget* parent)
      : KitIconButton(Glyph::Menu, tip, false, parent), icon_(icon) {}
  void setStaffIcon(StaffIcon icon) {
    icon_ = icon;
    update();
  }
  StaffIcon staffIconShown() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Replaces the base painting entirely: the staff icon is drawn inside the rectangle
    // paintRoundHover returns, in the neutral text colour.
    paintStaffIcon(p, icon_, paintRoundHover(p, this), kit::colorsOf(this).neutralText);
  }

 private:
  StaffIcon icon_;
};
// Lays its tiles out in equal columns at the tile ratio and takes the height they need.
class TileGrid : public QWidget {
 public:
  explicit TileGrid(QWidget* parent) : QWidget(parent) {}
  void setTiles(std::vector<StaffHomeTileButton*> tiles) {
    tiles_ = std::move(tiles);
    relayout();
  }
  void setColumns(int columns) {
    // No relayout when the count is unchanged; columns_ must stay above zero, as relayout divides
    // by it.
    if (columns_ == columns) return;
    columns_ = columns;
    relayout();
  }
  void relayout() {
    // Example: a 368 px grid with 2 columns gives (368 - 16) / 2 = 176 px tiles, 176 / 1.1 = 160
    // px high; below 80 px the width is held at 80 and a row can run past the grid's width.
    const int tileW = std::max(80, (width() - kGap * (columns_ - 1)) / columns_);
    const int tileH = static_cast<int>(tileW / kTileAspect);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      const int r = static_cast<int>(i) / columns_;
      const int c = static_cast<int>(i) % columns_;
      tiles_[i]->setGeometry(c * (tileW + kGap), r * (tileH + kGap), tileW, tileH);
    }
    // Rows round up: 3 tiles in 2 columns make 2 rows, so the grid is fixed at 2 * 160 + 16 = 336
    // px; with no tiles it collapses to 0 and takes no room above the empty text.
    const int rows = (static_cast<int>(tiles_.size()) + columns_ - 1) / columns_;
    setFixedHeight(rows == 0 ? 0 : rows * tileH + (rows - 1) * kGap);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Tile width follows the grid's width, so every resize places the tiles again.
    relayout();
  }

 private:
  std::vector<StaffHomeTileButton*> tiles_;
  int columns_ = 2;
};

}  // namespace

// --- tile ---

StaffHomeTileButton::StaffHomeTileButton(const StaffHomeTile& tile, QWidget* parent)
    : QAbstractButton(parent), tile_(tile) {
  setText(tile.label);
  setAccessibleName(tile.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize StaffHomeTileButton::sizeHint() const {
  return QSize(176, 160);
}

void StaffHomeTileButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QColor c = tile_.color;
  // Fill strength by state: 0.08 at rest, 0.13 under the mouse, 0.2 while pressed; pressed wins
  // over hover.
  qreal tint = 0.08;
  if (isDown())
    tint = 0.2;
  else if (underMouse())
    tint = 0.13;
  QPainterPath shape;
  shape.addRoundedRect(r, 20, 20);
  p.fillPath(shape, kit::withAlpha(c, tint));
  // Focus is shown only by the border: a stronger colour and 2.5 px instead of 1.2.
  p.setPen(QPen(kit::withAlpha(c, hasFocus() ? 0.9 : 0.35), hasFocus() ? 2.5 : 1.2));
  p.drawPath(shape);
  // The icon circle is 42% of the tile's shorter side, at most 64: a 176 x 160 tile gives r of 174
  // x 158, 0.42 * 158 = 66.4, so 64.
  const qreal circle = std::min(64.0, std::min(r.width(), r.height()) * 0.42);
  // Label size is a tenth of the width, kept between 13 and 18 px: 174 / 10 = 17.4 px.
  const QFont labelFont = kit::fontPx(font(), std::max(13.0, std::min(18.0, r.width() / 10)), QFont::Bold);
  const qreal labelH = QFontMetricsF(labelFont).height() * 1.6;
  // Centres the circle, the 12 px gap and the label box together as one block.
  const qreal top = r.center().y() - (circle + 12 + labelH) / 2;
  const QRectF circleRect(r.center().x() - circle / 2, top, circle, circle);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(circleRect);
  paintStaffIcon(p, iconOf(tile_.action),
                 circleRect.adjusted(circle * 0.24, circle * 0.24, -circle * 0.24, -circle * 0.24), Qt::white);
  p.setFont(labelFont);
  p.setPen(kit::colorsOf(this).strongText);
  p.drawText(QRectF(r.left() + 8, circleRect.bottom() + 12, r.width() - 16, labelH), Qt::AlignHCenter | Qt::AlignTop,
             tile_.label);
}

void StaffHomeTileButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return and Enter click the tile; every other key, Space included, goes to the base class.
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// --- screen ---

StaffHomeScreen::StaffHomeScreen(StaffScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setFixedHeight(64);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  menu_ = new AppMenuButton(bar);
  row->addWidget(menu_);
  title_ = new QLabel(bar);
  // Plain text, so a member's name is never read as markup.
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(kit::fontPx(font(), 22));
  row->addSpacing(8);
  row->addWidget(title_, 1);
  sound_ = new StaffIconButton(StaffIcon::VolumeOff, QStringLiteral("Ses Ayarları"), bar);
  sound_->setOnClick([this] { showSoundSettings(); });
  row->addWidget(sound_);
  signOut_ = new StaffIconButton(StaffIcon::Logout, QStringLiteral("Çıkış Yap"), bar);
  signOut_->setOnClick([this] { signOut(); });
  row->addWidget(signOut_);
  layout->addWidget(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 8, 16, 16);
  grid_ = new TileGrid(body);
  // The counter jobs are what a member comes for: the keyboard starts on the first.
  markKeyboardStart(grid_);
  col->addWidget(grid_);
  empty_ = staffHint(QStringLiteral("Burada senin için bir işlem yok. Sana açılan bölümler menüde."), body);
  empty_->setAlignment(Qt::AlignCenter);
  col->addWidget(empty_);
  col->addStretch();
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);

  // The subscriptions are held in members; the first refreshProfile and refreshSound below fill
  // the screen without waiting for a change.
  profileSubscription_ = services_.session.activeStaffProfile()->subscribe(
      [this](const std::optional<ActiveStaffProfile>&) { refreshProfile(); });
  // Without a scan-sound source there is no subscription and the button stays on the off icon.
  if (services_.scanSound) soundSubscription_ = services_.scanSound->subscribe([this](const bool&) { refreshSound(); });
  refreshProfile();
  refreshSound();
}

StaffHomeScreen::~StaffHomeScreen() = default;

QString StaffHomeScreen::title() const {
  return title_->text();
}

std::vector<StaffHomeAction> StaffHomeScreen::shownActions() const {
  std::vector<StaffHomeAction> actions;
  for (auto* tile : tiles_) actions.push_back(tile->action());
  return actions;
}

bool StaffHomeScreen::menuButtonShown() const {
  return !menu_->isHidden();
}

void StaffHomeScreen::refreshProfile() {
  const auto& profile = services_.session.activeStaffProfile()->get();
  // No active profile gives the plain app title and an empty map, so no tiles.
  title_->setText(profile ? QStringLiteral("Merhaba, ") + profile->name : QStringLiteral("Zentrova"));
  const PermissionMap permissions = profile ? profile->permissions : PermissionMap{};
  // haveTiles_ makes the first call always build; later calls rebuild only when the permission map
  // changed, so a name-only change keeps the tile widgets.
  if (haveTiles_ && permissions == shownFor_) return;
  haveTiles_ = true;
  shownFor_ = permissions;
  // deleteLater removes the old buttons once control returns to the event loop.
  for (auto* tile : tiles_) tile->deleteLater();
  tiles_.clear();
  // Each job needs its own permission: the same check guards the sheet it opens.
  for (const StaffHomeTile& tile : permittedStaffHomeTiles(permissions)) {
    auto* button = new StaffHomeTileButton(tile, grid_);
    const StaffHomeAction action = tile.action;
    connect(button, &QAbstractButton::clicked, this, [this, action] { runAction(action); });
    // Buttons added to an already visible grid need show(); they are placed in layoutTiles below.
    button->show();
    tiles_.push_back(button);
  }
  // Without a job here the text points to the menu, or, when the menu has nothing either, to
  // the owner who grants the sections.
  bool anySection = false;
  // Starts at index 1, so the first staffModules() entry does not count as a section here.
  for (std::size_t i = 1; i < staffModules().size(); ++i) anySection |= isGranted(permissions, staffModules()[i].key);
  empty_->setText(anySection ? QStringLiteral("Burada senin için bir işlem yok. Sana açılan bölümler menüde.")
                             : QStringLiteral("Sana henüz açılmış bir bölüm yok. Bölümlerin açılması için işletme "
                                              "sahibiyle konuş."));
  empty_->setVisible(tiles_.empty());
  // Hands the new buttons to the grid, which places them and sets its height.
  layoutTiles();
}

QString StaffHomeScreen::emptyText() const { return tiles_.empty() ? empty_->text() : QString(); }

void StaffHomeScreen::refreshSound() {
  const bool on = services_.scanSound && services_.scanSound->get();
  static_cast<StaffIconButton*>(sound_)->setStaffIcon(on ? StaffIcon::VolumeUp : StaffIcon::VolumeOff);
}

void StaffHomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTiles();
}

void StaffHomeScreen::layoutTiles() {
  // Decides on the window's width, not this screen's, falling back to its own width only with no
  // window.
  const int windowWidth = window() ? window()->width() : width();
  const bool wide = windowWidth >= kWideMinWidth;
  // In the wide layout the menu button hides and the grid gets four columns.
  menu_->setVisible(!wide);
  columns_ = wide ? 4 : 2;
  auto* grid = static_cast<TileGrid*>(grid_);
  grid->setColumns(columns_);
  grid->setTiles(tiles_);
}

void StaffHomeScreen::runAction(StaffHomeAction action) {
  const auto& profile = services_.session.activeStaffProfile()->get();
  for (const auto& tile : staffHomeTiles()) {
    if (tile.action != action) continue;
    // Rechecks the permission against the profile at click time, so a tile left from an older map
    // does nothing; no profile also means nothing.
    if (!profile || !isGranted(profile->permissions, tile.permission)) return;
    if (auto it = services_.homeActions.find(action); it != services_.homeActions.end() && it->second)
      it->second(this);
    return;
  }
}

void StaffHomeScreen::showSoundSettings() {
  QPointer<StaffHomeScreen> self(this);
  const auto scanSound = services_.scanSound;
  const auto setScanSound = services_.setScanSound;
  openSheet(this, [scanSound, setScanSound]() -> QWidget* {
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new SheetHeader(QStringLiteral("Ses Ayarları"), nullptr, content));
    auto* row = new QHBoxLayout;
    row->addWidget(new StaffIconView(StaffIcon::VolumeUp, 24, std::nullopt, content));
    row->addSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->addWidget(staffHeading(QStringLiteral("Okutunca Bip Sesi"), 15, content));
    texts->addWidget(staffHint(QStringLiteral("Barkod okunduğunda kısa bir ses çal"), content));
    row->addLayout(texts, 1);
    auto* toggle = new KitSwitch(content);
    toggle->setAccessibleName(QStringLiteral("Okutunca Bip Sesi"));
    toggle->setObjectName(QStringLiteral("scanSoundSwitch"));
    // The switch reads the value once when the sheet is built; it does not follow later changes of
    // scanSound.
    toggle->setChecked(scanSound && scanSound->get());
    QObject::connect(toggle, &QCheckBox::toggled, content, [setScanSound](bool on) {
      kit::invokeSafely(
          [&] {
            if (setScanSound) setScanSound(on);
          },
          "scan sound");
    });
    row->addWidget(toggle);
    col->addLayout(row);
    return content;
  });
}

void StaffHomeScreen::signOut() {
  QPointer<StaffHomeScreen> self(this);
  // self guards the confirm callback, which does nothing if the screen is gone by then.
  confirmStaffAction(this, QStringLiteral("Çıkış Yap"),
                     QStringLiteral("Bu cihazdan personel çıkışı yapılsın mı? Tekrar giriş yapman gerekecek."),
                     QStringLiteral("Çıkış Yap"), QColor(), [self] {
                       if (self) self->confirmedSignOut();
                     });
}

void StaffHomeScreen::confirmedSignOut() {
  // The messenger is copied so the error snackbar needs nothing from this screen when sign-out
  // answers.
  const MessengerKey messenger = services_.messenger;
  services_.session.activeStaffProfileController().staffSignOut([messenger](const std::optional<QString>& error) {
    if (error) showStaffSnackBar(messenger, QStringLiteral("Çıkış yapılamadı: ") + *error);
  });
  // Navigation to the splash route runs right after the request, without waiting for its answer.
  if (services_.navigator.go) services_.navigator.go(QStringLiteral("/splash"));
}

}  // namespace zentrova
