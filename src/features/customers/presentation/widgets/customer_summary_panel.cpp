/*
 * Shows a read-only summary of one customer in a modal sheet: an avatar with a risk flag, the
 * balance, contact rows with copy buttons, the note and four purchase figures.
 * showCustomerSummarySheet sizes the sheet from the window height, fetches the customer's
 * transaction stream and the amounts-masked flag, and passes both to CustomerSummaryPanel. The
 * panel throws away and rebuilds its whole body whenever either live value changes, so every
 * figure and masked string is recomputed from the stored customer and the current entries.
 * customerPurchaseFigures does the arithmetic behind the figure tiles.
 */
#include "features/customers/presentation/widgets/customer_summary_panel.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/feature_providers.h"
#include "core/services/privacy_mode.h"
#include "core/text/text_fold.h"
#include "core/kit/elided_line.h"
#include "core/kit/icons.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/customers/presentation/widgets/customer_colors.h"

namespace zentrova {

// Makes one pass over the entries. Debt entries add to the purchase total and the purchase count,
// and every other type adds to collections. For example, debts of 100 and 50 plus a 30 collection
// give 3 entries, purchases 150, collections 30 and an average of 75.
CustomerPurchaseFigures customerPurchaseFigures(const LedgerTransactionList& entries) {
  CustomerPurchaseFigures f;
  int purchases = 0;
  for (const LedgerTransaction& e : entries) {
    ++f.entryCount;
    if (e.type == TransactionType::debt) {
      f.totalPurchases += e.amount;
      ++purchases;
    } else {
      f.totalCollections += e.amount;
    }
  }
  // The average divides by debt entries only, not by entryCount, and is 0 when there are no
  // purchases, so it never divides by zero.
  f.averagePurchase = purchases > 0 ? f.totalPurchases / purchases : 0.0;
  return f;
}

// Asks for 85% of the window with a 420-pixel floor, under the rule sheetHeightShare applies.
SheetHeightShare customerSummarySheetHeight(int h) { return sheetHeightShare(h, 0.85, 420); }

namespace {

// Tint of the average-purchase tile.
const QColor kSummaryOrange(0xEF, 0x6C, 0x00);
// Tint of the entry-count tile.
const QColor kSummaryBlue(0x15, 0x65, 0xC0);

// The round initial with the risk level's small flag at its lower right.
class Avatar final : public QWidget {
 public:
  Avatar(QString initial, QColor risk, QWidget* parent) : QWidget(parent), initial_(std::move(initial)), risk_(risk) {
    // The 72-pixel square leaves room for the 64-pixel circle at (2,2) and for the flag, which
    // runs out to 70.
    setFixedSize(72, 72);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(40);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(QRectF(2, 2, 64, 64));
    QFont f = font();
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.setPen(palette().color(QPalette::Highlight));
    p.drawText(QRectF(2, 2, 64, 64), Qt::AlignCenter, initial_);
    // An invalid colour means no risk mark, so only the initial is drawn.
    if (risk_.isValid()) {
      // The flag's circle overlaps the avatar's lower right corner and is outlined in white so it
      // stays distinct from the tint beneath.
      const QRectF mark(46, 46, 24, 24);
      p.setBrush(risk_);
      p.setPen(QPen(Qt::white, 2));
      p.drawEllipse(mark);
      paintGlyph(p, Glyph::Flag, mark.adjusted(6, 6, -6, -6), Qt::white);
    }
  }

 private:
  QString initial_;
  QColor risk_;
};

QLabel* label(const QString& text, QWidget* parent, const QString& style = {}) {
  auto* l = new QLabel(text, parent);
  // An empty style leaves the label on the inherited stylesheet.
  if (!style.isEmpty()) l->setStyleSheet(style);
  return l;
}

QLabel* section(const QString& title, QWidget* parent) {
  auto* l = label(title, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPixelSize(15);
  l->setFont(f);
  return l;
}

// One figure tile: icon, bold value in its colour, grey label.
QWidget* statBox(const QString& title, const QString& value, Glyph glyph, const QColor& color, QWidget* parent) {
  // The object name scopes the stylesheet's selector to this frame. QLabel derives from QFrame, so
  // a bare QFrame selector would also paint borders around the child labels.
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("stat"));
  box->setStyleSheet(QStringLiteral("QFrame#stat { background: rgba(%1,%2,%3,20); border: 1px solid rgba(%1,%2,%3,80);"
                                    " border-radius: 12px; }")
                         .arg(color.red())
                         .arg(color.green())
                         .arg(color.blue()));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(12, 10, 12, 10);
  col->setSpacing(4);
  auto* icon = new QLabel(box);
  icon->setPixmap(glyphIcon(glyph, color).pixmap(22, 22));
  col->addWidget(icon);
  auto* v = new QLabel(value, box);
  // The value label is named after the tile's title so it can be found by that title.
  v->setObjectName(title);
  v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 15px;").arg(color.name()));
  // A minimum width of 1 lets the grid squeeze a long amount instead of widening the sheet.
  v->setMinimumWidth(1);
  col->addWidget(v);
  col->addWidget(label(title, box, QStringLiteral("color: #757575; font-size: 11px;")));
  box->setMinimumHeight(84);
  return box;
}

}  // namespace

// entries and amountsMasked may be null. The panel then shows zero figures and unmasked amounts,
// and does not subscribe.
CustomerSummaryPanel::CustomerSummaryPanel(const Customer& customer, LiveAsync<LedgerTransactionList> entries,
                                           state::LivePtr<bool> amountsMasked, MessengerKey messenger, QWidget* parent)
    : QWidget(parent),
      customer_(customer),
      entries_(std::move(entries)),
      masked_(std::move(amountsMasked)),
      messenger_(messenger) {
  setObjectName(QStringLiteral("customerSummary"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With horizontal scrolling off and the holder resizable, the body keeps the sheet's width, so
  // word-wrapped and elided text fits instead of overflowing.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  // The holder gets no parent here; setWidget hands it to the scroll area.
  auto* holder = new QWidget;
  new QVBoxLayout(holder);
  holder->layout()->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(holder);
  // The first build happens before subscribing, so the panel shows content even if neither stream
  // ever emits.
  rebuild();
  // Each new entries value or mask change rebuilds the whole body. Keeping the subscriptions as
  // members ties their lifetime to the panel.
  if (entries_) entriesSub_ = entries_->subscribe([this](const auto&) { rebuild(); });
  if (masked_) maskSub_ = masked_->subscribe([this](bool) { rebuild(); });
}

void CustomerSummaryPanel::rebuild() {
  // The scroll area is the panel's own child, made in the constructor, which must run before this.
  auto* scroll = findChild<QScrollArea*>();
  QWidget* holder = scroll->widget();
  // The old body is removed with deleteLater, and the new one is built alongside it.
  if (body_) body_->deleteLater();
  body_ = new QWidget(holder);
  holder->layout()->addWidget(body_);
  // A null mask pointer counts as unmasked.
  const bool masked = masked_ && masked_->get();
  const Customer& c = customer_;
  auto* col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 8, 0, 8);
  col->setSpacing(10);

  // Head: avatar, name, code, debt pill, balance.
  col->addWidget(new Avatar(initialOf(c.name), riskMark(c.riskLevel), body_), 0, Qt::AlignHCenter);
  auto* name = label(c.name, body_, QStringLiteral("font-weight: bold; font-size: 18px;"));
  name->setObjectName(QStringLiteral("name"));
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  col->addWidget(name);
  if (c.accountCode && !c.accountCode->isEmpty()) {
    auto* code = label(*c.accountCode, body_, QStringLiteral("color: #757575; font-size: 12px;"));
    code->setAlignment(Qt::AlignCenter);
    col->addWidget(code);
  }
  // Only a positive balance counts as owing, so zero and credit balances both show the green "no
  // debt" pill.
  const bool owes = c.balance > 0;
  auto* pill = label(owes ? QStringLiteral("Borcu Var") : QStringLiteral("Borcu Yok"), body_);
  pill->setObjectName(QStringLiteral("debtPill"));
  const QColor pillColor = owes ? kDebtRed : kCollectionGreen;
  pill->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,30); border-radius: 10px; padding: 3px 12px;"
                                     " font-weight: bold;")
                          .arg(pillColor.name())
                          .arg(pillColor.red())
                          .arg(pillColor.green())
                          .arg(pillColor.blue()));
  col->addWidget(pill, 0, Qt::AlignHCenter);
  const QColor balanceTint = balanceColor(c.balance);
  auto* balance = label(maskedCurrency(masked, c.balance), body_,
                        QStringLiteral("color: %1; font-weight: bold; font-size: 22px;").arg(balanceTint.name()));
  balance->setObjectName(QStringLiteral("balance"));
  balance->setAlignment(Qt::AlignCenter);
  col->addWidget(balance);

  // Contact rows: masked text shown, the real value copied.
  col->addWidget(section(QStringLiteral("İletişim Bilgileri"), body_));
  struct Contact {
    QString key;
    Glyph glyph;
    std::optional<QString> value;
  };
  const std::optional<QString> address = c.fullAddress();
  int rows = 0;
  for (const Contact& item : {Contact{QStringLiteral("phone"), Glyph::Phone, c.phone},
                              Contact{QStringLiteral("workPhone"), Glyph::Business, c.workPhone},
                              Contact{QStringLiteral("email"), Glyph::Mail, c.email},
                              Contact{QStringLiteral("address"), Glyph::LocationOn, address}}) {
    // Missing and empty values are both skipped, and only rows actually shown are counted for the
    // empty placeholder.
    if (!item.value || item.value->isEmpty()) continue;
    ++rows;
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new QLabel(body_);
    icon->setPixmap(glyphIcon(item.glyph, kSettledGrey).pixmap(20, 20));
    row->addWidget(icon);
    // On one line, cut with an ellipsis at the width the row leaves it.
    const QString shown = maskedText(masked, *item.value);
    auto* text = new ElidedLine(shown, body_);
    text->setObjectName(item.key);
    // The tooltip is cleared while masked so hovering does not reveal the hidden value.
    text->setToolTip(masked ? QString() : shown);
    row->addWidget(text, 1);
    auto* copy = new QPushButton(QStringLiteral("Kopyala"), body_);
    copy->setObjectName(QStringLiteral("copy_") + item.key);
    copy->setProperty("variant", QStringLiteral("text"));
    copy->setCursor(Qt::PointingHandCursor);
    // The copy button copies the real value even while amounts are masked. The value and messenger
    // key are captured by copy so the handler does not depend on the rebuilt body.
    const QString real = *item.value;
    const MessengerKey messenger = messenger_;
    // The button is the connection's context, so the handler goes away with the body it belongs
    // to.
    QObject::connect(copy, &QPushButton::clicked, copy, [real, messenger] {
      if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(real);
      // The confirmation appears only if a messenger is currently attached.
      if (Messenger* m = messenger.currentState()) m->showSnackBar(SnackBar(QStringLiteral("Kopyalandı"), 1000));
    });
    row->addWidget(copy);
    col->addLayout(row);
  }
  if (rows == 0) col->addWidget(label(QStringLiteral("Kayıtlı iletişim bilgisi yok"), body_, QStringLiteral("color: #757575;")));

  col->addWidget(section(QStringLiteral("Notlar"), body_));
  // A missing note and an empty note both get the "no note" placeholder.
  if (c.note && !c.note->isEmpty()) {
    auto* note = label(*c.note, body_,
                       QStringLiteral("background: rgba(255,160,0,30); border: 1px solid rgba(255,160,0,90);"
                                      " border-radius: 10px; padding: 10px;"));
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    // The note can be selected with the mouse, so it can be copied by hand.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(note);
  } else {
    col->addWidget(label(QStringLiteral("Not eklenmemiş"), body_, QStringLiteral("color: #757575;")));
  }

  // A failing or pending entry stream counts as no entries.
  col->addWidget(section(QStringLiteral("Alışveriş Özeti"), body_));
  const auto& v = entries_ ? entries_->get() : state::AsyncValue<LedgerTransactionList>();
  // The figures are computed only when the stream holds a value and no error. Otherwise every tile
  // shows zero.
  const CustomerPurchaseFigures f =
      entries_ && v.hasValue() && !v.hasError() ? customerPurchaseFigures(v.value()) : CustomerPurchaseFigures{};
  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  grid->addWidget(statBox(QStringLiteral("Toplam Alışveriş"), maskedCurrency(masked, f.totalPurchases),
                          Glyph::ShoppingBasket, kDebtRed, body_), 0, 0);
  grid->addWidget(statBox(QStringLiteral("Toplam Tahsilat"), maskedCurrency(masked, f.totalCollections), Glyph::Payments,
                          kCollectionGreen, body_), 0, 1);
  grid->addWidget(statBox(QStringLiteral("Ortalama Alışveriş"), maskedCurrency(masked, f.averagePurchase),
                          Glyph::ArrowUpward, kSummaryOrange, body_), 1, 0);
  // The entry count is a plain count and is shown even while amounts are masked.
  grid->addWidget(statBox(QStringLiteral("Toplam İşlem"), Formatters::count(f.entryCount), Glyph::Receipt, kSummaryBlue, body_), 1, 1);
  // Equal stretch keeps the two tile columns the same width.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  col->addLayout(grid);
  // The trailing stretch keeps the sections packed at the top when the sheet is taller than the
  // content.
  col->addStretch(1);
}

ModalSheet* showCustomerSummarySheet(QWidget* context, const CustomerScreenServices& services, const Customer& customer) {
  SheetOptions options;
  // Without a context or window, an 800-pixel window is assumed for sizing.
  const int h = context && context->window() ? context->window()->height() : 800;
  const SheetHeightShare share = customerSummarySheetHeight(h);
  options.heightFraction = share.fraction;
  options.minHeightFraction = share.min;
  options.maxHeightFraction = share.max;
  // The stream and mask are fetched once here and shared by every panel the builder creates.
  auto entries = services.providers.get<CustomerProviders>().transactionsStreamProvider(customer.id);
  auto masked = services.app.privacyMode().amountsMasked();
  const MessengerKey messenger = services.messenger;
  // The builder captures copies, so the sheet's content does not depend on this function's
  // arguments after it returns.
  return openSheet(
      context,
      [customer, entries, masked, messenger]() -> QWidget* {
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(new SheetHeader(QStringLiteral("Müşteri Özeti"), nullptr, content));
        // The panel takes stretch 1 so it fills the height below the header and scrolls within it.
        col->addWidget(new CustomerSummaryPanel(customer, entries, masked, messenger, content), 1);
        return content;
      },
      {}, options);
}

}  // namespace zentrova
