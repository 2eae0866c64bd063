/*
 * Shows trashed records as painted cards inside a page that switches between loading, error, empty
 * and list states. TrashRowModel holds the rows and asks a callback for the days-left text on
 * every read. TrashCardDelegate paints each card with its restore and delete-for-good glyphs.
 * TrashCardList hit-tests the same rectangles on mouse release, maps Enter and Delete to them, and
 * reports through onButton. TrashPage feeds rows in, routes onButton to restore or deleteForGood,
 * and refreshes the days text when the live retention value changes. All button geometry comes
 * from buttonRect, so painting, tooltips and clicks agree.
 */
#include "features/customers/presentation/widgets/trash_page.h"

#include <utility>

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtDebug>

#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/router/router.h"
#include "core/data/error_text.h"
#include "core/text/trash_days.h"
#include "core/kit/app_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/lists/row_keys.h"
#include "core/kit/kit_style.h"
#include "core/overlays/messenger.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "features/customers/presentation/widgets/customer_cards.h"

namespace zentrova {

namespace {

// Custom roles start above Qt::UserRole so they cannot collide with Qt's own roles. AvatarRole
// carries the enum as an int.
enum Roles { IdRole = Qt::UserRole + 1, SubtitleRole, DaysRole, AmountRole, AccentRole, AvatarRole };
// sizeHint adds 8 to this value for the 4 px inset that cardOf leaves above and below the card.
constexpr int kCardHeight = 84;

// The card sits 16 px in from each side of the row and 4 px in from its top and bottom.
QRect cardOf(const QRect& row) { return row.adjusted(16, 4, -16, -4); }
// 0: "Geri Getir", 1: "Kalıcı Sil".
QRect buttonRect(const QRect& row, int i) {
  const QRect card = cardOf(row);
  // Button 0 ends 40 px left of button 1. With the card's right edge at R, button 0 covers
  // R−90..R−55 and button 1 covers R−50..R−15, both 36 px square and vertically centred.
  return QRect(card.right() - 10 - (2 - i) * 40, card.center().y() - 18, 36, 36);
}

QLabel* plain(const QString& text, QWidget* parent, qreal px, int weight = QFont::Normal) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

// Walks up the parent chain to the nearest Router; with none found, the back button does nothing.
router::Router* routerAbove(const QWidget* page) {
  for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
    if (auto* r = dynamic_cast<router::Router*>(w)) return r;
  return nullptr;
}

}  // namespace

class TrashRowModel : public QAbstractListModel {
 public:
  TrashRowModel(std::function<QString(const QDateTime&)> daysLeft, QObject* parent)
      : QAbstractListModel(parent), daysLeft_(std::move(daysLeft)) {}
  // A full reset rather than row inserts, so the view drops every index, including a pressed one
  // held by TrashCardList.
  void setRows(std::vector<TrashRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  // Signals only DaysRole across all rows so the view repaints the days lines. On an empty list
  // nothing is emitted, since index(rowCount() - 1) would be invalid.
  void textsChanged() {
    if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {DaysRole});
  }
  // A flat list: any valid parent has no children.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const TrashRow& r = rows_[std::size_t(index.row())];
    switch (role) {
      case Qt::DisplayRole: return r.title;
      case IdRole: return r.id;
      case SubtitleRole: return r.subtitle;
      // Without a deletion time the text is empty, and the delegate then leaves out the days line.
      case DaysRole: return r.deletedAt ? daysLeft_(*r.deletedAt) : QString();
      case AmountRole: return r.amount;
      case AccentRole: return r.accent;
      case AvatarRole: return int(r.avatar);
      default: return {};
    }
  }

 private:
  std::function<QString(const QDateTime&)> daysLeft_;
  std::vector<TrashRow> rows_;
};

namespace {

class TrashCardDelegate : public QStyledItemDelegate {
 public:
  TrashCardDelegate(std::function<bool()> canDelete, QObject* parent)
      : QStyledItemDelegate(parent), canDelete_(std::move(canDelete)) {}
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {o.rect.width(), kCardHeight + 8};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const QWidget* view = o.widget;
    const kit::KitColors c = kit::colorsAroundView(view);
    const QColor accent = index.data(AccentRole).value<QColor>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardOf(o.rect);
    const bool focused = o.state & QStyle::State_HasFocus;
    // Focus gives a 2 px primary border. Otherwise the border is the accent at half alpha, or the
    // divider colour when the accent is invalid.
    p->setPen(QPen(focused ? QColor::fromRgba(c.scheme->primary) : accent.isValid() ? kit::withAlpha(accent, 0.5) : c.divider,
                   focused ? 2 : 1));
    p->setBrush(c.surface);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF avatar(card.left() + 12, card.center().y() - 20, 40, 40);
    const auto kind = static_cast<TrashRow::Avatar>(index.data(AvatarRole).toInt());
    // Only the initial kind draws an avatar from the title. Debt and payment draw an up or down
    // arrow in the accent colour.
    if (kind == TrashRow::Avatar::initial) {
      p->setFont(kit::fontPx(o.font, 15));
      customercards::paintAvatar(*p, avatar, index.data().toString(), QColor(), c);
    } else {
      paintGlyph(*p, kind == TrashRow::Avatar::debt ? Glyph::ArrowUpward : Glyph::ArrowDownward,
                 avatar.adjusted(8, 8, -8, -8), accent);
    }
    // Read on every paint, so a change in who is signed in shows at the next repaint.
    const bool canDelete = canDelete_();
    paintGlyph(*p, Glyph::Restore, QRectF(buttonRect(o.rect, 0)).adjusted(8, 8, -8, -8), QColor::fromRgba(c.scheme->primary));
    if (canDelete)
      paintGlyph(*p, Glyph::DeleteForever, QRectF(buttonRect(o.rect, 1)).adjusted(8, 8, -8, -8), kDeleteRed);
    // Both branches give the same x, R−90 for card right R, so the text area keeps its width
    // whether or not the delete glyph is drawn.
    const int buttonsLeft = buttonRect(o.rect, canDelete ? 0 : 1).left() - (canDelete ? 0 : 40);
    const QString amount = index.data(AmountRole).toString();
    const QFont amountFont = kit::fontPx(o.font, 15, QFont::Bold);
    // An empty amount takes no width; otherwise 2 px are added to the measured advance as slack.
    const int amountWidth = amount.isEmpty() ? 0 : QFontMetrics(amountFont).horizontalAdvance(amount) + 2;
    const int left = int(avatar.right()) + 12;
    const int width = std::max(0, buttonsLeft - 12 - left);
    QStringList lines;
    if (const QString s = index.data(SubtitleRole).toString(); !s.isEmpty()) lines << s;
    const QString days = index.data(DaysRole).toString();
    const int lineCount = 1 + int(lines.size()) + int(!days.isEmpty());
    // Each line is 20 px tall and the block is centred. Example: title, subtitle and days make 3
    // lines, which start 30 px above the card centre and end 30 px below it.
    int y = card.center().y() - lineCount * 10;
    // The amount ends the title's line; the lines below take the whole width.
    p->setFont(amountFont);
    p->setPen(accent.isValid() ? (c.dark ? accent.lighter(150) : accent) : c.strongText);
    p->drawText(QRect(left + width - amountWidth, y, amountWidth, 20), Qt::AlignVCenter | Qt::AlignRight, amount);
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(o.font, 15, QFont::DemiBold));
    // The title gets what is left after the amount and an 8 px gap, and is elided when longer.
    const int titleWidth = std::max(0, width - amountWidth - 8);
    p->drawText(QRect(left, y, titleWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, titleWidth));
    y += 20;
    p->setFont(kit::fontPx(o.font, 12.5));
    p->setPen(c.neutralText);
    for (const QString& line : lines) {
      p->drawText(QRect(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(p->font()).elidedText(line, Qt::ElideRight, width));
      y += 20;
    }
    if (!days.isEmpty()) {
      p->setPen(kWarningOrange);
      p->setFont(kit::fontPx(o.font, 12, QFont::DemiBold));
      p->drawText(QRect(left, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(p->font()).elidedText(days, Qt::ElideRight, width));
    }
    p->restore();
  }
  // The tooltip rectangles are the painted ones. The delete tooltip appears only while deletion is
  // allowed; elsewhere the base class handles the event.
  bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& o, const QModelIndex& index) override {
    if (buttonRect(o.rect, 0).contains(e->pos())) {
      QToolTip::showText(e->globalPos(), QStringLiteral("Geri Getir"), view);
      return true;
    }
    if (canDelete_() && buttonRect(o.rect, 1).contains(e->pos())) {
      QToolTip::showText(e->globalPos(), QStringLiteral("Kalıcı Sil"), view);
      return true;
    }
    return QStyledItemDelegate::helpEvent(e, view, o, index);
  }

 private:
  std::function<bool()> canDelete_;
};

}  // namespace

TrashCardList::TrashCardList(std::function<QString(const QDateTime&)> daysLeft, std::function<bool()> canDelete,
                             QWidget* parent)
    : QListView(parent) {
  setObjectName(QStringLiteral("trashList"));
  model_ = new TrashRowModel(std::move(daysLeft), this);
  setModel(model_);
  setItemDelegate(new TrashCardDelegate(std::move(canDelete), this));
  // All cards share one fixed height, so uniform sizes let the view skip measuring each row.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Enter restores the current card; Delete asks to delete it for good.
  auto button = [this](int row, int which) {
    // The id is looked up by row at key-press time, and a missing onButton makes the key do
    // nothing.
    if (onButton) onButton(model_->index(row, 0).data(IdRole).toString(), which);
  };
  RowKeyActions keys;
  keys.open = [button](int row) { button(row, 0); };
  keys.remove = [button](int row) { button(row, 1); };
  installRowKeys(this, std::move(keys));
}

void TrashCardList::setRows(std::vector<TrashRow> rows) { model_->setRows(std::move(rows)); }
void TrashCardList::refreshDays() { model_->textsChanged(); }

void TrashCardList::mousePressEvent(QMouseEvent* e) {
  // Kept as a persistent index, so a model reset between press and release makes it invalid.
  if (e->button() == Qt::LeftButton) pressed_ = indexAt(e->pos());
  QListView::mousePressEvent(e);
}

void TrashCardList::mouseReleaseEvent(QMouseEvent* e) {
  const QModelIndex index = indexAt(e->pos());
  // std::exchange clears the stored press, so an older press never pairs with a later release.
  const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
  QListView::mouseReleaseEvent(e);
  // The base handler runs first so selection and focus still update. A button then fires only for
  // a left release on the same valid card that was pressed.
  if (!index.isValid() || e->button() != Qt::LeftButton || !onButton || index != pressed) return;
  // The delete rectangle is tested even when its glyph is hidden. TrashPage's onButton drops
  // button 1 unless deletion is allowed.
  for (int i = 0; i < 2; ++i)
    if (buttonRect(visualRect(index), i).contains(e->pos())) return onButton(index.data(IdRole).toString(), i);
}

TrashPage::TrashPage(const CustomerScreenServices& services, OwnerLockServices ownerLock, const QString& title,
                     const QString& emptyWhat, Actions actions, QWidget* parent)
    : QWidget(parent),
      services_(services),
      ownerLock_(std::move(ownerLock)),
      actions_(std::move(actions)),
      emptyWhat_(emptyWhat) {
  // The clock pointer is captured by value, so now_ does not depend on services_; tests replace it
  // through setNowForTesting.
  now_ = [clock = services_.app.sharedClock()] { return clock->now(); };
  retention_ = services_.providers.get<SettingsProviders>().trashRetentionDaysProvider();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* back = makeBackButton(
      [this] {
        if (router::Router* r = routerAbove(this)) r->goBack();
      },
      this);
  root->addWidget(new AppBar(title, back, {}, this, false));

  // The pages are added in a fixed order: 0 loading, 1 error, 2 empty, 3 list. setLoading,
  // setError, setRows and statusText all rely on these indexes.
  body_ = new QStackedWidget(this);
  root->addWidget(body_, 1);
  auto* loading = new QWidget(body_);
  auto* ll = new QVBoxLayout(loading);
  ll->addStretch(1);
  ll->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  ll->addStretch(1);
  body_->addWidget(loading);
  error_ = plain(QString(), body_, 14);
  error_->setObjectName(QStringLiteral("errorText"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  body_->addWidget(error_);
  auto* empty = new QWidget(body_);
  auto* ev = new QVBoxLayout(empty);
  ev->addStretch(1);
  auto* bin = new QLabel(empty);
  bin->setPixmap(glyphIcon(Glyph::DeleteOutline, QColor(0x9E, 0x9E, 0x9E)).pixmap(72, 72));
  ev->addWidget(bin, 0, Qt::AlignCenter);
  auto* emptyTitle = plain(QStringLiteral("Çöp kutusu boş"), empty, 17, QFont::DemiBold);
  emptyTitle->setAlignment(Qt::AlignCenter);
  ev->addWidget(emptyTitle);
  emptyHint_ = plain(QString(), empty, 13);
  emptyHint_->setObjectName(QStringLiteral("emptyHint"));
  emptyHint_->setAlignment(Qt::AlignCenter);
  emptyHint_->setWordWrap(true);
  emptyHint_->setForegroundRole(QPalette::PlaceholderText);
  ev->addWidget(emptyHint_);
  ev->addStretch(2);
  body_->addWidget(empty);
  // The guard makes callbacks that arrive after the page is destroyed return without touching it.
  QPointer<TrashPage> guard(this);
  list_ = new TrashCardList([this](const QDateTime& at) { return daysLeftText(at); }, [this] { return deleteAllowed(); },
                            body_);
  list_->onButton = [guard](const QString& id, int button) {
    if (!guard) return;
    // Button 0 always restores; button 1 deletes only if deleteAllowed() still holds when the
    // click arrives.
    if (button == 0) guard->restore(id);
    else if (guard->deleteAllowed()) guard->deleteForGood(id);
  };
  body_->addWidget(list_);

  // The subscription is stored in subscriptions_, so it lasts as long as the page.
  subscriptions_.push_back(retention_->subscribe([guard](const auto&) {
    if (guard) guard->refreshTexts();
  }));
  // Fills the empty-state hint right away instead of waiting for the first retention change.
  refreshTexts();
}

TrashPage::~TrashPage() = default;

void TrashPage::showSnack(const QString& text) const {
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(text);
}

std::int64_t TrashPage::retentionDays() const {
  const auto& v = retention_->get();
  // A retention still loading or in error falls back to
  // TrashSettingsRepository::kDefaultRetentionDays.
  return v.hasValue() && !v.hasError() ? v.value() : TrashSettingsRepository::kDefaultRetentionDays;
}

QString TrashPage::daysLeftText(const QDateTime& deletedAt) const {
  return trashDaysLeftText(retentionDays(), deletedAt, now_());
}

// Deletion for good is refused while staff is signed in, whatever the list shows.
bool TrashPage::deleteAllowed() const { return !ownerLock_.staffSignedIn(); }

void TrashPage::refreshTexts() {
  // Example: emptyWhat "müşteriler" and a 30-day retention give "Silinen müşteriler burada 30 gün
  // süreyle tutulur".
  emptyHint_->setText(QStringLiteral("Silinen ") + emptyWhat_ + QStringLiteral(" burada ") +
                      Formatters::count(retentionDays()) + QStringLiteral(" gün süreyle tutulur"));
  list_->refreshDays();
}

// Reports text only for the error and empty pages; loading and the list give an empty string.
QString TrashPage::statusText() const {
  switch (body_->currentIndex()) {
    case 1: return error_->text();
    case 2: return emptyHint_->text();
    default: return {};
  }
}

void TrashPage::setLoading() { body_->setCurrentIndex(0); }

void TrashPage::setError(const QString& error) {
  error_->setText(QStringLiteral("Bir hata oluştu: ") + error);
  body_->setCurrentIndex(1);
}

void TrashPage::setRows(std::vector<TrashRow> rows) {
  // Checked before the move, since rows is empty afterwards.
  const bool none = rows.empty();
  list_->setRows(std::move(rows));
  body_->setCurrentIndex(none ? 2 : 3);
}

void TrashPage::purgeOnOpen() {
  std::optional<int> days;
  try {
    // Reads the repository once instead of the live provider; purgeDays yields no value when there
    // is nothing to purge.
    days = TrashSettingsRepository::purgeDays(
        services_.providers.get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays());
  } catch (...) {
    return;  // no retention, no purge; the screen stays usable
  }
  if (!days || !actions_.purge) return;
  QPointer<TrashPage> guard(this);
  // The single-shot timer runs the purge after the current event. The purge function and days are
  // copied into the lambda, and a thrown error is only logged.
  QTimer::singleShot(0, this, [guard, purge = actions_.purge, d = *days] {
    if (!guard) return;
    try {
      purge(d);
    } catch (...) {
      qWarning().noquote() << "Çöp kutusu temizlenemedi:" << errorText(std::current_exception());
    }
  });
}

void TrashPage::restore(const QString& id) {
  // busy_ blocks a nested restore while one is running. It is always reset afterwards, because the
  // catch takes any exception.
  if (busy_) return;
  busy_ = true;
  try {
    const bool restored = actions_.restore(id);
    // A false result means the record was no longer in the trash, and the snack says so.
    showSnack(restored ? actions_.restoredText(id) : QStringLiteral("Kayıt artık çöp kutusunda değil"));
  } catch (...) {
    showSnack(QStringLiteral("Geri getirilemedi: ") + errorText(std::current_exception()));
  }
  busy_ = false;
}

void TrashPage::deleteForGood(const QString& id) {
  if (busy_) return;
  // Checked again here because restore and delete can also be started by keys and by direct calls.
  if (!deleteAllowed()) {
    showSnack(QStringLiteral("Kalıcı silme işlemlerini yalnızca işletme sahibi yapabilir."));
    return;
  }
  QPointer<TrashPage> guard(this);
  // The confirmation reports through a callback. A refusal, or a page already destroyed, deletes
  // nothing.
  confirmWithOwnerPassword(this, ownerLock_, actions_.deleteQuestion(id), [guard, id](bool yes) {
    if (!yes || !guard) return;
    try {
      guard->actions_.deleteForGood(id);
      guard->showSnack(guard->actions_.deletedText);
    } catch (...) {
      guard->showSnack(QStringLiteral("Kalıcı olarak silinemedi: ") + errorText(std::current_exception()));
    }
  });
}

}  // namespace zentrova
