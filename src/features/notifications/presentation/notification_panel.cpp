/*
 * Shows the notification list in a modal sheet and acts on taps. PanelContent builds a header with
 * the mark-all button, the overdue-customers row, an empty text and a list view fed by
 * NotificationListModel and painted by NotificationTileDelegate. It subscribes to the notification
 * stream, the overdue count and the optional masking switch, and each change runs refresh(), which
 * resets the model and shows or hides the parts. A tap marks the notification read, maps it with
 * notificationAction() and calls the matching service callback. Navigations that leave the panel
 * close the enclosing ModalSheet first.
 */
#include "features/notifications/presentation/notification_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "core/data/error_text.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/notifications/application/notification_actions.h"

namespace zentrova {

namespace {


// Without a current messenger state the text is not shown.
void snack(const MessengerKey& key, const QString& text) {
  if (Messenger* m = key.currentState()) m->showSnackBar(text);
}

// The warning row above the list: a red warning sign on a pale red circle, the title, the
// count line under it and a chevron. The whole row is one button.
class OverdueRow : public QAbstractButton {
 public:
  explicit OverdueRow(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("overdueRow"));
    setText(QStringLiteral("Vadesi Geçen Müşteriler"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // WA_Hover makes the row repaint when the mouse enters and leaves, which the hover tint in
    // paintEvent needs.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Kept as a member as well as painted, so the accessible description matches the visible line.
  void setCount(int count) {
    subtitle_ = Formatters::count(count) + QStringLiteral(" müşterinin ödeme vadesi geçti");
    setAccessibleDescription(subtitle_);
    update();
  }
  QString subtitle() const { return subtitle_; }

  QSize sizeHint() const override {
    const QFontMetrics fm(font());
    // Two text lines plus 28 px, never under 64: a font 18 px high gives max(64, 64) = 64, and one
    // 20 px high gives 68.
    return QSize(320, std::max(64, 2 * fm.height() + 28));
  }
  QSize minimumSizeHint() const override { return QSize(160, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QColor red(0xF4, 0x43, 0x36);
    // Focus tints the row more strongly than hover: 10% against 5% of the warning red.
    if (underMouse() || hasFocus()) p.fillRect(rect(), kit::withAlpha(red, hasFocus() ? 0.10 : 0.05));
    const QRectF circle(16, (height() - 40) / 2.0, 40, 40);
    p.setPen(Qt::NoPen);
    // The pale red disc of the light theme would glare on a dark surface.
    p.setBrush(c.dark ? kit::withAlpha(red, 0.22) : QColor(0xFF, 0xEB, 0xEE));
    p.drawEllipse(circle);
    paintGlyph(p, Glyph::Warning, QRectF(circle.center().x() - 11, circle.center().y() - 11, 22, 22), red);

    const int chevron = 20;
    // At a width of 320 the text runs from 72 (circle right 56 plus 16) to 276 (320 − 16 − 20 −
    // 8), leaving the chevron its own 20 px.
    const int textLeft = static_cast<int>(circle.right()) + 16;
    const int textRight = width() - 16 - chevron - 8;
    const QFont titleFont = kit::fontPx(font(), 15, QFont::Bold);
    const QFont subFont = kit::fontPx(font(), 13);
    const QFontMetrics tm(titleFont), sm(subFont);
    // Centres the title, a 2 px gap and the subtitle as one block.
    const int top = (height() - tm.height() - sm.height() - 2) / 2;
    p.setFont(titleFont);
    p.setPen(c.strongText);
    p.drawText(QRect(textLeft, top, textRight - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(text(), Qt::ElideRight, textRight - textLeft));
    p.setFont(subFont);
    p.setPen(c.neutralText);
    p.drawText(QRect(textLeft, top + tm.height() + 2, textRight - textLeft, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(subtitle_, Qt::ElideRight, textRight - textLeft));
    paintGlyph(p, Glyph::ChevronRight, QRectF(width() - 16 - chevron, (height() - chevron) / 2.0, chevron, chevron),
               c.neutralText);
  }

 private:
  QString subtitle_;
};

class PanelContent : public QWidget {
 public:
  PanelContent(NotificationPanelServices services, QWidget* parent = nullptr)
      : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("notificationPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Bildirimler"), this);
    QFont f = title->font();
    f.setPixelSize(22);
    f.setBold(true);
    title->setFont(f);
    header->addWidget(title, 1);
    markAll_ = new KitButton(QStringLiteral("Tümünü Okundu İşaretle"), KitButton::Variant::Text, this);
    markAll_->setObjectName(QStringLiteral("markAllRead"));
    // The ids come from the model at click time, so only what the list shows is marked, and
    // nothing is sent when every item is read.
    markAll_->setOnClick([this] {
      const QStringList ids = unreadIds();
      if (!ids.isEmpty() && services_.markAllAsRead) services_.markAllAsRead(ids);
    });
    header->addWidget(markAll_);
    column->addLayout(header);
    column->addWidget(kit::makeDivider(this));

    overdue_ = new OverdueRow(this);
    QObject::connect(overdue_, &QAbstractButton::clicked, this, [this] {
      // The window is taken before closePanel(), so the callback gets the window the panel was
      // shown in.
      QWidget* from = window();
      closePanel();
      if (services_.openOverdueCustomers) services_.openOverdueCustomers(from);
    });
    column->addWidget(overdue_);
    overdueDivider_ = kit::makeDivider(this);
    column->addWidget(overdueDivider_);

    empty_ = new QLabel(QStringLiteral("Henüz bildirim yok"), this);
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 48, 0, 48);
    empty_->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(empty_);

    model_ = new NotificationListModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("notificationList"));
    list_->setModel(model_);
    list_->setItemDelegate(new NotificationTileDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Uniform sizes match the delegate, whose sizeHint is the same for every row.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMinimumHeight(200);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { tap(i.row()); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { tap(i.row()); });
    column->addWidget(list_, 1);

    // Every source calls refresh(); the masking switch is optional and is subscribed only when
    // present.
    subscriptions_.push_back(services_.notifications->subscribe([this](const auto&) { refresh(); }));
    subscriptions_.push_back(services_.overdueCount->subscribe([this](const int&) { refresh(); }));
    if (services_.amountsMasked)
      subscriptions_.push_back(services_.amountsMasked->subscribe([this](const bool&) { refresh(); }));
    // Fills the panel with the current values before any change arrives.
    refresh();
  }

  void tap(int row) {
    const NotificationList& list = model_->notifications();
    // An out-of-range row is ignored.
    if (row < 0 || row >= list.size()) return;
    // A copy stays valid even if marking as read replaces the model's list before open() reads it.
    const AppNotification n = list[row];
    if (!n.read && services_.markAsRead) services_.markAsRead(n.id);
    open(n);
  }

 private:
  QStringList unreadIds() const {
    QStringList ids;
    for (const auto& n : model_->notifications())
      if (!n.read) ids << n.id;
    return ids;
  }

  void refresh() {
    const auto& value = services_.notifications->get();
    // Loading and failure show as an empty list.
    NotificationList list = value.hasValue() ? value.value() : NotificationList();
    const int overdue = services_.overdueCount ? services_.overdueCount->get() : 0;
    // Without a masking switch, bodies are shown unmasked.
    model_->setNotifications(std::move(list), services_.amountsMasked && services_.amountsMasked->get());
    markAll_->setVisible(!unreadIds().isEmpty());
    overdue_->setVisible(overdue > 0);
    overdueDivider_->setVisible(overdue > 0);
    overdue_->setCount(overdue);
    // The empty text shows only when there are neither notifications nor overdue customers; the
    // list hides when it has no rows.
    empty_->setVisible(model_->rowCount() == 0 && overdue == 0);
    list_->setVisible(model_->rowCount() > 0);
  }

  void closePanel() {
    // Walks up from the parent to the nearest ModalSheet and closes it; with none, nothing closes.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* sheet = dynamic_cast<ModalSheet*>(w)) {
        sheet->close();
        return;
      }
  }

  void open(const AppNotification& n) {
    using T = NotificationAction::Type;
    const NotificationAction a = notificationAction(n);
    QWidget* from = this;
    // Sale, product and report open over the panel; customer, overdue customers, the reports page
    // and a found transaction close the sheet first.
    switch (a.type) {
      case T::nothing:
        return;
      case T::sale:
        if (services_.openSale) services_.openSale(from, a.id);
        return;
      case T::product:
        if (services_.openProduct) services_.openProduct(from, a.id);
        return;
      case T::missingProduct:
        snack(services_.messenger, QStringLiteral("Bu bildirimde ilişkili ürün bilgisi yok."));
        return;
      case T::customer:
        closePanel();
        if (services_.push) services_.push(QStringLiteral("/customers/") + a.id);
        return;
      case T::missingTransaction:
        snack(services_.messenger, QStringLiteral("Bu bildirimde ilişkili hareket bilgisi yok."));
        return;
      case T::transaction: {
        // The QPointer tells whether the panel was destroyed while fetchTransaction ran; if it
        // was, nothing more is done.
        QPointer<PanelContent> self(this);
        try {
          const std::optional<LedgerTransaction> entry =
              services_.fetchTransaction ? services_.fetchTransaction(a.id, a.secondId) : std::nullopt;
          if (!self) return;
          // An empty result means the lookup found no entry.
          if (!entry) {
            snack(services_.messenger, QStringLiteral("Hareket bulunamadı — silinmiş olabilir."));
            return;
          }
          // Taken before closePanel(), for the same reason as in the overdue row.
          QWidget* win = window();
          closePanel();
          if (services_.openTransaction) services_.openTransaction(win, *entry);
        } catch (...) {
          // An exception from the lookup or from opening shows its text in a snack bar.
          snack(services_.messenger, QStringLiteral("Hareket açılamadı: ") + errorText(std::current_exception()));
        }
        return;
      }
      case T::overdueCustomers: {
        QWidget* win = window();
        closePanel();
        if (services_.openOverdueCustomers) services_.openOverdueCustomers(win);
        return;
      }
      case T::report:
        if (services_.openReport) services_.openReport(from, a.label, a.start, a.end);
        return;
      case T::reportsPage:
        closePanel();
        if (services_.push) services_.push(QStringLiteral("/reports"));
        return;
    }
  }

  NotificationPanelServices services_;
  KitButton* markAll_;
  OverdueRow* overdue_;
  QWidget* overdueDivider_;
  QLabel* empty_;
  NotificationListModel* model_;
  QListView* list_;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace

// overdueCustomer shares the warning glyph with the overdue row; other and any unlisted kind get
// the info outline.
Glyph notificationKindGlyph(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::sale: return Glyph::ShoppingCart;
    case NotificationKind::payment: return Glyph::Payments;
    case NotificationKind::lowStock: return Glyph::Inventory;
    case NotificationKind::newCustomer: return Glyph::PersonAdd;
    case NotificationKind::debt: return Glyph::Receipt;
    case NotificationKind::product: return Glyph::Category;
    case NotificationKind::overdueCustomer: return Glyph::Warning;
    case NotificationKind::report: return Glyph::BarChart;
    case NotificationKind::other: break;
  }
  return Glyph::InfoOutline;
}

// The delegate uses this colour for the unread tint, the icon circle and the glyph.
QColor notificationKindColor(NotificationKind kind) {
  switch (kind) {
    case NotificationKind::sale: return QColor(0x21, 0x96, 0xF3);
    case NotificationKind::payment: return QColor(0x4C, 0xAF, 0x50);
    case NotificationKind::lowStock: return QColor(0xFF, 0x98, 0x00);
    case NotificationKind::newCustomer: return QColor(0x00, 0x96, 0x88);
    case NotificationKind::debt: return QColor(0xFF, 0x57, 0x22);
    case NotificationKind::product: return QColor(0x3F, 0x51, 0xB5);
    case NotificationKind::overdueCustomer: return QColor(0xF4, 0x43, 0x36);
    case NotificationKind::report: return QColor(0x9C, 0x27, 0xB0);
    case NotificationKind::other: break;
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

void NotificationListModel::setNotifications(NotificationList list, bool masked) {
  // A full reset, since the whole list and the masking flag can change at once.
  beginResetModel();
  list_ = std::move(list);
  masked_ = masked;
  endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invalid root has rows.
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= list_.size()) return {};
  const AppNotification& n = list_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    // Display and title share the title, so views reading the default role show it too.
    case TitleRole: return n.title;
    // The kind is stored as an int; the delegate casts it back.
    case KindRole: return static_cast<int>(n.kind);
    // Masking is applied when the body is read, using the flag stored by setNotifications().
    case BodyRole: return maskNotificationBody(n.body, masked_);
    case TimeRole: return Formatters::dateTime(n.createdAt);
    case ReadRole: return n.read;
    case IdRole: return n.id;
    default: return {};
  }
}

QSize NotificationTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Three text lines and 24 px of padding: a 16 px font gives 72 px, the same for every row.
  return QSize(option.rect.width(), 3 * option.fontMetrics.height() + 24);
}

void NotificationTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // save() and restore() keep the pen, brush and font changes from carrying over to the next row's
  // paint.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const auto kind = static_cast<NotificationKind>(index.data(NotificationListModel::KindRole).toInt());
  const bool read = index.data(NotificationListModel::ReadRole).toBool();
  const QColor color = notificationKindColor(kind);
  const QRect r = option.rect;
  if (!read) {
    QColor bg = color;
    // Unread rows get a 5% wash of their kind colour.
    bg.setAlphaF(0.05);
    p->fillRect(r, bg);
  }
  if (option.state & QStyle::State_HasFocus) {
    QColor ring = option.palette.highlight().color();
    p->setPen(QPen(ring, 2));
    p->drawRect(r.adjusted(1, 1, -2, -2));
  }
  // A 40 px icon circle inset 12 px, with a 20 px glyph at its centre.
  const QRect circle(r.left() + 12, r.top() + 12, 40, 40);
  QColor tint = color;
  tint.setAlphaF(0.12);
  p->setPen(Qt::NoPen);
  p->setBrush(tint);
  p->drawEllipse(circle);
  paintGlyph(*p, notificationKindGlyph(kind), QRectF(circle.center().x() - 10, circle.center().y() - 10, 20, 20), color);

  const int textLeft = circle.right() + 12;
  // 28 px stay free on the right for the 8 px unread dot at r.right() − 20.
  const int textRight = r.right() - 28;
  const QFontMetrics fm = option.fontMetrics;
  QFont titleFont = option.font;
  titleFont.setBold(!read);
  p->setFont(titleFont);
  p->setPen(option.palette.text().color());
  // Elided with the title font's metrics, since a bold title is wider than the plain font
  // measures.
  const QString title = QFontMetrics(titleFont).elidedText(index.data(NotificationListModel::TitleRole).toString(),
                                                           Qt::ElideRight, textRight - textLeft);
  p->drawText(QRect(textLeft, r.top() + 8, textRight - textLeft, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
  p->setFont(option.font);
  QColor sub = option.palette.text().color();
  sub.setAlphaF(0.65);
  p->setPen(sub);
  // simplified() folds line breaks and runs of spaces so the body fits one line.
  const QString body = fm.elidedText(index.data(NotificationListModel::BodyRole).toString().simplified(), Qt::ElideRight,
                                     textRight - textLeft);
  p->drawText(QRect(textLeft, r.top() + 8 + fm.height(), textRight - textLeft, fm.height()), Qt::AlignLeft, body);
  p->drawText(QRect(textLeft, r.top() + 8 + 2 * fm.height(), textRight - textLeft, fm.height()), Qt::AlignLeft,
              index.data(NotificationListModel::TimeRole).toString());
  if (!read) {
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xE5, 0x39, 0x35));
    p->drawEllipse(QRect(r.right() - 20, r.center().y() - 4, 8, 8));
  }
  p->restore();
}

ModalSheet* showNotificationPanel(QWidget* context, NotificationPanelServices services) {
  // The sheet opens at 75% of the height and may be resized between 40% and 95%.
  SheetOptions options;
  options.heightFraction = 0.75;
  options.minHeightFraction = 0.4;
  options.maxHeightFraction = 0.95;
  // Each build of the sheet's content creates a PanelContent with its own copy of the services.
  return openSheet(context, [services = std::move(services)]() -> QWidget* { return new PanelContent(services); }, {},
                   options);
}

}  // namespace zentrova
