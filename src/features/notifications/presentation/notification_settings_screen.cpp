/*
 * Builds the notification settings page: a top bar with back and reset, the two channel cards, one
 * switch row per notification kind, and a quiet-hours card with start and end time fields. Every
 * switch click or dialog choice is written straight to DeviceNotificationSettings through write(),
 * which turns a thrown failure into a snack bar and a warning. The widgets take their shown state
 * only from render(), which rereads all three settings states and runs from the constructor, from
 * toggleDesktop and from subscriptions to those states. layoutChannels() places the channel cards
 * in one row or one column, depending on the width.
 */
#include "features/notifications/presentation/notification_settings_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/data/error_text.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_fields.h"
#include "core/window/detail_pane.h"
#include "features/notifications/presentation/widgets/notification_text.h"

namespace zentrova {

namespace {

// The time of a quiet-hours dialog: Enter takes it, as the dialog's "Tamam" does.
class EnterTimeEdit : public QTimeEdit {
 public:
  using QTimeEdit::QTimeEdit;
  // Runs after the base handler has taken the key, so it sees the time including the last typed
  // digit; unset, Enter does nothing extra.
  std::function<void()> onEnter;

 protected:
  // The base handler goes first so a digit typed just before Enter is already in time() when
  // onEnter clicks the dialog's OK.
  void keyPressEvent(QKeyEvent* event) override {
    QTimeEdit::keyPressEvent(event);  // takes what was typed first
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && onEnter) {
      event->accept();
      kit::invokeSafely(onEnter, "quiet time enter");
    }
  }
};

// kTeal colours the in-app card and the quiet time fields' border and clock, kOrange the desktop
// card, kIndigo the quiet-hours tile.
constexpr QRgb kTeal = 0xFF0F766E;
constexpr QRgb kOrange = 0xFFF97316;
constexpr QRgb kIndigo = 0xFF4F46E5;
// Caps the scroll column's width and the width that layoutChannels measures against
// kSideBySideFrom.
constexpr int kMaxContentWidth = 900;

struct CategoryStyle {
  Glyph glyph;
  QRgb color;
};

// The table is built on the first call only; a key missing from it gets the InfoOutline glyph in
// grey instead of failing.
CategoryStyle categoryStyle(const QString& key) {
  static const std::map<QString, CategoryStyle> styles = {
      {QStringLiteral("sale"), {Glyph::ShoppingCart, 0xFF7C3AED}},
      {QStringLiteral("payment"), {Glyph::Payments, 0xFF16A34A}},
      {QStringLiteral("debt"), {Glyph::Receipt, 0xFFEA580C}},
      {QStringLiteral("lowStock"), {Glyph::Inventory, 0xFF2563EB}},
      {QStringLiteral("newCustomer"), {Glyph::PersonAdd, 0xFF0D9488}},
      {QStringLiteral("product"), {Glyph::Category, 0xFF4F46E5}},
      {QStringLiteral("overdueCustomer"), {Glyph::Warning, 0xFFDC2626}},
      {QStringLiteral("report"), {Glyph::BarChart, 0xFF0891B2}},
  };
  const auto it = styles.find(key);
  return it == styles.end() ? CategoryStyle{Glyph::InfoOutline, 0xFF9E9E9E} : it->second;
}

// Hours and minutes are each padded to two digits, e.g. 1410 gives 23 and 30, so "23:30"; 65 gives
// "01:05". Hours are not wrapped at 24.
QString formatMinutes(int m) {
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Wrapping is on by default; callers that need one line, such as the bar title and "Her zaman
// açık", turn it off again.
QLabel* text(const QString& value, qreal px, int weight, bool grey, QWidget* parent) {
  QLabel* l = notificationText(value, parent, px, weight, grey);
  l->setWordWrap(true);
  return l;
}

// A rounded box (radius 14) filled and bordered in given colours; none: the theme's divider.
class RoundedBox : public QWidget {
 public:
  explicit RoundedBox(QWidget* parent) : QWidget(parent) {}
  // A default QColor is invalid, so an untinted box paints with the theme's surface and divider.
  void setTint(QColor fill, QColor border) {
    fill_ = fill;
    border_ = border;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    p.setPen(QPen(border_.isValid() ? border_ : c.divider, 1));
    p.setBrush(fill_.isValid() ? fill_ : c.surface);
    // The half-pixel inset keeps the 1 px antialiased border inside the widget's rect.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }

 private:
  QColor fill_;
  QColor border_;
};

// A glyph on a rounded square of its colour at 14 %; pale: 6 % and a light grey glyph.
class GlyphTile : public QWidget {
 public:
  // Always square: `size` sets both width and height.
  GlyphTile(Glyph glyph, QRgb color, int size, QWidget* parent)
      : QWidget(parent), glyph_(glyph), color_(QColor::fromRgba(color)) {
    setFixedSize(size, size);
  }
  // render() turns tiles pale while desktop notifications are off.
  void setPale(bool pale) {
    pale_ = pale;
    update();
  }
  bool isPale() const { return pale_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(color_, pale_ ? 0.06 : 0.14));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // The glyph box is 56 % of the tile's width, centred, e.g. a 36 px tile draws a glyph about 20
    // px wide.
    const qreal g = width() * 0.56;
    const QPointF c = QRectF(rect()).center();
    paintGlyph(p, glyph_, QRectF(c.x() - g / 2, c.y() - g / 2, g, g), pale_ ? QColor(0xBD, 0xBD, 0xBD) : color_);
  }

 private:
  Glyph glyph_;
  QColor color_;
  bool pale_ = false;
};

// Adds 8 px of space, then a bold 16 px title and a grey 13 px line under it.
void heading(QVBoxLayout* column, const QString& title, const QString& line, QWidget* parent) {
  column->addSpacing(8);
  column->addWidget(text(title, 16, QFont::Bold, false, parent));
  column->addWidget(text(line, 13, QFont::Normal, true, parent));
}

}  // namespace

// The label and time are painted rather than held in child widgets, so the label doubles as the
// accessible name; StrongFocus lets Tab reach the field and keys activate it like any button.
QuietTimeField::QuietTimeField(const QString& label, QWidget* parent) : QAbstractButton(parent), label_(label) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(label);
  setMinimumHeight(60);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The formatted time becomes the button's text(), which paintEvent draws under the label.
void QuietTimeField::setMinutes(int minutes) {
  minutes_ = minutes;
  setText(formatMinutes(minutes));
  update();
}

void QuietTimeField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  // The border turns teal while the field has focus or the pointer is over it.
  p.setPen(QPen(hasFocus() || underMouse() ? QColor::fromRgba(kTeal) : c.neutralBorder, 1));
  p.setBrush(c.dark ? c.surface : QColor(Qt::white));
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.drawRoundedRect(box, 10, 10);
  const QFont small = kit::fontPx(font(), 12);
  const QFont bold = kit::fontPx(font(), 17, QFont::Bold);
  p.setFont(small);
  p.setPen(c.hintText);
  const int left = 14;
  // Both text lines stop 60 px short of the right edge, leaving room for the 22 px clock drawn 36
  // px from that edge.
  p.drawText(QRect(left, 9, width() - 60, QFontMetrics(small).height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
  p.setFont(bold);
  p.setPen(c.strongText);
  p.drawText(QRect(left, 9 + QFontMetrics(small).height() + 2, width() - 60, QFontMetrics(bold).height()),
             Qt::AlignLeft | Qt::AlignVCenter, text());
  paintGlyph(p, Glyph::Schedule, QRectF(width() - 36, height() / 2.0 - 11, 22, 22), QColor::fromRgba(kTeal));
}

// Order matters at the end: the subscriptions are made after every widget exists, and the first
// layoutChannels() and render() run last.
NotificationSettingsScreen::NotificationSettingsScreen(NotificationSettingsServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("notificationSettingsScreen"));
  const auto [root, bar, barRow] = makeDetailPageFrame(this);
  KitIconButton* back = makeDetailBackButton(bar);
  back->setOnClick([this] { popDetailScreen(this); });
  barRow->addWidget(back);
  QLabel* title = text(QStringLiteral("Bildirim Ayarları"), 20, QFont::DemiBold, false, bar);
  title->setWordWrap(false);
  title->setMinimumWidth(40);
  barRow->addWidget(title, 1);
  // resizeEvent clears this text on narrow widths, leaving the icon.
  reset_ = new KitButton(QStringLiteral("Varsayılanlara Dön"), KitButton::Variant::Text, bar);
  reset_->setObjectName(QStringLiteral("resetButton"));
  reset_->setGlyph(Glyph::Refresh);
  reset_->setToolTip(QStringLiteral("Varsayılanlara Dön"));
  reset_->setAccessibleName(QStringLiteral("Varsayılanlara Dön"));
  reset_->setOnClick([this] { resetToDefaults(); });
  barRow->addWidget(reset_);

  // Content is at most kMaxContentWidth wide, with 16 px margins on all sides.
  const ScrollColumn scroll = addScrollColumn(this, root, kMaxContentWidth, QMargins(16, 16, 16, 16), 8);
  QWidget* body = scroll.body;
  QVBoxLayout* column = scroll.column;

  column->addWidget(text(QStringLiteral("Hangi bildirimleri, hangi kanallardan ve ne zaman almak istediğini yönet."), 14,
                         QFont::Normal, true, body));
  heading(column, QStringLiteral("Bildirim Kanalları"), QStringLiteral("Bildirimleri hangi kanallardan almak istediğini seç."),
          body);

  // The channel cards.
  auto channelCard = [&](Glyph glyph, QRgb color, const QString& cardTitle, const QString& line, QWidget* trailing) {
    // `trailing` arrives without a parent (the "Her zaman açık" label and desktop_) and is adopted
    // by the card here.
    auto* card = new RoundedBox(body);
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(14, 14, 14, 14);
    c->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(new GlyphTile(glyph, color, 34, card));
    top->addStretch(1);
    trailing->setParent(card);
    top->addWidget(trailing, 0, Qt::AlignVCenter);
    c->addLayout(top);
    c->addWidget(text(cardTitle, 15, QFont::Bold, false, card));
    c->addWidget(text(line, 12, QFont::Normal, true, card));
    return card;
  };
  channelsHost_ = new QWidget(body);
  channels_ = new QGridLayout(channelsHost_);
  channels_->setContentsMargins(0, 4, 0, 4);
  channels_->setSpacing(12);
  // Created without a parent because channelCard reparents it into the in-app card.
  QLabel* always = text(QStringLiteral("Her zaman açık"), 12, QFont::Normal, true, nullptr);
  always->setWordWrap(false);
  inAppCard_ = channelCard(Glyph::Notifications, kTeal, QStringLiteral("Uygulama İçi"),
                           QStringLiteral("Zil ikonundan her zaman görünür"), always);
  inAppCard_->setObjectName(QStringLiteral("inAppCard"));
  // The in-app card keeps this teal tint for good; only the desktop card is retinted by render().
  static_cast<RoundedBox*>(inAppCard_)->setTint(kit::withAlpha(kTeal, 0.05), kit::withAlpha(kTeal, 0.25));
  desktop_ = new KitSwitch;
  desktop_->setObjectName(QStringLiteral("desktopSwitch"));
  desktop_->setAccessibleName(QStringLiteral("Anlık Bildirim"));
  desktopCard_ = channelCard(Glyph::Bolt, kOrange, QStringLiteral("Anlık Bildirim"),
                             QStringLiteral("Cihaz bildirimi — uygulama açıkken ~4 dk'da bir kontrol eder"), desktop_);
  desktopCard_->setObjectName(QStringLiteral("desktopCard"));
  column->addWidget(channelsHost_);
  // clicked carries the switch's new state and is emitted on user clicks, not on render()'s
  // setChecked.
  connect(desktop_, &QAbstractButton::clicked, this, [this](bool on) { toggleDesktop(on); });
  // Each switch writes at once: Return moves on and only Space (or a click) toggles one.
  returnMovesToNextStop(desktop_);

  // The kinds.
  heading(column, QStringLiteral("Bildirim Türleri"), QStringLiteral("Hangi tür bildirimleri almak istediğini özelleştir."),
          body);
  auto* kinds = new RoundedBox(body);
  kinds->setObjectName(QStringLiteral("categoriesCard"));
  auto* kindsColumn = new QVBoxLayout(kinds);
  kindsColumn->setContentsMargins(0, 4, 0, 4);
  kindsColumn->setSpacing(0);
  // Rows follow the order of notificationCategoryKeys(), with a divider before every row but the
  // first.
  const QStringList& keys = notificationCategoryKeys();
  for (int i = 0; i < keys.size(); ++i) {
    const QString key = keys[i];
    if (i > 0) {
      QWidget* line = kit::makeDivider(kinds);
      // 64 px = the row's 14 px margin + the 36 px tile + 14 px spacing, so the divider starts
      // under the label.
      line->setContentsMargins(64, 0, 0, 0);
      kindsColumn->addWidget(line);
    }
    auto* row = new QWidget(kinds);
    auto* r = new QHBoxLayout(row);
    r->setContentsMargins(14, 8, 14, 8);
    r->setSpacing(14);
    const CategoryStyle style = categoryStyle(key);
    auto* tile = new GlyphTile(style.glyph, style.color, 36, row);
    r->addWidget(tile);
    QLabel* label = text(notificationCategoryLabel(key), 14, QFont::DemiBold, false, row);
    r->addWidget(label, 1);
    auto* sw = new KitSwitch(row);
    // For example the key "sale" gives the object name "category_sale".
    sw->setObjectName(QStringLiteral("category_") + key);
    sw->setAccessibleName(notificationCategoryLabel(key));
    r->addWidget(sw);
    kindsColumn->addWidget(row);
    // render() and categorySwitch() reach the rows through these two maps, keyed the same way.
    categories_[key] = sw;
    returnMovesToNextStop(sw);
    categoryIcons_[key] = tile;
    // `key` is copied into each lambda, so every switch writes only its own kind.
    connect(sw, &QAbstractButton::clicked, this, [this, key](bool on) {
      write([this, key, on] { services_.settings->deviceNotificationCategoriesProvider().setCategoryEnabled(key, on); });
    });
  }
  column->addSpacing(4);
  column->addWidget(kinds);

  // The quiet hours.
  auto* quietCard = new RoundedBox(body);
  quietCard->setObjectName(QStringLiteral("quietHoursCard"));
  auto* q = new QVBoxLayout(quietCard);
  q->setContentsMargins(16, 16, 16, 16);
  q->setSpacing(12);
  auto* quietRow = new QHBoxLayout;
  quietRow->setSpacing(14);
  quietRow->addWidget(new GlyphTile(Glyph::Bedtime, kIndigo, 36, quietCard), 0, Qt::AlignTop);
  auto* quietTexts = new QVBoxLayout;
  quietTexts->setSpacing(2);
  quietTexts->addWidget(text(QStringLiteral("Sessiz Saatler"), 15, QFont::Bold, false, quietCard));
  quietTexts->addWidget(
      text(QStringLiteral("Belirlediğin saat aralığında bildirim gelmesin."), 12, QFont::Normal, true, quietCard));
  quietRow->addLayout(quietTexts, 1);
  quiet_ = new KitSwitch(quietCard);
  quiet_->setObjectName(QStringLiteral("quietSwitch"));
  quiet_->setAccessibleName(QStringLiteral("Sessiz Saatler"));
  quietRow->addWidget(quiet_, 0, Qt::AlignVCenter);
  returnMovesToNextStop(quiet_);
  q->addLayout(quietRow);
  // Only the enabled flag is written; render() then shows or hides the time fields from the stored
  // state.
  connect(quiet_, &QAbstractButton::clicked, this, [this](bool on) {
    write([this, on] { services_.settings->quietHoursProvider().setEnabled(on); });
  });
  quietTimes_ = new QWidget(quietCard);
  auto* times = new QVBoxLayout(quietTimes_);
  times->setContentsMargins(0, 0, 0, 0);
  times->setSpacing(12);
  times->addWidget(kit::makeDivider(quietTimes_));
  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  start_ = new QuietTimeField(QStringLiteral("Başlangıç"), quietTimes_);
  start_->setObjectName(QStringLiteral("quietStart"));
  end_ = new QuietTimeField(QStringLiteral("Bitiş"), quietTimes_);
  end_->setObjectName(QStringLiteral("quietEnd"));
  auto* arrow = new QLabel(quietTimes_);
  // The arrow's colour is taken once from the palette at construction.
  arrow->setPixmap(glyphIcon(Glyph::ChevronRight, kit::colorsOf(this).neutralText).pixmap(20, 20));
  fields->addWidget(start_, 1);
  fields->addWidget(arrow);
  fields->addWidget(end_, 1);
  times->addLayout(fields);
  times->addWidget(text(QStringLiteral("Not: Bu aralıkta uygulama içi zil ikonu bildirimleri yine kaydeder, sadece cihazın "
                                       "bildirim merkezine/banner olarak düşmez."),
                        12, QFont::Normal, true, quietTimes_));
  q->addWidget(quietTimes_);
  connect(start_, &QAbstractButton::clicked, this, [this] { pickTime(true); });
  connect(end_, &QAbstractButton::clicked, this, [this] { pickTime(false); });
  column->addSpacing(12);
  column->addWidget(quietCard);
  column->addStretch(1);

  // The QPointer makes a notification arriving after the screen is gone do nothing; the state
  // value passed in is ignored because render() rereads all three states.
  QPointer<NotificationSettingsScreen> self(this);
  auto redraw = [self](const auto&) {
    if (self) self->render();
  };
  DeviceNotificationSettings& s = *services_.settings;
  // The subscriptions are held in subscriptions_ for the screen's lifetime.
  subscriptions_.push_back(s.deviceNotificationsEnabledProvider().state()->subscribe(redraw));
  subscriptions_.push_back(s.deviceNotificationCategoriesProvider().state()->subscribe(redraw));
  subscriptions_.push_back(s.quietHoursProvider().state()->subscribe(redraw));
  // On the first call the grid is empty, so the cards are placed even though sideBySide_ already
  // matches.
  layoutChannels();
  render();
}

// Null for a key that has no row.
KitSwitch* NotificationSettingsScreen::categorySwitch(const QString& key) const {
  const auto it = categories_.find(key);
  return it == categories_.end() ? nullptr : it->second;
}

// Reads all three states every time, so a change to any one redraws the whole screen.
void NotificationSettingsScreen::render() {
  DeviceNotificationSettings& s = *services_.settings;
  const bool on = s.deviceNotificationsEnabledProvider().state()->get();
  const QStringList enabled = s.deviceNotificationCategoriesProvider().state()->get();
  const QuietHours quiet = s.quietHoursProvider().state()->get();
  // setChecked does not emit clicked, so redrawing never writes a setting back.
  desktop_->setChecked(on);
  // Orange tint while desktop notifications are on, faint grey while they are off.
  static_cast<RoundedBox*>(desktopCard_)
      ->setTint(on ? kit::withAlpha(kOrange, 0.05) : kit::withAlpha(QColor(Qt::gray), 0.04),
                on ? kit::withAlpha(kOrange, 0.25) : kit::withAlpha(QColor(Qt::gray), 0.20));
  for (const auto& [key, sw] : categories_) {
    // While desktop notifications are off, every kind shows off and cannot change.
    sw->setChecked(on && enabled.contains(key));
    sw->setEnabled(on);
    // Safe to cast: the constructor stores only GlyphTiles in categoryIcons_, under the same keys
    // as categories_.
    static_cast<GlyphTile*>(categoryIcons_[key])->setPale(!on);
  }
  quiet_->setChecked(quiet.enabled);
  // The start and end fields are hidden entirely while quiet hours are off.
  quietTimes_->setVisible(quiet.enabled);
  start_->setMinutes(quiet.startMinutes);
  end_->setMinutes(quiet.endMinutes);
}

void NotificationSettingsScreen::layoutChannels() {
  // The 32 px are the column's side margins. For example, a width of 600 gives 568 ≥ 560, so the
  // cards go side by side; 580 gives 548, so they stack.
  const int available = std::min(kMaxContentWidth, width() - 32);
  const bool side = available >= kSideBySideFrom;
  // Re-placing is skipped only when the choice is unchanged and both cards are already in the
  // grid.
  if (side == sideBySide_ && channels_->count() == 2) return;
  sideBySide_ = side;
  channels_->removeWidget(inAppCard_);
  channels_->removeWidget(desktopCard_);
  channels_->addWidget(inAppCard_, 0, 0);
  // Stacked, the desktop card goes under the in-app card and column 1 stops stretching.
  channels_->addWidget(desktopCard_, side ? 0 : 1, side ? 1 : 0);
  channels_->setColumnStretch(0, 1);
  channels_->setColumnStretch(1, side ? 1 : 0);
}

// The messenger may have no current state; then the failure is only logged.
bool NotificationSettingsScreen::write(const std::function<void()>& change) {
  try {
    change();
    return true;
  } catch (...) {
    if (Messenger* m = services_.messenger.currentState())
      m->showSnackBar(QStringLiteral("Bildirim ayarı kaydedilemedi"));
    qWarning("Bildirim ayarı kaydedilemedi: %s", qPrintable(errorText(std::current_exception())));
    return false;
  }
}

// Permission is asked only when turning on; an unset request counts as granted.
void NotificationSettingsScreen::toggleDesktop(bool on) {
  QPointer<NotificationSettingsScreen> self(this);
  if (on && services_.requestPermission && !services_.requestPermission()) {
    // Refused: render() puts the switch back to the stored state, provided the screen survived the
    // request.
    if (self) render();
    return;
  }
  // The request may outlive the screen, so nothing is touched once it is gone.
  if (!self) return;
  // The write's result is not checked: the following render() shows the stored value, so a failed
  // write flips the switch back.
  write([this, on] { services_.settings->deviceNotificationsEnabledProvider().setEnabled(on); });
  render();
}

// The dialog opens on the stored value, e.g. 1410 minutes gives QTime(23, 30).
void NotificationSettingsScreen::pickTime(bool start) {
  const QuietHours current = services_.settings->quietHoursProvider().state()->get();
  const int value = start ? current.startMinutes : current.endMinutes;
  auto* body = new DialogBody(start ? QStringLiteral("Başlangıç") : QStringLiteral("Bitiş"));
  body->setObjectName(QStringLiteral("quietTimeDialog"));
  auto* edit = new EnterTimeEdit(QTime(value / 60, value % 60));
  edit->setObjectName(QStringLiteral("quietTimeEdit"));
  edit->setDisplayFormat(QStringLiteral("HH:mm"));
  edit->setMinimumHeight(44);
  edit->setFont(kit::fontPx(edit->font(), 20, QFont::DemiBold));
  edit->setAlignment(Qt::AlignCenter);
  body->addContent(edit);
  KitButton* cancel = body->addAction(QStringLiteral("İptal"), false);
  KitButton* ok = body->addAction(QStringLiteral("Tamam"), true);
  auto* dialog = new OverlayDialog(window(), body);
  cancel->setOnClick([dialog] { dialog->pop(); });
  // OK returns minutes since midnight, e.g. 07:45 gives 7 × 60 + 45 = 465. Cancel pops with no
  // value, which the handler below ignores.
  ok->setOnClick([dialog, edit] { dialog->pop(edit->time().hour() * 60 + edit->time().minute()); });
  edit->onEnter = [ok] { ok->click(); };
  QPointer<NotificationSettingsScreen> self(this);
  // Reads the range again when the result arrives and replaces only the chosen end, keeping the
  // other as stored at that moment.
  dialog->setResultHandler([self, start](const QVariant& result) {
    if (!self || !result.isValid()) return;
    const int picked = result.toInt();
    // Never compared: a start after the end crosses midnight, an equal pair silences nothing.
    QuietHoursController& quiet = self->services_.settings->quietHoursProvider();
    const QuietHours now = quiet.state()->get();
    self->write([&] { quiet.setRange(start ? picked : now.startMinutes, start ? now.endMinutes : picked); });
  });
  dialog->open();
  // Focus is set after open() so the edit, not the dialog, takes the first keys.
  edit->setFocus(Qt::PopupFocusReason);
  // The hours stand selected, so typing "2330" gives 23:30 (the edit moves on to the minutes
  // once the hours are whole).
  edit->setCurrentSection(QDateTimeEdit::HourSection);
  edit->setSelectedSection(QDateTimeEdit::HourSection);
}

// The desktop switch is left as it is. The steps run inside one write, so a throw skips the steps
// after it. The screen redraws through its subscriptions.
void NotificationSettingsScreen::resetToDefaults() {
  DeviceNotificationSettings& s = *services_.settings;
  const bool done = write([&s] {
    for (const QString& key : notificationCategoryKeys()) s.deviceNotificationCategoriesProvider().setCategoryEnabled(key, true);
    s.quietHoursProvider().setEnabled(false);
    s.quietHoursProvider().setRange(notifprefs::kDefaultQuietStart, notifprefs::kDefaultQuietEnd);
  });
  // The success snack bar shows only when every step went through.
  if (done)
    if (Messenger* m = services_.messenger.currentState())
      m->showSnackBar(QStringLiteral("Bildirim tercihleri varsayılana döndürüldü"));
}

// The base handler runs first, then the cards are re-placed for the new width.
void NotificationSettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChannels();
  // Narrow windows keep the title whole: the reset shows as its icon alone.
  reset_->setText(width() < kSideBySideFrom ? QString() : QStringLiteral("Varsayılanlara Dön"));
}

// Escape or Alt+Left leaves the screen, like the back button; other keys go to the base handler.
void NotificationSettingsScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
    popDetailScreen(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zentrova
