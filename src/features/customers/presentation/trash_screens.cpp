/*
 * Builds the two trash pages on a shared TrashPage: one for a customer's trashed ledger entries,
 * one for trashed customers. Each constructor wires the page's Actions to repository calls and
 * subscribes to a live stream. It then calls refresh, which turns the stream's state into an
 * error, a loading state or a list of TrashRow. Both screens ask the page to purge once, after
 * that first refresh; the entry screen skips the purge when the customer id is no valid path
 * segment.
 */
#include "features/customers/presentation/trash_screens.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "features/customers/presentation/widgets/trash_page.h"
#include "platform/docstore/path.h"

namespace zentrova {

namespace {

// Looks the repository up through the providers on every call, so the action lambdas hold only
// copied services and never a repository.
CustomerRepository repositoryOf(const CustomerScreenServices& s) {
  return s.providers.get<CustomerProviders>().customerRepositoryProvider();
}

}  // namespace

TrashScreen::TrashScreen(CustomerScreenServices services, OwnerLockServices ownerLock, const QString& customerId,
                         QWidget* parent)
    : QWidget(parent), services_(std::move(services)), customerId_(customerId) {
  setObjectName(QStringLiteral("trashScreen"));
  // Checked once here only to gate the purge at the end; refresh checks the id again on each call,
  // so an invalid id keeps showing the error.
  const bool validId = docstore::isValidSegment(customerId_);
  TrashPage::Actions actions;
  // The action lambdas capture these copies of the services and id by value, not this.
  const CustomerScreenServices s = services_;
  const QString id = customerId_;
  actions.restore = [s, id](const QString& entryId) { return repositoryOf(s).restoreTransaction(id, entryId); };
  actions.deleteForGood = [s, id](const QString& entryId) { repositoryOf(s).permanentlyDeleteFromTrash(id, entryId); };
  actions.purge = [s, id](int days) { repositoryOf(s).purgeExpiredTrash(id, days); };
  // The entry id is ignored: every restored entry shows the same text.
  actions.restoredText = [](const QString&) { return QStringLiteral("Kayıt geri getirildi"); };
  actions.deleteQuestion = [](const QString&) {
    return QStringLiteral("Bu kayıt kalıcı olarak silinsin mi? Bu işlem geri alınamaz. Devam etmek için İşletme "
                          "Şifresi'ni gir.");
  };
  actions.deletedText = QStringLiteral("Kayıt kalıcı olarak silindi");
  page_ = new TrashPage(services_, std::move(ownerLock), QStringLiteral("Çöp Kutusu"), QStringLiteral("hareketler"),
                        std::move(actions), this);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(page_);
  // Amounts are formatted with the mask at refresh time, so a change to either the privacy mask or
  // the trash stream rebuilds the rows.
  masked_ = services_.app.privacyMode().amountsMasked();
  entries_ = services_.providers.get<CustomerProviders>().trashStreamProvider(customerId_);
  onAnyChange(subscriptions_, this, [this] { refresh(); }, entries_, masked_);
  // The page gets its first loading, error or rows state before purgeOnOpen runs.
  refresh();
  if (validId) page_->purgeOnOpen();
}

TrashScreen::~TrashScreen() = default;

void TrashScreen::refresh() {
  // An invalid id shows the error whatever the stream holds, and no rows are built.
  if (!docstore::isValidSegment(customerId_)) {
    page_->setError(QStringLiteral("Geçersiz müşteri: ") + customerId_);
    return;
  }
  const auto& v = entries_->get();
  // An error wins over a value; the page shows loading only when there is neither.
  if (v.hasError()) return page_->setError(v.error());
  if (!v.hasValue()) return page_->setLoading();
  const bool masked = masked_->get();
  std::vector<TrashRow> rows;
  rows.reserve(std::size_t(v.value().size()));
  for (const LedgerTransaction& e : v.value()) {
    TrashRow r;
    r.id = e.id;
    r.title = e.isDebt() ? QStringLiteral("Veresiye (Borç)") : QStringLiteral("Ödeme");
    r.subtitle = Formatters::dateTime(e.date.toLocalTime());
    r.deletedAt = e.deletedAt;
    // Unmasked, a debt of 250 reads "+" followed by the formatted 250, and a payment reads "-";
    // masked, maskedCurrency gets true and the amount, and no sign is added.
    r.amount = masked ? maskedCurrency(true, e.amount)
                      : (e.isDebt() ? QStringLiteral("+") : QStringLiteral("-")) + Formatters::currency(e.amount);
    r.accent = e.isDebt() ? kDebtRed : kCollectionGreen;
    r.avatar = e.isDebt() ? TrashRow::Avatar::debt : TrashRow::Avatar::payment;
    rows.push_back(std::move(r));
  }
  page_->setRows(std::move(rows));
}

// For Ali with a balance of 150, the result is the quoted name, then the sentence naming the 150
// owed, then the PIN warning. A balance of 0 or below skips the middle sentence.
QString customerPermanentDeleteQuestion(const QString& name, double balance) {
  QString question = u'"' + name + QStringLiteral("\" kalıcı olarak silinsin mi? ");
  if (balance > 0)
    question += QStringLiteral("Bu müşterinin ") + Formatters::currency(balance) + QStringLiteral(" borcu var. ");
  return question + QStringLiteral("Bu işlem geri alınamaz. Devam etmek için İşletme Şifresi'ni gir.");
}

CustomerTrashScreen::CustomerTrashScreen(CustomerScreenServices services, OwnerLockServices ownerLock, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("customerTrashScreen"));
  customers_ = services_.providers.get<CustomerProviders>().customerTrashStreamProvider();
  TrashPage::Actions actions;
  const CustomerScreenServices s = services_;
  // The QPointer becomes null once the screen is destroyed, so the lookups below then return
  // nullopt instead of reading the list.
  QPointer<CustomerTrashScreen> guard(this);
  // A trashed customer as the list has it now.
  auto customerOf = [guard](const QString& id) -> std::optional<Customer> {
    // Linear scan of the list as it is now; while it is loading or failed, dataOrEmpty gives
    // nothing, so the name falls back to empty and the balance to 0.
    if (guard)
      for (const Customer& c : dataOrEmpty(guard->customers_->get()))
        if (c.id == id) return c;
    return std::nullopt;
  };
  auto nameOf = [customerOf](const QString& id) {
    const auto c = customerOf(id);
    return c ? c->name : QString();
  };
  // Customer restore always reports true, while the entry screen returns what restoreTransaction
  // returns.
  actions.restore = [s](const QString& id) {
    repositoryOf(s).restoreCustomer(id);
    return true;
  };
  actions.deleteForGood = [s](const QString& id) { repositoryOf(s).permanentlyDeleteCustomer(id); };
  actions.purge = [s](int days) { repositoryOf(s).purgeExpiredCustomerTrash(days); };
  // A customer no longer in the list gets an empty name between the quotes.
  actions.restoredText = [nameOf](const QString& id) { return u'"' + nameOf(id) + QStringLiteral("\" geri getirildi"); };
  actions.deleteQuestion = [customerOf](const QString& id) {
    const auto c = customerOf(id);
    return customerPermanentDeleteQuestion(c ? c->name : QString(), c ? c->balance : 0.0);
  };
  actions.deletedText = QStringLiteral("Müşteri kalıcı olarak silindi");
  page_ = new TrashPage(services_, std::move(ownerLock), QStringLiteral("Müşteri Çöp Kutusu"), QStringLiteral("müşteriler"),
                        std::move(actions), this);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(page_);
  // Any change to the trashed-customer stream rebuilds the rows, through the guard.
  subscriptions_.push_back(customers_->subscribe([guard](const auto&) {
    if (guard) guard->refresh();
  }));
  refresh();
  // With no id to check, the purge always runs on open here.
  page_->purgeOnOpen();
}

CustomerTrashScreen::~CustomerTrashScreen() = default;

void CustomerTrashScreen::refresh() {
  const auto& v = customers_->get();
  // Same order as the entry screen: error first, then loading, then rows.
  if (v.hasError()) return page_->setError(v.error());
  if (!v.hasValue()) return page_->setLoading();
  std::vector<TrashRow> rows;
  rows.reserve(std::size_t(v.value().size()));
  for (const Customer& c : v.value()) {
    TrashRow r;
    r.id = c.id;
    r.title = c.name;
    // A customer without a phone gets an empty subtitle.
    r.subtitle = c.phone.value_or(QString());
    r.deletedAt = c.deletedAt;
    r.amount = Formatters::currency(c.balance);  // in full: it tells what is lost with the customer
    r.avatar = TrashRow::Avatar::initial;
    rows.push_back(std::move(r));
  }
  page_->setRows(std::move(rows));
}

}  // namespace zentrova
