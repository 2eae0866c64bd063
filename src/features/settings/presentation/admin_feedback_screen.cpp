/*
 * Shows the administrator every business's feedback as a live list of painted cards. The
 * constructor first asks the inbox repository whether the user is the administrator. If the answer
 * is no, or the call throws, the page holds only the bar and the refusal text. Otherwise it builds
 * a stack of loading, message and list pages, subscribes to the watched inbox, and render picks
 * the page for each value. Opening a card shows the detail dialog and asks the repository to mark
 * the message read.
 */
#include "features/settings/presentation/admin_feedback_screen.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/data/error_text.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "features/settings/presentation/feedback_detail_dialog.h"
#include "features/settings/presentation/feedback_inbox_model.h"
#include "features/settings/presentation/feedback_page_chrome.h"

namespace zentrova {

namespace {

// kPad is the padding inside a card and kGap the free space under it. sizeHint adds the gap, and
// paint cuts it off again.
constexpr int kPad = 14;
constexpr int kGap = 10;

// One card per message: business and date, the sender, two lines of the message, and the
// "Yeni" pill of an unread one.
class FeedbackCardDelegate : public QStyledItemDelegate {
 public:
  // Colours come from `page`: the list itself carries a stylesheet of its own.
  FeedbackCardDelegate(const FeedbackInboxModel* model, const QWidget* page, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), page_(page) {}

  // The height must follow the same steps as paint, or text would be clipped or cards spaced
  // wrongly. It is padding, the bold row, then 4 plus a small line only when there is a sender,
  // then 6, two body lines and padding again, plus kGap.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const FeedbackItem& item = model_->item(index.row());
    const QFontMetrics small(smallFont(option.font));
    const QFontMetrics body(option.font);
    int h = kPad + QFontMetrics(boldFont(option.font)).height();
    if (!item.senderEmail.isEmpty()) h += 4 + small.height();
    h += 6 + 2 * body.lineSpacing() + kPad;
    return {option.rect.width(), h + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const FeedbackItem& item = model_->item(index.row());
    const kit::KitColors colors = kit::colorsOf(page_);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1px border on pixel centres so it draws sharp.
    const QRectF card = QRectF(option.rect.adjusted(0, 0, 0, -kGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill, border;
    // Unread messages get a teal fill and border; read ones use the page's plain surface colours.
    if (!item.read) {
      fill = colors.dark ? kit::withAlpha(kit::kBrandTeal, 0.22) : QColor(0xFFF0FBF9);
      border = colors.dark ? QColor(0xFF4DB6AC) : QColor(kit::kBrandTeal);
    } else {
      fill = colors.surface;
      border = colors.neutralBorder;
    }
    // In light mode darker(103) dims the fill on hover. In dark mode darker(90) lightens it,
    // because a factor below 100 returns a lighter colour.
    if (option.state & QStyle::State_MouseOver) fill = fill.darker(colors.dark ? 90 : 103);
    // A focused card gets a 2px border so keyboard focus shows.
    p->setPen(QPen(border, (option.state & QStyle::State_HasFocus) ? 2 : 1));
    p->setBrush(fill);
    p->drawRoundedRect(card, 12, 12);

    const QRect inner = card.toRect().adjusted(kPad, kPad, -kPad, -kPad);
    // At the right: the pill of an unread message, then the chevron.
    int right = inner.right();
    // `right` moves leftward as each item is placed at the right edge. Chevron, pill and text all
    // measure from it.
    const QRect chevron(right - 20, inner.center().y() - 10, 20, 20);
    paintGlyph(*p, Glyph::ChevronRight, chevron, colors.hintText);
    right = chevron.left() - 6;
    const QFont small = smallFont(option.font);
    if (!item.read) {
      QFont pillFont = small;
      pillFont.setWeight(QFont::DemiBold);
      // The pill is the text width plus 16 and 22 high. A radius of 11 makes its ends fully round.
      const int w = QFontMetrics(pillFont).horizontalAdvance(QStringLiteral("Yeni")) + 16;
      const QRect pill(right - w, inner.center().y() - 11, w, 22);
      p->setPen(Qt::NoPen);
      p->setBrush(QColor(kit::kBrandTeal));
      p->drawRoundedRect(pill, 11, 11);
      p->setPen(Qt::white);
      p->setFont(pillFont);
      p->drawText(pill, Qt::AlignCenter, QStringLiteral("Yeni"));
      right = pill.left() - 10;
    }

    // Row 1: business, image mark, date.
    const QFont bold = boldFont(option.font);
    const int rowH = QFontMetrics(bold).height();
    // `x` walks leftward on the first row: first the right-aligned date, 8px of space, then the
    // 16px image mark with 8px more.
    int x = right;
    const QString date = item.dateText();
    p->setFont(small);
    const int dateW = QFontMetrics(small).horizontalAdvance(date);
    p->setPen(colors.hintText);
    p->drawText(QRect(x - dateW, inner.top(), dateW, rowH), Qt::AlignVCenter | Qt::AlignRight, date);
    x -= dateW + 8;
    if (item.hasImage()) {
      const QRectF mark(x - 16, inner.top() + (rowH - 16) / 2.0, 16, 16);
      paintGlyph(*p, Glyph::Image, mark, colors.dark ? QColor(0xFF4DB6AC) : QColor(kit::kBrandTeal));
      x -= 24;
    }
    p->setFont(bold);
    p->setPen(colors.strongText);
    // The business name gets whatever width is left, clamped at 0 so a very narrow card never
    // gives a negative rect.
    const QRect nameRect(inner.left(), inner.top(), std::max(0, x - inner.left()), rowH);
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(bold).elidedText(item.businessLabel(), Qt::ElideRight, nameRect.width()));
    int y = inner.top() + rowH;
    if (!item.senderEmail.isEmpty()) {
      y += 4;
      p->setFont(small);
      p->setPen(colors.hintText);
      const int h = QFontMetrics(small).height();
      // The sender sits on its own row, so it may use the full width up to the pill, past where
      // the date ended.
      const QRect r(inner.left(), y, right - inner.left(), h);
      p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(small).elidedText(item.senderEmail, Qt::ElideRight, r.width()));
      y += h;
    }
    y += 6;
    p->setFont(option.font);
    p->setPen(colors.neutralText);
    const QFontMetrics fm(option.font);
    const int width = right - inner.left();
    // Two lines at most, the second cut with an ellipsis.
    const QString text = item.message.simplified();
    QString first = text;
    QString second;
    if (fm.horizontalAdvance(text) > width) {
      int cut = text.size();
      while (cut > 0 && fm.horizontalAdvance(text.left(cut)) > width) cut = text.lastIndexOf(QLatin1Char(' '), cut - 1);
      // With no usable space, the cut is made in proportion instead, with at least one character.
      // For example, 100 characters that measure 800px in a 400px width are cut after 50.
      if (cut <= 0) cut = std::max(1, static_cast<int>(text.size() * width / std::max(1, fm.horizontalAdvance(text))));
      first = text.left(cut);
      // The rest goes on the second line, trimmed and elided with an ellipsis. Anything beyond two
      // lines is not shown.
      second = fm.elidedText(text.mid(cut).trimmed(), Qt::ElideRight, width);
    }
    p->drawText(QRect(inner.left(), y, width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, first);
    if (!second.isEmpty())
      p->drawText(QRect(inner.left(), y + fm.lineSpacing(), width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                  second);
    // Restores the pen, brush, font and hints saved at the start, so the list's own painting is
    // not affected.
    p->restore();
  }

 private:
  static QFont boldFont(const QFont& base) { return kit::fontPx(base, 15, QFont::Bold); }
  static QFont smallFont(const QFont& base) { return kit::fontPx(base, 12); }
  const FeedbackInboxModel* model_;
  const QWidget* page_;
};

// Builds a centred, word-wrapped label, used for both the refusal and the inbox messages.
QLabel* centred(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

AdminFeedbackScreen::AdminFeedbackScreen(FeedbackServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("adminFeedbackScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Any exception from the check leaves `allowed` false, so a failed check shows the same refusal
  // as a non-administrator.
  bool allowed = false;
  try {
    allowed = services_.inboxRepository().isAdministrator();
  } catch (...) {
  }
  if (!allowed) {
    layout->addWidget(makeFeedbackPageBar(this, QStringLiteral("Geri Bildirim Paneli")));
    auto* denied = centred(deniedText(), this);
    denied->setObjectName(QStringLiteral("feedbackDenied"));
    layout->addWidget(denied, 1);
    return;
  }

  // isRegisteredOnThisDevice() is always false here, so the bell shows the off icon and the "aç"
  // tooltip. Clicking it only explains that push is not supported.
  auto* bell = new KitIconButton(isRegisteredOnThisDevice() ? Glyph::NotificationsActive : Glyph::NotificationsNone,
                                 isRegisteredOnThisDevice() ? QStringLiteral("Bu cihazda bildirimler açık")
                                                            : QStringLiteral("Bu cihazda bildirimleri aç"));
  bell->setObjectName(QStringLiteral("feedbackPush"));
  bell->setOnClick([this] { togglePush(); });
  layout->addWidget(makeFeedbackPageBar(this, QStringLiteral("Geri Bildirim Paneli"), {bell}));

  // The page order matters: the loading page is index 0, which render selects by index. The
  // message label and the list are selected by widget.
  stack_ = new QStackedWidget(this);
  auto* loading = new QWidget(stack_);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  stack_->addWidget(loading);
  message_ = centred(QString(), stack_);
  message_->setObjectName(QStringLiteral("feedbackInboxMessage"));
  stack_->addWidget(message_);

  model_ = new FeedbackInboxModel(this);
  list_ = new QListView(stack_);
  list_->setObjectName(QStringLiteral("feedbackInboxList"));
  list_->setModel(model_);
  // The delegate is owned by the list and reads rows from the model. It takes this page for
  // colours.
  list_->setItemDelegate(new FeedbackCardDelegate(model_, this, list_));
  list_->setFrameShape(QFrame::NoFrame);
  // Cards differ in height depending on whether they show a sender line, so sizes cannot be
  // uniform.
  list_->setUniformItemSizes(false);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Mouse tracking lets the delegate see State_MouseOver for the hover shade.
  list_->setMouseTracking(true);
  // Adjust re-lays out items when the view resizes, so sizeHint widths follow the list's width.
  list_->setResizeMode(QListView::Adjust);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; padding: 16px 16px 6px 16px; }"));
  list_->viewport()->setAutoFillBackground(false);
  // Keyboard activation and a mouse click both open the detail dialog for the row.
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { openDetail(index.row()); });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openDetail(index.row()); });
  stack_->addWidget(list_);
  layout->addWidget(stack_, 1);

  try {
    // A failure to start watching becomes a live value that already holds the error text, so
    // render shows "Hata: …" instead of the constructor throwing.
    inbox_ = services_.inboxRepository().watchInbox();
  } catch (...) {
    inbox_ = state::Live<state::AsyncValue<FeedbackList>>::create(
        state::AsyncValue<FeedbackList>::failure(errorText(std::current_exception())));
  }
  // Every later value is rendered through the subscription. The call after it renders the value
  // held now, so the page does not wait for a change.
  subscription_ = inbox_->subscribe([this](const state::AsyncValue<FeedbackList>& value) { render(value); });
  render(inbox_->get());
}

AdminFeedbackScreen::~AdminFeedbackScreen() = default;

void AdminFeedbackScreen::render(const state::AsyncValue<FeedbackList>& value) {
  if (value.hasError()) {
    // The account left: the page shows what anyone else would see.
    message_->setText(value.error() == deniedText() ? deniedText() : QStringLiteral("Hata: ") + value.error());
    if (value.error() == deniedText()) model_->setItems({});
    stack_->setCurrentWidget(message_);
    return;
  }
  // No error and no data yet means loading, which is page 0.
  if (!value.hasData()) {
    stack_->setCurrentIndex(0);
    return;
  }
  model_->setItems(value.value());
  // An empty list shows the "no feedback yet" text in place of an empty view.
  if (model_->rowCount() == 0) {
    message_->setText(QStringLiteral("Henüz geri bildirim yok."));
    stack_->setCurrentWidget(message_);
  } else {
    stack_->setCurrentWidget(list_);
  }
}

FeedbackDetailDialog* AdminFeedbackScreen::openDetail(int row) {
  // Returns null for a stale or out-of-range row, so callers must check the result.
  if (!model_ || row < 0 || row >= model_->rowCount()) return nullptr;
  // The row is copied before the dialog opens, so the dialog and the read check use the item as it
  // was at the click.
  const FeedbackItem item = model_->item(row);
  FeedbackDetailDialog* dialog = FeedbackDetailDialog::open(item, services_, this);
  // Only unread messages trigger a write, and any exception is ignored, so a failed write leaves
  // the card unread without telling the user.
  if (!item.read) {
    // Not awaited, not reported.
    try {
      services_.inboxRepository().setRead(item.id, true);
    } catch (...) {
    }
  }
  return dialog;
}

void AdminFeedbackScreen::togglePush() {
  // The notice is shown only when a messenger is attached; otherwise the click does nothing.
  if (Messenger* m = services_.messenger.currentState())
    m->showSnackBar(SnackBar(QStringLiteral("Bu cihazda/platformda push bildirimi desteklenmiyor (Android, iOS veya "
                                            "macOS uygulamasını kullan)."),
                             4000));
}

}  // namespace zentrova
