/*
 * Shows one customer's account page: an app bar, a stacked body of loading, message and content
 * pages, a header card with balance, risk badge, contact rows, note, summary chips and action
 * icons, buttons to add a debt or take a payment, an animated filter and search bar, and the entry
 * list under a notice of unreadable records. Two streams drive it: customer changes refresh the
 * title, header and summary, while entry changes refresh the summary and the list. The entries,
 * filter_ and hidden_ together decide what filterStatement shows. A deletion hides its entry at
 * once and shows it again if the background removal fails. Callbacks that may run after the screen
 * is gone check a QPointer first.
 */
#include "features/customers/presentation/customer_detail_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/application/active_staff_profile.h"
#include "core/application/app_context.h"
#include "core/application/business_receipt.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/pdf/receipt_actions.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "core/router/router.h"
#include "core/shell/shell_add_actions.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/privacy_mode.h"
#include "core/services/whatsapp_share.h"
#include "core/kit/app_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/overlays/date_picker.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/unreadable_notice.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/popups.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_colors.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/statement_entry_list.h"

namespace zentrova {

namespace {

// The balance colour when the balance is exactly zero.
const QColor kGrey700(0x61, 0x61, 0x61);

// Shows or hides a row by growing or shrinking its height over 200 ms.
void reveal(QWidget* row, bool show) {
  constexpr int kMs = 200;
  // A reveal still running on this row is deleted first, so rapid toggles never leave two
  // animations fighting over the maximum height.
  auto* previous = row->findChild<QVariantAnimation*>(QStringLiteral("reveal"), Qt::FindDirectChildrenOnly);
  delete previous;
  // The target height is at least 1 px, so an empty row still animates.
  const int full = std::max(1, row->sizeHint().height());
  if (show) {
    row->setMaximumHeight(0);
    row->show();
  } else if (!row->isVisible()) {
    return;
  }
  auto* animation = new QVariantAnimation(row);
  animation->setObjectName(QStringLiteral("reveal"));
  animation->setDuration(kMs);
  animation->setEasingCurve(kit::easeInOut());
  // A hide starts from the row's current height (capped at its full height), so hiding midway
  // through a show shrinks from where it is.
  animation->setStartValue(show ? 0 : std::min(full, row->height()));
  animation->setEndValue(show ? full : 0);
  QObject::connect(animation, &QVariantAnimation::valueChanged, row,
                   [row](const QVariant& v) { row->setMaximumHeight(v.toInt()); });
  QObject::connect(animation, &QVariantAnimation::finished, row, [row, show] {
    // Lifting the cap afterwards lets the row grow with later content; a hidden row is only hidden
    // once the shrink finishes.
    row->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!show) row->hide();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns the nearest ancestor that is a router, or nullptr; without one the back button does
// nothing.
router::Router* routerOf(const QWidget* page) {
  for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
    if (auto* r = dynamic_cast<router::Router*>(w)) return r;
  return nullptr;
}

// Plain text format, so customer names and notes are shown literally and never as markup.
QLabel* plainLabel(const QString& text, QWidget* parent, qreal px = 14, int weight = QFont::Normal) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

// Colours a label through its palette's WindowText role.
void setColor(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, color);
  w->setPalette(p);
}

// A fixed square label with the glyph drawn at px size.
QLabel* iconLabel(Glyph glyph, const QColor& color, int px, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(glyphIcon(glyph, color).pixmap(px, px));
  l->setFixedSize(px, px);
  return l;
}

// A circular icon in its colour over its label.
class ActionIconButton : public Tappable {
 public:
  // The accessible name and the "action:" object name both come from the label; the fixed 72x68
  // size holds a 44 px circle at y 2 and an 18 px label at y 48.
  ActionIconButton(Glyph glyph, const QString& label, const QColor& color, std::function<void()> action,
                   QWidget* parent)
      : Tappable(std::move(action), parent), glyph_(glyph), label_(label), color_(color) {
    setAccessibleName(label);
    setObjectName(QStringLiteral("action:") + label);
    setFixedSize(72, 68);
  }

 protected:
  // The circle gets a 2 px primary ring while focused; its tint is 22% alpha in dark themes and
  // 12% in light, and the glyph is inset 11 px (22 px) and lightened in dark themes.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QRectF circle((width() - 44) / 2.0, 2, 44, 44);
    p.setPen(hasFocus() ? QPen(QColor::fromRgba(c.scheme->primary), 2) : Qt::NoPen);
    p.setBrush(kit::withAlpha(color_, c.dark ? 0.22 : 0.12));
    p.drawEllipse(circle);
    paintGlyph(p, glyph_, circle.adjusted(11, 11, -11, -11), c.dark ? color_.lighter(140) : color_);
    p.setFont(kit::fontPx(font(), 12, QFont::Medium));
    p.setPen(c.strongText);
    p.drawText(QRectF(0, 48, width(), 18), Qt::AlignCenter, label_);
  }

 private:
  Glyph glyph_;
  QString label_;
  QColor color_;
};

}  // namespace

// The flag badge of the risk level; a tap opens the picker.
class RiskBadge : public Tappable {
 public:
  // Built without an action; build attaches openRiskPicker through setOnTap.
  explicit RiskBadge(QWidget* parent) : Tappable({}, parent) {
    setObjectName(QStringLiteral("riskBadge"));
    setFixedSize(40, 40);
  }
  // The tooltip and accessible name follow the level, and update repaints the badge.
  void setLevel(CustomerRiskLevel level) {
    level_ = level;
    setToolTip(label(level));
    setAccessibleName(label(level));
    update();
  }
  CustomerRiskLevel level() const { return level_; }

 protected:
  // The none level gets an outlined flag on a fainter tint (12% against 22%); the ring colour
  // follows the level's riskColor.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = riskColor(level_);
    const bool set = level_ != CustomerRiskLevel::none;
    p.setPen(hasFocus() ? QPen(QColor::fromRgba(kit::colorsOf(this).scheme->primary), 2) : Qt::NoPen);
    p.setBrush(kit::withAlpha(color, set ? 0.22 : 0.12));
    p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    paintGlyph(p, set ? Glyph::Flag : Glyph::FlagOutline, QRectF(10, 10, 20, 20), color);
  }

 private:
  CustomerRiskLevel level_ = CustomerRiskLevel::none;
};

// "Filtrele" with its dot and arrow; tinted blue while a filter is active.
class FilterToggle : public Tappable {
 public:
  // Fixed 136x40 so the icon, text, dot and arrow positions in paintEvent fit.
  explicit FilterToggle(QWidget* parent) : Tappable({}, parent) {
    setObjectName(QStringLiteral("statementFilterButton"));
    setAccessibleName(QStringLiteral("Filtrele"));
    setFixedHeight(40);
    setFixedWidth(136);
  }
  // active draws the blue tint and the dot; open only chooses the up or down arrow.
  void setState(bool active, bool open) {
    active_ = active;
    open_ = open;
    update();
  }
  bool isActive() const { return active_; }

 protected:
  // Layout at 136 px wide: icon at x 14, text from x 38, the active dot centred at width−40 (96),
  // the arrow from width−32 (104).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QColor blue = QColor::fromRgba(c.dark ? kit::kFilterBlueLight : kit::kFilterBlueDark);
    const QColor fg = active_ ? blue : c.strongText;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(active_ ? blue : c.neutralBorder, hasFocus() ? 2 : 1));
    p.setBrush(active_ ? QBrush(kit::withAlpha(QColor::fromRgba(kit::kFilterBlue), 0.1)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    paintGlyph(p, Glyph::FilterList, QRectF(14, 11, 18, 18), fg);
    p.setPen(fg);
    p.setFont(kit::fontPx(font(), 14, QFont::Medium));
    p.drawText(QRectF(38, 0, 60, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Filtrele"));
    if (active_) {
      p.setPen(Qt::NoPen);
      p.setBrush(blue);
      p.drawEllipse(QPointF(width() - 40, height() / 2.0), 3.5, 3.5);
    }
    paintGlyph(p, open_ ? Glyph::ExpandLess : Glyph::ExpandMore, QRectF(width() - 32, 10, 20, 20), fg);
  }

 private:
  bool active_ = false;
  bool open_ = false;
};

// The clock comes from the shared app clock and is read in local time. build runs before any
// subscription, and built_ is set only afterwards, so a palette change during build is ignored by
// changeEvent. The calls at the end fill the page from the values the streams already hold.
CustomerDetailScreen::CustomerDetailScreen(CustomerScreenServices services, QString customerId, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), customerId_(std::move(customerId)) {
  setObjectName(QStringLiteral("customerDetailScreen"));
  now_ = [clock = services_.app.sharedClock()] { return clock->now().toLocalTime(); };
  CustomerProviders& customers = services_.providers.get<CustomerProviders>();
  customer_ = customers.customerStreamProvider(customerId_);
  entries_ = customers.transactionsStreamProvider(customerId_);
  masked_ = services_.app.privacyMode().amountsMasked();
  build();
  built_ = true;
  subscriptions_.push_back(customer_->subscribe([this](const auto&) { onCustomer(); }));
  subscriptions_.push_back(entries_->subscribe([this](const auto&) { onEntries(); }));
  // Masking changes both the header texts and the list's amounts.
  subscriptions_.push_back(masked_->subscribe([this](bool) {
    refreshHeader();
    list_->setMasked(masked_->get());
  }));
  // The bank details of the reminders follow their list; the subscription keeps it loaded.
  subscriptions_.push_back(
      services_.providers.get<SettingsProviders>().bankAccountsStreamProvider()->subscribe([](const auto&) {}));
  // The owner can take "payments" from a member at any moment: "Ödeme Al" follows.
  subscriptions_.push_back(services_.session.activeStaffProfile()->subscribe(
      [this](const std::optional<ActiveStaffProfile>&) { refreshPaymentAccess(); }));
  // Sets the payment button's initial visibility before any profile change arrives.
  refreshPaymentAccess();
  list_->setMasked(masked_->get());
  onCustomer();
  onEntries();
}

CustomerDetailScreen::~CustomerDetailScreen() = default;

QDateTime CustomerDetailScreen::now() const { return now_(); }

// Does nothing when there is no messenger.
void CustomerDetailScreen::showSnack(const QString& text) const {
  if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(text);
}

// The body stack's pages are 0 loading, 1 message, 2 content, and the list stack's are the same;
// onCustomer and refreshList switch to index 0 for loading and 2 for the list.
void CustomerDetailScreen::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* back = makeBackButton(
      [this] {
        if (router::Router* r = routerOf(this)) r->goBack();
      },
      this);
  editButton_ = new KitIconButton(Glyph::Edit, QStringLiteral("Müşteriyi Düzenle"), false, this);
  // Needs a loaded, existing customer; the edit callback is optional in the services.
  editButton_->setOnClick([this] {
    const auto& v = customer_->get();
    if (!v.hasData() || !v.value()) return;
    if (services_.editCustomer) services_.editCustomer(this, *v.value());
  });
  auto* more = new KitIconButton(Glyph::MoreVert, QStringLiteral("Diğer"), false, this);
  more->setObjectName(QStringLiteral("statementMenu"));
  // The menu's single trash action carries the data "trash"; the popup opens just under the
  // button.
  more->setOnClick([this, more] {
    QMenu* menu = newPopupMenu(this);
    QAction* trash =
        menu->addAction(glyphIcon(Glyph::DeleteOutline), QStringLiteral("Çöp Kutusu"), this, [this] { openTrash(); });
    trash->setData(QStringLiteral("trash"));
    menu->popup(more->mapToGlobal(QPoint(0, more->height())));
  });
  bar_ = new AppBar(QStringLiteral("Müşteri"), back, {editButton_, more}, this);
  column->addWidget(bar_);

  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  bodyMessage_ = plainLabel(QString(), body_, 15);
  bodyMessage_->setObjectName(QStringLiteral("statementMessage"));
  bodyMessage_->setAlignment(Qt::AlignCenter);
  bodyMessage_->setWordWrap(true);
  content_ = new QWidget(body_);
  body_->addWidget(loading);
  body_->addWidget(bodyMessage_);
  body_->addWidget(content_);
  column->addWidget(body_, 1);

  auto* page = new QVBoxLayout(content_);
  page->setContentsMargins(16, 8, 16, 0);
  page->setSpacing(12);

  // 1. The header card.
  auto* card = new QFrame(content_);
  card->setObjectName(QStringLiteral("balanceCard"));
  card->setProperty("card", true);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(18, 14, 18, 10);
  cardColumn->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* balanceCaption = plainLabel(QStringLiteral("Güncel Bakiye"), card, 14, QFont::Medium);
  setColor(balanceCaption, kit::colorsOf(this).neutralText);
  top->addWidget(balanceCaption);
  top->addStretch(1);
  risk_ = new RiskBadge(card);
  risk_->setOnTap([this] { openRiskPicker(); });
  top->addWidget(risk_);
  cardColumn->addLayout(top);
  balance_ = plainLabel(QString(), card, 30, QFont::Bold);
  balance_->setObjectName(QStringLiteral("balance"));
  cardColumn->addWidget(balance_);

  // Each contact row is returned so refreshHeader can hide it; its text label is written back
  // through the reference argument.
  auto contactRow = [&](Glyph glyph, QLabel*& text) {
    auto* row = new QWidget(card);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(iconLabel(glyph, kit::colorsOf(this).neutralText, 16, row));
    text = plainLabel(QString(), row, 13.5);
    text->setWordWrap(true);
    setColor(text, kit::colorsOf(this).neutralText);
    l->addWidget(text, 1);
    cardColumn->addWidget(row);
    return row;
  };
  phoneRow_ = contactRow(Glyph::Phone, phone_);
  phone_->setObjectName(QStringLiteral("phone"));
  addressRow_ = contactRow(Glyph::LocationOn, address_);
  address_->setObjectName(QStringLiteral("address"));
  workPhoneRow_ = contactRow(Glyph::Business, workPhone_);
  workPhone_->setObjectName(QStringLiteral("workPhone"));

  noteBox_ = new QFrame(card);
  noteBox_->setObjectName(QStringLiteral("noteBox"));
  // The note box's amber fill and border are set by a style sheet scoped to its object name, so
  // its children keep their own styles.
  noteBox_->setStyleSheet(QStringLiteral("#noteBox { background: %1; border: 1px solid %2; border-radius: 10px; }")
                              .arg(kit::withAlpha(kRiskAmber, 0.14).name(QColor::HexArgb),
                                   kit::withAlpha(kRiskAmber, 0.5).name(QColor::HexArgb)));
  auto* noteRow = new QHBoxLayout(noteBox_);
  noteRow->setContentsMargins(10, 8, 10, 8);
  noteRow->setSpacing(8);
  noteRow->addWidget(iconLabel(Glyph::Notes, QColor(0xB2, 0x6A, 0x00), 16, noteBox_), 0, Qt::AlignTop);
  note_ = plainLabel(QString(), noteBox_, 13);
  note_->setObjectName(QStringLiteral("note"));
  note_->setWordWrap(true);
  noteRow->addWidget(note_, 1);
  cardColumn->addWidget(noteBox_);

  summaryRow_ = new QWidget(card);
  summaryRow_->setObjectName(QStringLiteral("summaryRow"));
  // A flow layout so the summary chips wrap on narrow widths; refreshSummary empties and refills
  // it.
  new FlowLayout(summaryRow_, 14, 4);
  cardColumn->addWidget(summaryRow_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(0);
  actions->addStretch(1);
  // Detail and WhatsApp act only on a loaded customer, and only if their service callback is set.
  actions->addWidget(new ActionIconButton(Glyph::InfoOutline, QStringLiteral("Detay"), QColor(0x15, 0x65, 0xC0), [this] {
    const auto& v = customer_->get();
    if (!v.hasData() || !v.value()) return;
    if (services_.showCustomerSummary) services_.showCustomerSummary(this, *v.value());
  }, card));
  actions->addStretch(1);
  // Kept in a member because refreshHeader hides it when the customer has no phone.
  callAction_ = new ActionIconButton(Glyph::Phone, QStringLiteral("Ara"), kCollectionGreen, [this] { callCustomer(); }, card);
  actions->addWidget(callAction_);
  actions->addStretch(1);
  actions->addWidget(new ActionIconButton(Glyph::Chat, QStringLiteral("WhatsApp"), QColor(0x25, 0xA0, 0x55), [this] {
    const auto& v = customer_->get();
    if (!v.hasData() || !v.value()) return;
    if (services_.sendWhatsappReminder) services_.sendWhatsappReminder(this, *v.value(), bankInfo());
  }, card));
  actions->addStretch(1);
  actions->addWidget(new ActionIconButton(Glyph::Share, QStringLiteral("Paylaş"), QColor(0x6A, 0x1B, 0x9A),
                                          [this] { shareBalance(); }, card));
  actions->addStretch(1);
  cardColumn->addSpacing(4);
  cardColumn->addLayout(actions);
  page->addWidget(card);

  // 2. Debt and collection.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* addDebt = new KitButton(QStringLiteral("Borç Ekle"), KitButton::Variant::Filled, content_);
  addDebt->setObjectName(QStringLiteral("addDebt"));
  addDebt->setGlyph(Glyph::Add);
  addDebt->setFillColor(kDebtRed);
  addDebt->setMinimumHeight(46);
  // Both buttons go through openAddSheet; "Ödeme Al" is additionally hidden by
  // refreshPaymentAccess when payments are not permitted.
  addDebt->setOnClick([this] { openAddSheet(TransactionType::debt); });
  addPayment_ = new KitButton(QStringLiteral("Ödeme Al"), KitButton::Variant::Filled, content_);
  addPayment_->setObjectName(QStringLiteral("addPayment"));
  addPayment_->setGlyph(Glyph::Payments);
  addPayment_->setFillColor(kCollectionGreen);
  addPayment_->setMinimumHeight(46);
  addPayment_->setOnClick([this] { openAddSheet(TransactionType::payment); });
  buttons->addWidget(addDebt, 1);
  buttons->addWidget(addPayment_, 1);
  page->addLayout(buttons);

  // 3. Filter and search bar.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(8);
  filterButton_ = new FilterToggle(content_);
  filterButton_->setOnTap([this] { toggleFilterRow(); });
  searchButton_ = new KitIconButton(Glyph::Search, QStringLiteral("Ara"), false, content_);
  searchButton_->setObjectName(QStringLiteral("statementSearchButton"));
  searchButton_->setOnClick([this] { toggleSearch(); });
  bar->addWidget(filterButton_);
  bar->addStretch(1);
  bar->addWidget(searchButton_);
  page->addLayout(bar);

  // 4. Search field.
  searchRow_ = new QWidget(content_);
  auto* searchLayout = new QHBoxLayout(searchRow_);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  search_ = new QLineEdit(searchRow_);
  search_->setObjectName(QStringLiteral("statementSearch"));
  search_->setPlaceholderText(QStringLiteral("Not veya tutarda ara"));
  search_->addAction(glyphIcon(Glyph::Search), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  // Every edit of the field goes through setSearchText, which also keeps programmatic changes in
  // step.
  QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearchText(text); });
  searchLayout->addWidget(search_);
  // Hidden until toggleSearch reveals it.
  searchRow_->hide();
  page->addWidget(searchRow_);

  // 5. Filter row.
  filterRow_ = new QWidget(content_);
  auto* filterColumn = new QVBoxLayout(filterRow_);
  filterColumn->setContentsMargins(0, 0, 0, 0);
  filterColumn->setSpacing(8);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(10);
  typeBox_ = new QComboBox(filterRow_);
  typeBox_->setObjectName(QStringLiteral("typeFilter"));
  // Each combo item stores its filter enum as int data; refreshFilterBar selects items by findData
  // on that value.
  for (auto t : {StatementTypeFilter::all, StatementTypeFilter::debt, StatementTypeFilter::payment})
    typeBox_->addItem(label(t), static_cast<int>(t));
  dateBox_ = new QComboBox(filterRow_);
  dateBox_->setObjectName(QStringLiteral("dateFilter"));
  for (auto d : {StatementDateFilter::all, StatementDateFilter::today, StatementDateFilter::week,
                 StatementDateFilter::month, StatementDateFilter::overdue, StatementDateFilter::custom})
    dateBox_->addItem(label(d), static_cast<int>(d));
  // activated fires on user choices only, so refreshFilterBar's setCurrentIndex calls do not loop
  // back into these handlers.
  QObject::connect(typeBox_, &QComboBox::activated, this, [this](int i) {
    setTypeFilter(static_cast<StatementTypeFilter>(typeBox_->itemData(i).toInt()));
  });
  QObject::connect(dateBox_, &QComboBox::activated, this, [this](int i) {
    chooseDateFilter(static_cast<StatementDateFilter>(dateBox_->itemData(i).toInt()));
  });
  boxes->addWidget(typeBox_, 1);
  boxes->addWidget(dateBox_, 1);
  filterColumn->addLayout(boxes);
  auto* chip = new Tappable({}, filterRow_);
  chip->setObjectName(QStringLiteral("rangeChip"));
  // Tapping the range chip reopens the range picker with the current range.
  chip->setOnTap([this] { chooseDateFilter(StatementDateFilter::custom); });
  auto* chipRow = new QHBoxLayout(chip);
  chipRow->setContentsMargins(10, 4, 4, 4);
  chipRow->setSpacing(6);
  chipRow->addWidget(iconLabel(Glyph::DateRange, kit::colorsOf(this).neutralText, 16, chip));
  rangeText_ = plainLabel(QString(), chip, 13);
  chipRow->addWidget(rangeText_);
  auto* clearRange = new KitIconButton(Glyph::Close, QStringLiteral("Tarih aralığını kaldır"), true, chip);
  // Clearing the range falls back to the "all dates" filter.
  clearRange->setOnClick([this] {
    filter_.date = StatementDateFilter::all;
    filter_.range.reset();
    refreshFilterBar();
    refreshList();
  });
  chipRow->addWidget(clearRange);
  chip->setStyleSheet(QStringLiteral("#rangeChip { border: 1px solid %1; border-radius: 16px; }")
                          .arg(kit::colorsOf(this).neutralBorder.name()));
  chip->setAttribute(Qt::WA_StyledBackground);
  rangeChip_ = chip;
  auto* chipLine = new QHBoxLayout;
  chipLine->addWidget(chip);
  chipLine->addStretch(1);
  filterColumn->addLayout(chipLine);
  filterRow_->hide();
  page->addWidget(filterRow_);

  page->addWidget(kit::makeDivider(content_));

  // 6. The entries, under the notice of those that could not be read.
  notice_ = new UnreadableNotice(content_);
  page->addWidget(notice_);
  // Loading, message and list pages; refreshList chooses among them from the entries stream.
  listArea_ = new QStackedWidget(content_);
  auto* listLoading = new QWidget(listArea_);
  auto* listLoadingLayout = new QVBoxLayout(listLoading);
  listLoadingLayout->addWidget(new CircularProgressIndicator(32, 3, listLoading), 0, Qt::AlignCenter);
  listMessage_ = plainLabel(QString(), listArea_, 14);
  listMessage_->setObjectName(QStringLiteral("listMessage"));
  listMessage_->setAlignment(Qt::AlignCenter);
  listMessage_->setWordWrap(true);
  listMessage_->setForegroundRole(QPalette::PlaceholderText);
  auto* listPage = new QWidget(listArea_);
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(6);
  hint_ = plainLabel(QStringLiteral("Düzenlemek için tıkla, silmek için sola sürükle ya da Delete tuşuna bas"), listPage, 12);
  hint_->setObjectName(QStringLiteral("listHint"));
  hint_->setForegroundRole(QPalette::PlaceholderText);
  list_ = new StatementEntryList(listPage);
  listColumn->addWidget(hint_);
  listColumn->addWidget(list_, 1);
  listArea_->addWidget(listLoading);
  listArea_->addWidget(listMessage_);
  listArea_->addWidget(listPage);
  page->addWidget(listArea_, 1);

  StatementEntryList::Actions entryActions;
  // Editing a payment needs payment permission; without it a message explains why, and debts stay
  // editable.
  entryActions.open = [this](const LedgerTransaction& entry) {
    if (!entry.isDebt() && !mayTakePayments(services_))
      return showSnack(QStringLiteral("«Tahsilatlar» yetkiniz olmadığı için ödemeler düzenlenemez"));
    showEditTransactionSheet(this, services_, customerId_, entry);
  };
  entryActions.receipt = [this](const LedgerTransaction& entry) { printReceipt(entry); };
  // The list hands over settle, which requestDelete must call to tell the list whether the entry
  // goes.
  entryActions.requestDelete = [this](const LedgerTransaction& entry, std::function<void(bool)> settle) {
    requestDelete(entry, std::move(settle));
  };
  // A collection goes to the trash only with "payments", as the store decides.
  entryActions.mayDelete = [this](const LedgerTransaction& entry) {
    return entry.isDebt() || mayTakePayments(services_);
  };
  list_->setActions(std::move(entryActions));
  // Brings the filter controls in line with the initial filter_.
  refreshFilterBar();
}

// The title and edit button are updated whatever the stream state. The body then shows the error
// first, then loading, then "not found", and only for an existing customer the content with its
// header and summary.
void CustomerDetailScreen::onCustomer() {
  const auto& v = customer_->get();
  const bool exists = v.hasData() && v.value().has_value();
  bar_->setTitle(exists ? v.value()->name : QStringLiteral("Müşteri"));
  editButton_->setVisible(exists);
  if (v.hasError()) {
    bodyMessage_->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    body_->setCurrentWidget(bodyMessage_);
    return;
  }
  if (v.isLoading()) {
    body_->setCurrentIndex(0);
    return;
  }
  if (!exists) {
    bodyMessage_->setText(QStringLiteral("Müşteri bulunamadı"));
    body_->setCurrentWidget(bodyMessage_);
    return;
  }
  body_->setCurrentWidget(content_);
  refreshHeader();
  refreshSummary();
}

void CustomerDetailScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Once, after the switch has reached every widget: the summary line is built anew, which must
  // not happen while the palette is still being handed down (or the window taken away).
  if (event->type() != QEvent::PaletteChange || !built_ || recolourQueued_) return;
  // Further palette changes while a refresh is queued are absorbed by the flag, so a theme switch
  // triggers one refresh.
  recolourQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    recolourQueued_ = false;
    refreshHeader();
    refreshSummary();
  });
}

// Skips when there is no customer. A positive balance is red, a negative one green and zero grey,
// lightened by 160% in dark themes. Phone, address and work phone rows hide when empty and their
// texts are masked; the note is shown unmasked, and the call action follows the phone.
void CustomerDetailScreen::refreshHeader() {
  const auto& v = customer_->get();
  if (!v.hasValue() || !v.value()) return;
  const Customer& c = *v.value();
  const bool masked = masked_->get();
  balance_->setText(maskedCurrency(masked, c.balance));
  const bool dark = kit::colorsOf(this).dark;
  const QColor color = c.balance > 0 ? kDebtRed : (c.balance < 0 ? kCollectionGreen : kGrey700);
  setColor(balance_, dark ? color.lighter(160) : color);
  risk_->setLevel(c.riskLevel);
  const QString phone = c.phone.value_or(QString());
  phoneRow_->setVisible(!phone.isEmpty());
  phone_->setText(maskedText(masked, phone));
  const auto address = c.fullAddress();
  addressRow_->setVisible(address.has_value());
  address_->setText(maskedText(masked, address.value_or(QString())));
  const QString work = c.workPhone.value_or(QString());
  workPhoneRow_->setVisible(!work.isEmpty());
  workPhone_->setText(maskedText(masked, work));
  const QString note = c.note.value_or(QString());
  noteBox_->setVisible(!note.isEmpty());
  note_->setText(note);
  callAction_->setVisible(!phone.isEmpty());
}

// Old chips are removed with deleteLater because they may still be handling events; the chips are
// then rebuilt from the customer and the entries. The count and last date exist only once the
// entries have loaded. The last date is the latest entry date: entries dated 3, 9 and 5 March give
// 9 March.
void CustomerDetailScreen::refreshSummary() {
  const auto& cv = customer_->get();
  auto* flow = summaryRow_->layout();
  while (QLayoutItem* item = flow->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (!cv.hasValue() || !cv.value()) return;
  const Customer& c = *cv.value();
  const auto& ev = entries_->get();
  std::optional<int> count;
  std::optional<QDateTime> last;
  if (ev.hasData()) {
    count = static_cast<int>(ev.value().size());
    for (const LedgerTransaction& e : ev.value())
      if (!last || e.date > *last) last = e.date;
  }
  // The row is shown only when there is a creation date, a count or a last date.
  const bool any = c.createdAt || count || last;
  summaryRow_->setVisible(any);
  if (!any) return;
  auto chip = [&](Glyph glyph, const QString& text) {
    auto* w = new QWidget(summaryRow_);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    const QColor grey = kit::colorsOf(this).hintText;
    l->addWidget(iconLabel(glyph, grey, 14, w));
    auto* t = plainLabel(text, w, 12);
    setColor(t, grey);
    l->addWidget(t);
    flow->addWidget(w);
  };
  if (c.accountCode && !c.accountCode->isEmpty()) chip(Glyph::Badge, *c.accountCode);
  if (c.createdAt) chip(Glyph::PersonAdd, QStringLiteral("Müşteri: ") + Formatters::dateOnly(c.createdAt->toLocalTime()));
  if (count) chip(Glyph::Receipt, Formatters::count(*count) + QStringLiteral(" işlem"));
  if (last) chip(Glyph::CalendarMonth, QStringLiteral("Son işlem: ") + Formatters::dateOnly(last->toLocalTime()));
}

// Entries change both the count/last-date chips and the list.
void CustomerDetailScreen::onEntries() {
  refreshSummary();
  refreshList();
}

// The unreadable notice gets records only for a value without error. An error shows its message,
// no value shows loading, and an empty list clears the model and shows "no entries". Otherwise the
// filtered entries are shown, or a "no match" message when the filter leaves nothing.
void CustomerDetailScreen::refreshList() {
  const auto& v = entries_->get();
  notice_->setRecords(v.hasValue() && !v.hasError() ? v.value().unreadable() : UnreadableRecords());
  if (v.hasError()) {
    listMessage_->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    listArea_->setCurrentWidget(listMessage_);
    return;
  }
  if (!v.hasValue()) {
    listArea_->setCurrentIndex(0);
    return;
  }
  const QDateTime at = now();
  // The list receives the same instant used for filtering, so date-based filters and the list's
  // display agree.
  list_->setNow(at);
  const LedgerTransactionList& all = v.value();
  // An entry hidden while its removal ran has left the list once the removal landed; it is no
  // longer hidden, so that a restore from the trash shows it again at once.
  if (!hidden_.isEmpty()) {
    QSet<QString> present;
    for (const LedgerTransaction& entry : all) present.insert(entry.id);
    hidden_.intersect(present);
  }
  if (all.isEmpty()) {
    list_->entryModel()->setEntries({}, {});
    listMessage_->setText(QStringLiteral("Henüz hareket yok"));
    listArea_->setCurrentWidget(listMessage_);
    return;
  }
  // filterStatement applies the type, date and search filters and leaves out hidden ids; the model
  // still gets every entry alongside the shown ones.
  auto shown = filterStatement(all, filter_, hidden_, at);
  const bool none = shown.empty();
  list_->entryModel()->setEntries(all, std::move(shown));
  if (none) {
    listMessage_->setText(QStringLiteral("Eşleşen hareket bulunamadı"));
    listArea_->setCurrentWidget(listMessage_);
  } else {
    listArea_->setCurrentIndex(2);
  }
}

// Brings every filter control in line with filter_. The search button turns blue while the trimmed
// search is non-empty, and the range chip shows only for a custom date filter that has a range.
void CustomerDetailScreen::refreshFilterBar() {
  filterButton_->setState(filter_.hasActiveFilter(), filterRowOpen_);
  const bool searching = !filter_.search.trimmed().isEmpty();
  searchButton_->setColor(searching ? QColor::fromRgba(kit::colorsOf(this).dark ? kit::kFilterBlueLight
                                                                                 : kit::kFilterBlueDark)
                                    : kit::colorsOf(this).neutralText);
  typeBox_->setCurrentIndex(typeBox_->findData(static_cast<int>(filter_.type)));
  dateBox_->setCurrentIndex(dateBox_->findData(static_cast<int>(filter_.date)));
  const bool showChip = filter_.date == StatementDateFilter::custom && filter_.range.has_value();
  rangeChip_->setVisible(showChip);
  if (showChip)
    rangeText_->setText(Formatters::dateOnly(filter_.range->start) + QStringLiteral(" - ") +
                        Formatters::dateOnly(filter_.range->end));
}

void CustomerDetailScreen::setTypeFilter(StatementTypeFilter type) {
  filter_.type = type;
  refreshFilterBar();
  refreshList();
}

// A non-custom choice applies at once and drops any stored range. A custom choice opens the picker
// seeded with the current range; a cancelled picker, or one closing after the screen is gone,
// changes nothing.
void CustomerDetailScreen::chooseDateFilter(StatementDateFilter date) {
  if (date != StatementDateFilter::custom) {
    filter_.date = date;
    filter_.range.reset();
    refreshFilterBar();
    refreshList();
    return;
  }
  refreshFilterBar();  // the box shows the filter in force until a range is chosen
  std::optional<DateRange> initial;
  if (filter_.range) initial = DateRange{filter_.range->start, filter_.range->end};
  QPointer<CustomerDetailScreen> guard(this);
  showDateRangePicker(this, initial, now().date(), [guard](std::optional<DateRange> range) {
    if (!guard || !range) return;
    guard->setCustomRange(StatementDayRange{range->start, range->end});
  });
}

// A range sets the custom filter; no range falls back to all dates.
void CustomerDetailScreen::setCustomRange(const std::optional<StatementDayRange>& range) {
  filter_.range = range;
  filter_.date = range ? StatementDateFilter::custom : StatementDateFilter::all;
  refreshFilterBar();
  refreshList();
}

void CustomerDetailScreen::setSearchText(const QString& text) {
  if (search_->text() != text) search_->setText(text);  // comes back here through textChanged
  // The second pass through textChanged finds filter_ already equal and stops here, so the list
  // refreshes once per change.
  if (filter_.search == text) return;
  filter_.search = text;
  refreshFilterBar();
  refreshList();
}

// Flips the row's state, animates it, then updates the toggle's arrow.
void CustomerDetailScreen::toggleFilterRow() {
  filterRowOpen_ = !filterRowOpen_;
  reveal(filterRow_, filterRowOpen_);
  refreshFilterBar();
}

// Opening the search also focuses the field.
void CustomerDetailScreen::toggleSearch() {
  searchOpen_ = !searchOpen_;
  reveal(searchRow_, searchOpen_);
  if (searchOpen_) search_->setFocus(Qt::OtherFocusReason);
}

// Staff and owners get different paths to the customer's trash; without a push function nothing
// happens.
void CustomerDetailScreen::openTrash() {
  if (!services_.push) return;
  const bool staff = services_.session.activeStaffProfile()->get().has_value();
  services_.push(customerDetailPath(staff, customerId_) + QStringLiteral("/trash"));
}

// Hides an entry before its removal lands, so the list reacts at once.
void CustomerDetailScreen::hideEntry(const QString& id) {
  hidden_.insert(id);
  refreshList();
}

void CustomerDetailScreen::refreshPaymentAccess() {
  addPayment_->setVisible(mayTakePayments(services_));
}

// Refreshes only when the id was actually hidden.
void CustomerDetailScreen::showEntryAgain(const QString& id) {
  if (hidden_.remove(id)) refreshList();
}

// Payments are refused silently without permission, and a sheet that throws shows its error.
void CustomerDetailScreen::openAddSheet(TransactionType type) {
  if (type == TransactionType::payment && !mayTakePayments(services_)) return;
  try {
    showAddTransactionSheet(this, services_, customerId_, type);
  } catch (...) {
    showSnack(QStringLiteral("Bir hata oluştu: ") + errorText(std::current_exception()));
  }
}

// Reads the last bank accounts value held by the stream, which the constructor's subscription
// keeps loaded; no accounts loaded or no default account gives nullopt.
std::optional<BankInfo> CustomerDetailScreen::bankInfo() const {
  const auto& v = services_.providers.get<SettingsProviders>().bankAccountsStreamProvider()->get();
  if (!v.hasValue()) return std::nullopt;
  if (const BankAccount* account = resolveDefaultBankAccount(v.value())) return account->toBankInfo();
  return std::nullopt;
}

// A failed launch shows the standard message; other results say nothing.
void CustomerDetailScreen::callCustomer() {
  const auto& v = customer_->get();
  if (!v.hasValue() || !v.value()) return;
  if (launchPhoneCall(services_.app.launcher(), services_.app.config(), v.value()->phone) == LaunchResult::failed)
    showSnack(kPhoneCallFailedMessage);
}

void CustomerDetailScreen::shareBalance() {
  const auto& v = customer_->get();
  if (!v.hasValue() || !v.value()) return;
  // Copied so the share uses one snapshot even if the stream changes meanwhile.
  const Customer customer = *v.value();
  std::optional<QString> content;
  try {
    const auto chosen = services_.providers.get<SettingsProviders>().whatsappTemplateRepositoryProvider().fetchEffectiveTemplate();
    if (chosen) content = chosen->content;
  } catch (...) {
    return;  // a failed read shares nothing and says nothing
  }
  // A failed share is silent; only a completed share shows the copied-text message.
  try {
    if (shareDebtGeneric(services_.app.shareService(), bankInfo(), customer.name, content, customer.balance) ==
        ShareOutcome::shared)
      showSnack(kTextCopiedMessage);
  } catch (...) {
  }
}

// Lists one row per level in kCustomerRiskLevels, with none shown as "Kaldır" and a check beside
// the current level. A tap closes the sheet, then sets the level on the next event-loop turn
// through a repository captured by value.
void CustomerDetailScreen::openRiskPicker() {
  const auto& v = customer_->get();
  if (!v.hasValue() || !v.value()) return;
  const CustomerRiskLevel current = v.value()->riskLevel;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("riskPicker"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(new SheetHeader(QStringLiteral("Ödeme Durumu Etiketi"), nullptr, content));
  auto* sheet = new ModalSheet(window(), content);
  QPointer<CustomerDetailScreen> guard(this);
  for (CustomerRiskLevel level : kCustomerRiskLevels) {
    auto* row = new Tappable({}, content);
    row->setObjectName(QStringLiteral("risk:") + storageName(level));
    row->setMinimumHeight(48);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(12, 6, 12, 6);
    l->setSpacing(14);
    const QColor color = riskColor(level);
    l->addWidget(iconLabel(level == CustomerRiskLevel::none ? Glyph::FlagOutline : Glyph::Flag, color, 22, row));
    l->addWidget(plainLabel(level == CustomerRiskLevel::none ? QStringLiteral("Kaldır") : label(level), row, 15), 1);
    if (level == current) l->addWidget(iconLabel(Glyph::Check, QColor::fromRgba(kit::colorsOf(this).scheme->primary), 20, row));
    row->setOnTap([guard, sheet, level] {
      sheet->pop();
      if (!guard) return;
      const CustomerRepository repository =
          guard->services_.providers.get<CustomerProviders>().customerRepositoryProvider();
      const QString id = guard->customerId_;
      // Not awaited; the badge follows the customer stream, and a failure says nothing.
      QTimer::singleShot(0, [repository, id, level] {
        try {
          repository.setRiskLevel(id, level);
        } catch (...) {
        }
      });
    });
    column->addWidget(row);
  }
  sheet->open();
}

// Each path calls settle once: false when the retention days cannot be read or the entry is no
// longer listed, otherwise the dialog's answer combined with whether the screen still exists. A
// confirmed delete hides the entry first, then removes it in the background; a failure brings it
// back through showEntryAgain.
void CustomerDetailScreen::requestDelete(const LedgerTransaction& entry, std::function<void(bool)> settle) {
  std::int64_t days = 7;
  try {
    days = services_.providers.get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    settle(false);  // no answer about the retention: the entry stays
    return;
  }
  // The entry may have left the list since the request started, for example through a stream
  // update; it is then not deleted.
  if (list_->entryModel()->rowOf(entry.id) < 0) {
    settle(false);
    return;
  }
  const QString text = QStringLiteral(
                           "Bu hareket çöp kutusuna taşınsın mı? Bakiye ve (varsa) ürün stokları bu hareketin "
                           "etkisi geri alınacak şekilde güncellenecek. ") +
                       Formatters::count(days) + QStringLiteral(" gün içinde çöp kutusundan geri getirilebilir.");
  QPointer<CustomerDetailScreen> guard(this);
  const QString id = entry.id;
  openChoiceDialog(this, QStringLiteral("Hareketi Sil"), text, QStringLiteral("İptal"), QStringLiteral("Sil"), true,
                   [guard, id, settle](bool yes) {
                     // Called before the other checks so the list learns the outcome even when the
                     // screen is gone.
                     settle(yes && guard);
                     if (!yes || !guard) return;
                     guard->hideEntry(id);
                     const CustomerRepository repository =
                         guard->services_.providers.get<CustomerProviders>().customerRepositoryProvider();
                     const QString customerId = guard->customerId_;
                     const MessengerKey messenger = guard->services_.messenger;
                     BackgroundCallbacks callbacks;
                     callbacks.onSuccess = [messenger] {
                       if (Messenger* m = messenger.currentState())
                         m->showSnackBar(QStringLiteral("Hareket çöp kutusuna taşındı"));
                     };
                     callbacks.onFailure = [guard, id](const QString&) {
                       if (guard) guard->showEntryAgain(id);
                     };
                     runInBackground(
                         messenger, [repository, customerId, id] { repository.deleteTransaction(customerId, id); },
                         QStringLiteral("Hareket çöp kutusuna taşınamadı"), callbacks);
                   });
}

// While a receipt is being produced further requests are ignored. The customer name comes from the
// loaded customer, else from the entry, else is empty. The busy flag is cleared in the completion
// callback, and a failure shows its error.
void CustomerDetailScreen::printReceipt(const LedgerTransaction& entry) {
  if (receiptBusy_) return;
  const auto& cv = customer_->get();
  const ReceiptData data =
      receiptOf(entry, (cv.hasValue() && cv.value()) ? cv.value()->name : entry.customerName.value_or(QString()));

  QPointer<CustomerDetailScreen> guard(this);
  receiptBusy_ = true;
  printEntryReceipt(this, services_, data, [guard](bool failed, const QString& error) {
    if (!guard) return;
    guard->receiptBusy_ = false;
    if (failed) guard->showSnack(QStringLiteral("Fiş oluşturulamadı: ") + error);
  });
}

// Creates the screen without a parent; the caller takes ownership.
QWidget* buildCustomerDetailScreen(const CustomerScreenServices& services, const QString& customerId) {
  return new CustomerDetailScreen(services, customerId);
}

}  // namespace zentrova
