/*
 * Builds a modal picker for one product or service: a sheet with a header, a search field, an
 * optional create button, and a stack that switches between a spinner, a message and the list.
 * Both the live product stream and each edit of the search call refresh(), which re-filters the
 * fetched list into ProductListModel. ProductRowDelegate then paints each row from the model's
 * Product pointers. Choosing a row by click, activation or Enter closes the sheet with a
 * shared_ptr<Product> as its result, and the handler set up in openProductPickerSheet unwraps it
 * for `done`.
 */
#include "features/products/presentation/widgets/product_picker_sheet.h"

#include "features/products/presentation/widgets/catalog_item_picker_sheet.h"
#include "features/products/presentation/widgets/product_picker_setup.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/circular_progress_indicator.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/products/application/product_providers.h"

namespace zentrova {

// Keeps the input order and points into `products` rather than copying them, so the result is
// valid only while that list lives unchanged. Reserving the full size avoids regrowth when every
// name matches.
std::vector<const Product*> filterProductsByName(const ProductList& products, const QString& query) {
  std::vector<const Product*> shown;
  shown.reserve(static_cast<std::size_t>(products.size()));
  const FoldedQuery folded(query);
  for (const Product& p : products)
    if (folded.matches(p.name)) shown.push_back(&p);
  return shown;
}

// Services are never low. A good with stock exactly 5 is low; one with 5.5 is not.
bool isLowStock(const Product& product) { return !product.isService && product.stock <= 5.0; }

// Works like filterProductsByName but first keeps only one kind: `services` true keeps only
// services, false only goods. The pointers again refer into `products`.
std::vector<const Product*> filterCatalogItems(const ProductList& products, bool services, const QString& query) {
  std::vector<const Product*> shown;
  const FoldedQuery folded(query);
  for (const Product& p : products)
    if (p.isService == services && folded.matches(p.name)) shown.push_back(&p);
  return shown;
}

// A service shows its category, or "Hizmet" when the category is missing or empty. A good shows
// its formatted stock with its unit and " stokta", then " • " and the category when it has one.
QString catalogItemSubtitle(const Product& product) {
  const bool hasCategory = product.category && !product.category->isEmpty();
  if (product.isService) return hasCategory ? *product.category : QStringLiteral("Hizmet");
  QString text = formatQuantity(product.stock) + QLatin1Char(' ') + product.unit + QStringLiteral(" stokta");
  if (hasCategory) text += QStringLiteral(" • ") + *product.category;
  return text;
}

namespace {

// The fixed row height that the delegate's sizeHint returns for every row, which suits the list's
// uniform item sizes.
constexpr int kRowHeight = 64;

// A flat list model that owns the fetched products and exposes only the filtered rows; the
// delegate reads rows through productAt rather than through data().
class ProductListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The list is moved into products_ before filtering, so shown_ points into the model's own copy.
  // The whole swap sits inside begin/endResetModel, so attached views drop their old rows. With
  // `services` set, kindCount_ counts only that kind: a services picker over 3 goods and no
  // services keeps it at 0 even though the list is not empty. Without it, every product counts.
  void setProducts(ProductList products, const QString& query, std::optional<bool> services) {
    beginResetModel();
    products_ = std::move(products);
    if (services) {
      shown_ = filterCatalogItems(products_, *services, query);
      kindCount_ = 0;
      for (const Product& p : products_)
        if (p.isService == *services) ++kindCount_;
    } else {
      shown_ = filterProductsByName(products_, query);
      kindCount_ = products_.size();
    }
    endResetModel();
  }
  // Returns nullptr for any row outside shown_, including -1 from an invalid index, so every
  // caller checks the result.
  const Product* productAt(int row) const {
    return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)] : nullptr;
  }
  // Whether the business has anything of the kind shown, whatever the search.
  bool kindHasProducts() const { return kindCount_ > 0; }

  // Child indexes have no rows, which keeps the model flat.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }
  // Only the name is given, for display and accessibility; everything else is painted by
  // ProductRowDelegate.
  QVariant data(const QModelIndex& index, int role) const override {
    const Product* p = productAt(index.row());
    if (!p) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return p->name;
    return {};
  }

 private:
  // Owns the products that shown_ points into; it is replaced only in setProducts, together with
  // shown_.
  ProductList products_;
  std::vector<const Product*> shown_;
  // The number of products of the shown kind before any search; refresh uses it to choose between
  // the no-match text and the empty text.
  qsizetype kindCount_ = 0;
};

// One row: the kind avatar, the name over the stock line, the price at the end.
class ProductRowDelegate : public QStyledItemDelegate {
 public:
  // `catalogRows` selects the catalogue layout: category subtitles and no low-stock colouring.
  ProductRowDelegate(const ProductListModel* model, bool catalogRows, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), catalogRows_(catalogRows) {}

  // The width follows the view; the height is always kRowHeight.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

  // The painter state is saved and restored around all drawing, so fonts, pens and brushes set
  // here do not carry over to other rows.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Product* product = model_->productAt(index.row());
    if (!product) return;
    const QWidget* view = option.widget;
    const kit::KitColors c = kit::colorsAroundView(view);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
      p->fillRect(r, kit::withAlpha(c.scheme->onSurface, c.dark ? 0.08 : 0.05));
    // The keyboard's row, outlined as in every list: a faint tint alone is lost in the dark theme.
    if ((option.state & QStyle::State_HasFocus) && view && view->hasFocus()) {
      p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
    }

    // Services get the Build glyph in their own colour pair. Low-stock goods get another pair, but
    // only outside catalogue rows. Other goods get the scheme's primary colour over a 12 % tint of
    // it. Each fixed pair has a dark-theme variant.
    QColor fg, bg;
    Glyph glyph = Glyph::Inventory;
    if (product->isService) {
      glyph = Glyph::Build;
      fg = c.dark ? QColor(0xB3, 0x9D, 0xDB) : QColor(0x4A, 0x14, 0x8C);
      bg = c.dark ? QColor(0x4A, 0x14, 0x8C, 110) : QColor(0xF3, 0xE5, 0xF5);
    } else if (!catalogRows_ && isLowStock(*product)) {
      fg = c.dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00);
      bg = c.dark ? QColor(0xE6, 0x51, 0x00, 90) : QColor(0xFF, 0xE0, 0xB2);
    } else {
      fg = QColor::fromRgba(c.scheme->primary);
      bg = kit::withAlpha(c.scheme->primary, 0.12);
    }
    // A 40 px circle, 16 px from the row's left edge and centred on the row's middle plus 1 px.
    // The glyph is inset 10 px on each side, making it 20 px across.
    const QRectF avatar(r.left() + 16, r.center().y() - 20 + 1, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    p->drawEllipse(avatar);
    paintGlyph(*p, glyph, avatar.adjusted(10, 10, -10, -10), fg);

    const QString price = Formatters::currency(product->price);
    const QFont bold = kit::fontPx(view->font(), 14, QFont::Bold);
    const int priceWidth = QFontMetrics(bold).horizontalAdvance(price);
    // The text column starts 16 px after the avatar and gives up room for the left margin, the
    // avatar, the gap, the price and 32 px around the price. In a 400 px row with an 80 px price
    // it is 400 − 16 − 40 − 16 − 80 − 32 = 216 px wide.
    const QRect textBox(static_cast<int>(avatar.right()) + 16, r.top(), r.width() - 16 - 40 - 16 - priceWidth - 32,
                        r.height());
    const QFont title = kit::fontPx(view->font(), 15);
    const QFont small = kit::fontPx(view->font(), 13);
    p->setFont(title);
    p->setPen(c.strongText);
    // The title sits 12 px from the top and is 22 px tall; the subtitle sits directly below at 34
    // px and is 18 px tall, leaving 12 px under it in a 64 px row. Both are elided to the column
    // width.
    const QRect titleBox(textBox.left(), r.top() + 12, textBox.width(), 22);
    p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(product->name, Qt::ElideRight, titleBox.width()));
    // Outside catalogue rows, a good's subtitle is its stock line without the category, and a
    // service's is just "Hizmet".
    const QString subtitle = catalogRows_ ? catalogItemSubtitle(*product)
                             : product->isService
                                 ? QStringLiteral("Hizmet")
                                 : formatQuantity(product->stock) + QLatin1Char(' ') + product->unit +
                                       QStringLiteral(" stokta");
    p->setFont(small);
    p->setPen(c.neutralText);
    const QRect subBox(textBox.left(), r.top() + 34, textBox.width(), 18);
    p->drawText(subBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, subBox.width()));
    p->setFont(bold);
    p->setPen(c.strongText);
    // The price is right-aligned in a box exactly as wide as its measured text, 16 px from the
    // row's right edge.
    p->drawText(QRect(r.right() - 16 - priceWidth, r.top(), priceWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                price);
    p->restore();
  }

 private:
  const ProductListModel* model_;
  bool catalogRows_;
};

// The sheet body, kept in step with the product stream by refresh(). The stack's pages are the
// spinner, the message label and the list.
class ProductPickerContent : public QWidget {
 public:
  ProductPickerContent(ProductProviders& providers, ProductPickerSetup setup, QWidget* parent = nullptr)
      : QWidget(parent), setup_(std::move(setup)) {
    // The setup's object name prefixes every named child (Search, Create, Message, List), so each
    // picker variant's widgets can be told apart.
    const QString& name = setup_.objectName;
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetHeader(setup_.title, nullptr, this));

    search_ = new QLineEdit(this);
    search_->setObjectName(name + QStringLiteral("Search"));
    search_->setPlaceholderText(setup_.searchHint);
    search_->addAction(glyphIcon(Glyph::Search), QLineEdit::LeadingPosition);
    search_->setMinimumHeight(44);
    column->addWidget(search_);

    // The create button appears only when the setup gives a create callback, which receives this
    // content widget.
    if (setup_.create) {
      auto* create = new KitButton(setup_.createLabel, KitButton::Variant::Outlined, this);
      create->setObjectName(name + QStringLiteral("Create"));
      create->setOnClick([this] { setup_.create(this); });
      column->addWidget(create);
    }

    // Page order matters: refresh shows the spinner by index 0, so the loading page must stay
    // first.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
    message_ = new QLabel(stack_);
    message_->setObjectName(name + QStringLiteral("Message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setForegroundRole(QPalette::PlaceholderText);
    list_ = new QListView(stack_);
    list_->setObjectName(name + QStringLiteral("List"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    model_ = new ProductListModel(list_);
    list_->setModel(model_);
    // Catalogue rows are used exactly when the setup picks a kind through `services`.
    list_->setItemDelegate(new ProductRowDelegate(model_, setup_.services.has_value(), list_));
    stack_->addWidget(loading);
    stack_->addWidget(message_);
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);

    // A new stream value and each edit of the search both rebuild the model through refresh.
    products_ = providers.productsStreamProvider();
    subscription_ = products_->subscribe([this](const state::AsyncValue<ProductList>&) { refresh(); });
    QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString&) { refresh(); });
    // A click and keyboard activation both choose the row.
    const auto choose = [this](const QModelIndex& index) { chooseRow(index.row()); };
    QObject::connect(list_, &QListView::clicked, this, choose);
    QObject::connect(list_, &QListView::activated, this, choose);
    // Down from the search goes into the list, so the keyboard alone can pick.
    search_->installEventFilter(this);
    // Fills the stack from the stream's current value right away instead of waiting for a
    // callback.
    refresh();
    // Typing right after the picker opens lands in the search.
    QTimer::singleShot(0, search_, [field = QPointer<QLineEdit>(search_)] {
      if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Keys are intercepted only while the list page shows, so with no rows they reach the search
    // as usual.
    if (watched == search_ && event->type() == QEvent::KeyPress && stack_->currentWidget() == list_) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
      // Enter takes the one product the search left; among several it goes into the list.
      if (enter && model_->rowCount() == 1) {
        chooseRow(0);
        return true;
      }
      // Down, or Enter among several rows, makes the first row current and moves focus to the
      // list; returning true keeps the key from the field. For example, with 3 matches, Enter
      // makes row 0 current and chooses nothing yet.
      if (key == Qt::Key_Down || enter) {
        list_->setCurrentIndex(model_->index(0, 0));
        list_->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  // Rows without a product are ignored. The chosen product is copied into a shared_ptr inside the
  // QVariant result, which the handler in openProductPickerSheet unwraps for `done`.
  void chooseRow(int row) {
    if (const Product* p = model_->productAt(row)) {
      const Product chosen = *p;
      closeSheet(this, QVariant::fromValue(std::make_shared<Product>(chosen)));
    }
  }

  // An error takes precedence over any value and shows "Bir hata oluştu: " followed by its
  // message. No value yet shows the spinner. Otherwise the model is rebuilt with the current
  // search and kind. An empty result shows noMatchText when the kind has items but the search
  // hides them all, and emptyText otherwise.
  void refresh() {
    const auto& value = products_->get();
    if (value.hasError()) {
      message_->setText(QStringLiteral("Bir hata oluştu: ") + value.error());
      stack_->setCurrentWidget(message_);
      return;
    }
    if (!value.hasValue()) {
      stack_->setCurrentIndex(0);
      return;
    }
    model_->setProducts(value.value(), search_->text(), setup_.services);
    if (model_->rowCount() == 0) {
      message_->setText(model_->kindHasProducts() ? setup_.noMatchText : setup_.emptyText);
      stack_->setCurrentWidget(message_);
    } else {
      stack_->setCurrentWidget(list_);
    }
  }

  ProductPickerSetup setup_;
  QLineEdit* search_;
  QStackedWidget* stack_;
  QLabel* message_;
  QListView* list_;
  ProductListModel* model_;
  state::LivePtr<state::AsyncValue<ProductList>> products_;
  state::Subscription subscription_;
};

}  // namespace

// The minimum height is always 40 % of the window, while the default and maximum heights come from
// the setup. The content factory captures `providers` by reference and gives each content widget
// its own copy of the setup.
ModalSheet* openProductPickerSheet(QWidget* context, ProductProviders& providers, ProductPickerSetup setup,
                                   std::function<void(std::optional<Product>)> done) {
  SheetOptions options;
  options.heightFraction = setup.heightFraction;
  options.minHeightFraction = 0.4;
  options.maxHeightFraction = setup.maxHeightFraction;
  options.padding = QMargins(20, 0, 20, 12);
  return openSheet(
      context,
      [&providers, setup = std::move(setup)]() -> QWidget* { return new ProductPickerContent(providers, setup); },
      [done = std::move(done)](const QVariant& result) {
        // Without a `done`, the result is dropped. A result that holds no Product pointer reaches
        // `done` as nullopt.
        if (!done) return;
        std::optional<Product> chosen;
        if (auto p = result.value<std::shared_ptr<Product>>()) chosen = *p;
        done(chosen);
      },
      options);
}

ModalSheet* showProductPickerSheet(QWidget* context, ProductProviders& providers,
                                   std::function<void(std::optional<Product>)> done) {
  // The plain product picker sets only names, texts and heights, leaving `services` and `create`
  // at whatever defaults ProductPickerSetup gives them.
  ProductPickerSetup setup;
  setup.objectName = QStringLiteral("productPicker");
  setup.title = QStringLiteral("Ürün Seç");
  setup.searchHint = QStringLiteral("Ürün ara");
  setup.emptyText = QStringLiteral("Henüz ürün eklenmedi");
  setup.noMatchText = QStringLiteral("Ürün bulunamadı");
  setup.heightFraction = 0.7;
  setup.maxHeightFraction = 0.9;
  return openProductPickerSheet(context, providers, std::move(setup), std::move(done));
}

}  // namespace zentrova
