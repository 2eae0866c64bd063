/*
 * Builds the add-or-edit customer sheet: five scrolling tabs over one CustomerForm, validated and
 * written through the customer repository on save. Tiles, chips, tags and the birth date write
 * into form_ as the user taps. Text fields and check boxes are read back only in read() at save.
 * reveal grows or shrinks the optional groups (WhatsApp, delivery address, company details) as
 * their check boxes and the type change. showAddCustomerSheet sizes the sheet from the window's
 * height through sheetHeightShare before handing the content factory to openSheet.
 */
#include "features/customers/presentation/widgets/customer_sheet.h"

#include "core/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QApplication>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QVariantAnimation>
#include <algorithm>

#include "core/kit/text_area.h"
#include "core/kit/amount_echo.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/services/maps_launcher.h"
#include "core/overlays/date_picker.h"
#include "core/kit/flow_layout.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/outline_box.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_fields.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"
#include "features/customers/application/customer_form.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_colors.h"
#include "features/customers/presentation/widgets/tag_input.h"

namespace zentrova {

// Returns {fraction, min, max} as shares of height h, with max leaving 32 px free. For h = 800,
// preferred 0.9 and lowest 480: top = 768/800 = 0.96 and low = 0.6, so {0.9, 0.6, 0.96}. For h =
// 500, low = 0.96 exceeds top = 0.936, so all three become 0.936. A height below 1 is treated as
// 1, which avoids dividing by zero.
SheetHeightShare sheetHeightShare(int h, qreal preferred, int lowestPx) {
  h = std::max(h, 1);
  const qreal top = qreal(std::max(h - 32, 1)) / h;
  const qreal low = qreal(lowestPx) / h;
  if (low > top) return {top, top, top};
  return {std::clamp(preferred, low, top), low, top};
}

// The customer sheet prefers 90 % and never goes below 480 px while the window allows it.
SheetHeightShare customerSheetHeight(int h) { return sheetHeightShare(h, 0.9, 480); }

QString customerNameLabel(CustomerType type) {
  return type == CustomerType::company ? QStringLiteral("Firma Adı *") : QStringLiteral("Ad Soyad *");
}

QString customerTaxIdLabel(CustomerType type) {
  return type == CustomerType::company ? QStringLiteral("Vergi No (opsiyonel)")
                                       : QStringLiteral("T.C. Kimlik No (opsiyonel)");
}

namespace {

// Spacing between fields, between the two fields of a row and between the buttons.
constexpr int kSheetGap = 12;
constexpr int kRevealMs = 200;

// sms, like any value the switch does not list, falls through to the SMS glyph.
Glyph contactGlyph(PreferredContactMethod method) {
  switch (method) {
    case PreferredContactMethod::phone: return Glyph::Phone;
    case PreferredContactMethod::whatsapp: return Glyph::Chat;
    case PreferredContactMethod::email: return Glyph::Mail;
    case PreferredContactMethod::sms: break;
  }
  return Glyph::Sms;
}

// Grows or shrinks a group's height; a hidden group keeps its text.
void reveal(QWidget* group, bool show, bool animate) {
  // Deletes any running reveal so a quick second toggle starts from the group's present height
  // instead of racing the first animation.
  delete group->findChild<QVariantAnimation*>(QStringLiteral("reveal"), Qt::FindDirectChildrenOnly);
  // Without animation, or before the window is shown, the group flips at once and loses any height
  // cap.
  if (!animate || !group->window()->isVisible()) {
    group->setMaximumHeight(QWIDGETSIZE_MAX);
    group->setVisible(show);
    return;
  }
  // Already showing or hidden as asked, with no cap left from an animation: nothing to do.
  if (show == !group->isHidden() && group->maximumHeight() == QWIDGETSIZE_MAX) return;
  const int full = std::max(1, group->sizeHint().height());
  // Starts from 0 for a hidden group, else from its current height but never above its full size
  // hint.
  const int from = group->isHidden() ? 0 : std::min(full, group->height());
  // Caps the height before showing, so a hidden group grows from the start height instead of
  // appearing at full size.
  if (show) {
    group->setMaximumHeight(from);
    group->show();
  }
  auto* animation = new QVariantAnimation(group);
  animation->setObjectName(QStringLiteral("reveal"));
  animation->setDuration(kRevealMs);
  animation->setEasingCurve(kit::easeInOut());
  animation->setStartValue(from);
  animation->setEndValue(show ? full : 0);
  QObject::connect(animation, &QVariantAnimation::valueChanged, group,
                   [group](const QVariant& v) { group->setMaximumHeight(v.toInt()); });
  // At the end the cap is removed and visibility set; hiding keeps the fields' contents, so the
  // text returns if the group is shown again.
  QObject::connect(animation, &QVariantAnimation::finished, group, [group, show] {
    group->setMaximumHeight(QWIDGETSIZE_MAX);
    group->setVisible(show);
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// An icon and a title in the primary colour, then a hairline to the end of the row.
class SectionHeader : public QWidget {
 public:
  SectionHeader(Glyph glyph, const QString& title, QWidget* parent) : QWidget(parent), glyph_(glyph), title_(title) {
    setAccessibleName(title);
    setObjectName(QStringLiteral("section:") + title);
    // A fixed 28 px strip; sizeHint adds 40 to the title's width for the 18 px glyph, the gap
    // before the text and the start of the hairline.
    setFixedHeight(28);
  }
  QString title() const { return title_; }
  QSize sizeHint() const override {
    return {QFontMetrics(titleFont()).horizontalAdvance(title_) + 40, 28};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QColor primary = QColor::fromRgba(c.scheme->primary);
    const qreal mid = height() / 2.0;
    // The glyph is 18 px and centred vertically; the title starts at x = 26.
    paintGlyph(p, glyph_, QRectF(0, mid - 9, 18, 18), primary);
    const QFont f = titleFont();
    p.setFont(f);
    p.setPen(primary);
    const int textW = QFontMetrics(f).horizontalAdvance(title_);
    p.drawText(QRectF(26, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    // The hairline starts 10 px after the title and is drawn only if that still lies inside the
    // widget; the half-pixel offset keeps a 1 px line sharp.
    const qreal lineX = 26 + textW + 10;
    if (lineX < width()) {
      p.setPen(QPen(c.divider, 1));
      p.drawLine(QPointF(lineX, mid + 0.5), QPointF(width(), mid + 0.5));
    }
  }

 private:
  QFont titleFont() const { return kit::fontPx(font(), 12.5, QFont::Bold); }

  Glyph glyph_;
  QString title_;
};

// The painted choices share focus and hover handling.
class ChoiceButton : public QAbstractButton {
 public:
  // Checkable buttons with strong focus, so Tab and clicks both reach them; the subclasses decide
  // what checking means.
  ChoiceButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Return and Enter act like a click; other keys, Space among them, go to the button's own
    // handling.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(e);
  }
  // Background, border and foreground of the current state.
  void paintShape(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border) {
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fill);
    if (underMouse() && !isChecked()) p.fillPath(shape, kit::withAlpha(border, 0.10));
    p.setPen(QPen(border, hasFocus() ? 2 : 1));
    p.drawPath(shape);
  }
};

// One of the two type tiles: "Bireysel" (person) or "Firma" (building).
class TypeTile : public ChoiceButton {
 public:
  TypeTile(Glyph glyph, const QString& text, QWidget* parent) : ChoiceButton(text, parent), glyph_(glyph) {
    setMinimumHeight(52);
  }
  QSize sizeHint() const override { return {140, 52}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QColor primary = QColor::fromRgba(c.scheme->primary);
    const QColor fg = isChecked() ? primary : c.neutralText;
    paintShape(p, QRectF(rect()).adjusted(1, 1, -1, -1), 12, isChecked() ? kit::withAlpha(primary, 0.12) : c.neutralFill,
               isChecked() ? primary : c.neutralBorder);
    const QFont f = kit::fontPx(font(), 14, isChecked() ? QFont::Bold : QFont::DemiBold);
    const int textW = QFontMetrics(f).horizontalAdvance(text());
    // The 22 px glyph, an 8 px gap and the title are centred as one block: for a 200 px tile and
    // 60 px of text, left = (200 − 90) / 2 = 55 and the text starts at 85.
    const qreal left = (width() - (22 + 8 + textW)) / 2.0;
    paintGlyph(p, glyph_, QRectF(left, height() / 2.0 - 11, 22, 22), fg);
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRectF(left + 30, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  Glyph glyph_;
};

// A selector chip: with an accent the chip wears its own status colour (the risk levels),
// without one the primary colour when selected and grey otherwise (the contact methods).
class SelectorChip : public ChoiceButton {
 public:
  SelectorChip(Glyph selectedGlyph, Glyph glyph, const QString& text, std::optional<QColor> accent, QWidget* parent)
      : ChoiceButton(text, parent), selectedGlyph_(selectedGlyph), glyph_(glyph), accent_(accent) {
    setFixedHeight(36);
  }
  QSize sizeHint() const override {
    // Text width plus 12 left padding, the 18 px glyph, a 6 px gap and 14 right padding; the text
    // is painted at 36 = 12 + 18 + 6.
    return {QFontMetrics(kit::fontPx(font(), 13, QFont::DemiBold)).horizontalAdvance(text()) + 12 + 18 + 6 + 14, 36};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QColor colour = accent_ ? *accent_ : QColor::fromRgba(c.scheme->primary);
    const bool on = isChecked();
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintShape(p, r, r.height() / 2, on ? kit::withAlpha(colour, 0.12) : c.neutralFill,
               on ? kit::withAlpha(colour, 0.5) : c.neutralBorder);
    // An accented chip keeps its accent on the icon even when unchosen; its text turns to the
    // accent only when chosen.
    const QColor iconColour = on || accent_ ? colour : c.neutralText;
    paintGlyph(p, on ? selectedGlyph_ : glyph_, QRectF(12, height() / 2.0 - 9, 18, 18), iconColour);
    p.setFont(kit::fontPx(font(), 13, on ? QFont::Bold : QFont::DemiBold));
    p.setPen(on ? colour : c.neutralText);
    p.drawText(QRectF(36, 0, width() - 36 - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  Glyph selectedGlyph_;
  Glyph glyph_;
  std::optional<QColor> accent_;
};

// Two fields side by side in equal widths while the window is at least 480 wide, stacked
// otherwise; 12 apart either way.
class FieldRow : public QWidget {
 public:
  // Starts stacked; arrange() picks the direction once the row is shown and on each resize.
  FieldRow(QWidget* first, QWidget* second, QWidget* parent) : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kSheetGap);
    layout_->addWidget(first, 1);
    layout_->addWidget(second, 1);
    first->setParent(this);
    second->setParent(this);
  }
  bool isSideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    arrange();
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    arrange();
  }

 private:
  void arrange() {
    // Judged by the window's width against kCustomerSheetWideFrom, not by the row's own width.
    const bool wide = window() && window()->width() >= kCustomerSheetWideFrom;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (layout_->direction() != direction) layout_->setDirection(direction);
    for (int i = 0; i < layout_->count(); ++i)
      if (QWidget* w = layout_->itemAt(i)->widget())
        layout_->setAlignment(w, wide ? Qt::AlignTop : Qt::Alignment());
  }

  QBoxLayout* layout_;
};

// A text that may run to two lines; Tab leaves it.
class TwoLineEdit : public TextArea {
 public:
  TwoLineEdit(const QString& text, QWidget* parent) : TextArea(text, 2, parent) {}
  // Shadows the text call so read() can take this field's text the way it does from the line
  // edits.
  QString text() const { return toPlainText(); }
};

// The label above its control.
QWidget* labelled(const QString& text, QWidget* control, QLabel** labelOut = nullptr) {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  auto* l = new QLabel(text, box);
  l->setBuddy(control);
  v->addWidget(l);
  control->setParent(box);
  v->addWidget(control);
  if (labelOut) *labelOut = l;
  return box;
}

// Parentless like labelled's box; the layout that takes it sets the parent.
QLineEdit* lineEdit(const QString& value, const QString& name) {
  auto* e = new QLineEdit(value);
  e->setObjectName(name);
  e->setMinimumHeight(36);
  return e;
}

// The five tabs over one CustomerForm; reads the fields back on save.
class CustomerSheetContent : public SheetBody {
 public:
  // form_ is seeded from the customer being edited, or built from no customer for a new one.
  CustomerSheetContent(const CustomerScreenServices& services, const std::optional<Customer>& existing)
      : SheetBody(0),
        services_(services),
        existing_(existing),
        form_(customerFormFrom(existing ? &*existing : nullptr)) {
    setObjectName(QStringLiteral("customerSheet"));
    top()->addWidget(new SheetHeader(existing ? QStringLiteral("Müşteriyi Düzenle") : QStringLiteral("Yeni Müşteri"),
                                     nullptr, this));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("customerTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
    // Each page scrolls on its own, between the title and the buttons.
    middle()->addWidget(tabs_, 1);

    // The build order is the tab order, and refreshType must follow buildTrade because it reveals
    // companyGroup_, which only buildTrade creates.
    buildGeneral();
    buildContact();
    buildAddress();
    buildOther();
    buildTrade();
    refreshType(false);
    tabs_->setCurrentIndex(0);
    // Ctrl+Tab (or a click) to another tab: typing goes on in that tab's first field, not in
    // the one left behind out of sight. Arrow keys on the tab bar keep the keyboard there.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
      // The focus move waits one event-loop pass, until the new page is visible; the QPointer
      // drops the move if the page was deleted by then.
      QPointer<QWidget> page = tabs_->widget(index);
      QTimer::singleShot(0, this, [this, page] {
        if (!page || !page->isVisible() || tabs_->tabBar()->hasFocus()) return;
        // Only from inside the sheet: a picker or question opened over it keeps the keyboard.
        const QWidget* focus = QApplication::focusWidget();
        // Focus already inside the new page, or held by a window outside this sheet, is left where
        // it is.
        if (focus && (page->isAncestorOf(focus) || !isAncestorOf(focus))) return;
        if (QWidget* first = firstTextField(page)) first->setFocus(Qt::TabFocusReason);
      });
    });

    auto* buttons = new QWidget(this);
    auto* bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(0, kSheetGap, 0, 0);
    bh->setSpacing(kSheetGap);
    auto* cancel = new KitButton(QStringLiteral("İptal"), KitButton::Variant::Outlined, buttons);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setOnClick([this] { closeSheet(this); });
    // Kept in saveButton_ so the busy callback can disable it while a save runs.
    auto* save = saveButton_ = new KitButton(QStringLiteral("Kaydet"), KitButton::Variant::Filled, buttons);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setOnClick([this] { this->save(); });
    bh->addWidget(cancel, 1);
    bh->addWidget(save, 1);
    foot()->addWidget(buttons);

    // Return goes from field to field of a tab, as the keyboard's "next" does; from a tab's last
    // field to "Kaydet", never on to "İptal".
    const auto toSave = [save] { save->setFocus(Qt::TabFocusReason); };
    // Each chain covers the fields of one tab in order; Return in the last field moves to
    // "Kaydet".
    chainReturn({name_, taxId_}, toSave);
    chainReturn({phone_, email_, sameWhatsapp_, whatsapp_, workPhone_}, toSave);
    chainReturn({province_, district_, neighborhood_, postalCode_, address_}, toSave);
    chainReturn({sameDelivery_, deliveryProvince_, deliveryDistrict_, deliveryNeighborhood_, deliveryPostalCode_,
                 deliveryAddress_},
                toSave);
    chainReturn({referral_, note_}, toSave);
    chainReturn({creditLimit_, dueDays_, discount_, taxOffice_, mersis_, authorized_, iban_}, toSave);
  }

  // Starts from form_, so the taps already stored there (type, contact method, risk level, birth
  // date) carry over; everything typed is read from the widgets here.
  CustomerForm read() const {
    CustomerForm f = form_;
    f.name = name_->text();
    f.taxId = taxId_->text();
    f.phone = phone_->text();
    f.email = email_->text();
    f.sameWhatsapp = sameWhatsapp_->isChecked();
    f.whatsapp = whatsapp_->text();
    f.workPhone = workPhone_->text();
    f.province = province_->text();
    f.district = district_->text();
    f.neighborhood = neighborhood_->text();
    f.postalCode = postalCode_->text();
    f.address = address_->text();
    f.deliverySameAsBilling = sameDelivery_->isChecked();
    f.deliveryProvince = deliveryProvince_->text();
    f.deliveryDistrict = deliveryDistrict_->text();
    f.deliveryNeighborhood = deliveryNeighborhood_->text();
    f.deliveryPostalCode = deliveryPostalCode_->text();
    f.deliveryAddress = deliveryAddress_->text();
    f.referralSource = referral_->text();
    f.note = note_->text();
    f.tags = tags_->tags();
    f.creditLimit = creditLimit_->text();
    f.defaultDueDays = dueDays_->text();
    f.discountRate = discount_->text();
    f.taxOffice = taxOffice_->text();
    f.mersisNo = mersis_->text();
    f.authorizedPerson = authorized_->text();
    f.iban = iban_->text();
    return f;
  }

  void save() {
    const CustomerForm f = read();
    // Any validation message is shown under the name field, with the General tab brought forward
    // and the name focused; nothing is written.
    if (const auto error = customerFormError(f)) {
      nameError_->setText(*error);
      nameError_->show();
      tabs_->setCurrentIndex(0);
      name_->setFocus();
      return;
    }
    nameError_->hide();
    // The repository is fetched at each save and copied into the closures.
    const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
    const MessengerKey messenger = services_.messenger;
    // The sheet may close before a save ends, so the busy callback goes through a QPointer.
    QPointer<KitButton> button = saveButton_;
    SheetSave how;
    how.result = true;
    how.busy = [button](bool busy) {
      if (button) button->setEnabled(!busy);
    };
    if (existing_) {
      const QString id = existing_->id;
      CustomerChanges changes = customerChangesFrom(f);
      // A method the user took away is removed, not left as it was.
      changes.clearPreferredContactMethod = existing_->preferredContactMethod && !f.preferredContactMethod;
      const QStringList tags = f.tags;
      // The customer as it was when the sheet opened goes to updateCustomer along with the
      // changes.
      const Customer opened = *existing_;
      how.failureLabel = QStringLiteral("Müşteri güncellenemedi");
      QPointer<QWidget> self(this);
      const CustomerScreenServices services = services_;
      // When saveFromSheet calls it, reads the stored document again and reopens the sheet on it.
      // The window is taken before this sheet closes. Nothing happens if the sheet is gone or the
      // document no longer exists.
      how.loadNewer = [self, services, repo, id] {
        const docstore::DocumentSnapshot stored = repo.customersCollection().doc(id).get();
        if (!self || !stored.exists()) return;
        QWidget* context = self->window();
        closeSheet(self);
        showAddCustomerSheet(context, services, Customer::fromDocument(stored));
      };
      // The write captures only values, so it never reaches into the sheet's widgets.
      saveFromSheet(this, messenger, [repo, id, tags, changes, opened] { repo.updateCustomer(id, tags, changes, opened); },
                    std::move(how));
    } else {
      const NewCustomer created = newCustomerFrom(f);
      how.failureLabel = QStringLiteral("Müşteri kaydedilemedi");
      saveFromSheet(this, messenger, [repo, created] { repo.addCustomer(created); }, std::move(how));
    }
  }

 private:
  // A tab's page: its own scrolling column with 16 above and below, fields 12 apart.
  QVBoxLayout* page(const QString& title, Glyph glyph, const QString& header) {
    auto* scroll = new QScrollArea(tabs_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off and the widget resizable, fields follow the page's width and
    // only the column scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* w = new QWidget(scroll);
    w->setObjectName(QStringLiteral("page:") + title);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(2, 16, 2, 16);
    column->setSpacing(kSheetGap);
    column->addWidget(new SectionHeader(glyph, header, w));
    scroll->setWidget(w);
    tabs_->addTab(scroll, title);
    pages_.push_back(column);
    return column;
  }

  // A trailing stretch keeps the fields at the top of a short page.
  static void finish(QVBoxLayout* column) { column->addStretch(1); }

  // The column's owner is the scrolled page widget that page() created.
  QWidget* pageOf(QVBoxLayout* column) const { return column->parentWidget(); }

  QWidget* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
    return l;
  }

  void buildGeneral() {
    QVBoxLayout* col = page(QStringLiteral("Genel Bilgiler"), Glyph::Person, QStringLiteral("Temel Bilgiler"));
    QWidget* p = pageOf(col);
    auto* toggle = new QWidget(p);
    toggle->setObjectName(QStringLiteral("customerType"));
    auto* th = new QHBoxLayout(toggle);
    th->setContentsMargins(0, 0, 0, 0);
    th->setSpacing(kSheetGap);
    individual_ = new TypeTile(Glyph::Person, QStringLiteral("Bireysel"), toggle);
    individual_->setObjectName(QStringLiteral("typeIndividual"));
    company_ = new TypeTile(Glyph::Business, QStringLiteral("Firma"), toggle);
    company_->setObjectName(QStringLiteral("typeCompany"));
    // A tile click stores its type and animates the company fields in or out; a second click on
    // the chosen tile keeps the type.
    for (auto [tile, type] : {std::pair{individual_, CustomerType::individual}, std::pair{company_, CustomerType::company}}) {
      th->addWidget(tile, 1);
      QObject::connect(tile, &QAbstractButton::clicked, this, [this, type] {
        form_.customerType = type;
        refreshType(true);
      });
    }
    col->addWidget(toggle);
    name_ = lineEdit(form_.name, QStringLiteral("name"));
    // The label starts empty; refreshType fills it for the current type, like the tax id label
    // below.
    auto* nameBox = labelled(QString(), name_, &nameLabel_);
    nameError_ = new QLabel(nameBox);
    nameError_->setObjectName(QStringLiteral("nameError"));
    nameError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    nameError_->hide();
    // The error label lives in the name box's layout, right under the field, and stays hidden
    // until a save fails.
    nameBox->layout()->addWidget(nameError_);
    col->addWidget(nameBox);
    taxId_ = lineEdit(form_.taxId, QStringLiteral("taxId"));
    col->addWidget(labelled(QString(), taxId_, &taxIdLabel_));
    finish(col);
  }

  void buildContact() {
    QVBoxLayout* col = page(QStringLiteral("İletişim"), Glyph::Phone, QStringLiteral("İletişim Bilgileri"));
    QWidget* p = pageOf(col);
    phone_ = lineEdit(form_.phone, QStringLiteral("phone"));
    email_ = lineEdit(form_.email, QStringLiteral("email"));
    col->addWidget(new FieldRow(labelled(QStringLiteral("Telefon (opsiyonel)"), phone_),
                                labelled(QStringLiteral("E-Posta (opsiyonel)"), email_), p));
    sameWhatsapp_ = new QCheckBox(QStringLiteral("WhatsApp numarası telefonla aynı"), p);
    sameWhatsapp_->setObjectName(QStringLiteral("sameWhatsapp"));
    sameWhatsapp_->setChecked(form_.sameWhatsapp);
    col->addWidget(sameWhatsapp_);
    whatsapp_ = lineEdit(form_.whatsapp, QStringLiteral("whatsapp"));
    whatsappGroup_ = labelled(QStringLiteral("WhatsApp (opsiyonel)"), whatsapp_);
    // labelled returns a box without a parent; it is parented to the page before reveal can hide
    // it.
    whatsappGroup_->setParent(p);
    col->addWidget(whatsappGroup_);
    // The initial state is set without animation, then each toggle animates.
    reveal(whatsappGroup_, !form_.sameWhatsapp, false);
    QObject::connect(sameWhatsapp_, &QCheckBox::toggled, this, [this](bool same) { reveal(whatsappGroup_, !same, true); });
    workPhone_ = lineEdit(form_.workPhone, QStringLiteral("workPhone"));
    col->addWidget(labelled(QStringLiteral("İş Yeri Telefonu (opsiyonel)"), workPhone_));
    col->addWidget(caption(QStringLiteral("Tercih Edilen İletişim Yöntemi"), p));
    auto* chips = new QWidget(p);
    chips->setObjectName(QStringLiteral("preferredContactMethod"));
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (PreferredContactMethod method : kPreferredContactMethods) {
      auto* chip = new SelectorChip(contactGlyph(method), contactGlyph(method), label(method), std::nullopt, chips);
      chip->setObjectName(QStringLiteral("contact:") + storageName(method));
      flow->addWidget(chip);
      contactChips_.push_back({method, chip});
      // A second tap on the chosen method clears it, so having no method is a valid state; see
      // clearPreferredContactMethod in save().
      QObject::connect(chip, &QAbstractButton::clicked, this, [this, method] {
        // A tap on the chosen method takes the choice away.
        if (form_.preferredContactMethod == method) form_.preferredContactMethod.reset();
        else form_.preferredContactMethod = method;
        refreshContact();
      });
    }
    col->addWidget(chips);
    refreshContact();
    finish(col);
  }

  void buildAddress() {
    QVBoxLayout* col = page(QStringLiteral("Adres Bilgileri"), Glyph::LocationOn, QStringLiteral("Fatura Adresi"));
    QWidget* p = pageOf(col);
    // The map button sits at the right of the billing heading.
    auto* heading = col->itemAt(0)->widget();
    col->removeWidget(heading);
    auto* headRow = new QWidget(p);
    auto* hh = new QHBoxLayout(headRow);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->setSpacing(8);
    heading->setParent(headRow);
    hh->addWidget(heading, 1);
    auto* maps = new KitButton(QStringLiteral("Haritada Aç"), KitButton::Variant::Text, headRow);
    maps->setGlyph(Glyph::Map);
    maps->setObjectName(QStringLiteral("openMaps"));
    hh->addWidget(maps);
    col->insertWidget(0, headRow);

    province_ = lineEdit(form_.province, QStringLiteral("province"));
    district_ = lineEdit(form_.district, QStringLiteral("district"));
    neighborhood_ = lineEdit(form_.neighborhood, QStringLiteral("neighborhood"));
    postalCode_ = lineEdit(form_.postalCode, QStringLiteral("postalCode"));
    address_ = new TwoLineEdit(form_.address, nullptr);
    address_->setObjectName(QStringLiteral("address"));
    addAddressFields(col, p, province_, district_, neighborhood_, postalCode_, address_);
    // The map button is enabled only while the address, neighbourhood, district and province build
    // a non-empty query; the postal code is neither watched nor part of the query.
    auto refreshMaps = [this, maps] { maps->setEnabled(!addressQuery().isEmpty()); };
    for (QLineEdit* e : {province_, district_, neighborhood_})
      QObject::connect(e, &QLineEdit::textChanged, this, refreshMaps);
    QObject::connect(address_, &QPlainTextEdit::textChanged, this, refreshMaps);
    refreshMaps();
    maps->setOnClick([this] {
      const auto result = launchMapsSearch(services_.app.launcher(), services_.app.config(), addressQuery());
      // Only a failed launch gets a snack bar, and only when a messenger is present.
      if (result == MapsLaunchResult::failed)
        if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(kMapsLaunchFailedMessage);
    });

    sameDelivery_ = new QCheckBox(QStringLiteral("Teslimat adresi aynı"), p);
    sameDelivery_->setObjectName(QStringLiteral("sameDelivery"));
    sameDelivery_->setChecked(form_.deliverySameAsBilling);
    col->addWidget(sameDelivery_);
    deliveryGroup_ = new QWidget(p);
    deliveryGroup_->setObjectName(QStringLiteral("deliveryGroup"));
    auto* dcol = new QVBoxLayout(deliveryGroup_);
    dcol->setContentsMargins(0, 4, 0, 0);
    dcol->setSpacing(kSheetGap);
    dcol->addWidget(new SectionHeader(Glyph::LocalShipping, QStringLiteral("Teslimat Adresi"), deliveryGroup_));
    deliveryProvince_ = lineEdit(form_.deliveryProvince, QStringLiteral("deliveryProvince"));
    deliveryDistrict_ = lineEdit(form_.deliveryDistrict, QStringLiteral("deliveryDistrict"));
    deliveryNeighborhood_ = lineEdit(form_.deliveryNeighborhood, QStringLiteral("deliveryNeighborhood"));
    deliveryPostalCode_ = lineEdit(form_.deliveryPostalCode, QStringLiteral("deliveryPostalCode"));
    deliveryAddress_ = new TwoLineEdit(form_.deliveryAddress, nullptr);
    deliveryAddress_->setObjectName(QStringLiteral("deliveryAddress"));
    addAddressFields(dcol, deliveryGroup_, deliveryProvince_, deliveryDistrict_, deliveryNeighborhood_,
                     deliveryPostalCode_, deliveryAddress_);
    col->addWidget(deliveryGroup_);
    // Like the WhatsApp group: hidden at once when the addresses are the same, animated on later
    // toggles.
    reveal(deliveryGroup_, !form_.deliverySameAsBilling, false);
    QObject::connect(sameDelivery_, &QCheckBox::toggled, this, [this](bool same) { reveal(deliveryGroup_, !same, true); });
    finish(col);
  }

  // Shared by the billing and delivery addresses: two rows of two fields, then the full address
  // under them.
  static void addAddressFields(QVBoxLayout* col, QWidget* parent, QLineEdit* province, QLineEdit* district,
                               QLineEdit* neighborhood, QLineEdit* postalCode, QPlainTextEdit* address) {
    col->addWidget(new FieldRow(labelled(QStringLiteral("İl (opsiyonel)"), province),
                                labelled(QStringLiteral("İlçe (opsiyonel)"), district), parent));
    col->addWidget(new FieldRow(labelled(QStringLiteral("Mahalle (opsiyonel)"), neighborhood),
                                labelled(QStringLiteral("Posta Kodu (opsiyonel)"), postalCode), parent));
    auto* box = labelled(QStringLiteral("Açık Adres (opsiyonel)"), address);
    box->setParent(parent);
    col->addWidget(box);
  }

  void buildOther() {
    QVBoxLayout* col = page(QStringLiteral("Diğer Bilgiler"), Glyph::InfoOutline, QStringLiteral("Diğer Bilgiler"));
    QWidget* p = pageOf(col);
    // A read-only field: the day (or "—") where the other fields hold their text.
    kit::OutlineBox* birthBox = makeSheetDateRow(p, "birth date box", &birth_, 14);
    birthBox->setObjectName(QStringLiteral("birthDate"));
    birth_->setObjectName(QStringLiteral("birthDateText"));
    birthBox->onTap = [this] { pickBirthDate(); };
    col->addWidget(labelled(QStringLiteral("Doğum Günü (opsiyonel)"), birthBox));
    refreshBirth();
    referral_ = lineEdit(form_.referralSource, QStringLiteral("referralSource"));
    col->addWidget(labelled(QStringLiteral("Nereden Duydu / Referans (opsiyonel)"), referral_));
    note_ = new TwoLineEdit(form_.note, nullptr);
    note_->setObjectName(QStringLiteral("note"));
    col->addWidget(labelled(QStringLiteral("Not (opsiyonel)"), note_));
    col->addWidget(new SectionHeader(Glyph::Label, QStringLiteral("Etiketler"), p));
    // A tag change is stored in form_ and pushed back to the widget, so the input shows what the
    // form holds.
    tags_ = new TagInput(
        form_.tags,
        [this](const QStringList& next) {
          form_.tags = next;
          tags_->setTags(next);
        },
        customerTagSuggestions(), p);
    tags_->setObjectName(QStringLiteral("tags"));
    col->addWidget(tags_);
    finish(col);
  }

  void buildTrade() {
    QVBoxLayout* col = page(QStringLiteral("Ticari Bilgiler"), Glyph::Store, QStringLiteral("Ticari Bilgiler"));
    QWidget* p = pageOf(col);
    col->addWidget(accountCodeBox(p));
    creditLimit_ = lineEdit(form_.creditLimit, QStringLiteral("creditLimit"));
    dueDays_ = lineEdit(form_.defaultDueDays, QStringLiteral("defaultDueDays"));
    col->addWidget(new FieldRow(labelled(QStringLiteral("Veresiye Limiti (₺, opsiyonel)"), creditLimit_),
                                labelled(QStringLiteral("Varsayılan Vade (gün)"), dueDays_), p));
    discount_ = lineEdit(form_.discountRate, QStringLiteral("discountRate"));
    taxOffice_ = lineEdit(form_.taxOffice, QStringLiteral("taxOffice"));
    col->addWidget(new FieldRow(labelled(QStringLiteral("İndirim Oranı (%, opsiyonel)"), discount_),
                                labelled(QStringLiteral("Vergi Dairesi (opsiyonel)"), taxOffice_), p));
    // The credit limit echoes as an amount, the discount as a percent.
    addAmountEcho(creditLimit_);
    addAmountEcho(discount_, EchoKind::percent);
    col->addWidget(caption(QStringLiteral("Risk Durumu"), p));
    auto* chips = new QWidget(p);
    chips->setObjectName(QStringLiteral("riskLevel"));
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (CustomerRiskLevel level : kCustomerRiskLevels) {
      // Risk chips wear their level's colour through the accent, with a filled flag when chosen.
      auto* chip = new SelectorChip(Glyph::Flag, Glyph::FlagOutline, label(level), riskColor(level), chips);
      chip->setObjectName(QStringLiteral("risk:") + storageName(level));
      flow->addWidget(chip);
      riskChips_.push_back({level, chip});
      // Tapping the chosen level keeps it: one level is always chosen.
      QObject::connect(chip, &QAbstractButton::clicked, this, [this, level] {
        form_.riskLevel = level;
        refreshRisk();
      });
    }
    col->addWidget(chips);
    refreshRisk();
    mersis_ = lineEdit(form_.mersisNo, QStringLiteral("mersisNo"));
    authorized_ = lineEdit(form_.authorizedPerson, QStringLiteral("authorizedPerson"));
    // Shown only for company customers; refreshType reveals or hides it.
    companyGroup_ = new FieldRow(labelled(QStringLiteral("Mersis No (opsiyonel)"), mersis_),
                                 labelled(QStringLiteral("Yetkili Kişi (opsiyonel)"), authorized_), p);
    companyGroup_->setObjectName(QStringLiteral("companyGroup"));
    col->addWidget(companyGroup_);
    iban_ = lineEdit(form_.iban, QStringLiteral("iban"));
    col->addWidget(labelled(QStringLiteral("IBAN (opsiyonel)"), iban_));
    finish(col);
  }

  // "Cari Hesap Kodu": the stored code, or what happens to a new customer's.
  QWidget* accountCodeBox(QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("accountCodeBox"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(12);
    auto* icon = new QLabel(box);
    icon->setPixmap(glyphIcon(Glyph::Badge, kit::colorsOf(parent).neutralText).pixmap(22, 22));
    h->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Cari Hesap Kodu"), box);
    title->setFont(kit::fontPx(font(), 12));
    texts->addWidget(title);
    // A stored, non-empty code is shown in strong text; otherwise a hint in hint colour says the
    // code is generated on saving.
    const bool has = existing_ && existing_->accountCode && !existing_->accountCode->isEmpty();
    auto* code = new QLabel(has ? *existing_->accountCode : QStringLiteral("Kaydedince otomatik oluşturulacak"), box);
    code->setObjectName(QStringLiteral("accountCode"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setFont(kit::fontPx(font(), 15, QFont::Bold));
    QPalette pal = code->palette();
    pal.setColor(QPalette::WindowText, has ? kit::colorsOf(parent).strongText : kit::colorsOf(parent).hintText);
    code->setPalette(pal);
    texts->addWidget(code);
    h->addLayout(texts, 1);
    return box;
  }

  // Ticks the matching tile, retitles the name and tax id labels, and shows the company group only
  // for a company.
  void refreshType(bool animate) {
    const bool company = form_.customerType == CustomerType::company;
    individual_->setChecked(!company);
    company_->setChecked(company);
    nameLabel_->setText(customerNameLabel(form_.customerType));
    taxIdLabel_->setText(customerTaxIdLabel(form_.customerType));
    reveal(companyGroup_, company, animate);
  }

  void refreshContact() {
    for (auto& [method, chip] : contactChips_) chip->setChecked(form_.preferredContactMethod == method);
  }

  void refreshRisk() {
    for (auto& [level, chip] : riskChips_) chip->setChecked(form_.riskLevel == level);
  }

  // A fresh form holding only the four address parts, so nothing else typed on the sheet reaches
  // the map search.
  QString addressQuery() const {
    CustomerForm f;
    f.address = address_->text();
    f.neighborhood = neighborhood_->text();
    f.district = district_->text();
    f.province = province_->text();
    return customerAddressSearchQuery(f);
  }

  // The local calendar day as dd.MM.yyyy, or "—" when no date is set.
  void refreshBirth() {
    birth_->setText(form_.birthDate ? form_.birthDate->toLocalTime().date().toString(QStringLiteral("dd.MM.yyyy"))
                                    : QStringLiteral("—"));
  }

  void pickBirthDate() {
    const QDate today = services_.app.sharedClock()->now().toLocalTime().date();
    // If today is in year Y, the picker runs from 1 January of Y − 110 to today and opens on the
    // stored day, or else on 1 January of Y − 30.
    const QDate first(today.year() - 110, 1, 1);
    const QDate initial = form_.birthDate ? form_.birthDate->toLocalTime().date() : QDate(today.year() - 30, 1, 1);
    // The sheet may close while the picker is open; the guard then drops the answer, as it does a
    // cancelled pick.
    QPointer<CustomerSheetContent> guard(this);
    showDatePicker(this, first, today, initial, QStringLiteral("Doğum Günü"), [guard](std::optional<QDate> day) {
      if (!guard || !day) return;
      // Stored as the start of that local day.
      guard->form_.birthDate = day->startOfDay();
      guard->refreshBirth();
    });
  }

  CustomerScreenServices services_;
  std::optional<Customer> existing_;
  CustomerForm form_;
  QTabWidget* tabs_ = nullptr;
  std::vector<QVBoxLayout*> pages_;
  TypeTile *individual_ = nullptr, *company_ = nullptr;
  std::vector<std::pair<PreferredContactMethod, SelectorChip*>> contactChips_;
  std::vector<std::pair<CustomerRiskLevel, SelectorChip*>> riskChips_;
  QLineEdit *name_ = nullptr, *taxId_ = nullptr, *phone_ = nullptr, *email_ = nullptr, *whatsapp_ = nullptr,
            *workPhone_ = nullptr;
  QLineEdit *province_ = nullptr, *district_ = nullptr, *neighborhood_ = nullptr, *postalCode_ = nullptr;
  TwoLineEdit* address_ = nullptr;
  QLineEdit *deliveryProvince_ = nullptr, *deliveryDistrict_ = nullptr, *deliveryNeighborhood_ = nullptr,
            *deliveryPostalCode_ = nullptr;
  TwoLineEdit* deliveryAddress_ = nullptr;
  QLineEdit* referral_ = nullptr;
  TwoLineEdit* note_ = nullptr;
  TagInput* tags_ = nullptr;
  QLineEdit *creditLimit_ = nullptr, *dueDays_ = nullptr, *discount_ = nullptr, *taxOffice_ = nullptr,
            *mersis_ = nullptr, *authorized_ = nullptr, *iban_ = nullptr;
  QLabel *nameError_ = nullptr, *nameLabel_ = nullptr, *taxIdLabel_ = nullptr;
  QCheckBox *sameWhatsapp_ = nullptr, *sameDelivery_ = nullptr;
  QWidget *whatsappGroup_ = nullptr, *deliveryGroup_ = nullptr, *companyGroup_ = nullptr;
  QLabel* birth_ = nullptr;
  KitButton* saveButton_ = nullptr;
};

}  // namespace

ModalSheet* showAddCustomerSheet(QWidget* context, const CustomerScreenServices& services,
                                 const std::optional<Customer>& existing) {
  SheetOptions options;
  // Without a window to measure, sizes as if the window were 800 high: {0.9, 0.6, 0.96}.
  const int h = context && context->window() ? context->window()->height() : 800;
  const SheetHeightShare share = customerSheetHeight(h);
  options.heightFraction = share.fraction;
  options.minHeightFraction = share.min;
  options.maxHeightFraction = share.max;
  options.padding = QMargins(20, 4, 20, 12);
  // The sheet asks before discarding; the result callback is empty because saving goes through
  // saveFromSheet instead.
  options.askBeforeDiscard = true;
  return openSheet(context, [services, existing] { return new CustomerSheetContent(services, existing); }, {},
                   options);
}

}  // namespace zentrova
