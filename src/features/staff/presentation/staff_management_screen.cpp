/*
 * A business owner's staff page. It shows the business number, counts by kind of member and the
 * staff list; in a wide window a side panel shows the selected member's details or a role donut.
 * It also adds members, changes roles, pauses and removes them. The body is thrown away and
 * rebuilt by rebuild(), which is reached from the access-list and business-id subscriptions, a
 * palette change, crossing the wide-width threshold and a row tap; rebuildQueued_ folds several
 * triggers into one deferred rebuild. Controls carry a focus key so the keyboard returns to the
 * same control after a rebuild. Callbacks handed to sheets, dialogs and the repository hold
 * QPointers, since the page or sheet may close first.
 */
#include "features/staff/presentation/staff_management_screen.h"

#include "core/kit/keyboard_focus.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/data/record_limits.h"
#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/session_context.h"
#include "core/data/error_text.h"
#include "core/data/staff_credentials.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/elided_line.h"
#include "core/window/detail_pane.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/lock_button_slot.h"
#include "core/overlays/popups.h"
#include "features/staff/application/staff_figures.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "platform/auth/auth_types.h"

namespace zentrova {

namespace {

// These colours are fixed at start, unlike the scheme colours read in buildBusinessCard, so they
// do not follow a theme switch.
const QColor kTeal = QColor::fromRgba(0xFF0F766E);
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kOrange = QColor::fromRgba(0xFFF57C00);
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFD32F2F);

// Day.month.year and hours:minutes on a 24-hour clock, after conversion to the local time zone.
QString dateTimeText(const QDateTime& at) {
  return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// A plain frame marked with the "card" property; the style sheet draws it as a card through that
// property.
QFrame* card(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  return frame;
}

// A figure's card in the narrow grid: 1.7 times as wide as high, whatever the column's width.
// Its content sits in a child it sizes itself: a layout of its own would make the layouts
// around ask that layout, not the card, for the height.
class FigureCell : public QFrame {
 public:
  static constexpr double kAspect = 1.7;
  // The height-for-width flag on the size policy and the hasHeightForWidth override together make
  // the surrounding layouts ask heightForWidth.
  explicit FigureCell(QWidget* parent) : QFrame(parent), content_(new QWidget(this)) {
    setProperty("card", true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  QWidget* content() const { return content_; }
  bool hasHeightForWidth() const override { return true; }
  // Example: a 170 px wide cell gives 170 / 1.7 + 0.5 = 100.5, truncated to 100 px. If the content
  // needs at least 110 px, the cell is 110 px instead.
  int heightForWidth(int width) const override {
    // Never shorter than what it holds, in a column too narrow for the ratio.
    return std::max(content_->minimumSizeHint().height(), static_cast<int>(width / kAspect + 0.5));
  }
  // Starts from the content's preferred width, so the preferred height keeps the same ratio.
  QSize sizeHint() const override {
    const int w = content_->sizeHint().width();
    return {w, heightForWidth(w)};
  }
  QSize minimumSizeHint() const override { return content_->minimumSizeHint(); }

 protected:
  // No layout sits on the frame, so the content is stretched over the whole cell by hand on each
  // resize.
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    content_->setGeometry(rect());
  }

 private:
  QWidget* content_;
};

// The outlined button of the detail panel in its own colour.
QPushButton* colouredOutline(const QString& text, StaffIcon icon, const QColor& color, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setIcon(staffIcon(icon, color));
  button->setCursor(Qt::PointingHandCursor);
  // %1 gives both the text and the border colour. The hover tint is the same colour at 8% alpha,
  // written with HexArgb because name() without it drops the alpha.
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; background: transparent; "
                                       "border-radius: 20px; padding: 10px 16px; }"
                                       "QPushButton:hover { background: %2; }")
                            .arg(color.name(), kit::withAlpha(color, 0.08).name(QColor::HexArgb)));
  return button;
}

// The donut of the role distribution: one section per preset, small gaps, the total inside.
class RoleDonut : public QWidget {
 public:
  RoleDonut(std::vector<RoleShare> shares, int total, QWidget* parent)
      : QWidget(parent), shares_(std::move(shares)), total_(total) {
    // A fixed 150 px square; the ring and the texts below are placed from this size.
    setFixedSize(150, 150);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 14 px inset holds half of the 22 px pen, which is centred on the arc's path, so the
    // stroke is not clipped at the edge.
    const QRectF ring = QRectF(rect()).adjusted(14, 14, -14, -14);
    // With one share the ring closes fully; with more, 1° is cut from each end of every section,
    // leaving 2° between neighbours.
    const qreal gap = shares_.size() > 1 ? 2.0 : 0.0;
    qreal start = 90.0;
    for (const RoleShare& share : shares_) {
      // Qt angles count counter-clockwise in 1/16 of a degree, so starting at 90 with a negative
      // sweep runs clockwise from the top. Example with total 4 and shares of 3 and 1: spans of
      // 270 and 90, the first arc from 89 through 268 degrees, the second starting at -181. max(1,
      // total_) avoids dividing by zero.
      const qreal span = 360.0 * share.count / std::max(1, total_);
      p.setPen(QPen(presetColor(share.preset), 22, Qt::SolidLine, Qt::FlatCap));
      p.drawArc(ring, static_cast<int>((start - gap / 2) * 16), static_cast<int>(-(span - gap) * 16));
      start -= span;
    }
    p.setPen(kit::colorsOf(this).strongText);
    p.setFont(kit::fontPx(font(), 26, QFont::Bold));
    // The total is raised 16 px and "Toplam" lowered 30 px from the centre, so they stack as two
    // lines.
    p.drawText(QRectF(rect()).adjusted(0, 0, 0, -16), Qt::AlignCenter, Formatters::count(total_));
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.setFont(kit::fontPx(font(), 12));
    p.drawText(QRectF(rect()).adjusted(0, 30, 0, 0), Qt::AlignCenter, QStringLiteral("Toplam"));
  }

 private:
  std::vector<RoleShare> shares_;
  int total_;
};

// A clickable list row; selection tints it.
class StaffRow : public QFrame {
 public:
  // StrongFocus lets Tab reach the row, so a keyboard can open it as well as a click.
  StaffRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release must be a left click inside the row; a press dragged off the row before release
    // does not tap it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
      kit::invokeSafely(onTap_, "staff row");
    QFrame::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Return, Enter and Space tap the row and are not passed on; other keys go to QFrame.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && onTap_) {
      kit::invokeSafely(onTap_, "staff row");
      return;
    }
    QFrame::keyPressEvent(event);
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

StaffManagementScreen::StaffManagementScreen(StaffScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(staffTopBar(QStringLiteral("Personel Yönetimi"), makeDetailBackButton(this), makeLockButtons(this), this));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  body_ = new QWidget(scroll);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(16, 8, 16, 24);
  bodyLayout_->setSpacing(14);
  scroll->setWidget(body_);
  layout->addWidget(scroll, 1);

  // Notifications that arrive within one turn lead to a single rebuild on the next turn, not one
  // rebuild each.
  const auto queue = [this] {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
  };
  listSubscription_ = services_.session.staffAccessList()->subscribe(
      [queue](const state::AsyncValue<std::vector<StaffAccessEntry>>&) { queue(); });
  idSubscription_ =
      services_.session.staffBusinessId()->subscribe([queue](const state::AsyncValue<QString>&) { queue(); });
  // Set before the first rebuild, which reads wide_ right away through rebuildKeyed.
  wide_ = windowIsWide();
  rebuild();
}

StaffManagementScreen::~StaffManagementScreen() = default;

// Measures the top-level window, not this page, so a page inside a narrower pane still counts as
// wide when the window is. It falls back to its own width only when it is itself the window.
bool StaffManagementScreen::windowIsWide() const {
  const QWidget* w = window();
  return (w && w != this ? w->width() : width()) >= kWideMinWidth;
}

void StaffManagementScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Rebuilds only when the width crosses kWideMinWidth, not on every pixel of a resize, and does
  // so at once rather than queued.
  if (windowIsWide() != wide_) {
    wide_ = windowIsWide();
    rebuild();
  }
}

void StaffManagementScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Colours are taken when a part is built: a theme switch builds the page again.
  if (event->type() == QEvent::PaletteChange && !rebuildQueued_) {
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
  }
}

void StaffManagementScreen::keyPressEvent(QKeyEvent* event) {
  // Escape or Alt+Left leave the page through popDetailScreen; other keys go on to QWidget.
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
    popDetailScreen(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

// Read on each call, so the actions use the current value and not one captured when the page was
// built.
std::optional<QString> StaffManagementScreen::businessUid() const {
  return services_.session.businessUid()->get();
}

void StaffManagementScreen::message(const QString& text) {
  showStaffSnackBar(services_.messenger, text);
}

// --- building ---

namespace {
// Values used on this page: "staffLogin", "add", and "row:", "more:", "edit:", "toggle:" or
// "remove:" followed by a member id.
const char* const kFocusKey = "staffFocusKey";

// The key of the control of the screen that has the keyboard, if one does.
QString focusedKey(const QWidget* body) {
  // Walks up from the focused widget to, but not including, body. The first non-empty key wins, so
  // focus on a child of a keyed control still counts. The result is empty when focus is outside
  // the body or nothing on the way up is keyed.
  for (const QWidget* w = QApplication::focusWidget(); w && w != body && body->isAncestorOf(w); w = w->parentWidget())
    if (const QString key = w->property(kFocusKey).toString(); !key.isEmpty()) return key;
  return {};
}
}  // namespace

void StaffManagementScreen::rebuild() {
  // Cleared first, so a trigger that arrives during this rebuild queues a fresh one.
  rebuildQueued_ = false;
  // The rows are made anew after every save: the keyboard stays on the row (or control) it was
  // on, found by its member, not ~19 Tabs back at the screen's first control.
  const QString keyed = focusedKey(body_);
  rebuildKeyed();
  if (keyed.isEmpty()) return;
  // The new controls show on the next turn.
  QTimer::singleShot(0, this, [this, keyed] {
    // The first widget with the same key that returnKeyboardTo accepts ends the search. If the
    // keyed control no longer exists, for example after a removal, focus is left where Qt puts it.
    for (QWidget* w : body_->findChildren<QWidget*>())
      if (w->property(kFocusKey).toString() == keyed && returnKeyboardTo(w)) return;
  });
}

void StaffManagementScreen::rebuildKeyed() {
  wide_ = windowIsWide();
  // Widgets are hidden at once but deleted later, because a rebuild can start inside a handler of
  // one of them, such as a row's click calling tapRow; deleting it right away would destroy the
  // object whose handler is still running.
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // These mirror what the coming build shows, so they are emptied first and refilled by the build
  // methods.
  figureTexts_.clear();
  rowSubtitles_.clear();
  sidePanelKind_.clear();
  const auto& listValue = services_.session.staffAccessList()->get();

  bodyLayout_->addWidget(buildBusinessCard());
  bodyLayout_->addWidget(staffHint(QStringLiteral("Personel giriş ekranında önce bu numarayı, sonra kendi telefon "
                                                  "numarasını ve şifresini yazar. Bu numarayı personeline ver."),
                                   body_));
  // The counts appear only once the list has loaded without error; the later states show loading
  // or the error instead.
  if (listValue.hasData() && !listValue.hasError()) bodyLayout_->addWidget(buildFigures(listValue.value()));

  auto* heading = new QWidget(body_);
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 8, 0, 0);
  headingRow->addWidget(staffHeading(QStringLiteral("Personel Listesi"), 18, heading), 1);
  auto* staffLogin = new QPushButton(QStringLiteral("Bu Cihazda Personel Girişi"), heading);
  staffLogin->setProperty("variant", QStringLiteral("text"));
  staffLogin->setCursor(Qt::PointingHandCursor);
  staffLogin->setProperty(kFocusKey, QStringLiteral("staffLogin"));
  connect(staffLogin, &QPushButton::clicked, this, [this] {
    if (services_.navigator.push) services_.navigator.push(QStringLiteral("/staff-login"));
  });
  headingRow->addWidget(staffLogin);
  bodyLayout_->addWidget(heading);
  bodyLayout_->addWidget(staffHint(
      QStringLiteral("Eklediğin personel, giriş ekranında işletme numarası + bu telefon numarası ve şifresini yazarak "
                     "giriş yapar; sadece kendisine verdiğin bölümleri görür. Bir personelin satırına dokunarak "
                     "detaylarını görebilir, rolünü değiştirebilir ya da geçici olarak pasife alabilirsin."),
      body_));

  auto* addCard = card(body_);
  auto* addRow = new QHBoxLayout(addCard);
  addRow->setContentsMargins(16, 14, 16, 14);
  addRow->addWidget(new StaffIconView(StaffIcon::PersonAdd, 28, std::nullopt, addCard));
  addRow->addSpacing(10);
  auto* addTexts = new QVBoxLayout;
  addTexts->addWidget(staffHeading(QStringLiteral("Personel Ekle"), 15, addCard));
  addTexts->addWidget(staffHint(QStringLiteral("İsim, telefon, şifre ve rol belirle"), addCard));
  addRow->addLayout(addTexts, 1);
  auto* addButton = new QPushButton(QStringLiteral("Ekle"), addCard);
  addButton->setProperty("variant", QStringLiteral("filled"));
  addButton->setStyleSheet(QStringLiteral("QPushButton { padding: 10px 22px; }"));
  addButton->setCursor(Qt::PointingHandCursor);
  addButton->setProperty(kFocusKey, QStringLiteral("add"));
  connect(addButton, &QPushButton::clicked, this, [this] { addStaff(); });
  addRow->addWidget(addButton);
  bodyLayout_->addWidget(addCard);

  // Four cases, checked in this order: load error, still loading, empty list, then the list itself
  // in its wide or narrow form.
  if (listValue.hasError()) {
    bodyLayout_->addWidget(staffHint(QStringLiteral("Personel listesi yüklenemedi: ") + listValue.error(), body_));
  } else if (!listValue.hasData()) {
    bodyLayout_->addWidget(new CircularProgressIndicator(36, 4, body_), 0, Qt::AlignHCenter);
  } else if (listValue.value().empty()) {
    auto* emptyCard = card(body_);
    auto* emptyCol = new QVBoxLayout(emptyCard);
    emptyCol->setContentsMargins(16, 28, 16, 28);
    auto* text = staffHint(QStringLiteral("Henüz personel eklenmedi."), emptyCard);
    text->setAlignment(Qt::AlignCenter);
    emptyCol->addWidget(text);
    bodyLayout_->addWidget(emptyCard);
  } else if (wide_) {
    const auto& list = listValue.value();
    auto* band = new QWidget(body_);
    // The band has a fixed height. The list card therefore scrolls inside it, and the side panel
    // gets 2 parts of the width to the list's 3.
    band->setFixedHeight(560);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    bandRow->setSpacing(16);
    bandRow->addWidget(buildListCard(list), 3);
    const StaffAccessEntry* selected = nullptr;
    // The selection is found by id in the fresh list. If that member has left the list, the
    // distribution shows and selectedId_ is kept as it was.
    for (const auto& entry : list)
      if (selectedId_ && entry.id == *selectedId_) selected = &entry;
    if (selected) {
      bandRow->addWidget(buildDetailPanel(*selected), 2);
      sidePanelKind_ = QStringLiteral("detail");
    } else {
      bandRow->addWidget(buildRoleDistribution(list), 2);
      sidePanelKind_ = QStringLiteral("distribution");
    }
    bodyLayout_->addWidget(band);
  } else {
    bodyLayout_->addWidget(buildListCard(listValue.value()));
  }
  // Pushes the content to the top when it is shorter than the scroll area.
  bodyLayout_->addStretch();
}

QWidget* StaffManagementScreen::buildBusinessCard() {
  auto* frame = new QFrame(body_);
  // The scheme colours are taken now and baked into style sheets, which is why a palette change
  // rebuilds the page.
  const auto& scheme = kit::schemeOf(this);
  frame->setStyleSheet(QStringLiteral("QFrame#businessCard { background: %1; border-radius: 16px; }")
                           .arg(QColor::fromRgba(scheme.primaryContainer).name()));
  frame->setObjectName(QStringLiteral("businessCard"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(18, 16, 12, 16);
  row->addWidget(new StaffIconView(StaffIcon::Storefront, 32, QColor::fromRgba(scheme.onPrimaryContainer), frame));
  row->addSpacing(12);
  auto* col = new QVBoxLayout;
  auto* caption = new QLabel(QStringLiteral("İşletme Numaran"), frame);
  caption->setFont(kit::fontPx(font(), 12));
  caption->setStyleSheet(
      QStringLiteral("color: %1;").arg(kit::withAlpha(scheme.onPrimaryContainer, 0.7).name(QColor::HexArgb)));
  col->addWidget(caption);
  const auto& id = services_.session.staffBusinessId()->get();
  std::optional<QString> number;
  // Three states, as in the list: error text, a small spinner while loading, or the number itself.
  if (id.hasError()) {
    auto* failed = new QLabel(QStringLiteral("Alınamadı: ") + id.error(), frame);
    failed->setWordWrap(true);
    failed->setFont(kit::fontPx(font(), 12));
    col->addWidget(failed);
  } else if (!id.hasData()) {
    col->addWidget(new CircularProgressIndicator(18, 2.5, frame));
  } else {
    number = id.value();
    auto* value = new QLabel(*number, frame);
    value->setObjectName(QStringLiteral("businessNumber"));
    // The number can be selected with the mouse as well as copied with the button.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = kit::fontPx(font(), 28, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    value->setFont(f);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(scheme.onPrimaryContainer).name()));
    col->addWidget(value);
  }
  row->addLayout(col, 1);
  // The copy button exists only while a number is known.
  if (number) {
    auto* copy = new QPushButton(frame);
    copy->setIcon(staffIcon(StaffIcon::Copy, QColor::fromRgba(scheme.onPrimaryContainer)));
    copy->setToolTip(QStringLiteral("Kopyala"));
    copy->setAccessibleName(QStringLiteral("Kopyala"));
    copy->setFlat(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 8px; border-radius: 20px; background: transparent; }"
                       "QPushButton:hover { background: %1; }")
            .arg(kit::withAlpha(scheme.onPrimaryContainer, 0.1).name(QColor::HexArgb)));
    // The number is captured as shown now; a later change of business id rebuilds the card with a
    // new button.
    const QString text = *number;
    connect(copy, &QPushButton::clicked, this, [this, text] {
      QApplication::clipboard()->setText(text);
      message(QStringLiteral("İşletme numarası kopyalandı"));
    });
    row->addWidget(copy);
  }
  return frame;
}

QWidget* StaffManagementScreen::buildFigures(const std::vector<StaffAccessEntry>& list) {
  // The value texts are also appended to figureTexts_ in the order of the figures below.
  const StaffStatCounts counts = staffStatCounts(list);
  struct Figure {
    QString value;
    StaffIcon icon;
    QColor color;
    QString label;
  };
  const std::vector<Figure> figures{
      {Formatters::count(counts.total), StaffIcon::Group, kTeal, QStringLiteral("Toplam Personel")},
      {Formatters::count(counts.full), StaffIcon::Check, QColor::fromRgba(0xFF2563EB), QStringLiteral("Tam Yetkili")},
      {Formatters::count(counts.limited), StaffIcon::Lock, QColor::fromRgba(0xFFF59E0B),
       QStringLiteral("Sınırlı Yetkili")},
      {Formatters::count(counts.inactive), StaffIcon::Pause, kGrey, QStringLiteral("Pasif")},
  };
  auto* box = new QWidget(body_);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);
  // Wide: all four cards in one row. Narrow: a 2 by 2 grid, so figure i = 3 goes to row 3 / 2 = 1,
  // column 3 % 2 = 1.
  const int columns = wide_ ? 4 : 2;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    figureTexts_ << f.value;
    // Only narrow cards keep the 1.7 ratio. The cast below picks where the row layout goes: into a
    // FigureCell's content child, or straight onto a plain card.
    QFrame* frame = wide_ ? card(box) : new FigureCell(box);
    frame->setObjectName(QStringLiteral("staffFigure"));
    auto* cell = dynamic_cast<FigureCell*>(frame);
    auto* row = new QHBoxLayout(cell ? cell->content() : frame);
    row->setContentsMargins(14, 12, 14, 12);
    auto* iconBox = new QLabel(frame);
    iconBox->setFixedSize(40, 40);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(staffIcon(f.icon, f.color, 22).pixmap(22, 22));
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                               .arg(kit::withAlpha(f.color, 0.14).name(QColor::HexArgb)));
    row->addWidget(iconBox);
    row->addSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(staffHeading(f.value, 22, frame));
    // One line, ending with an ellipsis (the whole title in its tooltip) on a narrow card.
    auto* label = new ElidedLine(f.label, frame);
    label->setObjectName(QStringLiteral("staffFigureLabel"));
    label->setFont(kit::fontPx(font(), 12));
    label->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(label);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);  // the figure in the middle of a taller card
    grid->addWidget(frame, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  // Equal stretch makes every column the same width, whatever the texts.
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  return box;
}

QWidget* StaffManagementScreen::buildListCard(const std::vector<StaffAccessEntry>& list) {
  auto* frame = card(body_);
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 6, 0, 6);
  QWidget* rows = frame;
  QVBoxLayout* col = outer;
  // In the wide band the card has a fixed height, so the rows scroll inside it. Narrow, the rows
  // sit directly in the card and the page's scroll area does the scrolling.
  if (wide_) {
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    rows = new QWidget(scroll);
    col = new QVBoxLayout(rows);
    col->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rows);
    outer->addWidget(scroll);
  }
  col->setSpacing(0);
  bool first = true;
  for (const auto& entry : list) {
    // Dividers go only between rows, never before the first.
    if (!first) col->addWidget(kit::makeDivider(rows));
    first = false;
    QWidget* row = buildRow(entry);
    // buildRow returns a row without a parent; it is adopted here by the card or the inner scroll
    // widget.
    row->setParent(rows);
    col->addWidget(row);
  }
  // In the wide case, keeps a short list at the top of its scroll area.
  if (wide_) col->addStretch();
  return frame;
}

QWidget* StaffManagementScreen::buildRow(const StaffAccessEntry& entry) {
  const QString id = entry.id;
  QPointer<StaffManagementScreen> self(this);
  auto* row = new StaffRow(
      [self, id] {
        if (self) self->tapRow(id);
      },
      nullptr);
  row->setObjectName(QStringLiteral("staffRow"));
  row->setProperty(kFocusKey, QStringLiteral("row:") + id);
  // Only the wide layout shows a selection tint; narrow taps open the role sheet directly instead.
  const bool selected = wide_ && selectedId_ && *selectedId_ == entry.id;
  if (selected)
    row->setStyleSheet(
        QStringLiteral("QFrame#staffRow { background: %1; }").arg(kit::withAlpha(kTeal, 0.10).name(QColor::HexArgb)));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 10, 8, 10);
  layout->addWidget(new StaffAvatar(entry.name, entry.isActive ? kTeal : kGrey, 40, row));
  layout->addSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(entry.name, row);
  // Plain text, so a name that looks like markup shows exactly as typed.
  name->setTextFormat(Qt::PlainText);
  name->setFont(kit::fontPx(font(), 15, QFont::DemiBold));
  texts->addWidget(name);
  // Example: phone, " · ", the role label, then " · Son giriş " with the relative time, or " · Hiç
  // giriş yapmadı" for a member who has never signed in.
  QString subtitle = entry.phone + QStringLiteral(" · ") + StaffRolePresetX::label(entry.rolePreset);
  subtitle += entry.lastLoginAt ? QStringLiteral(" · Son giriş ") +
                                      relativeSignInLabel(*entry.lastLoginAt, services_.app.clock().now())
                                : QStringLiteral(" · Hiç giriş yapmadı");
  rowSubtitles_ << subtitle;
  auto* sub = new QLabel(subtitle, row);
  sub->setTextFormat(Qt::PlainText);
  sub->setFont(kit::fontPx(font(), 12));
  sub->setForegroundRole(QPalette::PlaceholderText);
  sub->setWordWrap(true);
  texts->addWidget(sub);
  layout->addLayout(texts, 1);
  layout->addWidget(new StaffStatusChip(entry.isActive, row), 0, Qt::AlignVCenter);
  auto* more = new QPushButton(row);
  more->setIcon(staffIcon(StaffIcon::MoreVert, kit::colorsOf(this).neutralText));
  more->setToolTip(QStringLiteral("İşlemler"));
  more->setAccessibleName(QStringLiteral("İşlemler"));
  more->setFlat(true);
  more->setStyleSheet(
      QStringLiteral("QPushButton { border: none; padding: 8px; border-radius: 18px; background: transparent; }"
                     "QPushButton:hover { background: %1; }")
          .arg(kit::withAlpha(kit::colorsOf(this).neutralText, 0.1).name(QColor::HexArgb)));
  more->setCursor(Qt::PointingHandCursor);
  more->setProperty(kFocusKey, QStringLiteral("more:") + id);
  // The menu works on a copy of the entry as it was at build time; a newer state arrives with the
  // next rebuild.
  const StaffAccessEntry copy = entry;
  connect(more, &QPushButton::clicked, this, [this, copy, more] { showRowMenu(copy, more); });
  layout->addWidget(more);
  return row;
}

void StaffManagementScreen::showRowMenu(const StaffAccessEntry& entry, QWidget* anchor) {
  QMenu* menu = newPopupMenu(this);
  menu->addAction(QStringLiteral("Rolü Değiştir"), this, [this, entry] { editStaffRole(entry); });
  menu->addAction(entry.isActive ? QStringLiteral("Pasife Al") : QStringLiteral("Aktif Et"), this,
                  [this, entry] { toggleStaffStatus(entry); });
  QAction* remove = menu->addAction(QStringLiteral("Kaldır"), this, [this, entry] { removeStaff(entry); });
  remove->setIcon(staffIcon(StaffIcon::Delete, kRed));
  markDestructive(remove);
  // The menu opens below the button, at its bottom-left corner.
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QWidget* StaffManagementScreen::buildDetailPanel(const StaffAccessEntry& entry) {
  auto* frame = card(body_);
  frame->setObjectName(QStringLiteral("staffDetail"));
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(20, 20, 20, 20);
  col->setSpacing(10);
  auto* head = new QHBoxLayout;
  head->addWidget(new StaffAvatar(entry.name, kTeal, 56, frame));
  head->addSpacing(10);
  auto* name = staffHeading(entry.name, 18, frame);
  name->setTextFormat(Qt::PlainText);
  head->addWidget(name, 1);
  head->addWidget(new StaffStatusChip(entry.isActive, frame), 0, Qt::AlignVCenter);
  col->addLayout(head);

  // The lambda captures col and frame by reference and is used only inside this function. Labels
  // get 1 part of a line's width and values 2.
  const auto section = [&](const QString& title, const std::vector<std::pair<QString, QString>>& rows) {
    auto* t = new QLabel(title, frame);
    t->setFont(kit::fontPx(font(), 12, QFont::Bold));
    t->setForegroundRole(QPalette::PlaceholderText);
    col->addSpacing(4);
    col->addWidget(t);
    for (const auto& [label, value] : rows) {
      auto* line = new QHBoxLayout;
      auto* l = new QLabel(label, frame);
      l->setForegroundRole(QPalette::PlaceholderText);
      auto* v = new QLabel(value, frame);
      v->setTextFormat(Qt::PlainText);
      v->setWordWrap(true);
      line->addWidget(l, 1);
      line->addWidget(v, 2);
      col->addLayout(line);
    }
  };
  section(QStringLiteral("İletişim"), {{QStringLiteral("Telefon"), entry.phone}});
  section(QStringLiteral("Çalışma Bilgileri"),
          {{QStringLiteral("Rol"), StaffRolePresetX::label(entry.rolePreset)},
           {QStringLiteral("Modül Sayısı"), Formatters::count(grantedCount(entry.permissions))},
           {QStringLiteral("Katılım Tarihi"), dateTimeText(entry.joinedAt)}});
  section(QStringLiteral("Giriş Bilgileri"),
          {{QStringLiteral("Son Giriş"),
            entry.lastLoginAt ? dateTimeText(*entry.lastLoginAt) : QStringLiteral("Hiç giriş yapmadı")}});
  col->addStretch();

  // Each button uses a copy of the entry, so its callback does not depend on the list the panel
  // was built from.
  const StaffAccessEntry copy = entry;
  auto* edit = new QPushButton(QStringLiteral("Rolü Değiştir"), frame);
  edit->setProperty("variant", QStringLiteral("filled"));
  edit->setIcon(staffIcon(StaffIcon::Edit, Qt::white));
  edit->setStyleSheet(QStringLiteral("QPushButton { padding: 11px 16px; }"));
  // Keyed by member id, so the keyboard comes back to the same button after the save rebuilds the
  // page.
  edit->setProperty(kFocusKey, QStringLiteral("edit:") + entry.id);
  connect(edit, &QPushButton::clicked, this, [this, copy] { editStaffRole(copy); });
  col->addWidget(edit);
  QPushButton* toggle = entry.isActive ? colouredOutline(QStringLiteral("Pasife Al"), StaffIcon::Pause, kOrange, frame)
                                       : colouredOutline(QStringLiteral("Aktif Et"), StaffIcon::Play, kGreen, frame);
  toggle->setProperty(kFocusKey, QStringLiteral("toggle:") + entry.id);
  connect(toggle, &QPushButton::clicked, this, [this, copy] { toggleStaffStatus(copy); });
  col->addWidget(toggle);
  auto* remove = colouredOutline(QStringLiteral("Kaldır"), StaffIcon::Delete, kRed, frame);
  remove->setProperty(kFocusKey, QStringLiteral("remove:") + entry.id);
  connect(remove, &QPushButton::clicked, this, [this, copy] { removeStaff(copy); });
  col->addWidget(remove);
  return frame;
}

QWidget* StaffManagementScreen::buildRoleDistribution(const std::vector<StaffAccessEntry>& list) {
  auto* frame = card(body_);
  frame->setObjectName(QStringLiteral("roleDistribution"));
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(20, 20, 20, 20);
  col->setSpacing(10);
  col->addWidget(staffHeading(QStringLiteral("Rol Dağılımı"), 17, frame));
  col->addWidget(staffHint(QStringLiteral("Bir personele dokunarak detaylarını görebilirsin."), frame));
  const auto shares = roleDistribution(list);
  // The donut's total is the list size, so the shares are drawn as parts of the whole list.
  col->addWidget(new RoleDonut(shares, static_cast<int>(list.size()), frame), 0, Qt::AlignHCenter);
  for (const RoleShare& share : shares) {
    auto* row = new QHBoxLayout;
    auto* dot = new QLabel(frame);
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(presetColor(share.preset).name()));
    row->addWidget(dot);
    row->addSpacing(6);
    row->addWidget(new QLabel(StaffRolePresetX::label(share.preset), frame), 1);
    // Example: a count of 3 and percent of 60 give "3 (%60)": the first % is literal and the
    // second one starts the %2 placeholder.
    auto* count = new QLabel(QStringLiteral("%1 (%%2)").arg(share.count).arg(share.percent), frame);
    count->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
    row->addWidget(count);
    col->addLayout(row);
  }
  col->addStretch();
  return frame;
}

// --- actions ---

void StaffManagementScreen::tapRow(const QString& id) {
  // Wide: the id is stored and the page rebuilt to show its detail panel. Narrow: the role sheet
  // opens straight away. An id that is no longer in the list does nothing.
  if (wide_) {
    selectedId_ = id;
    rebuild();
    return;
  }
  const auto& list = services_.session.staffAccessList()->get();
  if (!list.hasData()) return;
  for (const auto& entry : list.value())
    if (entry.id == id) return editStaffRole(entry);
}

void StaffManagementScreen::addStaff() {
  // Checked before the sheet opens, with separate messages for a failed load and one still
  // running.
  const auto& id = services_.session.staffBusinessId()->get();
  if (id.hasError()) {
    message(QStringLiteral("İşletme numarası alınamadı: ") + id.error());
    return;
  }
  if (!id.hasData()) {
    message(QStringLiteral("İşletme numarası alınamadı: henüz yükleniyor, biraz sonra tekrar dene"));
    return;
  }
  QPointer<StaffManagementScreen> self(this);
  openAddStaffSheet(this, [self](AddStaffSheet* sheet, const NewStaffInput& input) {
    if (self) self->submitNewStaff(sheet, input);
  });
}

// The role named is the preset that matches the chosen permissions, not a value picked separately.
void StaffManagementScreen::addedMessage(const NewStaffInput& input) {
  // The name as stored: one plain line, blanks collapsed.
  message(limits::plainLine(input.name, limits::kMaxNameLength).value_or(input.name) + QStringLiteral(" eklendi (") +
          StaffRolePresetX::label(StaffRolePresetX::matchFromPermissions(input.permissions)) +
          QStringLiteral("). Personel, giriş ekranında İşletme Numaranı, ardından bu telefon numarası ve şifreyi "
                         "yazarak kendi cihazından giriş yapabilir."));
}

void StaffManagementScreen::submitNewStaff(AddStaffSheet* sheetPtr, const NewStaffInput& input) {
  QPointer<StaffManagementScreen> self(this);
  QPointer<AddStaffSheet> sheet(sheetPtr);
  const auto& idValue = services_.session.staffBusinessId()->get();
  // Checked again because the id may have changed while the sheet was open. The sheet is unlocked,
  // and the problem shown on it.
  if (!idValue.hasData()) {
    sheetPtr->setBusy(false);
    sheetPtr->showProblem(QStringLiteral("İşletme numarası alınamadı."));
    return;
  }
  const QString businessId = idValue.value();
  // The password work runs on a worker; the sheet stays busy until the answer.
  services_.session.staffRepository().addStaffAccountAsync(
      businessId, input.name, input.password, input.permissions, input.phone, this,
      [self, sheet, input](const std::optional<QString>&, std::exception_ptr error) {
        // If the page is gone, nothing is shown, not even on a sheet that may still be open.
        if (!self) return;
        try {
          // Rethrowing lets the catch clauses sort the failure by type: auth errors here, anything
          // else to addingEnded.
          if (error) std::rethrow_exception(error);
        } catch (const auth::AuthException& e) {
          if (!sheet) return;
          sheet->setBusy(false);
          if (e.code() != auth::AuthErrorCode::EmailAlreadyInUse) {
            sheet->showProblem(QStringLiteral("Personel eklenemedi: ") + errorText(std::current_exception()));
            return;
          }
          // The phone number already has a sign-in account in this business: a member still
          // listed, or one removed earlier whose account stayed behind disabled.
          const QString digits = normalizePhone(input.phone);
          const auto& list = self->services_.session.staffAccessList()->get();
          if (list.hasData()) {
            for (const auto& entry : list.value()) {
              if (entry.phone != digits) continue;
              // An active member with this phone cannot be added twice; the sheet points to that
              // member's row instead.
              if (entry.isActive) {
                sheet->showProblem(QStringLiteral("Bu telefon numarasıyla zaten bir personel hesabı var: %1. Listede "
                                                  "onun satırından rolünü değiştirebilirsin.")
                                       .arg(entry.name));
                sheet->focusPhone();
              } else {
                const StaffAccessEntry member = entry;
                sheet->showProblem(
                    QStringLiteral("Bu telefon numarası pasif durumdaki %1 adlı personele ait. Yeni hesap açmak yerine "
                                   "onu tekrar aktif edebilirsin.")
                        .arg(entry.name),
                    QStringLiteral("Aktif Et"), [self, sheet, member] {
                      if (!self) return;
                      if (sheet) closeStaffSheet(sheet);
                      self->toggleStaffStatus(member);
                    });
                sheet->focusPhone();
              }
              // Stops at the first member with this phone.
              return;
            }
          }
          // Reached when the list is not loaded or no listed member has this phone; reinstating
          // reuses what was typed on the sheet.
          sheet->showProblem(
              QStringLiteral("Bu telefon numarası daha önce kaldırılmış bir personele ait. Aynı numarayla "
                             "yazdığın isim, şifre ve yetkilerle yeniden etkinleştirebilirsin."),
              QStringLiteral("Yeniden Etkinleştir"), [self, sheet, input] {
                if (self && sheet) self->reinstateStaff(sheet, input);
              });
          sheet->focusPhone();
          return;
        } catch (...) {
          self->addingEnded(sheet, input, std::current_exception());
          return;
        }
        self->addingEnded(sheet, input, nullptr);
      });
}

// sheet is null when the sheet has closed. A failure then shows nothing, while a success still
// shows the added message.
void StaffManagementScreen::addingEnded(AddStaffSheet* sheet, const NewStaffInput& input, std::exception_ptr failure) {
  if (failure) {
    if (!sheet) return;
    sheet->setBusy(false);
    sheet->showProblem(QStringLiteral("Personel eklenemedi: ") + errorText(failure));
    return;
  }
  if (sheet) closeStaffSheet(sheet);
  addedMessage(input);
}

void StaffManagementScreen::reinstateStaff(AddStaffSheet* sheetPtr, const NewStaffInput& input) {
  // Uses businessUid, not the staff business id the add used. Without it, nothing happens and the
  // sheet is left as it is.
  const auto uid = businessUid();
  if (!uid) return;
  QPointer<StaffManagementScreen> self(this);
  QPointer<AddStaffSheet> sheet(sheetPtr);
  // The sheet is made busy again here, because the add's failure path had unlocked it.
  sheetPtr->setBusy(true);
  const QString businessId = *uid;
  services_.session.staffRepository().reinstateStaffAccountAsync(
      businessId, input.name, input.password, input.permissions, input.phone, this,
      [self, sheet, input](const std::optional<QString>&, std::exception_ptr error) {
        if (self) self->addingEnded(sheet, input, error);
      });
}

void StaffManagementScreen::editStaffRole(const StaffAccessEntry& entry) {
  const auto uid = businessUid();
  if (!uid) return;
  QPointer<StaffManagementScreen> self(this);
  const QString businessId = *uid;
  const StaffAccessEntry member = entry;
  // A nullopt from the sheet means it was closed without saving. updateStaffRole runs in the
  // callback, and its exceptions become a message.
  openEditRoleSheet(this, entry, [self, businessId, member](const std::optional<PermissionMap>& permissions) {
    if (!self || !permissions) return;
    try {
      self->services_.session.staffRepository().updateStaffRole(businessId, *permissions, member.id);
      self->message(member.name + QStringLiteral(" artık ") +
                    StaffRolePresetX::label(StaffRolePresetX::matchFromPermissions(*permissions)));
    } catch (...) {
      self->message(QStringLiteral("Rol güncellenemedi: ") + errorText(std::current_exception()));
    }
  });
}

void StaffManagementScreen::toggleStaffStatus(const StaffAccessEntry& entry) {
  if (!businessUid()) return;
  // Activating applies at once; only pausing asks first, with the orange confirmation.
  if (!entry.isActive) return applyStaffStatus(entry);
  confirmThenApply(QStringLiteral("Personeli Pasife Al"),
                   entry.name + QStringLiteral(" geçici olarak giriş yapamayacak. Rolü ve geçmişi silinmez, "
                                               "istediğin zaman tekrar aktif edebilirsin."),
                   QStringLiteral("Pasife Al"), kOrange, entry, &StaffManagementScreen::applyStaffStatus);
}

// Takes a member-function pointer so that pausing and removing share one confirmation path; the
// entry is captured by value.
void StaffManagementScreen::confirmThenApply(const QString& title, const QString& text, const QString& confirmLabel,
                                             const QColor& color, const StaffAccessEntry& entry,
                                             void (StaffManagementScreen::*apply)(const StaffAccessEntry&)) {
  QPointer<StaffManagementScreen> self(this);
  confirmStaffAction(this, title, text, confirmLabel, color, [self, entry, apply] {
    if (self) (self.data()->*apply)(entry);
  });
}

void StaffManagementScreen::applyStaffStatus(const StaffAccessEntry& entry) {
  // Read again: the business may have changed while the question was open.
  const auto uid = businessUid();
  if (!uid) return;
  try {
    // Uses isActive as captured when the action was offered, so it sets the opposite of that
    // state, not of the current one.
    services_.session.staffRepository().setStaffStatus(!entry.isActive, *uid, entry.id);
    message(entry.name + (entry.isActive ? QStringLiteral(" pasife alındı") : QStringLiteral(" tekrar aktif")));
  } catch (...) {
    message(QStringLiteral("Durum güncellenemedi: ") + errorText(std::current_exception()));
  }
}

// Removal always asks first, with the red confirmation.
void StaffManagementScreen::removeStaff(const StaffAccessEntry& entry) {
  confirmThenApply(QStringLiteral("Personeli Kaldır"),
                   entry.name + QStringLiteral(" adlı personelin erişimi kaldırılsın mı? Bu kişi artık giriş "
                                               "yapamaz."),
                   QStringLiteral("Kaldır"), kRed, entry, &StaffManagementScreen::applyRemoveStaff);
}

void StaffManagementScreen::applyRemoveStaff(const StaffAccessEntry& entry) {
  const auto uid = businessUid();
  if (!uid) return;
  // The selection is dropped and the page rebuilt before the revoke, so the detail panel goes even
  // if the revoke then fails.
  if (selectedId_ && *selectedId_ == entry.id) {
    selectedId_.reset();
    rebuild();
  }
  try {
    services_.session.staffRepository().revokeStaffAccess(*uid, entry.id);
  } catch (const auth::AuthException& e) {
    // The member is gone but the sign-in account could not be closed: the text says so.
    message(e.message());
  } catch (...) {
    // Nothing half done must pass for success: the row stays and says why.
    message(QStringLiteral("Personel kaldırılamadı: ") + errorText(std::current_exception()));
  }
}

QWidget* buildStaffManagementScreen(const StaffScreenServices& services) {
  // The page is made without a parent; whoever receives it owns it.
  return new StaffManagementScreen(services);
}

}  // namespace zentrova
