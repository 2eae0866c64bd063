/*
 * Shows the trashed quotations as cards painted by a private delegate, whose restore and delete
 * hit areas call back into the screen. The screen subscribes to the trash stream, the retention
 * setting and the privacy mask. A change to either of the first two reruns refresh, which picks
 * loading, error, empty or list; a mask change only touches the model. Restores go straight to the
 * repository, while a permanent deletion waits for the owner-password dialog and checks that the
 * screen still exists. One deferred task after construction reads the retention and purges the
 * expired entries.
 */
#include "features/quotes/presentation/quote_trash_screen.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/text/trash_days.h"
#include "core/kit/app_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "core/lists/tile_list_view.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/quotes_list_screen.h"
#include "features/quotes/presentation/widgets/quote_state_pages.h"

namespace zentrova {

// Returns the retention only when it lies within 1..365: a missing value, 0 or 400 all give no
// purge, while 30 gives 30. The range is checked on the 64-bit value before the narrowing cast, so
// the cast always fits.
std::optional<int> quoteTrashPurgeDays(std::optional<std::int64_t> retentionDays) {
  if (!retentionDays || *retentionDays < 1 || *retentionDays > 365) return std::nullopt;
  return static_cast<int>(*retentionDays);
}

namespace {

// Each trash card gets this height from sizeHint, whatever its content.
constexpr int kCardHeight = 104;

// A trashed quotation's card: avatar, number, customer and total, the days left, and the
// restore and delete buttons at the end.
class TrashCardDelegate : public QStyledItemDelegate {
 public:
  // The delegate reaches the screen only through these callbacks. restore and remove take the
  // model row, and retention and now are read at every paint, so a retention change shows on the
  // next repaint without rebuilding the delegate.
  struct Actions {
    std::function<void(int)> restore;
    std::function<void(int)> remove;
    std::function<std::int64_t()> retention;
    std::function<QDateTime()> now;
  };
  TrashCardDelegate(const QuoteListModel* model, Actions actions, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), actions_(std::move(actions)) {}

  // The card sits 12 px in from the row's sides and 4 px from its top and bottom. Every hit rect
  // derives from it, so painting and clicks agree.
  static QRect card(const QRect& row) { return row.adjusted(12, 4, -12, -4); }
  // A 40×40 square ending 12 px before the card's right edge, centred vertically. For a row at x
  // 0..399 the card's inclusive right is 387, so the square spans x 335..374.
  static QRect removeRect(const QRect& row) {
    const QRect c = card(row);
    return {c.right() - 12 - 40, c.center().y() - 20, 40, 40};
  }
  // Moves the delete square 44 px left, leaving 4 px between the two 40 px buttons.
  static QRect restoreRect(const QRect& row) { return removeRect(row).translated(-44, 0); }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kCardHeight};
  }

  // A row the model cannot resolve paints nothing. The text runs from 14 px after the avatar to 8
  // px before the restore button, so no line overlaps the buttons.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Quotation* q = model_->quoteAt(index.row());
    if (!q) return;
    const kit::KitColors c = kit::colorsAroundView(option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect box = card(option.rect);
    // A focused card gets the primary colour as its border; every other card gets the divider
    // colour.
    p->setPen(QPen(option.state & QStyle::State_HasFocus ? QColor::fromRgba(c.scheme->primary) : c.divider, 1));
    p->setBrush(QColor::fromRgba(c.scheme->surfaceContainerLow));
    // The half-pixel inset keeps the 1 px antialiased border sharp and inside the card.
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF avatar(box.left() + 14, box.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(c.scheme->primary, 0.12));
    p->drawEllipse(avatar);
    paintGlyph(*p, Glyph::Receipt, avatar.adjusted(10, 10, -10, -10), QColor::fromRgba(c.scheme->primary));
    const int left = static_cast<int>(avatar.right()) + 14;
    const int right = restoreRect(option.rect).left() - 8;
    const QFont title = kit::fontPx(option.widget->font(), 15, QFont::DemiBold);
    const QFont small = kit::fontPx(option.widget->font(), 13);
    p->setFont(title);
    p->setPen(c.strongText);
    p->drawText(QRect(left, box.top() + 12, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter, q->quoteNumber);
    p->setFont(small);
    p->setPen(c.neutralText);
    // The amount comes through kAmountRole, so the privacy mask applies here as it does on the
    // main list.
    const QString line = q->customerName + QStringLiteral(" • ") + index.data(QuoteListModel::kAmountRole).toString();
    p->drawText(QRect(left, box.top() + 36, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(line, Qt::ElideRight, right - left));
    // A quotation without a deletion time counts as deleted now, so it shows the whole retention
    // as remaining.
    const QString left_ = trashDaysLeftText(actions_.retention(), q->deletedAt.value_or(actions_.now()), actions_.now());
    p->setPen(c.dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00));
    p->drawText(QRect(left, box.top() + 60, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter, left_);
    paintGlyph(*p, Glyph::ArrowUpward, QRectF(restoreRect(option.rect)).adjusted(9, 9, -9, -9),
               QColor::fromRgba(c.scheme->primary));
    paintGlyph(*p, Glyph::DeleteOutline, QRectF(removeRect(option.rect)).adjusted(9, 9, -9, -9),
               QColor::fromRgba(c.scheme->error));
    p->restore();
  }

  // Only a left-button release acts. Returning true ends the view's handling of that release; any
  // other event goes back to the view.
  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint pos = mouse->position().toPoint();
    const int row = index.row();
    if (restoreRect(option.rect).contains(pos) && actions_.restore) {
      kit::invokeSafely([&] { actions_.restore(row); }, "quote trash restore");
      return true;
    }
    if (removeRect(option.rect).contains(pos) && actions_.remove) {
      kit::invokeSafely([&] { actions_.remove(row); }, "quote trash delete");
      return true;
    }
    return false;
  }

  // Tooltips appear over the two buttons only; elsewhere the base delegate handles help events.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip) {
      if (restoreRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Geri Getir"), view);
        return true;
      }
      if (removeRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Kalıcı Sil"), view);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }

 private:
  const QuoteListModel* model_;
  Actions actions_;
};

}  // namespace

// Clicks go through the delegate and keys go through list_->open and list_->remove, and both reach
// the same restore and confirmPermanentDelete, so the two paths behave the same.
QuoteTrashScreen::QuoteTrashScreen(QuoteScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("quoteTrashScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* back = makeBackButton(services_.nav.pop, this);
  column->addWidget(new AppBar(QStringLiteral("Teklif Çöp Kutusu"), back, {}, this, false));
  stack_ = new QuoteStatePages(QStringLiteral("quoteTrashMessage"), this);
  // addEmptyState returns the hint label through emptyHint_. refresh rewrites it with the current
  // retention.
  empty_ = stack_->addEmptyState(Glyph::DeleteOutline, QStringLiteral("Çöp kutusu boş"), QString(), &emptyHint_);
  emptyHint_->setObjectName(QStringLiteral("quoteTrashEmptyHint"));
  list_ = stack_->addList(QStringLiteral("quoteTrashList"));
  model_ = new QuoteListModel(list_);
  list_->setModel(model_);
  TrashCardDelegate::Actions actions;
  actions.restore = [this](int row) { restore(row); };
  actions.remove = [this](int row) { confirmPermanentDelete(row); };
  actions.retention = [this] { return retentionDays(); };
  actions.now = [this] { return services_.app->clock().now(); };
  // The delegate is parented to list_, so it is destroyed with the list whose model it reads.
  list_->setItemDelegate(new TrashCardDelegate(model_, std::move(actions), list_));
  // From the keyboard: Enter brings the current quotation back, Delete asks to delete it.
  list_->open = [this](int row) { restore(row); };
  list_->remove = [this](int row) { confirmPermanentDelete(row); };
  column->addWidget(stack_, 1);

  // Trash and retention changes both rerun refresh, because the empty hint and each card's
  // days-left text depend on the retention.
  SettingsProviders& settings = services_.providers->get<SettingsProviders>();
  trash_ = services_.providers->get<QuoteProviders>().quoteTrashStreamProvider();
  retention_ = settings.trashRetentionDaysProvider();
  masked_ = services_.app->privacyMode().amountsMasked();
  // The current mask is applied before the first refresh, so the first amounts painted are already
  // masked.
  model_->setMasked(masked_->get());
  trashSub_ = trash_->subscribe([this](const auto&) { refresh(); });
  retentionSub_ = retention_->subscribe([this](const auto&) { refresh(); });
  maskedSub_ = masked_->subscribe([this](bool masked) { model_->setMasked(masked); });
  // This first refresh shows whatever the streams hold now, rather than waiting for their next
  // emission.
  refresh();

  // The expired ones go once per opening, after the list has been shown; a failed read of the
  // retention, or a retention outside 1..365 days, purges nothing.
  QPointer<QuoteTrashScreen> self(this);
  // A zero-delay single shot runs after construction, once the event loop turns, so the list is on
  // screen before the purge. self returns early if the screen is gone. The retention is read from
  // the repository rather than from retention_, so a failed read leaves days empty instead of
  // falling back to 7, and nothing is purged.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    std::optional<std::int64_t> days;
    try {
      days = self->services_.providers->get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
    } catch (...) {
    }
    const std::optional<int> purge = quoteTrashPurgeDays(days);
    if (!purge) return;
    try {
      self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider().purgeExpiredQuoteTrash(*purge);
    } catch (...) {
      // Unobserved: the trash stays as it was.
    }
  });
}

QuoteTrashScreen::~QuoteTrashScreen() = default;

// Falls back to 7 days while the retention stream has no value, so the hint and the days-left text
// always have a number. The purge does not use this fallback.
std::int64_t QuoteTrashScreen::retentionDays() const {
  const auto& v = retention_->get();
  return v.hasValue() ? v.value() : 7;
}

// "message" maps to "error", and any state other than "page" or "message" maps to "loading". On
// "page", the current widget decides between "list" and "empty".
QString QuoteTrashScreen::bodyState() const {
  if (stack_->shown() != QLatin1String("page"))
    return stack_->shown() == QLatin1String("message") ? QStringLiteral("error") : QStringLiteral("loading");
  return stack_->currentWidget() == list_ ? QStringLiteral("list") : QStringLiteral("empty");
}

// The hint updates before the state check, so it stays current during loading or an error. When
// showStateOf returns false, the model and the page stay as they were. The explicit viewport
// update repaints the cards so their days-left lines follow a new retention.
void QuoteTrashScreen::refresh() {
  emptyHint_->setText(QStringLiteral("Silinen teklifler burada ") + Formatters::count(retentionDays()) +
                      QStringLiteral(" gün süreyle tutulur"));
  const auto& value = trash_->get();
  if (!stack_->showStateOf(value)) return;
  model_->setQuotes(value.value());
  stack_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
  list_->viewport()->update();
}

// A row out of range is ignored. The id and number are copied first, because a synchronous stream
// update after the restore would reset the model and leave r pointing into replaced rows. A failed
// restore returns with no snack bar.
void QuoteTrashScreen::restore(int row) {
  const QuoteRow* r = model_->rowAt(row);
  if (!r) return;
  const QString id = r->quote->id;
  const QString number = r->quote->quoteNumber;
  try {
    services_.providers->get<QuoteProviders>().quoteRepositoryProvider().restoreQuotation(id);
  } catch (...) {
    return;
  }
  services_.showSnackBar(QLatin1Char('"') + number + QStringLiteral("\" geri getirildi"));
}

// The id is copied and the number read before the dialog opens. The callback acts only when the
// password is confirmed and the screen still exists. A failed deletion returns silently, with no
// snack bar.
void QuoteTrashScreen::confirmPermanentDelete(int row) {
  const QuoteRow* r = model_->rowAt(row);
  if (!r) return;
  const QString id = r->quote->id;
  // Refused while a staff member is signed in on the device (the PIN question says so).
  QPointer<QuoteTrashScreen> self(this);
  confirmWithOwnerPassword(
      this, services_.ownerLock,
      QLatin1Char('"') + r->quote->quoteNumber +
          QStringLiteral("\" kalıcı olarak silinsin mi? Bu işlem geri alınamaz. Devam etmek için "
                         "İşletme Şifresi'ni gir."),
      [self, id](bool confirmed) {
        if (!confirmed || !self) return;
        try {
          self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider().permanentlyDeleteQuotation(id);
        } catch (...) {
          return;
        }
        self->services_.showSnackBar(QStringLiteral("Teklif kalıcı olarak silindi"));
      });
}

}  // namespace zentrova
