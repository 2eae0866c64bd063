/*
 * Shows the products in the trash as a list of cards, each with a restore button and, for the
 * owner only, a permanent-delete button. The screen subscribes to the trash stream and the
 * retention setting, and either change re-runs refresh, which resets ProductTrashModel with the
 * trashed products, the retention and the current clock time. TrashDelegate paints each card from
 * the model's roles and turns clicks on its buttons into restore or confirmPermanentDelete.
 * Expired products are purged once, a turn after the screen is built.
 */
#include "features/products/presentation/product_trash_screen.h"

#include <QAbstractListModel>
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

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/kit/app_bar.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/tile_list_view.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "core/text/formatters.h"
#include "core/text/trash_days.h"
#include "features/products/application/product_providers.h"

namespace zentrova {

namespace {

const QColor kOrange(0xE6, 0x51, 0x00);
const QColor kRed(0xD3, 0x2F, 0x2F);
// Each row is kRowHeight plus kGap tall (92 px), and the card inside it keeps half the gap above
// and below.
constexpr int kRowHeight = 84;
constexpr int kGap = 8;

// Custom roles start just past Qt::UserRole, so they cannot collide with Qt's own roles.
enum Roles { IdRole = Qt::UserRole + 1, PriceRole, DaysRole };

// Builds a centred, word-wrapping plain-text label whose font is the parent's font at `px` pixels
// and `weight`.
QLabel* text(const QString& t, QWidget* parent, qreal px, int weight = QFont::Normal) {
  auto* l = new QLabel(t, parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

// Insets the row by 16 px on each side and 4 px top and bottom, leaving an 84 px tall card.
QRect cardRect(const QRect& row) { return row.adjusted(16, kGap / 2, -16, -kGap / 2); }
// A 40×40 hit square 8 px inside the card's right edge, centred vertically. For example, a card
// whose right edge is 400 gives x 352 to 391.
QRect deleteRect(const QRect& card) { return QRect(card.right() - 8 - 40, card.center().y() - 20, 40, 40); }
// With the delete button, the restore square sits 4 px to the left of it (for the card above,
// right edge 348, left 308). Without it, the restore square takes the delete square's place, 8 px
// from the card's edge.
QRect restoreRect(const QRect& card, bool withDelete) {
  const int right = withDelete ? deleteRect(card).left() - 4 : card.right() - 8;
  return QRect(right - 40, card.center().y() - 20, 40, 40);
}

}  // namespace

// The trashed products with their days-left lines.
class ProductTrashModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Replaces everything with a model reset, so any Product pointer taken from at() before this
  // call no longer points into the list.
  void set(ProductList list, std::int64_t retention, QDateTime now) {
    beginResetModel();
    list_ = std::move(list);
    retention_ = retention;
    now_ = std::move(now);
    endResetModel();
  }
  // Returns null for any row outside the list, which lets callers pass a row straight from the
  // view.
  const Product* at(int row) const { return row >= 0 && row < list_.size() ? &list_.at(row) : nullptr; }
  // A flat list: a valid parent has no children.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(list_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    const Product* p = at(index.row());
    if (!p) return {};
    switch (role) {
      case Qt::DisplayRole: return p->name;
      case IdRole: return p->id;
      case PriceRole: return Formatters::currency(p->price);
      // Empty for a product without a deletion time, and the delegate then leaves out the days
      // line.
      case DaysRole: return p->deletedAt ? trashDaysLeftText(retention_, *p->deletedAt, now_) : QString();
      default: return {};
    }
  }

 private:
  ProductList list_;
  std::int64_t retention_ = TrashSettingsRepository::kDefaultRetentionDays;
  QDateTime now_;
};

namespace {

// Paints one trash card per row and is also its hit-testing. The button rectangles come from the
// same cardRect, restoreRect and deleteRect helpers in paint, editorEvent and helpEvent, so the
// drawn buttons and the clickable areas line up.
class TrashDelegate : public QStyledItemDelegate {
 public:
  TrashDelegate(QListView* view, bool withDelete, std::function<void(const QString&)> restore,
                std::function<void(const QString&)> remove)
      : QStyledItemDelegate(view), view_(view), withDelete_(withDelete), restore_(std::move(restore)),
        remove_(std::move(remove)) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Each row spans the viewport's current width.
    return {view_->viewport()->width(), kRowHeight + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = kit::colorsAroundView(view_);
    const QColor primary = QColor::fromRgba(c.scheme->primary);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(o.rect);
    const bool focused = (o.state & QStyle::State_HasFocus) != 0;
    p->setBrush(c.surface);
    // A focused card gets a 2 px border in the primary colour, any other card a 1 px divider
    // border.
    p->setPen(QPen(focused ? primary : c.divider, focused ? 2 : 1));
    // Inset by half a pixel so that the 1 px stroke lands on whole pixels.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF avatar(card.left() + 14, card.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(primary, 0.12));
    p->drawEllipse(avatar);
    paintGlyph(*p, Glyph::Inventory, avatar.adjusted(10, 10, -10, -10), primary);
    const QRect restore = restoreRect(card, withDelete_);
    paintGlyph(*p, Glyph::ArrowBack, QRectF(restore).adjusted(9, 9, -9, -9), primary);
    if (withDelete_) paintGlyph(*p, Glyph::Delete, QRectF(deleteRect(card)).adjusted(9, 9, -9, -9), kRed);

    // The text column starts 14 px right of the avatar, 68 px in from the card's left. It ends 8
    // px before the restore button, and its width never goes below zero on narrow views.
    const int left = int(avatar.right()) + 14;
    const int width = std::max(0, restore.left() - 8 - left);
    const QFont title = kit::fontPx(o.font, 15, QFont::DemiBold);
    const QFont small = kit::fontPx(o.font, 12.5);
    const QFont days = kit::fontPx(o.font, 12, QFont::Bold);
    const QFontMetrics tm(title), sm(small), dm(days);
    const QString daysText = index.data(DaysRole).toString();
    // The block's height includes the orange days line only when there is one, and the block is
    // centred vertically in the card.
    const int height = tm.height() + 2 + sm.height() + (daysText.isEmpty() ? 0 : 2 + dm.height());
    int y = card.center().y() - height / 2;
    p->setFont(title);
    p->setPen(c.strongText);
    p->drawText(QRect(left, y, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(index.data().toString().left(400).simplified(), Qt::ElideRight, width));
    y += tm.height() + 2;
    p->setFont(small);
    p->setPen(c.neutralText);
    p->drawText(QRect(left, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, index.data(PriceRole).toString());
    if (!daysText.isEmpty()) {
      y += sm.height() + 2;
      p->setFont(days);
      p->setPen(kOrange);
      p->drawText(QRect(left, y, width, dm.height()), Qt::AlignLeft | Qt::AlignVCenter, daysText);
    }
    p->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& o, const QModelIndex& index) override {
    // Only a left-button release acts, and a press or any other button falls through to the
    // default handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const QRect card = cardRect(o.rect);
    const QString id = index.data(IdRole).toString();
    if (restoreRect(card, withDelete_).contains(at)) {
      // Returning true consumes the click, so it does not also reach the view's own open handling.
      kit::invokeSafely([&] { restore_(id); }, "product trash restore");
      return true;
    }
    if (withDelete_ && deleteRect(card).contains(at)) {
      kit::invokeSafely([&] { remove_(id); }, "product trash delete");
      return true;
    }
    return false;
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& o,
                 const QModelIndex& index) override {
    // Tooltips are given only over the two buttons. Anywhere else the base delegate decides.
    if (event->type() == QEvent::ToolTip) {
      const QRect card = cardRect(o.rect);
      if (restoreRect(card, withDelete_).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Geri Getir"), view);
        return true;
      }
      if (withDelete_ && deleteRect(card).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Kalıcı Sil"), view);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(event, view, o, index);
  }

 private:
  QListView* view_;
  bool withDelete_;
  std::function<void(const QString&)> restore_;
  std::function<void(const QString&)> remove_;
};

}  // namespace

ProductTrashScreen::ProductTrashScreen(ProductScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("productTrashScreen"));
  // Both values are live, and the subscriptions below keep the screen in step with them.
  trash_ = services_.providers->get<ProductProviders>().productTrashStreamProvider();
  retention_ = services_.providers->get<SettingsProviders>().trashRetentionDaysProvider();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* back = makeBackButton([pop = services_.pop] {
    if (pop) pop();
  });
  back->setObjectName(QStringLiteral("productTrashBack"));
  root->addWidget(new AppBar(QStringLiteral("Ürün Çöp Kutusu"), back, {}, this));

  body_ = new QStackedWidget(this);
  root->addWidget(body_, 1);
  // The loading and error pages come first. Because the empty page and the list are added after
  // them, refresh addresses them as indices 2 and 3.
  error_ = addLoadingAndErrorPages(body_);

  auto* empty = new QWidget(body_);
  auto* ev = new QVBoxLayout(empty);
  ev->addStretch(1);
  auto* bin = new QLabel(empty);
  bin->setAlignment(Qt::AlignCenter);
  bin->setPixmap(glyphIcon(Glyph::DeleteOutline, kit::colorsOf(this).neutralText).pixmap(72, 72));
  ev->addWidget(bin);
  ev->addWidget(text(QStringLiteral("Çöp kutusu boş"), empty, 17, QFont::DemiBold));
  emptyText_ = text(QString(), empty, 13);
  emptyText_->setObjectName(QStringLiteral("productTrashEmptyText"));
  QPalette pal = emptyText_->palette();
  pal.setColor(QPalette::WindowText, kit::colorsOf(this).neutralText);
  emptyText_->setPalette(pal);
  ev->addWidget(emptyText_);
  ev->addStretch(1);
  body_->addWidget(empty);

  auto* list = new TileListView(body_, QStringLiteral("productTrashList"));
  // A row opened from the list view restores that product, and a remove gesture asks for permanent
  // deletion. A row the model no longer has does nothing.
  list->open = [this](int row) {
    if (const Product* p = model_->at(row)) restore(p->id);
  };
  list->remove = [this](int row) {
    if (const Product* p = model_->at(row)) confirmPermanentDelete(p->id);
  };
  list_ = list;
  model_ = new ProductTrashModel(list_);
  list_->setModel(model_);
  // The delete button is offered according to who is signed in at construction.
  // confirmPermanentDelete checks again for requests that still reach it.
  list_->setItemDelegate(new TrashDelegate(list_, !services_.ownerLock.staffSignedIn(),
                                           [this](const QString& id) { restore(id); },
                                           [this](const QString& id) { confirmPermanentDelete(id); }));
  body_->addWidget(list_);

  subscriptions_.push_back(trash_->subscribe([this](const auto&) { refresh(); }));
  subscriptions_.push_back(retention_->subscribe([this](const auto&) { refresh(); }));
  refresh();
  // Deferred to the next event-loop turn, so the purge runs after construction returns.
  QTimer::singleShot(0, this, [this] { purgeExpired(); });
}

ProductTrashScreen::~ProductTrashScreen() = default;

void ProductTrashScreen::showSnack(const QString& t) const {
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(t);
}

// Once per opening, with the retention read then; a failure means no purge this time.
void ProductTrashScreen::purgeExpired() {
  try {
    // purgeDays yields no value when nothing should be purged, and the function then returns
    // without touching the repository.
    const auto days = TrashSettingsRepository::purgeDays(
        services_.providers->get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays());
    if (!days) return;
    services_.providers->get<ProductProviders>().productRepositoryProvider().purgeExpiredProductTrash(*days);
  } catch (...) {
    // The expired products stay until the next opening.
  }
}

void ProductTrashScreen::refresh() {
  const auto& r = retention_->get();
  // Until the retention setting has a value, the default retention stands in for both the
  // empty-page text and the days-left lines.
  const std::int64_t retention = r.hasValue() ? r.value() : TrashSettingsRepository::kDefaultRetentionDays;
  emptyText_->setText(QStringLiteral("Silinen ürünler burada ") + Formatters::count(retention) +
                      QStringLiteral(" gün süreyle tutulur"));
  const auto& v = trash_->get();
  if (!v.hasValue()) {
    if (v.hasError()) error_->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    // With no trash value yet, the loading page shows, or the error page once the stream reports
    // an error.
    body_->setCurrentIndex(v.hasError() ? 1 : 0);
    return;
  }
  // The time is read at each refresh, so days-left lines are relative to the last refresh, not to
  // the moment they are painted.
  model_->set(v.value(), retention, services_.app->clock().now());
  body_->setCurrentIndex(v.value().isEmpty() ? 2 : 3);
}

const Product* ProductTrashScreen::find(const QString& id) const {
  // A linear scan. The pointer returned is valid only until the next model reset.
  for (int i = 0; i < model_->rowCount(); ++i)
    if (model_->at(i)->id == id) return model_->at(i);
  return nullptr;
}

void ProductTrashScreen::restore(const QString& id) {
  const Product* p = find(id);
  if (!p) return;
  // The name is copied because the model may be reset, and `p` left dangling, before the
  // background work succeeds.
  const QString name = p->name;
  const ProductRepository repository = services_.providers->get<ProductProviders>().productRepositoryProvider();
  BackgroundCallbacks callbacks;
  QPointer<ProductTrashScreen> guard(this);
  // The guard keeps the snack bar from being shown by a screen that was destroyed while the
  // restore ran.
  callbacks.onSuccess = [guard, name] {
    if (guard) guard->showSnack(u'"' + name + QStringLiteral("\" geri getirildi"));
  };
  runInBackground(services_.messenger, [repository, id] { repository.restoreProduct(id); },
                  QStringLiteral("Ürün geri getirilemedi"), std::move(callbacks));
}

void ProductTrashScreen::confirmPermanentDelete(const QString& id) {
  const Product* p = find(id);
  if (!p) return;
  // Checked here as well as by hiding the button: only the owner deletes for good.
  if (services_.ownerLock.staffSignedIn()) {
    showSnack(QStringLiteral("Kalıcı silme yalnızca işletme sahibine açık"));
    return;
  }
  const QString question = u'"' + p->name +
                           QStringLiteral("\" kalıcı olarak silinsin mi? Bu işlem geri alınamaz. Devam etmek için "
                                          "İşletme Şifresi'ni gir.");
  QPointer<ProductTrashScreen> guard(this);
  // The callback checks again whether a staff member is signed in, since that can change while the
  // password dialog is open. The guard covers a screen closed meanwhile.
  confirmWithOwnerPassword(this, services_.ownerLock, question, [guard, id](bool ok) {
    if (!ok || !guard || guard->services_.ownerLock.staffSignedIn()) return;
    const ProductRepository repository =
        guard->services_.providers->get<ProductProviders>().productRepositoryProvider();
    BackgroundCallbacks callbacks;
    callbacks.onSuccess = [guard] {
      if (guard) guard->showSnack(QStringLiteral("Ürün kalıcı olarak silindi"));
    };
    // Failures are reported by runInBackground with the given message, and only success shows the
    // snack bar.
    runInBackground(guard->services_.messenger, [repository, id] { repository.permanentlyDeleteProduct(id); },
                    QStringLiteral("Ürün kalıcı olarak silinemedi"), std::move(callbacks));
  });
}

QStringList ProductTrashScreen::daysLeftTexts() const {
  QStringList out;
  // Read through DaysRole, so the list is in row order and has an empty string for each product
  // without a deletion time.
  for (int i = 0; i < model_->rowCount(); ++i) out << model_->index(i).data(DaysRole).toString();
  return out;
}

// Follows the current sign-in state, which may differ from the one the delegate was built with.
bool ProductTrashScreen::permanentDeleteOffered() const { return !services_.ownerLock.staffSignedIn(); }

QString ProductTrashScreen::emptyText() const { return emptyText_->text(); }

}  // namespace zentrova
