#include "features/quotes/presentation/create_quote_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/kit/app_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/typed_work.h"
#include "core/router/router.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "features/quotes/presentation/widgets/quote_state_pages.h"
#include "platform/docstore/path.h"

namespace zentrova {

namespace {

// Everything the editor holds, as compared to tell typed work.
QVariant quoteWork(const QuoteEditorState& s) {
  QVariantList items;
  for (const QuoteItem& item : s.items())
    items << item.productId.value_or(QString()) << item.name << item.quantity << item.unit << item.unitPrice
          << static_cast<int>(item.type) << item.discountPercent << item.vatRate;
  const std::optional<Customer>& customer = s.selectedCustomer();
  return QVariantList{s.customerNameText,
                      s.customerPhoneText,
                      s.title,
                      s.note,
                      s.discountText,
                      s.vatRateText,
                      static_cast<int>(s.discountType),
                      s.vatEnabled,
                      s.showLogo,
                      s.showBusinessName,
                      s.showContactFooter,
                      s.date,
                      s.validUntil ? QVariant(*s.validUntil) : QVariant(),
                      static_cast<int>(s.templateStyle),
                      QVariant::fromValue<qint64>(s.accentColor),
                      customer ? QVariant(customer->id) : QVariant(),
                      items};
}

}  // namespace

CreateQuoteScreen::CreateQuoteScreen(QuoteScreenServices services, std::optional<QString> id, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), id_(std::move(id)) {
  setObjectName(QStringLiteral("createQuoteScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* back = makeBackButton(services_.nav.pop, this);
  back->setObjectName(QStringLiteral("quoteEditorBack"));
  bar_ = new AppBar(id_ ? QStringLiteral("Teklif") : QStringLiteral("Teklif Oluştur"), back, {}, this, false);
  column->addWidget(bar_);
  stack_ = new QuoteStatePages(QStringLiteral("quoteEditorMessage"), this);
  column->addWidget(stack_, 1);

  if (!id_) {
    showForm(std::nullopt);
    // A new quotation is typed from its first field; an open one is read first.
    focusFirstFieldWhenShown(this);
    return;
  }
  if (!docstore::isValidSegment(*id_)) {
    stack_->showMessage(QStringLiteral("Teklif bulunamadı"));
    return;
  }
  watch(*id_);
}

void CreateQuoteScreen::watch(const QString& id) {
  quote_ = services_.providers->get<QuoteProviders>().quoteStreamProvider(id);
  subscription_ = quote_->subscribe([this](const auto& value) { showQuote(value); });
  showQuote(quote_->get());
}

CreateQuoteScreen::~CreateQuoteScreen() = default;

void CreateQuoteScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A new quotation's editor comes back into view when its preview closes. Moved to the trash
  // from there, the quotation leaves the editor nothing to offer: it goes back too. The store
  // is asked, as the stream may tell of the move only later.
  if (event->spontaneous() || id_ || !savedId_) return;
  QPointer<CreateQuoteScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->isVisible() || !self->savedId_ || !self->services_.nav.pop) return;
    std::optional<Quotation> stored;
    try {
      stored = self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider().fetchQuote(*self->savedId_);
    } catch (...) {
      return;  // unread, the page stays as it is
    }
    if (!stored || stored->isTrashed()) self->services_.nav.pop();
  });
}

void CreateQuoteScreen::keyPressEvent(QKeyEvent* event) {
  if (!router::Router::isBackKey(event) || !form_ || !holdsTypedWork(form_) || !services_.nav.pop)
    return QWidget::keyPressEvent(event);
  event->accept();
  // A held key asks once.
  if (event->isAutoRepeat()) return;
  QPointer<CreateQuoteScreen> self(this);
  askBeforeDiscarding(this, [self] {
    if (self && self->services_.nav.pop) self->services_.nav.pop();
  });
}

QString CreateQuoteScreen::bodyState() const {
  if (form_) return QStringLiteral("form");
  if (stack_->shown() == QLatin1String("message")) {
    const QString text = stack_->message()->text();
    if (text == kTrashedQuoteMessage) return QStringLiteral("trashed");
    return text == QStringLiteral("Teklif bulunamadı") ? QStringLiteral("missing") : QStringLiteral("error");
  }
  return QStringLiteral("loading");
}

void CreateQuoteScreen::showQuote(const state::AsyncValue<std::optional<Quotation>>& value) {
  if (form_) {
    // An open form is never reset by later changes, only taken away with its quotation: its
    // save would be refused anyway.
    if (!value.hasValue() || (value.value() && !value.value()->isTrashed())) return;
    stack_->showMessage(value.value() ? kTrashedQuoteMessage : QStringLiteral("Teklif bulunamadı"));
    form_->hide();
    form_->deleteLater();
    form_ = nullptr;
    subscription_ = {};
    return;
  }
  if (!stack_->showStateOf(value)) return;
  if (value.value() && value.value()->isTrashed()) return stack_->showMessage(kTrashedQuoteMessage);
  if (!value.value()) return stack_->showMessage(QStringLiteral("Teklif bulunamadı"));
  // The form opens on the stored quotation, which a save made a moment ago may have changed
  // before the stream tells of it: the form's base is what its save is checked against.
  std::optional<Quotation> stored;
  try {
    stored = services_.providers->get<QuoteProviders>().quoteRepositoryProvider().fetchQuote(value.value()->id);
  } catch (...) {
  }
  showForm(stored && !stored->isTrashed() ? *stored : *value.value());
}

void CreateQuoteScreen::showForm(std::optional<Quotation> quote) {
  const bool editing = quote.has_value();
  bar_->setTitle(editing ? QStringLiteral("Teklifi Düzenle") : QStringLiteral("Teklif Oluştur"));
  const std::optional<QString> id = quote ? std::optional<QString>(quote->id) : std::nullopt;
  if (form_) {
    form_->hide();
    form_->deleteLater();
  }
  form_ = new QuoteEditorForm(services_, std::move(quote), stack_);
  setWorkState(form_, [form = form_] { return quoteWork(form->state()); });
  watchTypedWork(form_);
  stack_->addWidget(form_);
  stack_->setCurrentWidget(form_);
  form_->setOnLoadNewer([this](const Quotation& stored) {
    // Later, not from inside the form's own snack-bar action.
    QTimer::singleShot(0, this, [this, stored] {
      if (!form_ || stored.isTrashed()) return;
      showForm(stored);
      services_.showSnackBar(QStringLiteral("Teklifin son hâli yüklendi"));
    });
  });
  form_->setOnSaved([this](const QString& saved) {
    // What was saved is no longer work to lose.
    if (form_) resetTypedWork(form_);
    if (quote_) return;
    // From its first save on, the form edits the stored quotation.
    bar_->setTitle(QStringLiteral("Teklifi Düzenle"));
    savedId_ = saved;
    watch(saved);
  });
  if (id && !quote_) watch(*id);
}

}  // namespace zentrova
