/*
 * Tests the trash screens for deleted ledger entries (TrashScreen, one customer) and for deleted
 * customers (CustomerTrashScreen), both driven through their TrashPage. The fixture seeds
 * documents whose deletedAt lies a given number of seconds before the fixture clock. Each test
 * opens a screen, waits for the list model to settle, then calls restore or deleteForGood and
 * checks the store, snack bars and row texts. The lock services carry a live staff profile, so a
 * test can switch to staff midway and lose permanent deletion. A PIN stored beforehand is what the
 * owner PIN dialog checks.
 */
#include "features/customers/presentation/trash_screens.h"

#include <QLineEdit>
#include <QListView>

#include "core/lock/owner_password_confirm_dialog.h"
#include "dialog_support.h"
#include "features/customers/presentation/widgets/trash_page.h"
#include "ledger_review_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class TrashScreensTest : public LedgerReviewFixture {
 protected:
  // Gives the host a fixed size before each test, so screens and overlay dialogs lay out in a
  // known area.
  void SetUp() override {
    LedgerReviewFixture::SetUp();
    host.resize(800, 700);
  }
  // The owner password screen callback calls closed at once, so any request for it finishes
  // without showing a screen.
  OwnerLockServices lock() {
    OwnerLockServices s;
    s.ownerAuth = &app->ownerAuth();
    s.privacy = &app->privacyMode();
    s.staffProfile = staff;
    s.messenger = messengerKey;
    s.openOwnerPasswordScreen = [](QWidget*, std::function<void()> closed) { closed(); };
    return s;
  }
  // Waits for the save callback to report success; a failed save ends this helper through the
  // fatal assertion.
  void setPin(const QString& pin) {
    bool saved = false;
    app->ownerAuth().setPassword(pin, nullptr, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
  }
  // Takes a raw docstore value so tests can store zero, out-of-range counts or a string as the
  // retention.
  void setRetention(const docstore::Value& days) {
    db().doc(business() + "/settings/trash").set(docstore::MapValue{{"retentionDays", days}});
  }
  // deletedAt is counted in microseconds, e.g. secondsAgo = 86'400 gives nowMicros -
  // 86'400'000'000; the entry's own date is always 30 days back.
  void trashEntry(const QString& customerId, const QString& id, double amount, qint64 secondsAgo,
                  const QString& type = "debt", const docstore::ArrayValue& items = {}) {
    trash(customerId).doc(id).set(docstore::MapValue{
        {"type", type}, {"amount", amount}, {"uid", kBusiness}, {"items", items},
        {"date", docstore::Timestamp::fromDateTime(clock->now().addDays(-30))},
        {"deletedAt", docstore::Timestamp{clock->nowMicros() - secondsAgo * 1'000'000}}});
  }
  // A customer document with a deletedAt field is what the customer trash lists.
  void trashCustomer(const QString& id, const QString& name, double balance, qint64 secondsAgo) {
    customerRef(id).set(docstore::MapValue{
        {"name", name}, {"balance", balance}, {"deletedAt", docstore::Timestamp{clock->nowMicros() - secondsAgo * 1'000'000}}});
  }
  // The days-left text sits under UserRole + 3; the amount text, used elsewhere, sits under
  // UserRole + 4.
  static QString daysLine(TrashPage* page, int row) {
    return page->list()->model()->index(row, 0).data(Qt::UserRole + 3).toString();
  }
  // Waits for the top overlay dialog to stop animating; returns null when none appears or its
  // content is not a PIN dialog body.
  OwnerPinDialogBody* pinDialog() {
    OverlayDialog* dialog = nullptr;
    waitUntil([&] { return (dialog = topDialogOf(&host)) && !dialog->isAnimating(); });
    return dialog ? dynamic_cast<OwnerPinDialogBody*>(dialog->content()) : nullptr;
  }
  // Starts with no profile, in which case permanent deletion is allowed; setting a profile later
  // withdraws it on the open page.
  state::LivePtr<std::optional<ActiveStaffProfile>> staff =
      state::Live<std::optional<ActiveStaffProfile>>::create(std::nullopt);
  static constexpr qint64 kDay = 86'400;
};

TEST_F(TrashScreensTest, RestoreBringsBackBalanceAndStockAndSaysWhenTheEntryIsGone) {
  putCustomer("c1", "Ali", 0);
  putProduct("pr", "Çay", 10, 3);
  docstore::ArrayValue items{TransactionItem{"pr", "Çay", 2, "adet", 10, 20}.toMap()};
  // e1 was deleted one day ago, e2 six days and 23 hours ago, e3 exactly seven days ago.
  trashEntry("c1", "e1", 20, kDay, "debt", items);
  trashEntry("c1", "e2", 5, 6 * kDay + 23 * 3600, "payment");
  trashEntry("c1", "e3", 5, 7 * kDay, "payment");
  auto* screen = show(new TrashScreen(services(), lock(), "c1"));
  TrashPage* page = screen->page();
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 3; }));
  // Newest deletion first; the days left follow the 24-hour rule.
  EXPECT_EQ(daysLine(page, 0), "6 gün sonra kalıcı silinecek");
  // e2 has one hour left of seven days and still reads as one day; e3 has nothing left and reads
  // as soon.
  EXPECT_EQ(daysLine(page, 1), "1 gün sonra kalıcı silinecek");
  EXPECT_EQ(daysLine(page, 2), "Yakında kalıcı silinecek");
  EXPECT_TRUE(trash("c1").doc("e3").get().exists()) << "exactly seven days is not yet past the limit";

  // Restoring the 20 debt with two units of pr raises the balance from 0 to 20 and takes stock
  // from 3 to 1.
  page->restore("e1");
  EXPECT_EQ(snackBar(), "Kayıt geri getirildi");
  EXPECT_DOUBLE_EQ(balance("c1"), 20.0);
  EXPECT_DOUBLE_EQ(stock("pr"), 1.0);
  messenger->clearSnackBars();
  // The entry already left the trash, so a second restore only reports that and the balance stays
  // at 20.
  page->restore("e1");
  EXPECT_EQ(snackBar(), "Kayıt artık çöp kutusunda değil");
  EXPECT_DOUBLE_EQ(balance("c1"), 20.0);

  // With masking on, the amount under UserRole + 4 turns into the masked text; masking is turned
  // off again so it does not leak into later checks.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->index(0, 0).data(Qt::UserRole + 4).toString() == "₺ ••••"; }));
  app->privacyMode().setMasked(false);
}

TEST_F(TrashScreensTest, PurgeRunsOnlyWithARetentionOfOneTo365Days) {
  // Each round stores a retention, writes an eight-day-old entry and opens a new screen; only 7
  // purges it, while 0, 400 and a string keep it.
  for (const auto& [retention, purged] : std::vector<std::pair<docstore::Value, bool>>{
           {docstore::Value(std::int64_t{0}), false}, {docstore::Value(std::int64_t{400}), false},
           {docstore::Value(QStringLiteral("yedi")), false}, {docstore::Value(std::int64_t{7}), true}}) {
    setRetention(retention);
    trashEntry("c1", "old", 5, 8 * kDay);
    auto* screen = show(new TrashScreen(services(), lock(), "c1"));
    // Lets the purge that runs on opening finish before the rows are counted.
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return screen->page()->list()->model()->rowCount() == (purged ? 0 : 1); }))
        << retention.toString().toStdString();
    EXPECT_EQ(trash("c1").doc("old").get().exists(), !purged);
    // Each round removes its screen so the next round's screen opens on its own.
    delete screen;
  }
  // A route id that is no path segment shows the error and purges nothing.
  auto* bad = show(new TrashScreen(services(), lock(), ".."));
  drainEvents();
  EXPECT_TRUE(bad->page()->statusText().startsWith("Bir hata oluştu: "));
}

TEST_F(TrashScreensTest, DeleteForGoodNeedsTheRightPinAndIsNotOfferedToStaff) {
  trashEntry("c1", "e1", 20, kDay);
  setPin("2468");
  auto* screen = show(new TrashScreen(services(), lock(), "c1"));
  TrashPage* page = screen->page();
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 1; }));
  // With no staff profile, the page offers permanent deletion.
  ASSERT_TRUE(page->deleteAllowed());

  // Permanent deletion first opens the PIN dialog rather than deleting.
  page->deleteForGood("e1");
  OwnerPinDialogBody* body = pinDialog();
  ASSERT_NE(body, nullptr);
  body->field()->setText("1111");
  body->submit();
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Şifre yanlış"; }));
  EXPECT_TRUE(trash("c1").doc("e1").get().exists()) << "a wrong PIN keeps the entry";
  messenger->clearSnackBars();
  // The same dialog body takes the second try, so a wrong PIN leaves the dialog open.
  body->field()->setText("2468");
  body->submit();
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Kayıt kalıcı olarak silindi"; }));
  EXPECT_FALSE(trash("c1").doc("e1").get().exists());

  ActiveStaffProfile profile;
  profile.name = QStringLiteral("Ayşe");
  profile.businessId = kBusiness;
  // A staff profile of the same business takes permanent deletion away from the open page.
  staff->set(profile);
  trashEntry("c1", "e2", 20, kDay);
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 1; }));
  EXPECT_FALSE(page->deleteAllowed());
  messenger->clearSnackBars();
  // As staff, the request is refused with a snack bar, no dialog opens and the entry stays.
  page->deleteForGood("e2");
  EXPECT_EQ(snackBar(), "Kalıcı silme işlemlerini yalnızca işletme sahibi yapabilir.");
  EXPECT_EQ(topDialogOf(&host), nullptr);
  EXPECT_TRUE(trash("c1").doc("e2").get().exists());
}

TEST(CustomerTrashQuestion, NamesTheDebtOfACustomerWhoOwes) {
  const QString tail = "Bu işlem geri alınamaz. Devam etmek için İşletme Şifresi'ni gir.";
  struct Case {
    double balance;
    QString middle;
  };
  // Only a positive balance adds the debt sentence, written with a dot for thousands and a comma
  // for decimals, e.g. 1250.5 as ₺1.250,50; zero and negatives add nothing.
  for (const Case& c : {Case{1250.5, "Bu müşterinin ₺1.250,50 borcu var. "}, Case{0.01, "Bu müşterinin ₺0,01 borcu var. "},
                        Case{0, ""}, Case{-40, ""}}) {
    EXPECT_EQ(customerPermanentDeleteQuestion("Ali", c.balance), "\"Ali\" kalıcı olarak silinsin mi? " + c.middle + tail)
        << c.balance;
  }
}

TEST_F(TrashScreensTest, CustomerTrashRestoresAndDeletesForGood) {
  trashCustomer("k1", "Ali", 150, kDay);
  // Berk was deleted nine days ago, past the seven days kept, so opening the screen purges him.
  trashCustomer("k2", "Berk", -20, 9 * kDay);
  // A payment on k1 that must outlive the customer's permanent deletion.
  putEntries({{"p1", "k1", "payment", 5, {}}});
  setPin("2468");
  // Masking is switched on before opening to show that customer balances ignore it.
  app->privacyMode().setMasked(true);
  auto* screen = show(new CustomerTrashScreen(services(), lock()));
  TrashPage* page = screen->page();
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 1; })) << "Berk is purged on opening";
  EXPECT_FALSE(customerRef("k2").get().exists());
  EXPECT_EQ(page->list()->model()->index(0, 0).data(Qt::UserRole + 4).toString(), "₺150,00") << "never masked";
  app->privacyMode().setMasked(false);

  messenger->clearSnackBars();
  page->restore("k1");
  EXPECT_EQ(snackBar(), "\"Ali\" geri getirildi");
  // Restoring removes deletedAt and keeps the document, which takes the customer off the list.
  EXPECT_FALSE(customerRef("k1").get().contains("deletedAt"));
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 0; }));
  // An empty list shows how long deleted customers are kept.
  EXPECT_EQ(page->statusText(), "Silinen müşteriler burada 7 gün süreyle tutulur");

  // Deletes Ali again just now, so he is well inside the seven days.
  trashCustomer("k1", "Ali", 150, 0);
  ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 1; }));
  page->deleteForGood("k1");
  OwnerPinDialogBody* body = pinDialog();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->textLabel()->text(),
            "\"Ali\" kalıcı olarak silinsin mi? Bu müşterinin ₺150,00 borcu var. Bu işlem geri alınamaz. Devam "
            "etmek için İşletme Şifresi'ni gir.");
  messenger->clearSnackBars();
  body->field()->setText("2468");
  body->submit();
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Müşteri kalıcı olarak silindi"; }));
  EXPECT_FALSE(customerRef("k1").get().exists());
  EXPECT_TRUE(entries("k1").doc("p1").get().exists()) << "the ledger stays";

  // A restore that fails says so.
  messenger->clearSnackBars();
  // Restoring an id that was never in the trash fails and the snack bar carries the error.
  page->restore("never-was");
  EXPECT_TRUE(snackBar().startsWith("Geri getirilemedi: ")) << snackBar().toStdString();
}

}  // namespace
