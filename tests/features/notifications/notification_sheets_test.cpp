/*
 * Checks the figures and sheets that notifications open, together with the notification settings
 * screen. The VAT and sales-summary helpers are tested as plain functions. Receipt, product and
 * report sheets are shown over a main window's central widget and read back by object name.
 * Records are opened from a notification through readers over an embedded store. The settings
 * screen is driven through its switches and time dialogs. Each UI step drains events before
 * checking, and label texts are read by object name, with valueOf pairing "rowLabel" and
 * "rowValue" labels by position.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QApplication>
#include <QKeyEvent>
#include <QTimeEdit>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "features/notifications/application/notification_record_figures.h"
#include "features/notifications/presentation/notification_record_sheets.h"
#include "features/notifications/presentation/notification_settings_screen.h"
#include "features/products/data/product_repository.h"
#include "features/sales/data/sale_repository.h"
#include "test_support.h"

using zentrova::testing::need;

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::drainEvents;

namespace {

// Builds an item whose id is "p-" plus its name; the TransactionItem fields are id, name,
// quantity, unit, price and VAT rate, in that order.
TransactionItem line(const QString& name, double quantity, double price, double vat = 0, QString unit = "adet") {
  return TransactionItem{"p-" + name, name, quantity, std::move(unit), price, vat};
}

// The id comes from the amount, so two sales of equal amount share an id, e.g. sale(100) twice
// gives "s100" both times; every sale is dated 14:05 on one fixed day.
Sale sale(double amount, PaymentMethod method = PaymentMethod::cash, QList<TransactionItem> items = {}) {
  Sale s;
  s.id = "s" + QString::number(amount);
  s.amount = amount;
  s.paymentMethod = method;
  s.items = std::move(items);
  s.date = QDateTime(QDate(2026, 3, 2), QTime(14, 5));
  return s;
}

// Collects only labels that are not hidden, so rows hidden by a sheet do not count.
QStringList texts(QWidget* root, const char* name) {
  QStringList out;
  for (auto* l : root->findChildren<QLabel*>(QString::fromLatin1(name)))
    if (!l->isHidden()) out << l->text();
  return out;
}

// The value shown beside a label, or none when the row is not there.
std::optional<QString> valueOf(QWidget* root, const QString& label) {
  const auto labels = root->findChildren<QLabel*>("rowLabel");
  const auto values = root->findChildren<QLabel*>("rowValue");
  // Labels and values are matched by index, so this holds only while every row adds exactly one
  // label and one value.
  for (int i = 0; i < labels.size() && i < values.size(); ++i)
    if (labels[i]->text() == label) return values[i]->text();
  return std::nullopt;
}

TEST(NotificationRecordFigures, VatReportTotalsAndRates) {
  // Prices include VAT: 600 at 20 % holds 100 and 2 × 300 at 20 % holds another 100, giving 200;
  // zero and negative rates add nothing.
  EXPECT_NEAR(includedVat({line("A", 1, 600, 20), line("B", 2, 300, 20)}), 200, 1e-9);
  EXPECT_EQ(includedVat({line("A", 1, 600, 0), line("B", 1, 10, -5)}), 0);

  Sale cash1 = sale(100), cash2 = sale(50), card = sale(80, PaymentMethod::card), returned = sale(1000);
  card.cancelledAt = QDateTime(QDate(2026, 3, 2), QTime(15, 0));
  returned.returns = {SaleReturn{{}, 300, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), std::nullopt}};
  const ReportSalesSummary s = summarizeReportSales({cash1, card, cash2, returned});
  EXPECT_EQ(s.count, 4);
  EXPECT_NEAR(s.total, 850, 1e-9);  // 100 + 0 + 50 + 700
  ASSERT_EQ(s.byMethod.size(), 2);
  // The cash entry comes first here with all three cash sales net of returns; the cancelled card
  // sale keeps a card entry of 0.
  EXPECT_EQ(s.byMethod[0], (ReportSalesSummary::MethodTotal{PaymentMethod::cash, 850}));
  EXPECT_EQ(s.byMethod[1], (ReportSalesSummary::MethodTotal{PaymentMethod::card, 0}));
  EXPECT_EQ(summarizeReportSales({}).count, 0);

  EXPECT_EQ(vatRateText(18), "%18");
  // The rate gets a "%" prefix, no decimals when whole, and a decimal comma otherwise.
  EXPECT_EQ(vatRateText(8.5), "%8,5");
}

// The window is shown at 600 × 900 so that sheets opened over its central widget have a visible
// host to lay out in.
class SheetTest : public ::testing::Test {
 protected:
  QMainWindow window;
  void SetUp() override {
    window.resize(600, 900);
    window.setCentralWidget(new QWidget);
    window.show();
  }
  QWidget* context() { return window.centralWidget(); }
};

TEST_F(SheetTest, SaleReceiptRows) {
  // 20 % VAT in a total of 1200; a partial return; quantities 2 and 1.5.
  Sale s = sale(1200, PaymentMethod::card, {line("Çay", 2, 300, 20), line("Peynir", 1.5, 400, 20, "kg")});
  s.saleNumber = "SAT-0042";
  s.cashierName = "Ayşe";
  s.note = "Kapıda teslim";
  s.returns = {SaleReturn{{}, 300, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), std::nullopt}};
  // The sheet is returned straight away; its content lays out only after drainEvents().
  ModalSheet* sheet = showSaleReceiptSheet(context(), s);
  drainEvents();
  QWidget* root = sheet->content();
  EXPECT_EQ(texts(root, "sheetTitle"), QStringList{"SAT-0042"});
  // The subtitle reflects the one return, which is smaller than the sale.
  EXPECT_EQ(texts(root, "sheetSubtitle"), QStringList{"Kısmi İade"});
  EXPECT_EQ(valueOf(root, "Ödeme Yöntemi"), "Kart");
  EXPECT_EQ(valueOf(root, "Satışı Yapan"), "Ayşe");
  EXPECT_EQ(valueOf(root, "Not"), "Kapıda teslim");
  auto* lines = need<QListView>(root, "saleLines");
  ASSERT_EQ(lines->model()->rowCount(), 2);
  EXPECT_EQ(lines->model()->index(0, 0).data().toString(), "Çay (2 adet)");
  EXPECT_EQ(lines->model()->index(1, 0).data().toString(), "Peynir (1,5 kg)");
  // UserRole holds the line total, 1.5 × 400 = 600.
  EXPECT_EQ(lines->model()->index(1, 0).data(Qt::UserRole).toString(), "₺600,00");
  // Both lines are at 20 %: 600 of "Çay" holds 100 and 600 of "Peynir" holds 100.
  EXPECT_EQ(texts(root, "vatValue"), QStringList{"₺200,00"});
  EXPECT_EQ(texts(root, "totalValue"), QStringList{"₺1.200,00"});  // the gross amount, before returns
  EXPECT_EQ(texts(root, "returnedValue"), QStringList{"₺300,00"});
  auto* close = need<KitIconButton>(root, "closeButton");
  EXPECT_EQ(close->toolTip(), "Kapat");
  // Clicking close pops the sheet, so it is no longer present.
  close->click();
  EXPECT_FALSE(sheet->isPresent());

  // From a quotation: no number, no cashier, no VAT.
  Sale plain = sale(90, PaymentMethod::cash, {line("Su", 3, 30)});
  root = showSaleReceiptSheet(context(), plain)->content();
  drainEvents();
  // Without a sale number the title falls back to a generic label, and without returns the
  // subtitle shows the completed state.
  EXPECT_EQ(texts(root, "sheetTitle"), QStringList{"Satış"});
  EXPECT_EQ(texts(root, "sheetSubtitle"), QStringList{"Tamamlandı"});
  EXPECT_FALSE(valueOf(root, "Satışı Yapan"));
  EXPECT_FALSE(valueOf(root, "Not"));
  // Zero VAT and no returns hide those rows, so no visible label is found.
  EXPECT_TRUE(texts(root, "vatValue").isEmpty());
  EXPECT_TRUE(texts(root, "returnedValue").isEmpty());
}

TEST_F(SheetTest, ProductDetailRowsAndTheLowStockWarning) {
  Product p;
  p.name = "Toz Şeker";
  p.price = 45.5;
  p.stock = 5;
  p.unit = "kg";
  p.vatRate = 18;
  p.category = "Gıda";
  // Set to an empty string rather than left unset; the two cases differ, as the later reset shows.
  p.productCode = "";
  QWidget* root = showProductDetailSheet(context(), p)->content();
  drainEvents();
  EXPECT_EQ(valueOf(root, "Fiyat"), "₺45,50");
  EXPECT_EQ(valueOf(root, "KDV Oranı"), "%18");
  EXPECT_EQ(valueOf(root, "Stok"), "5 kg");
  EXPECT_EQ(valueOf(root, "Kategori"), "Gıda");
  EXPECT_FALSE(valueOf(root, "Tedarikçi"));
  EXPECT_EQ(valueOf(root, "Ürün Kodu"), "");  // an empty code still has its row
  // At a stock of 5 the warning box is there; at 5.25 it is not.
  EXPECT_NE(root->findChild<QWidget*>("lowStockBox"), nullptr);
  EXPECT_EQ(texts(root, "sheetTitle"), QStringList{"Toz Şeker"});  // whole; only the painting elides

  p.stock = 5.25;
  // Resetting the optional fields removes their rows entirely.
  p.vatRate.reset();
  p.productCode.reset();
  root = showProductDetailSheet(context(), p)->content();
  drainEvents();
  EXPECT_EQ(valueOf(root, "Stok"), "5,25 kg");
  EXPECT_FALSE(valueOf(root, "KDV Oranı"));
  EXPECT_FALSE(valueOf(root, "Ürün Kodu"));
  EXPECT_EQ(root->findChild<QWidget*>("lowStockBox"), nullptr);

  Product service;
  service.name = "Montaj";
  // A service has neither a stock row nor a low-stock warning, whatever its stock.
  service.isService = true;
  root = showProductDetailSheet(context(), service)->content();
  drainEvents();
  EXPECT_FALSE(valueOf(root, "Stok"));
  EXPECT_EQ(root->findChild<QWidget*>("lowStockBox"), nullptr);
}

TEST_F(SheetTest, ReportSheetFiguresRangeAndRows) {
  Sale cash1 = sale(100), cash2 = sale(50), card = sale(80, PaymentMethod::card);
  card.cancelledAt = QDateTime(QDate(2026, 3, 2), QTime(15, 0));
  cash1.saleNumber = "SAT-0001";
  // A week ending on Monday 00:00 shows the Sunday before as its last day.
  const QDateTime start(QDate(2026, 2, 23), QTime(0, 0)), end(QDate(2026, 3, 2), QTime(0, 0));
  ModalSheet* sheet = showReportDetailSheet(context(), "Haftalık", start, end, {cash1, card, cash2});
  drainEvents();
  QWidget* root = sheet->content();
  // The report opens at about three quarters of the host's height.
  EXPECT_NEAR(sheet->currentHeightFraction(), 0.75, 0.01);
  EXPECT_EQ(texts(root, "sheetTitle"), QStringList{"Haftalık Rapor"});
  // The end is exclusive, so the last day shown is the day before it.
  EXPECT_EQ(texts(root, "sheetSubtitle"), QStringList{"23.02.2026 — 01.03.2026"});
  EXPECT_EQ(texts(root, "saleCount"), QStringList{"3 satış"});
  // The cancelled card sale is left out of the total: 100 + 50 = 150.
  EXPECT_EQ(texts(root, "reportTotal"), QStringList{"₺150,00"});
  EXPECT_EQ(texts(root, "methodChip"), (QStringList{"Nakit: ₺150,00", "Kart: ₺0,00"}));
  auto* list = need<QListView>(root, "reportSales");
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->index(0, 0).data(ReportSalesModel::TitleRole).toString(), "SAT-0001");
  // The cancelled sale keeps its row, with an amount of 0.
  EXPECT_EQ(list->model()->index(1, 0).data(ReportSalesModel::AmountRole).toString(), "₺0,00");
  EXPECT_EQ(list->model()->index(2, 0).data(ReportSalesModel::TitleRole).toString(), "Satış");

  // A row opens its receipt over the report, which stays.
  Q_EMIT list->clicked(list->model()->index(0, 0));
  drainEvents();
  auto* receipt = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(context()));
  ASSERT_NE(receipt, nullptr);
  EXPECT_EQ(receipt->content()->objectName(), "saleReceiptSheet");
  EXPECT_TRUE(sheet->isPresent());

  // With no sales the count and total show 0, an empty text appears and the method chips are not
  // built at all.
  root = showReportDetailSheet(context(), "Günlük", start, start.addDays(1), {})->content();
  drainEvents();
  EXPECT_EQ(texts(root, "saleCount"), QStringList{"0 satış"});
  EXPECT_EQ(texts(root, "reportTotal"), QStringList{"₺0,00"});
  EXPECT_EQ(texts(root, "emptyText"), QStringList{"Bu dönemde satış yok"});
  EXPECT_EQ(root->findChild<QWidget*>("methodChips"), nullptr);
}

// The readers over the real store, as the application wires them.
class FromNotificationTest : public SheetTest {
 protected:
  zentrova::testing::TempDir dir;
  // The clock runs in UTC; the report case below converts it to the local day.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  SaleRepository sales{*db, QString("123456")};
  ProductRepository products{*db, QString("123456")};
  // The readers fetch records by id, and a sales range between two times, through repositories
  // over the store.
  NotificationRecordReaders readers{[this](const QString& id) { return sales.fetchSale(id); },
                                    [this](const QString& id) { return products.fetchProduct(id); },
                                    [this](const QDateTime& a, const QDateTime& b) { return sales.fetchSalesInRange(a, b); }};
  ModalSheet* panel = nullptr;
  QLabel* inPanel = nullptr;

  // The panel's label is the origin widget that each from-notification call receives.
  void openPanel() {
    inPanel = new QLabel("panel");
    panel = openSheet(context(), inPanel);
    drainEvents();
  }
  // Gives the object name of the top overlay's content for a sheet or a dialog, and an empty
  // string for anything else.
  QString topName() {
    auto* top = OverlayRoute::topOf(context());
    if (auto* s = dynamic_cast<ModalSheet*>(top)) return s->content()->objectName();
    if (auto* d = dynamic_cast<OverlayDialog*>(top)) return d->content()->objectName();
    return {};
  }
};

TEST_F(FromNotificationTest, AFoundRecordReplacesThePanelAGoneOneShowsADialogAFailedReadNothing) {
  // addProduct and addSale return the new ids that the notification calls take.
  const QString productId = products.addProduct({.name = "Çay", .price = 120, .stock = 10});
  const QString saleId = sales.addSale({.cashierName = "Ayşe", .items = {TransactionItem{productId, "Çay", 2, "adet", 120, 20}}});

  openPanel();
  // A read that finds no sale keeps the panel and puts a not-found dialog above it.
  showSaleDetailFromNotification(inPanel, readers, "gone");
  drainEvents();
  EXPECT_TRUE(panel->isPresent());
  ASSERT_EQ(topName(), "notFoundDialog");
  auto* dialog = dynamic_cast<OverlayDialog*>(OverlayRoute::topOf(context()));
  EXPECT_EQ(static_cast<DialogBody*>(dialog->content())->textLabel()->text(),
            "Bu satış artık bulunamıyor (silinmiş olabilir).");
  // The dialog is popped so that the next check finds only the next dialog on top.
  dialog->pop();
  drainEvents();

  showProductDetailFromNotification(inPanel, readers, "gone");
  drainEvents();
  EXPECT_EQ(static_cast<DialogBody*>(dynamic_cast<OverlayDialog*>(OverlayRoute::topOf(context()))->content())
                ->textLabel()
                ->text(),
            "Bu ürün artık bulunamıyor (silinmiş olabilir).");
  OverlayRoute::topOf(context())->pop();
  drainEvents();

  // An id the store refuses fails the read: nothing opens, the panel stays.
  showSaleDetailFromNotification(inPanel, readers, "x/trash");
  drainEvents();
  EXPECT_EQ(OverlayRoute::topOf(context()), panel);

  showSaleDetailFromNotification(inPanel, readers, saleId);
  drainEvents();
  // A found sale replaces the panel with its receipt.
  EXPECT_FALSE(panel->isPresent());
  EXPECT_EQ(topName(), "saleReceiptSheet");

  openPanel();
  showProductDetailFromNotification(inPanel, readers, productId);
  drainEvents();
  EXPECT_FALSE(panel->isPresent());
  EXPECT_EQ(topName(), "productDetailSheet");

  openPanel();
  // The range is the local day containing the clock's time, so the one sale just added falls
  // inside it.
  const QDateTime dayStart = clock->now().toLocalTime().date().startOfDay();
  showReportDetailFromNotification(inPanel, readers, "Günlük", dayStart, dayStart.addDays(1));
  drainEvents();
  EXPECT_FALSE(panel->isPresent());
  ASSERT_EQ(topName(), "reportDetailSheet");
  EXPECT_EQ(texts(OverlayRoute::topOf(context()), "saleCount"), QStringList{"1 satış"});
}

// --- the settings screen ---

class SettingsScreenTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  // Held by pointer so that a test can swap in preferences over another file and reopen the
  // screen.
  std::unique_ptr<Preferences> prefs = std::make_unique<Preferences>(dir.path() + "/preferences.ini");
  std::unique_ptr<DeviceNotificationSettings> settings = std::make_unique<DeviceNotificationSettings>(*prefs);
  QMainWindow window;
  Messenger* messenger = nullptr;
  MessengerKey key;
  NotificationSettingsScreen* screen = nullptr;

  // Each call builds a new screen; the messenger is created afterwards and attached to the key
  // that the screen was given, so messages reach it through the key.
  void open(int width = 800) {
    window.resize(width, 900);
    screen = new NotificationSettingsScreen({settings.get(), key, {}});
    window.setCentralWidget(screen);
    messenger = new Messenger(&window);
    key.attach(messenger);
    window.show();
    drainEvents();
  }
  // Clicks the dialog's button once the dialog has risen into view.
  void press(const QString& label) {
    KitButton* button = nullptr;
    for (auto* b : window.findChildren<KitButton*>())
      if (b->text() == label && OverlayRoute::of(b)) button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return button->isVisible(); }));
    button->click();
    drainEvents();
  }
  // Returns false when no time dialog opened or when it did not close after "Tamam" was pressed.
  bool pick(bool start, QTime time) {
    screen->pickTime(start);
    drainEvents();
    auto* edit = window.findChild<QTimeEdit*>("quietTimeEdit");
    if (!edit) return false;
    edit->setTime(time);
    press("Tamam");
    return zentrova::testing::waitUntil([&] { return !window.findChild<QTimeEdit*>("quietTimeEdit"); });
  }
};

TEST_F(SettingsScreenTest, KindsAreOffWhileDesktopNotificationsAreOff) {
  // Stored before opening, so the screen starts from a stored category that is off.
  settings->deviceNotificationCategoriesProvider().setCategoryEnabled("report", false);
  open();
  for (const QString& k : notificationCategoryKeys()) {
    // While desktop notifications are off, every kind shows unchecked and disabled, whatever is
    // stored.
    EXPECT_FALSE(screen->categorySwitch(k)->isChecked()) << k.toStdString();
    EXPECT_FALSE(screen->categorySwitch(k)->isEnabled());
  }
  screen->desktopSwitch()->click();
  drainEvents();
  EXPECT_TRUE(settings->deviceNotificationsEnabledProvider().state()->get());
  EXPECT_TRUE(prefs->getBool(notifprefs::kEnabled, false));
  for (const QString& k : notificationCategoryKeys()) {
    // Turning desktop notifications on reveals the stored choices: every kind except "report".
    EXPECT_EQ(screen->categorySwitch(k)->isChecked(), k != "report") << k.toStdString();
    EXPECT_TRUE(screen->categorySwitch(k)->isEnabled());
  }
  screen->categorySwitch("sale")->click();
  drainEvents();
  // Clicking a kind's switch removes it from the stored category list.
  EXPECT_FALSE(prefs->getStringList(notifprefs::kCategories).contains("sale"));
}

TEST_F(SettingsScreenTest, QuietHoursTimesAndReset) {
  settings->deviceNotificationsEnabledProvider().setEnabled(true);
  settings->deviceNotificationCategoriesProvider().setCategoryEnabled("debt", false);
  open();
  // The start and end fields show only while quiet hours are on; the defaults are 22:00 and 08:00.
  EXPECT_FALSE(screen->startField()->isVisible());
  screen->quietSwitch()->click();
  drainEvents();
  ASSERT_TRUE(screen->startField()->isVisible());
  EXPECT_EQ(screen->startField()->text(), "22:00");
  EXPECT_EQ(screen->endField()->text(), "08:00");

  ASSERT_TRUE(pick(true, QTime(23, 30)));
  EXPECT_EQ(screen->startField()->text(), "23:30");
  // Stored as minutes since midnight: 23 × 60 + 30 = 1410.
  EXPECT_EQ(prefs->getInt(notifprefs::kQuietStart, 0), 1410);
  ASSERT_TRUE(pick(false, QTime(23, 30)));  // an equal pair is stored as it is
  EXPECT_EQ(settings->quietHoursProvider().state()->get(), (QuietHours{true, 1410, 1410}));
  // "İptal" changes nothing.
  screen->pickTime(true);
  drainEvents();
  need<QTimeEdit>(&window, "quietTimeEdit")->setTime(QTime(6, 0));
  press("İptal");
  EXPECT_EQ(settings->quietHoursProvider().state()->get().startMinutes, 1410);

  // Enter in the time takes it, as "Tamam" does.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !window.findChild<QTimeEdit*>("quietTimeEdit"); }));
  screen->pickTime(true);
  drainEvents();
  auto* edit = need<QTimeEdit>(&window, "quietTimeEdit");
  ASSERT_NE(edit, nullptr);
  edit->setTime(QTime(5, 45));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !window.findChild<QTimeEdit*>("quietTimeEdit"); }));
  EXPECT_EQ(settings->quietHoursProvider().state()->get().startMinutes, 5 * 60 + 45);

  screen->resetButton()->click();
  drainEvents();
  // The reset brings back all eight kinds, including "debt", which was switched off before
  // opening.
  EXPECT_EQ(settings->deviceNotificationCategoriesProvider().state()->get().size(), 8);
  // Quiet hours go off with the defaults 1320 and 480, which are 22:00 and 08:00.
  EXPECT_EQ(settings->quietHoursProvider().state()->get(), (QuietHours{false, 1320, 480}));
  EXPECT_TRUE(settings->deviceNotificationsEnabledProvider().state()->get());  // the switch stays
  EXPECT_FALSE(screen->startField()->isVisible());
  for (const QString& k : notificationCategoryKeys()) EXPECT_TRUE(screen->categorySwitch(k)->isChecked());
  // The reset is confirmed through the messenger.
  EXPECT_EQ(messenger->currentText(), "Bildirim tercihleri varsayılana döndürüldü");
  screen->quietSwitch()->click();
  drainEvents();
  EXPECT_EQ(screen->startField()->text(), "22:00");
  EXPECT_EQ(screen->endField()->text(), "08:00");
}

// The time dialog opens with the hours selected: four digits typed and Enter set the time.
TEST_F(SettingsScreenTest, DigitsTypedIntoTheTimeDialogSetTheTime) {
  settings->quietHoursProvider().setEnabled(true);
  open();
  struct Case {
    bool start;
    QString typed;
    int minutes;
  };
  // Four digits give hours and minutes: "2330" is 23 × 60 + 30 = 1410, "0615" is 375 and "1959" is
  // 19 × 60 + 59 = 1199.
  const Case cases[] = {{true, "2330", 1410}, {false, "0615", 375}, {true, "0000", 0}, {false, "1959", 1199}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    screen->pickTime(c.start);
    drainEvents();
    auto* edit = need<QTimeEdit>(&window, "quietTimeEdit");
    ASSERT_NE(edit, nullptr);
    for (const QChar ch : c.typed) {
      // The key code is Qt::Key_0 plus the digit, and the text carries the character itself.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !window.findChild<QTimeEdit*>("quietTimeEdit"); }));
    const QuietHours q = settings->quietHoursProvider().state()->get();
    EXPECT_EQ(c.start ? q.startMinutes : q.endMinutes, c.minutes);
  }
  // The last start picked was "0000" and the last end "1959".
  EXPECT_EQ(screen->startField()->text(), "00:00");
  EXPECT_EQ(screen->endField()->text(), "19:59");
}

TEST_F(SettingsScreenTest, ChannelCardsStackOnNarrowWindowsAndAFailedWriteSaysSo) {
  open(520);
  // At 520 px the channel cards are stacked; at 900 px they sit side by side.
  EXPECT_FALSE(screen->channelsSideBySide());
  window.resize(900, 900);
  drainEvents();
  EXPECT_TRUE(screen->channelsSideBySide());

  // A folder where the file should be: every write fails; the switch still shows the wish.
  ASSERT_TRUE(QDir(dir.path()).mkpath("blocked.ini"));
  prefs = std::make_unique<Preferences>(dir.path() + "/blocked.ini");
  settings = std::make_unique<DeviceNotificationSettings>(*prefs);
  // A second open builds a new screen over the new settings, replacing the old central widget.
  open();
  screen->desktopSwitch()->click();
  drainEvents();
  EXPECT_EQ(messenger->currentText(), "Bildirim ayarı kaydedilemedi");
  // The switch keeps the checked state even though the write failed.
  EXPECT_TRUE(screen->desktopSwitch()->isChecked());
}

}  // namespace
