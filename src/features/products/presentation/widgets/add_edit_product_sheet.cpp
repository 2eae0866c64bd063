/*
 * Builds the modal sheet that adds a product or service, or edits an existing one.
 * ProductSheetContent starts from a ProductForm built from the existing product or an optional
 * barcode, and keeps the service flag, unit text and expiry day in members rather than reading
 * them from widgets. save() gathers them back through currentForm, validates, and hands the
 * repository write to saveFromSheet. Category and supplier suggestions follow a live product list
 * subscription for as long as the sheet exists. A new sheet opened with a barcode checks the
 * repository for a duplicate, then the local catalogue, then the lookup service, and prefills
 * name, unit and category.
 */
#include "features/products/presentation/widgets/add_edit_product_sheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/keyboard_focus.h"
#include "core/kit/amount_echo.h"
#include "core/application/feature_providers.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/overlays/date_picker.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/modal_sheet.h"
#include "core/kit/outline_box.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_fields.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"
#include "features/products/application/product_form.h"
#include "features/products/application/product_list_logic.h"
#include "features/products/application/product_providers.h"

namespace zentrova {

namespace {

// Changes only the WindowText role, on a copy of the label's palette, so every other role keeps
// what the label already had.
void setColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// Plain text, so a product name holding '<' is shown as typed and not read as markup; the parent
// must be non-null because both the font and the colour are taken from it.
QLabel* smallText(const QString& text, QWidget* parent, qreal px = 12) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::fontPx(parent->font(), px));
  setColor(label, kit::colorsOf(parent).neutralText);
  return label;
}

// A labelled input with its help and its message lines.
struct Field {
  // The widget that owns the whole column; setError dereferences error and edit, so only a Field
  // built by makeField may be used.
  QWidget* box = nullptr;
  QLineEdit* edit = nullptr;
  QHBoxLayout* row = nullptr;  // the input and what stands beside it
  QLabel* error = nullptr;

  // An empty text hides the line and clears the field's error mark; any other text shows it and
  // sets the mark, which lets save() wipe errors left from an earlier attempt.
  void setError(const QString& text) const {
    error->setText(text);
    error->setVisible(!text.isEmpty());
    markFieldError(edit, !text.isEmpty());
  }
};

// The column is caption (objectName + "Label"), the row, the optional help (objectName + "Help"),
// then the hidden error line (objectName + "Error"). Callers insert at index 2, which is directly
// below the row. refreshKind finds the caption by its derived name, and an empty caption is passed
// where refreshKind fills it in later.
Field makeField(QWidget* parent, const QString& objectName, const QString& caption, const QString& text,
                const QString& help = {}) {
  Field f;
  f.box = new QWidget(parent);
  auto* v = new QVBoxLayout(f.box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  auto* label = new QLabel(caption, f.box);
  label->setObjectName(objectName + QStringLiteral("Label"));
  label->setFont(kit::fontPx(parent->font(), 13, QFont::Medium));
  setColor(label, kit::colorsOf(parent).neutralText);
  v->addWidget(label);
  f.row = new QHBoxLayout;
  f.row->setSpacing(6);
  f.edit = new QLineEdit(text, f.box);
  f.edit->setObjectName(objectName);
  f.edit->setMinimumHeight(40);
  f.row->addWidget(f.edit, 1);
  v->addLayout(f.row);
  if (!help.isEmpty()) {
    auto* h = smallText(help, f.box);
    h->setObjectName(objectName + QStringLiteral("Help"));
    v->addWidget(h);
  }
  f.error = smallText(QString(), f.box);
  f.error->setObjectName(objectName + QStringLiteral("Error"));
  setColor(f.error, QColor::fromRgba(kit::colorsOf(parent).scheme->error));
  f.error->hide();
  v->addWidget(f.error);
  return f;
}

// A text field that offers the suggestions containing its trimmed text (plain lower-casing),
// every one while it is blank. Free text is always allowed.
class AutocompleteField : public QObject {
 public:
  // The completer is unfiltered: it shows model_ exactly as it is, so all matching is done in
  // offer(). The pick action stays hidden until setSuggestions receives a non-empty list.
  AutocompleteField(QLineEdit* edit, QWidget* owner) : QObject(owner), edit_(edit) {
    model_ = new QStringListModel(this);
    completer_ = new QCompleter(model_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(8);
    edit_->setCompleter(completer_);
    completer_->popup()->setMinimumWidth(200);
    completer_->popup()->setMaximumHeight(240);
    pick_ = edit_->addAction(glyphIcon(Glyph::ExpandMore, kit::colorsOf(owner).neutralText), QLineEdit::TrailingPosition);
    pick_->setToolTip(QStringLiteral("Listeden seç"));
    pick_->setObjectName(QStringLiteral("pickFromList"));
    pick_->setVisible(false);  // until there is something to pick
    // The field is focused first so the popup opens on the field it belongs to.
    QObject::connect(pick_, &QAction::triggered, this, [this] {
      edit_->setFocus(Qt::OtherFocusReason);
      offer();
    });
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this] { offer(); });
    edit_->installEventFilter(this);
  }

  // An unchanged list returns early, so a stream update that leaves the values the same changes
  // nothing. A new list is not offered at once; the popup picks it up at the next offer().
  void setSuggestions(const QStringList& suggestions) {
    if (suggestions == suggestions_) return;
    suggestions_ = suggestions;
    pick_->setVisible(!suggestions_.isEmpty());
  }
  const QStringList& suggestions() const { return suggestions_; }
  QStringList offered() const { return model_->stringList(); }
  QCompleter* completer() const { return completer_; }

  // Shows the suggestions that match the field's text.
  void offer() {
    // A blank or space-only text trims to an empty query, and every suggestion is then kept;
    // otherwise only those query.matches accepts are kept. The popup opens only if something
    // matched and the field is shown, and is hidden otherwise so an outdated list does not stay
    // open.
    const FoldedQuery query(edit_->text().trimmed());
    QStringList matches;
    for (const QString& s : suggestions_)
      if (query.isEmpty() || query.matches(s)) matches << s;
    model_->setStringList(matches);
    if (!matches.isEmpty() && edit_->isVisible()) completer_->complete();
    else completer_->popup()->hide();
  }

 protected:
  // Always returns false so the field still handles its own focus event. The offer waits one
  // event-loop turn for the focus change to finish, and is dropped if the field has lost focus by
  // then.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Coming to the field opens the list; the focus coming back as the list (or a dialog, or
    // the window) closes does not, or the list could never be closed.
    if (watched == edit_ && event->type() == QEvent::FocusIn && !suggestions_.isEmpty() &&
        cameToTheField(static_cast<QFocusEvent*>(event)->reason())) {
      QTimer::singleShot(0, this, [this] {
        if (edit_->hasFocus()) offer();
      });
    }
    return false;
  }

 private:
  // Focus arriving because a popup closed or the window was activated counts as coming back, not
  // as coming to the field.
  static bool cameToTheField(Qt::FocusReason reason) {
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
  }

  QLineEdit* edit_;
  QStringListModel* model_;
  QCompleter* completer_;
  QAction* pick_;
  QStringList suggestions_;
};

// The expiry date box: "Seçilmedi" or the day; a tap opens the picker, its clear button
// removes the day.
class ExpiryBox : public kit::OutlineBox {
 public:
  // The sheet sets onTap and onClear; this box only displays the day.
  explicit ExpiryBox(QWidget* parent) : kit::OutlineBox(parent, "product expiry box") {
    setObjectName(QStringLiteral("productExpiryBox"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 2, 6, 2);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("productExpiryText"));
    h->addWidget(text_, 1);
    icon_ = new QLabel(this);
    icon_->setPixmap(glyphIcon(Glyph::CalendarMonth, kit::colorsOf(parent).neutralText).pixmap(20, 20));
    h->addWidget(icon_);
    clear_ = new KitIconButton(Glyph::Close, QStringLiteral("Tarihi Kaldır"), true, this);
    clear_->setObjectName(QStringLiteral("productExpiryClear"));
    // Not a stop of Tab: a Return meant to walk on must not drop the day (the box's Delete does).
    clear_->setFocusPolicy(Qt::NoFocus);
    h->addWidget(clear_);
  }
  // With a day, the formatted date shows, the calendar icon hides and the clear button appears;
  // with none, the reverse. The day itself lives in the sheet's expiry_.
  void show(const std::optional<QDate>& day) {
    text_->setText(day ? Formatters::dateOnly(*day) : QStringLiteral("Seçilmedi"));
    icon_->setVisible(!day);
    clear_->setVisible(day.has_value());
  }
  KitIconButton* clearButton() const { return clear_; }

 private:
  QLabel* text_;
  QLabel* icon_;
  KitIconButton* clear_;
};

class ProductSheetContent : public SheetBody {
 public:
  // opened_ is the form as it was opened. isService_ and expiry_ are copied out of it because the
  // switch and the picker change them, while opened_ stays as it was for productUpdateFrom. Every
  // widget refreshKind touches must exist before its call further down.
  ProductSheetContent(const ProductScreenServices& services, std::optional<Product> existing,
                      std::optional<QString> initialBarcode)
      : SheetBody(12), services_(services), existing_(std::move(existing)) {
    setObjectName(QStringLiteral("productSheet"));
    opened_ = existing_ ? ProductForm::forExisting(*existing_, initialBarcode) : ProductForm::forNew(initialBarcode);
    isService_ = opened_.isService;
    expiry_ = opened_.expiryDate;

    QVBoxLayout* column = middle();
    header_ = new SheetHeader(QString(), nullptr, this);
    header_->setObjectName(QStringLiteral("productSheetHeader"));
    top()->addWidget(header_);

    // The kind of item.
    auto* kind = new QWidget(this);
    auto* kh = new QHBoxLayout(kind);
    kh->setContentsMargins(0, 0, 0, 0);
    auto* kindTexts = new QVBoxLayout;
    kindTexts->setSpacing(2);
    auto* kindTitle = new QLabel(QStringLiteral("Hizmet (stoksuz)"), kind);
    kindTitle->setFont(kit::fontPx(font(), 14, QFont::Medium));
    kindTexts->addWidget(kindTitle);
    kindTexts->addWidget(smallText(QStringLiteral("El emeği/hizmet: stok takibi yapılmaz, satışta stok düşülmez"), kind));
    kh->addLayout(kindTexts, 1);
    serviceSwitch_ = new KitSwitch(kind);
    serviceSwitch_->setObjectName(QStringLiteral("productServiceSwitch"));
    serviceSwitch_->setChecked(isService_);
    // Toggling only flips the flag and relabels; no field value is cleared.
    QObject::connect(serviceSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
      isService_ = on;
      refreshKind();
    });
    kh->addWidget(serviceSwitch_, 0, Qt::AlignVCenter);
    column->addWidget(kind);

    // The caption stays empty here; refreshKind writes it according to the kind.
    name_ = makeField(this, QStringLiteral("productName"), QString(), opened_.name);
    lookingUpRing_ = new CircularProgressIndicator(18, 2.5, name_.box);
    lookingUpRing_->setObjectName(QStringLiteral("productLookupRing"));
    lookingUpRing_->hide();
    name_.row->addWidget(lookingUpRing_);
    lookingUpText_ = smallText(QStringLiteral("Barkoddan ürün bilgisi aranıyor…"), name_.box);
    lookingUpText_->setObjectName(QStringLiteral("productLookupText"));
    lookingUpText_->hide();
    // Index 2 puts the lookup line under the input row and above the error line.
    static_cast<QVBoxLayout*>(name_.box->layout())->insertWidget(2, lookingUpText_);
    column->addWidget(name_.box);

    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(12);
    price_ = makeField(this, QStringLiteral("productPrice"), QString(), opened_.price);
    // Shown only for a service, where refreshKind also marks the price optional.
    priceHelp_ = smallText(QStringLiteral("Teklifte değiştirilebilir"), price_.box);
    static_cast<QVBoxLayout*>(price_.box->layout())->insertWidget(2, priceHelp_);
    stock_ = makeField(this, QStringLiteral("productStock"), QStringLiteral("Stok (opsiyonel)"), opened_.stock);
    priceRow->addWidget(price_.box, 1, Qt::AlignTop);
    priceRow->addWidget(stock_.box, 1, Qt::AlignTop);
    column->addLayout(priceRow);

    costPrice_ = makeField(this, QStringLiteral("productCostPrice"), QStringLiteral("Alış Fiyatı (₺, opsiyonel)"),
                           opened_.costPrice, QStringLiteral("Stok Değeri hesaplamasında kullanılır"));
    column->addWidget(costPrice_.box);
    vatRate_ = makeField(this, QStringLiteral("productVatRate"), QStringLiteral("KDV Oranı (%, opsiyonel)"),
                         opened_.vatRate,
                         QStringLiteral("Boş bırakılırsa Ayarlar > Vergi'deki varsayılan KDV oranı kullanılır"));
    auto* percent = new QLabel(QStringLiteral("%"), vatRate_.box);
    vatRate_.row->addWidget(percent);
    column->addWidget(vatRate_.box);
    // This is only a hint to the input method; the texts stay free and validateProductForm decides
    // whether they are numbers.
    for (QLineEdit* e : {price_.edit, stock_.edit, costPrice_.edit, vatRate_.edit})
      e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addAmountEcho(price_.edit);
    addAmountEcho(stock_.edit, EchoKind::quantity);
    addAmountEcho(costPrice_.edit);
    addAmountEcho(vatRate_.edit, EchoKind::percent);

    // The unit; a stored unit the list does not hold stays until another is picked.
    auto* unitBox = new QWidget(this);
    auto* uv = new QVBoxLayout(unitBox);
    uv->setContentsMargins(0, 0, 0, 0);
    uv->setSpacing(4);
    auto* unitLabel = new QLabel(QStringLiteral("Birim"), unitBox);
    unitLabel->setFont(kit::fontPx(font(), 13, QFont::Medium));
    uv->addWidget(unitLabel);
    unit_ = new QComboBox(unitBox);
    unit_->setObjectName(QStringLiteral("productUnit"));
    unit_->addItems(productUnits());
    unit_->setMinimumHeight(40);
    unitText_ = opened_.unit;
    // indexOf gives -1 for a stored unit the list lacks, which leaves the combo blank while
    // unitText_ still holds the stored unit.
    unit_->setCurrentIndex(productUnits().indexOf(unitText_));
    // activated fires only on a user pick; value() falls back to the current unit for an index
    // outside the list.
    QObject::connect(unit_, &QComboBox::activated, this, [this](int i) { unitText_ = productUnits().value(i, unitText_); });
    uv->addWidget(unit_);
    column->addWidget(unitBox);

    barcode_ = makeField(this, QStringLiteral("productBarcode"), QStringLiteral("Barkod (opsiyonel)"), opened_.barcode);
    auto* scan = new KitIconButton(Glyph::QrCodeScanner, QStringLiteral("Kamera ile okut"), false, barcode_.box);
    scan->setObjectName(QStringLiteral("productScanButton"));
    scan->setOnClick([this] { scanBarcode(); });
    barcode_.row->addWidget(scan);
    column->addWidget(barcode_.box);

    category_ = makeField(this, QStringLiteral("productCategory"), QStringLiteral("Kategori (opsiyonel)"), opened_.category);
    categoryComplete_ = new AutocompleteField(category_.edit, this);
    column->addWidget(category_.box);
    supplier_ = makeField(this, QStringLiteral("productSupplier"), QStringLiteral("Tedarikçi (opsiyonel)"), opened_.supplier);
    supplierComplete_ = new AutocompleteField(supplier_.edit, this);
    column->addWidget(supplier_.box);

    expiryBlock_ = new QWidget(this);
    auto* ev = new QVBoxLayout(expiryBlock_);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(4);
    auto* expiryLabel = new QLabel(QStringLiteral("Son Kullanma Tarihi (opsiyonel)"), expiryBlock_);
    expiryLabel->setFont(kit::fontPx(font(), 13, QFont::Medium));
    ev->addWidget(expiryLabel);
    expiryBox_ = new ExpiryBox(expiryBlock_);
    expiryBox_->onTap = [this] { pickExpiryDate(); };
    // Both the clear button and the box's own onClear drop the day the same way.
    const auto clearExpiry = [this] {
      expiry_.reset();
      expiryBox_->show(expiry_);
    };
    expiryBox_->clearButton()->setOnClick(clearExpiry);
    expiryBox_->onClear = clearExpiry;
    expiryBox_->show(expiry_);
    ev->addWidget(expiryBox_);
    column->addWidget(expiryBlock_);

    save_ = new KitButton(QString(), KitButton::Variant::Filled, this);
    save_->setObjectName(QStringLiteral("productSaveButton"));
    save_->setMinimumHeight(48);
    save_->setOnClick([this] { save(); });
    foot()->addWidget(save_);

    // Sets titles, captions and field visibility for the starting kind.
    refreshKind();
    // Return goes from field to field (those a service hides are passed over), from the last to
    // the save button.
    chainReturn({serviceSwitch_, name_.edit, price_.edit, stock_.edit, costPrice_.edit, vatRate_.edit, barcode_.edit,
                 category_.edit, supplier_.edit},
                [this] { save_->setFocus(Qt::TabFocusReason); });

    // The suggestions follow the product list while the sheet is open.
    products_ = services_.providers->get<ProductProviders>().productsStreamProvider();
    // subscription_ lives as long as the sheet; the direct call fills the suggestions without
    // waiting for the list to change.
    subscription_ = products_->subscribe([this](const auto&) { refreshSuggestions(); });
    refreshSuggestions();

    // The prefill runs only for a new item with a non-blank barcode, one event-loop turn later so
    // the sheet is built first. The untrimmed code is what gets looked up.
    if (!existing_ && initialBarcode && !initialBarcode->trimmed().isEmpty()) {
      const QString code = *initialBarcode;
      QTimer::singleShot(0, this, [this, code] { lookupAndFill(code); });
    }
    // The guard skips the focus call if the name field is gone before the timer fires.
    QTimer::singleShot(0, this, [guard = QPointer<QLineEdit>(name_.edit)] {
      if (guard) guard->setFocus(Qt::OtherFocusReason);
    });
  }

  // The barcode prefill of a code exactly as received (see the header).
  void lookupAndFill(const QString& code) {
    // Does nothing while editing. The order is: the repository is searched for a product already
    // holding the code, then the catalogue, then the lookup service. A repository exception
    // returns before the indicator is ever shown.
    if (existing_) return;
    std::optional<Product> found;
    try {
      found = services_.providers->get<ProductProviders>().productRepositoryProvider().findByBarcode(code);
    } catch (...) {
      return;  // a failed search ends the prefill without a word
    }
    if (found) {
      warnDuplicateBarcode(*found);
      return;
    }
    setLookingUp(true);
    // The catalogue is asked on the next turn, so the indicator shows meanwhile.
    ProductProviders* providers = &services_.providers->get<ProductProviders>();
    // The catalogue handle is copied into the timer and the callback so they do not depend on the
    // sheet.
    const BarcodeCatalogRepository catalog = providers->barcodeCatalogRepositoryProvider();
    QTimer::singleShot(0, this, [this, code, catalog, providers] {
      const std::optional<BarcodeCatalogEntry> entry = catalog.lookup(code);
      // A catalogue hit is applied right away inside this timer.
      if (entry) return finishLookup(entry);
      QPointer<ProductSheetContent> self(this);
      // The answer outlives the sheet: a database hit goes into the catalogue anyway.
      providers->barcodeLookupServiceProvider().lookup(
          code, qApp, [self, catalog, code](const std::optional<BarcodeProductInfo>& info) {
            if (info) catalog.contribute(code, info->name, info->source, std::nullopt, info->imageUrl, false);
            if (!self) return;
            self->finishLookup(info ? std::optional<BarcodeCatalogEntry>(BarcodeCatalogEntry{info->name, {}, {}})
                                    : std::nullopt);
          });
    });
  }

  // saved_ blocks a second save while one is under way. Stock and cost errors are dropped for a
  // service because those boxes are hidden. Focus then goes to the first of name, price, stock,
  // cost and VAT whose error line is visible and non-empty; isVisibleTo skips boxes a service
  // hides.
  void save() {
    if (saved_) return;
    const ProductForm form = currentForm();
    const ProductFormErrors errors = validateProductForm(form);
    name_.setError(errors.name);
    price_.setError(errors.price);
    stock_.setError(isService_ ? QString() : errors.stock);
    costPrice_.setError(isService_ ? QString() : errors.costPrice);
    vatRate_.setError(errors.vatRate);
    if (!errors.isEmpty()) {
      for (const Field* f : {&name_, &price_, &stock_, &costPrice_, &vatRate_}) {
        if (f->error->isVisibleTo(this) && !f->error->text().isEmpty()) {
          f->edit->setFocus(Qt::OtherFocusReason);
          break;
        }
      }
      return;
    }
    // Set before the write starts; holdWhileSaving is given its address together with the save
    // button.
    saved_ = true;
    ProductProviders& providers = services_.providers->get<ProductProviders>();
    const ProductRepository repository = providers.productRepositoryProvider();
    QPointer<QWidget> self(this);
    SheetSave how;
    how.busy = holdWhileSaving(this, save_, &saved_);
    if (existing_) {
      // The update is worked out from the current form, the opened form and the stored product.
      const ProductUpdate update = productUpdateFrom(form, opened_, *existing_);
      how.failureLabel = QStringLiteral("Ürün güncellenemedi");
      const ProductScreenServices services = services_;
      // Captures copies because it may run after the sheet is gone. It refetches the product by
      // id; if the sheet or the product no longer exists nothing happens, otherwise this sheet
      // closes and a new edit sheet opens in the same window with the stored values.
      how.loadNewer = [self, services, repository, id = existing_->id] {
        const std::optional<Product> stored = repository.fetchProduct(id);
        if (!self || !stored) return;
        QWidget* context = self->window();
        closeSheet(self);
        showAddEditProductSheet(context, services, *stored);
      };
      saveFromSheet(this, services_.messenger, [repository, id = existing_->id, update] { repository.updateProduct(id, update); },
                    std::move(how));
    } else {
      const NewProduct product = newProductFrom(form);
      how.failureLabel = QStringLiteral("Ürün kaydedilemedi");
      saveFromSheet(this, services_.messenger, [repository, product] { repository.addProduct(product); }, std::move(how));
      // What the user named a barcode is offered to other shops, whatever the write does.
      if (!product.isService && product.barcode) {
        const BarcodeCatalogRepository catalog = providers.barcodeCatalogRepositoryProvider();
        QTimer::singleShot(0, qApp, [catalog, product] {
          catalog.contribute(*product.barcode, product.name, QStringLiteral("user"), product.category, std::nullopt, true,
                             product.unit);
        });
      }
    }
  }

  // The texts are taken as typed, untrimmed. The unit comes from unitText_, not the combo, so a
  // stored unit missing from the list survives a save.
  ProductForm currentForm() const {
    ProductForm f;
    f.name = name_.edit->text();
    f.price = price_.edit->text();
    f.stock = stock_.edit->text();
    f.costPrice = costPrice_.edit->text();
    f.barcode = barcode_.edit->text();
    f.category = category_.edit->text();
    f.supplier = supplier_.edit->text();
    f.vatRate = vatRate_.edit->text();
    f.unit = unitText_;
    f.isService = isService_;
    f.expiryDate = expiry_;
    return f;
  }

 private:
  // The title depends on edit or new and on service or product; an edit always labels the button
  // "Kaydet". Captions are found by the object names makeField derives, so renaming those names
  // makes findChild return null here.
  void refreshKind() {
    const bool edit = existing_.has_value();
    header_->setTitle(edit ? (isService_ ? QStringLiteral("Hizmeti Düzenle") : QStringLiteral("Ürünü Düzenle"))
                           : (isService_ ? QStringLiteral("Yeni Hizmet") : QStringLiteral("Yeni Ürün")));
    save_->setText(edit ? QStringLiteral("Kaydet")
                        : (isService_ ? QStringLiteral("Hizmeti Ekle") : QStringLiteral("Ürünü Ekle")));
    name_.box->findChild<QLabel*>(QStringLiteral("productNameLabel"))
        ->setText(isService_ ? QStringLiteral("Hizmet Adı *") : QStringLiteral("Ürün Adı *"));
    price_.box->findChild<QLabel*>(QStringLiteral("productPriceLabel"))
        ->setText(isService_ ? QStringLiteral("Fiyat (₺, opsiyonel)") : QStringLiteral("Fiyat (₺) *"));
    priceHelp_->setVisible(isService_);
    // Hidden fields keep their texts for a switch back.
    for (QWidget* w : {stock_.box, costPrice_.box, barcode_.box, supplier_.box, expiryBlock_}) w->setVisible(!isService_);
  }

  // While the stream holds no value, both lists become empty, which also hides the pick buttons.
  void refreshSuggestions() {
    const auto& value = products_->get();
    const ProductList list = value.hasValue() ? value.value() : ProductList();
    categoryComplete_->setSuggestions(distinctSorted(list, &Product::category));
    supplierComplete_->setSuggestions(distinctSorted(list, &Product::supplier));
  }

  // The ring beside the name and the line under it always show and hide together.
  void setLookingUp(bool on) {
    lookingUp_ = on;
    lookingUpRing_->setVisible(on);
    lookingUpText_->setVisible(on);
  }

  // The indicator is hidden first, even on a miss. prefillFrom gets the current name and category
  // texts and decides what to fill; only the values it returns are written. A unit outside the
  // list leaves the combo blank, as in the constructor.
  void finishLookup(const std::optional<BarcodeCatalogEntry>& entry) {
    setLookingUp(false);
    if (!entry) return;
    const ProductPrefill fill = prefillFrom(*entry, name_.edit->text(), category_.edit->text());
    if (fill.name) name_.edit->setText(*fill.name);
    if (fill.unit) {
      unitText_ = *fill.unit;
      unit_->setCurrentIndex(productUnits().indexOf(unitText_));
    }
    if (fill.category) category_.edit->setText(*fill.category);
  }

  // "Barkodu Temizle" (false) only empties the barcode field. The other choice closes this sheet
  // and opens an edit sheet for the found product; the window is read before closeSheet because
  // the guard may be cleared after it.
  void warnDuplicateBarcode(const Product& product) {
    QPointer<ProductSheetContent> guard(this);
    const ProductScreenServices services = services_;
    openChoiceDialog(
        this, QStringLiteral("Bu Barkod Zaten Kayıtlı"),
        u'"' + product.name +
            QStringLiteral("\" adlı ürün bu barkodla zaten kayıtlı. Aynı ürünü tekrar eklemek yerine mevcut ürünü "
                           "düzenlemek ister misin?"),
        QStringLiteral("Barkodu Temizle"), QStringLiteral("Mevcut Ürünü Düzenle"), false,
        [guard, services, product](bool edit) {
          if (!guard) return;
          if (!edit) {
            guard->barcode_.edit->clear();
            return;
          }
          QWidget* window = guard->window();
          closeSheet(guard);
          showAddEditProductSheet(window, services, product);
        });
  }

  // Does nothing when no scanner is provided. A scanned code replaces the barcode text and goes
  // through lookupAndFill, which ignores it while editing.
  void scanBarcode() {
    if (!services_.scanBarcode) return;
    QPointer<ProductSheetContent> guard(this);
    services_.scanBarcode(this, [guard](const std::optional<QString>& code) {
      if (!guard || !code) return;
      guard->barcode_.edit->setText(*code);
      guard->lookupAndFill(*code);
    });
  }

  // The picker runs from January 1 of last year to January 1 ten years ahead, starting on the
  // chosen day or on today. A cancel (no day) keeps the current day; only the clear button or the
  // box's onClear removes it.
  void pickExpiryDate() {
    const QDate today = QDate::currentDate();
    const QDate first(today.year() - 1, 1, 1);
    const QDate last(today.year() + 10, 1, 1);
    QPointer<ProductSheetContent> guard(this);
    showDatePicker(this, first, last, expiry_.value_or(today), QStringLiteral("Son Kullanma Tarihi"),
                   [guard](std::optional<QDate> day) {
                     if (!guard || !day) return;
                     guard->expiry_ = *day;
                     guard->expiryBox_->show(guard->expiry_);
                   });
  }

  ProductScreenServices services_;
  std::optional<Product> existing_;
  // Left as opened so the update can be measured against it.
  ProductForm opened_;
  bool isService_ = false;
  bool lookingUp_ = false;
  // True from a validated save until whatever holdWhileSaving does with its address.
  bool saved_ = false;
  // The unit that will be saved; it may be one the combo does not list.
  QString unitText_;
  std::optional<QDate> expiry_;
  state::LivePtr<state::AsyncValue<ProductList>> products_;
  state::Subscription subscription_;

  SheetHeader* header_ = nullptr;
  KitSwitch* serviceSwitch_ = nullptr;
  Field name_, price_, stock_, costPrice_, vatRate_, barcode_, category_, supplier_;
  QLabel* priceHelp_ = nullptr;
  CircularProgressIndicator* lookingUpRing_ = nullptr;
  QLabel* lookingUpText_ = nullptr;
  QComboBox* unit_ = nullptr;
  AutocompleteField* categoryComplete_ = nullptr;
  AutocompleteField* supplierComplete_ = nullptr;
  QWidget* expiryBlock_ = nullptr;
  ExpiryBox* expiryBox_ = nullptr;
  KitButton* save_ = nullptr;
};

}  // namespace

// Opens the content with 20 px side and bottom padding, none on top, and with confirmation before
// unsaved input is discarded. It returns the sheet openSheet gives back.
ModalSheet* showAddEditProductSheet(QWidget* context, const ProductScreenServices& services,
                                    const std::optional<Product>& existing, const std::optional<QString>& initialBarcode) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  options.askBeforeDiscard = true;
  return openSheet(
      context, [&]() -> QWidget* { return new ProductSheetContent(services, existing, initialBarcode); }, {}, options);
}

}  // namespace zentrova
