// zentrova-seed: fills a data directory with a realistic business for trying out the
// application and for measuring it: customers with Turkish names and addresses, a year of
// debts and collections with product lines and due dates, some entries in the trash,
// products (services, low stock, barcodes), a year of sales with returns and cancellations,
// quotations in every status (some converted into sales, some in the trash), expenses and the
// notifications of the latest postings.
//
// History is written in batches, document by document exactly as the repositories write it,
// each customer's balance the sum of its entries outside the trash; product stock is set to
// end-of-year levels (as if the year had opened with that much more). The latest postings and
// the expenses, the latest sales and the quotations go through the repositories themselves,
// so their numbers, balance and stock changes, notifications and low-stock checks are the real
// ones.

#include <QCoreApplication>
#include <iostream>
#include <string>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/data/business_repository.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "platform/auth/auth_service.h"
#include "platform/config/app_config.h"
#include "core/text/barcode_code.h"
#include "core/data/staff_credentials.h"
#include "features/customers/data/customer_repository.h"
#include "features/expenses/data/expense_repository.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/data/sale_repository.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "platform/config/process_locale.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// Exit codes: 0 on success, 2 for a usage error, 3 for any failure while seeding.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;
// Times are in microseconds, the unit the clock's nowMicros and the Timestamp values use; kDay
// holds 86,400 seconds of them.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kDay = 86'400 * kSecond;
// flushIfFull commits a batch once it holds this many writes and then starts a fresh one.
constexpr int kBatchSize = 2'000;
// With --entries 100 the history gets 75 entries and the repository 25. With --entries 10 the
// history is empty and all 10 go through the repository.
constexpr int kLivePostings = 25;  // the latest postings, made through the repository
// Sales are split the same way: --sales 1000 gives 988 written directly and 12 through
// SaleRepository.
constexpr int kLiveSales = 12;     // the latest sales, likewise

// The help text. --data-dir, --customers and --entries are required, and the other options have
// the defaults shown.
const char* const kUsage =
    "Kullanım: zentrova-seed --data-dir KLASÖR --customers N --entries M [--business KİMLİK]\n"
    "                        [--products P] [--sales S] [--quotes T]\n"
    "                        [--owner E-POSTA]   (şifre standart girdiden, ilk satır)\n"
    "\n"
    "Veri klasörüne örnek bir işletme yazar: N müşteri, M veresiye/tahsilat kaydı (son bir yıla\n"
    "yayılmış, ürünlü satırlar, vade tarihleri, çöp kutusunda birkaç kayıt), P ürün (varsayılan\n"
    "60; hizmetler, düşük stoklar, barkodlar), S satış (varsayılan 1000; iadeler ve iptaller),\n"
    "T teklif (varsayılan 40; her durumda, bir kısmı satışa çevrilmiş) ve giderler.\n"
    "İşletme kimliği altı haneli olmalı (varsayılan 123456); o işletmede müşteri varsa yazmaz.\n"
    "--owner verilirse bu adresle bir işletme sahibi hesabı açılır ve işletmeye bağlanır;\n"
    "uygulamada bu hesapla giriş yapınca örnek veriler görünür.\n"
    "Yapılandırmada (ZENTROVA_CONFIG) \"server\" varsa işletme o sunucudaki depoya yazılır; orada\n"
    "hesaplar zentrova-server-init ve uygulamayla açılır, --owner kullanılamaz.\n";

// Writes the text as UTF-8, followed by a newline.
void print(FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  std::fputc('\n', to);
}

// Prints the reason and the full help, and returns the usage exit code.
int usageError(const QString& why) {
  print(stderr, QStringLiteral("Hata: ") + why);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Pools of names, addresses, tags and notes. any() draws from them at random, so names repeat
// across customers.
const QStringList kFirstNames = {"Ahmet", "Mehmet", "Mustafa", "Ali", "Hüseyin", "Hasan", "İbrahim", "İsmail",
                                 "Osman", "Yusuf", "Murat", "Ömer", "Ramazan", "Halil", "Süleyman", "Abdullah",
                                 "Fatma", "Ayşe", "Emine", "Hatice", "Zeynep", "Elif", "Meryem", "Şerife",
                                 "Zehra", "Sultan", "Hanife", "Merve", "Özlem", "Gülsüm", "Çağla", "Büşra"};
const QStringList kLastNames = {"Yılmaz", "Kaya", "Demir", "Çelik", "Şahin", "Yıldız", "Yıldırım", "Öztürk",
                                "Aydın", "Özdemir", "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara",
                                "Koç", "Kurt", "Özkan", "Şimşek", "Polat", "Öz", "Korkmaz", "Güneş"};
const QStringList kCompanies = {"Ege Gıda Ltd. Şti.", "Anadolu Yapı A.Ş.", "Karadeniz Tekstil", "Marmara Oto Servis",
                                "Toros İnşaat", "Akdeniz Lokantası", "Çınar Kırtasiye", "Başak Fırın"};
const QList<QPair<QString, QStringList>> kPlaces = {
    {"İstanbul", {"Kadıköy", "Üsküdar", "Beşiktaş", "Fatih", "Bakırköy"}},
    {"Ankara", {"Çankaya", "Keçiören", "Yenimahalle", "Mamak"}},
    {"İzmir", {"Konak", "Karşıyaka", "Bornova", "Buca"}},
    {"Bursa", {"Osmangazi", "Nilüfer", "Yıldırım"}},
    {"Konya", {"Selçuklu", "Meram", "Karatay"}},
    {"Trabzon", {"Ortahisar", "Akçaabat"}},
};
const QStringList kNeighborhoods = {"Merkez", "Cumhuriyet", "Atatürk", "Fatih", "Yeni", "Bahçelievler", "Gazi", "Zafer"};
const QStringList kStreets = {"İstiklal Cad.", "Atatürk Bulvarı", "Gül Sok.", "Lale Sok.", "Çamlık Cad.", "Pazar Sok."};
const QStringList kTags = {"toptan", "sadık müşteri", "esnaf", "komşu", "yeni", "kurumsal"};
const QStringList kNotes = {"Ay sonunda ödeyecek", "Pazar alışverişi", "Toplu alım", "Peşinat alındı",
                            "Kalanı haftaya", "Telefonla sipariş"};
// Staff names, recorded as the creator or the cashier on some entries and sales.
const QStringList kStaff = {"Ayşe Yılmaz", "Mehmet Kaya"};
// Payment terms in days; some customers get one of them as their default.
const std::vector<int> kDueDays = {15, 30, 45, 60};

// One product template. Services are written without a barcode, their stock is never set, and they
// carry 20 % VAT; goods carry 10 %.
struct ProductSample {
  const char* name;
  const char* unit;
  double price;
  bool service;
};
// 27 templates. writeProducts always writes at least these, then cycles through them again with
// variant names for larger counts.
const std::vector<ProductSample> kProducts = {
    {"Ekmek", "adet", 10, false},          {"Süt 1 L", "adet", 32.5, false},     {"Yumurta 30'lu", "paket", 135, false},
    {"Beyaz Peynir", "kg", 240, false},    {"Zeytin", "kg", 180, false},        {"Çay 1 kg", "paket", 210, false},
    {"Toz Şeker 5 kg", "paket", 175, false}, {"Un 5 kg", "paket", 120, false},  {"Ayçiçek Yağı 5 L", "adet", 320, false},
    {"Pirinç 2 kg", "paket", 95, false},   {"Makarna", "paket", 17.5, false},   {"Domates Salçası", "adet", 65, false},
    {"Deterjan 4 kg", "adet", 260, false}, {"Bulaşık Sıvısı", "adet", 55, false}, {"Tuvalet Kağıdı 32'li", "paket", 290, false},
    {"Su 5 L", "adet", 25, false},         {"Kola 2.5 L", "adet", 60, false},   {"Bisküvi", "paket", 12.5, false},
    {"Kahve 100 g", "paket", 140, false},  {"Sucuk", "kg", 520, false},         {"Tereyağı", "kg", 480, false},
    {"Kaşar Peyniri", "kg", 360, false},   {"Bal 850 g", "adet", 290, false},   {"Mercimek 1 kg", "paket", 62, false},
    {"Nohut 1 kg", "paket", 58, false},    {"Tüp Değişimi", "adet", 450, true}, {"Eve Teslimat", "adet", 30, true},
};

// Builds the whole business in run(). The random generator, the clock and the in-memory balances
// are shared by every step, so the steps must run in the order run() calls them.
class Seeder {
 public:
  // These defaults match the help text, but main always passes every count.
  struct Counts {
    int customers = 0;
    int entries = 0;
    int products = 60;
    int sales = 1000;
    int quotes = 40;
  };

  // The fixed seed makes the random choices the same on every run with the same counts; start_ is
  // set later, in run().
  Seeder(Database& db, ManualClock& clock, QString business, Counts counts)
      : db_(db), clock_(clock), business_(std::move(business)), customerCount_(counts.customers), entryCount_(counts.entries),
        productCount_(counts.products), saleCount_(counts.sales), quoteCount_(counts.quotes), repo_(db, business_),
        rng_(20260315) {}

  // The simulated year starts 365 days before now, and the directly written history ends one day
  // before now. The repository steps then run on a clock set half a day back; the clock moves
  // forward but is capped one minute before now, so the live postings are the newest records and
  // still lie in the past.
  void run() {
    QElapsedTimer t;
    t.start();
    const std::int64_t now = clock_.nowMicros();
    start_ = now - 365 * kDay;
    writeBusiness();
    writeProducts();
    writeCustomers();
    print(stdout, QStringLiteral("%1 ürün, %2 müşteri yazıldı (%3 ms)").arg(products_.size()).arg(customerCount_).arg(t.elapsed()));
    // Must come before writeBalancesAndStock, because it accumulates each Person's balance in
    // memory and that step stores it.
    writeHistory(entryCount_ > kLivePostings ? entryCount_ - kLivePostings : 0, now - kDay);
    writeSalesHistory(saleCount_ > kLiveSales ? saleCount_ - kLiveSales : 0, now - kDay);
    // Stored before the repository postings and sales, which then change these balances and stock
    // levels themselves.
    writeBalancesAndStock();
    print(stdout, QStringLiteral("%1 geçmiş kayıt yazıldı, %2 tanesi çöp kutusunda; %3 satış, %4 iadeli, %5 iptal (%6 ms)")
                      .arg(historyWritten_).arg(trashed_).arg(salesWritten_).arg(salesReturned_).arg(salesCancelled_).arg(t.elapsed()));
    // The live postings start half a day back, and advanceLive moves the clock forward from here.
    clock_.setMicros(now - kDay / 2);
    liveEnd_ = now - 60 * kSecond;
    postLive(std::min(entryCount_, kLivePostings));
    sellLive(std::min(saleCount_, kLiveSales));
    // writeQuotes sets the clock to each quote's date and resets it to now by itself.
    writeQuotes(quoteCount_, now);
    writeExpenses(now);
    // Leaves the shared clock at the start time for the owner account that main creates
    // afterwards.
    clock_.setMicros(now);
    print(stdout, QStringLiteral("Tamamlandı: işletme %1, toplam %2 ms").arg(business_).arg(t.elapsed()));
  }

 private:
  // "869", nine digits from `n` and the EAN-13 check digit: a code a printed label scans as.
  static QString sampleBarcode(int n) {
    // n = 1 gives 1,007,919, padded to the nine digits "001007919", so the body is "869001007919".
    // The check digit makes the thirteenth digit. Even n = 100,000 still fits in nine digits.
    const QString body = QStringLiteral("869%1").arg(1000000 + n * 7919, 9, 10, QLatin1Char('0'));
    return body + QString::number(gtinCheckDigit(body));
  }

  // The live postings move the clock on, but never past the moment the tool runs.
  void advanceLive(std::int64_t secs) { clock_.setMicros(std::min(clock_.nowMicros() + secs * kSecond, liveEnd_)); }

  // A product as it was written: its id, its template, the stock set at the end of the year and
  // its name, which may be a variant name.
  struct Product {
    QString id;
    ProductSample sample;
    double stock;
    QString name;
  };
  // A customer. The balance follows the sum of its entries outside the trash as they are
  // generated, and the weight sets how often somebody() picks it.
  struct Person {
    QString id;
    QString name;
    double balance = 0;
    double weight = 1;
  };

  // The path businesses/<business>/<name>, for this business's collections.
  CollectionReference businessCollection(const QString& name) {
    return db_.collection(QStringLiteral("businesses")).doc(business_).collection(name);
  }
  // Draws from [lo, hi) with the shared generator.
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  // Returns a value from 0 to n-1; n must be positive.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  template <typename L>
  const auto& any(const L& list) {
    // Returns a random element; the list must not be empty.
    return list[pick(static_cast<int>(list.size()))];
  }
  // True with probability p.
  bool chance(double p) { return uniform(0, 1) < p; }
  // Rounds to cents: 12.3456 becomes 12.35.
  double money(double v) { return std::round(v * 100) / 100; }

  // Callers must still commit the last, possibly partly filled batch themselves.
  void flushIfFull(WriteBatch& batch) {
    if (batch.size() < kBatchSize) return;
    batch.commit();
    batch = db_.batch();
  }

  // Refuses a business that already has a customer by throwing before any write, so a second run
  // with the same id changes nothing. Otherwise it writes the business without an owner and merges
  // the business name into settings. It adds the default message templates unless the settings,
  // read before this batch is committed, already hold them.
  void writeBusiness() {
    if (!businessCollection(QStringLiteral("customers")).limit(1).get().empty())
      throw DatabaseException(ErrorCode::FailedPrecondition,
                              QStringLiteral("İşletme %1 zaten müşteri içeriyor; boş bir veri klasörü seçin").arg(business_));
    WriteBatch batch = db_.batch();
    batch.set(db_.collection(QStringLiteral("businesses")).doc(business_),
              MapValue{{"name", "Örnek Market"}, {"ownerUid", Value()}, {"parentOrgId", Value()}, {"status", "active"},
                       {"createdAt", Timestamp{start_}}});
    const DocumentReference settings = businessCollection(QStringLiteral("settings")).doc(QStringLiteral("business"));
    batch.set(settings, MapValue{{"businessName", "Örnek Market"}}, SetOptions::Merge());
    // The message templates a business is made with.
    if (!WhatsappTemplateRepository::defaultsSeeded(settings.get()))
      WhatsappTemplateRepository::addDefaults(batch, db_.collection(QStringLiteral("businesses")).doc(business_));
    batch.commit();
  }

  // The samples first, then variants of them up to the count asked for.
  void writeProducts() {
    // Variant suffixes, used from the second pass over the templates onward.
    static const QStringList kVariants = {"Ekonomik", "Büyük Boy", "Küçük Boy", "Organik", "Aile Boyu", "Mini"};
    WriteBatch batch = db_.batch();
    int n = 0;
    // Every template is written at least once, so --products 5 still gives 27 products.
    const int total = std::max(productCount_, static_cast<int>(kProducts.size()));
    names_.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
      const ProductSample& sample = kProducts[static_cast<std::size_t>(i) % kProducts.size()];
      // i = 27 is round 1 of "Ekmek", named "Ekmek Ekonomik 1"; i = 54 gives "Ekmek Büyük Boy 2".
      // The round number keeps the names distinct once the six suffixes repeat.
      const int round = i / static_cast<int>(kProducts.size());
      names_.push_back(round == 0 ? QString::fromUtf8(sample.name)
                                  : QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(sample.name), kVariants[(round - 1) % kVariants.size()]).arg(round));
      const QString& name = names_.back();
      // n is the 1-based product number. It feeds the barcode, the product code (for example
      // "ÜRN-0001") and the productSeq counter.
      ++n;
      const DocumentReference ref = businessCollection(QStringLiteral("products")).doc();
      products_.push_back({ref.id(), sample, 0.0, name});  // end levels: writeBalancesAndStock
      // Stock starts at 0, and the cost price is 75 % of the selling price.
      batch.set(ref, MapValue{{"name", name},
                              {"price", sample.price},
                              {"stock", Value(0)},
                              {"unit", sample.unit},
                              {"barcode", sample.service ? Value() : Value(sampleBarcode(n))},
                              {"category", sample.service ? "Hizmet" : "Market"},
                              {"isService", sample.service},
                              {"costPrice", money(sample.price * 0.75)},
                              {"productCode", QStringLiteral("ÜRN-") + QString::number(n).rightJustified(4, u'0')},
                              {"createdAt", Timestamp{start_}},
                              {"supplier", Value()},
                              {"expiryDate", Value()},
                              {"vatRate", sample.service ? 20.0 : 10.0}});
      flushIfFull(batch);
    }
    // Records the number of products written as productSeq, merged so the other counters in the
    // same document are kept.
    batch.set(businessCollection(QStringLiteral("settings")).doc(QStringLiteral("counters")),
              MapValue{{"productSeq", n}}, SetOptions::Merge());
    batch.commit();
  }

  // The document addCustomer writes, with an account code from the same counter.
  void writeCustomers() {
    WriteBatch batch = db_.batch();
    // Customers are numbered from 1, so formatAccountCode(i) and the customerSeq counter end at
    // the count.
    for (int i = 1; i <= customerCount_; ++i) {
      const bool company = chance(0.12);
      // Company names past the first eight customers get the customer number appended; customer 12
      // may be "Toros İnşaat 12".
      const QString name = company ? any(kCompanies) + (i > kCompanies.size() ? QStringLiteral(" %1").arg(i) : QString())
                                   : any(kFirstNames) + u' ' + any(kLastNames);
      const auto& place = any(kPlaces);
      const bool withAddress = chance(0.7);
      auto textIf = [&](bool present, const QString& value) { return present ? Value(value) : Value(); };
      QStringList tags;
      if (chance(0.3)) tags << any(kTags);
      const DocumentReference ref = businessCollection(QStringLiteral("customers")).doc();
      // Absent fields are written as null Values rather than left out. The phone is "05", then two
      // digits from 30 to 54, then seven more. The tax id has ten digits. A credit limit is a
      // multiple of 500 from 500 to 10,000. The balance starts at 0 and is set after the history.
      MapValue data{
          {"name", name},
          {"customerType", company ? "company" : "individual"},
          {"phone", QStringLiteral("05%1%2").arg(30 + pick(25)).arg(1000000 + pick(8999999))},
          {"whatsapp", Value()},
          {"taxId", textIf(company, QString::number(1000000000LL + pick(899999999)))},
          {"email", Value()},
          {"birthDate", Value()},
          {"note", textIf(chance(0.1), any(kNotes))},
          {"tags", Value(tags)},
          {"address", textIf(withAddress, QStringLiteral("%1 No:%2").arg(any(kStreets)).arg(1 + pick(120)))},
          {"province", textIf(withAddress, place.first)},
          {"district", textIf(withAddress, any(place.second))},
          {"neighborhood", textIf(withAddress, any(kNeighborhoods))},
          {"postalCode", Value()},
          {"deliverySameAsBilling", true},
          {"deliveryAddress", Value()},
          {"deliveryProvince", Value()},
          {"deliveryDistrict", Value()},
          {"deliveryNeighborhood", Value()},
          {"deliveryPostalCode", Value()},
          {"workPhone", Value()},
          {"accountCode", formatAccountCode(i)},
          {"creditLimit", chance(0.2) ? Value(std::round(uniform(1, 20)) * 500.0) : Value()},
          {"defaultDueDays", chance(0.3) ? Value(any(kDueDays)) : Value()},
          {"discountRate", Value()},
          {"taxOffice", textIf(company, place.first)},
          {"mersisNo", Value()},
          {"authorizedPerson", textIf(company, any(kFirstNames) + u' ' + any(kLastNames))},
          {"iban", Value()},
          {"referralSource", Value()},
          {"balance", 0.0},
          {"createdAt", Timestamp{start_ + pick(30) * kDay}},
      };
      // A quarter of the customers get a risk level.
      if (chance(0.25)) data.set(QStringLiteral("riskLevel"), storageName(any(kCustomerRiskLevels)));
      batch.set(ref, data);
      // A few customers buy much more often than the rest.
      people_.push_back({ref.id(), name, 0.0, chance(0.1) ? uniform(5, 20) : uniform(0.5, 1.5)});
      flushIfFull(batch);
    }
    // Records the customer count as customerSeq, merged into the counters document.
    batch.set(businessCollection(QStringLiteral("settings")).doc(QStringLiteral("counters")),
              MapValue{{"customerSeq", customerCount_}}, SetOptions::Merge());
    batch.commit();
    // cumulative_ holds running sums of the weights for somebody(): weights 1, 10 and 1 give 1, 11
    // and 12.
    double sum = 0;
    for (const Person& p : people_) cumulative_.push_back(sum += p.weight);
  }

  // Weighted choice. x falls in [0, total), and lower_bound finds the first running sum not below
  // it. With sums 1, 11 and 12, x = 5 picks the second customer, who is ten times as likely as
  // either neighbour. At least one customer must exist.
  Person& somebody() {
    const double x = uniform(0, cumulative_.back());
    return people_[static_cast<std::size_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin())];
  }

  // Makes one to five random picks and keeps a product picked twice only once, so there is at
  // least one line. Goods sold by kg get quarter-kilo amounts from 0.25 to 3, others 1 to 4 units.
  // VAT follows the product rule.
  QList<TransactionItem> someLines() {
    QList<TransactionItem> lines;
    const int n = 1 + pick(5);
    QSet<int> used;
    for (int k = 0; k < n; ++k) {
      const int i = pick(static_cast<int>(products_.size()));
      if (used.contains(i)) continue;  // the entry sheets merge repeated picks into one line
      used.insert(i);
      const Product& p = products_[static_cast<std::size_t>(i)];
      const double quantity = QLatin1String(p.sample.unit) == QLatin1String("kg") ? std::round(uniform(0.25, 3) * 4) / 4 : 1 + pick(4);
      lines.append(TransactionItem{p.id, p.name, quantity, QString::fromUtf8(p.sample.unit),
                                   p.sample.price, p.sample.service ? 20.0 : 10.0});
    }
    return lines;
  }

  // One year of postings, oldest first, each document exactly as addTransaction writes it.
  void writeHistory(int count, std::int64_t until) {
    if (count == 0) return;
    // Entries start 30 days into the year. Each one moves the time on by half a step plus a random
    // part of a step, so one step on average, clamped at until. With until a day before now the
    // span is 334 days, so 334 entries land about a day apart.
    const std::int64_t step = std::max<std::int64_t>(1, (until - start_ - 30 * kDay) / count);
    std::int64_t when = start_ + 30 * kDay;
    WriteBatch batch = db_.batch();
    for (int i = 0; i < count; ++i) {
      when += step / 2 + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(step));
      when = std::min(when, until);
      Person& who = somebody();
      // An entry is a payment only for a customer who owes more than 1, and then only 35 % of the
      // time. A payment clears the balance or 20 to 80 % of it.
      const bool collection = who.balance > 1 && chance(0.35);
      QList<TransactionItem> lines;
      double amount;
      if (collection) {
        amount = chance(0.5) ? money(who.balance) : money(who.balance * uniform(0.2, 0.8));
      } else if (chance(0.6)) {
        // 60 % of debts are itemised, and their amount is the sum of the line totals; the rest are
        // a bare amount from 20 to 1,500.
        lines = someLines();
        amount = 0;
        for (const auto& l : lines) amount += l.total();
      } else {
        amount = money(uniform(20, 1500));
      }
      MapValue data{{"type", collection ? "payment" : "debt"},
                    {"amount", money(amount)},
                    {"note", chance(0.15) ? Value(any(kNotes)) : Value()},
                    {"date", Timestamp{when}},
                    {"dueDate", Value()},
                    {"items", Value(ArrayValue())},
                    {"customerName", who.name},
                    {"uid", business_}};
      if (!lines.isEmpty()) {
        ArrayValue maps;
        for (const auto& l : lines) maps.emplace_back(l.toMap());
        data.set(QStringLiteral("items"), Value(std::move(maps)));
      }
      // Half of the debts get a due date 15, 30, 45 or 60 days later, at midnight.
      if (!collection && chance(0.5)) {
        const QDateTime due = Timestamp{when + (15 + 15 * pick(4)) * kDay}.toDateTime();
        data.set(QStringLiteral("dueDate"), QDateTime(due.date(), QTime(0, 0)));
      }
      if (collection) data.set(QStringLiteral("paymentMethod"), storageName(any(kPaymentMethods)));
      if (chance(0.3)) data.set(QStringLiteral("createdByName"), any(kStaff));

      const DocumentReference customer = businessCollection(QStringLiteral("customers")).doc(who.id);
      // A few entries were moved to the trash later: their effect was undone then.
      if (chance(0.03)) {
        // The deletion time is 1 to 10 days after the entry, never past until. The entry goes into
        // the customer's trash collection and is left out of the balance.
        data.set(QStringLiteral("deletedAt"), Timestamp{std::min(until, when + (1 + pick(10)) * kDay)});
        batch.set(customer.collection(QStringLiteral("trash")).doc(), data);
        ++trashed_;
      } else {
        batch.set(customer.collection(QStringLiteral("transactions")).doc(), data);
        // Payments lower the balance and debts raise it.
        who.balance += collection ? -amount : amount;
      }
      ++historyWritten_;
      flushIfFull(batch);
    }
    batch.commit();
  }

  // Stores each balance rounded to cents, then sets end-of-year stock for goods only: a fifth get
  // 6 to 9 units, the rest 20 to 419.
  void writeBalancesAndStock() {
    WriteBatch batch = db_.batch();
    for (const Person& p : people_) {
      batch.update(businessCollection(QStringLiteral("customers")).doc(p.id), MapValue{{"balance", money(p.balance)}});
      flushIfFull(batch);
    }
    for (Product& p : products_) {
      if (p.sample.service) continue;
      // Most shelves are well stocked; a few are close to the critical level of 5, so the
      // latest postings raise some low-stock notices.
      p.stock = chance(0.2) ? 6 + pick(4) : 20 + pick(400);
      batch.update(businessCollection(QStringLiteral("products")).doc(p.id), MapValue{{"stock", p.stock}});
    }
    batch.commit();
  }

  // Each posting moves the clock on by 5 to 44 minutes and goes through repo_. The local balance
  // is updated too, so later payments are drawn from what the customer owes. A payment is 30 to
  // 100 % of the balance; a debt carries product lines and is due 30 days after the clock's date.
  void postLive(int count) {
    for (int i = 0; i < count; ++i) {
      advanceLive(60 * (5 + pick(40)));
      Person& who = somebody();
      NewLedgerEntry e{.customerId = who.id};
      if (who.balance > 1 && chance(0.35)) {
        e.type = TransactionType::payment;
        e.amount = money(who.balance * uniform(0.3, 1.0));
        e.paymentMethod = any(kPaymentMethods);
        who.balance -= *e.amount;
      } else {
        e.type = TransactionType::debt;
        e.items = someLines();
        e.dueDate = QDateTime(clock_.now().date().addDays(30), QTime(0, 0));
        for (const auto& l : e.items) who.balance += l.total();
      }
      if (chance(0.4)) e.createdByName = any(kStaff);
      repo_.addTransaction(e);
    }
  }

  // A year of sales, oldest first, each document exactly as addSale writes it; some were
  // partly or fully returned later, a few cancelled.
  void writeSalesHistory(int count, std::int64_t until) {
    // Uses the same spacing as writeHistory, starting 10 days into the year.
    if (count == 0) return;
    const std::int64_t step = std::max<std::int64_t>(1, (until - start_ - 10 * kDay) / count);
    std::int64_t when = start_ + 10 * kDay;
    WriteBatch batch = db_.batch();
    static const QStringList kReasons = {"Kusurlu ürün", "Müşteri vazgeçti", "Yanlış ürün"};
    for (int i = 0; i < count; ++i) {
      when += step / 2 + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(step));
      when = std::min(when, until);
      const QList<TransactionItem> lines = someLines();
      double amount = 0;
      ArrayValue maps;
      for (const auto& l : lines) {
        amount += l.total();
        maps.emplace_back(l.toMap());
      }
      // 55 % of sales are cash, and the rest take whatever any() draws from the payment methods.
      // saleSeq_ numbers the sales consecutively from 1.
      MapValue data{{"items", Value(std::move(maps))},
                    {"amount", money(amount)},
                    {"note", chance(0.1) ? Value(any(kNotes)) : Value()},
                    {"date", Timestamp{when}},
                    {"paymentMethod", storageName(chance(0.55) ? PaymentMethod::cash : any(kPaymentMethods))},
                    {"saleNumber", formatSaleNumber(++saleSeq_)},
                    {"cashierName", chance(0.5) ? QStringLiteral("İşletmem") : any(kStaff)}};
      // 8 % of sales have returns, the first 1 to 5 days after the sale. It gives back half of the
      // first line rounded down, or all of it when the quantity is 1 or less: 3 units return 1,
      // and 0.75 kg returns 0.75.
      if (chance(0.08)) {
        // A partial return of the first line; now and then everything else later.
        ArrayValue returns;
        const TransactionItem& first = lines.first();
        const double back = first.quantity > 1 ? std::floor(first.quantity / 2) : first.quantity;
        TransactionItem partial = first;
        partial.quantity = back;
        returns.emplace_back(SaleReturn{{partial}, back * first.unitPrice, Timestamp{std::min(until, when + (1 + pick(5)) * kDay)}.toDateTime(),
                                        chance(0.7) ? std::optional<QString>(any(kReasons)) : std::nullopt}
                                 .toMap());
        // For 30 % of these, a second return six days after the sale takes what remains, valued at
        // quantity times unit price. With lines of 3 and 2 units it returns 2 and 2. Lines with
        // nothing left are skipped, and if nothing remains there is no second return.
        if (chance(0.3)) {
          QList<TransactionItem> rest;
          double restAmount = 0;
          for (qsizetype k = 0; k < lines.size(); ++k) {
            TransactionItem r = lines[k];
            if (k == 0) r.quantity -= back;
            if (r.quantity <= 0) continue;
            restAmount += r.quantity * r.unitPrice;
            rest.append(r);
          }
          if (!rest.isEmpty())
            returns.emplace_back(SaleReturn{rest, restAmount, Timestamp{std::min(until, when + 6 * kDay)}.toDateTime(), std::nullopt}.toMap());
        }
        data.set(QStringLiteral("returns"), Value(std::move(returns)));
        ++salesReturned_;
      }
      // 4 % of sales are cancelled two hours after the sale, independently of any returns.
      if (chance(0.04)) {
        data.set(QStringLiteral("cancelledAt"), Timestamp{std::min(until, when + 2 * 3600 * kSecond)});
        ++salesCancelled_;
      }
      batch.set(businessCollection(QStringLiteral("sales")).doc(), data);
      ++salesWritten_;
      flushIfFull(batch);
    }
    // Stores the last sale number as saleSeq in the counters document.
    batch.set(businessCollection(QStringLiteral("settings")).doc(QStringLiteral("counters")),
              MapValue{{"saleSeq", saleSeq_}}, SetOptions::Merge());
    batch.commit();
  }

  // The latest sales through the repository: numbers, stock, notifications; one partly
  // returned, one cancelled.
  void sellLive(int count) {
    // Places sales 3 to 32 minutes apart. With at least three sales, the second gets one unit of
    // its first line refunded ten minutes later (the whole line when its quantity is 1 or less),
    // and the third is cancelled.
    SaleRepository sales(db_, business_);
    QStringList ids;
    for (int i = 0; i < count; ++i) {
      advanceLive(60 * (3 + pick(30)));
      ids.append(sales.addSale({.cashierName = chance(0.5) ? QStringLiteral("İşletmem") : any(kStaff),
                                .items = someLines(),
                                .note = std::nullopt,
                                .paymentMethod = any(kPaymentMethods)}));
    }
    if (ids.size() >= 3) {
      advanceLive(600);
      const auto sold = sales.fetchSale(ids[1]);
      TransactionItem back = sold->items.first();
      back.quantity = back.quantity > 1 ? 1 : back.quantity;
      sales.refundSaleItems(ids[1], {back}, QStringLiteral("Müşteri vazgeçti"));
      sales.cancelSale(ids[2]);
    }
  }

  // Quotations over the year, oldest first: pending, accepted (half of them converted into a
  // sale), rejected, and a few in the trash.
  void writeQuotes(int count, std::int64_t now) {
    // Quote i of count lands 330 − 330·i/count days ago plus 0 to 4 days; with 40 quotes, quote 20
    // falls 161 to 165 days back. Each quote stays valid for 15 days.
    if (count == 0) return;
    QuoteRepository quotes(db_, business_);
    const QDate today = Timestamp{now}.toDateTime().date();
    static const QStringList kTitles = {"Mutfak dolabı", "Toplu gıda siparişi", "Ofis malzemesi", "Boya badana", "Yıllık temizlik"};
    for (int i = 0; i < count; ++i) {
      const QDate day = today.addDays(-330 + (330 * i) / count + pick(5));
      QuoteInput q;
      // 70 % of quotes are tied to an existing customer and the rest use a made-up name, but a
      // customer is drawn either way.
      const bool known = chance(0.7);
      const Person& who = somebody();
      q.customerId = known ? std::optional<QString>(who.id) : std::nullopt;
      q.customerName = known ? who.name : any(kFirstNames) + u' ' + any(kLastNames);
      // Ten in the morning, but never after the moment the tool runs.
      q.date = std::min(QDateTime(std::min(day, today), QTime(10, 0)), Timestamp{now - 60 * kSecond}.toDateTime());
      q.validUntil = QDateTime(q.date.date().addDays(15), QTime(0, 0));
      q.title = any(kTitles);
      q.templateStyle = any(kQuoteTemplateStyles);
      // 30 % get a discount: 5, 10 or 15 percent, or an amount from 50 to 200.
      if (chance(0.3)) {
        q.discountType = chance(0.5) ? QuoteDiscountType::percent : QuoteDiscountType::amount;
        q.discount = q.discountType == QuoteDiscountType::percent ? 5.0 * (1 + pick(3)) : 50.0 * (1 + pick(4));
      }
      for (const TransactionItem& l : someLines()) {
        const bool service = l.vatRate == 20.0;  // the samples' services carry 20 %
        // The unit price divided by 1.2 and rounded to cents becomes the quote line's price, so
        // 240 becomes 200.
        q.items.append(QuoteItem{l.productId, l.productName, l.quantity, l.unit, money(l.unitPrice / 1.2),
                                 service ? QuoteItemType::service : QuoteItemType::product, chance(0.2) ? 10.0 : 0.0, 20.0});
      }
      // The clock is set to the quote's time, so addQuotation and the later status changes run at
      // that moment.
      clock_.setMicros(std::min(now, Timestamp::fromDateTime(q.date).micros));
      const QString id = quotes.addQuotation(q);
      // 30 % are accepted, and half of those converted into a sale; 20 % are rejected; the rest
      // keep the status addQuotation gave them. After that, any quote may go to the trash with 10
      // % chance, whatever its status.
      const double r = uniform(0, 1);
      if (r < 0.3) {
        quotes.setStatus(id, QuoteStatus::accepted);
        if (chance(0.5)) quotes.convertToSale(id);
      } else if (r < 0.5) {
        quotes.setStatus(id, QuoteStatus::rejected);
      }
      if (chance(0.1)) quotes.deleteQuotation(id);
    }
    clock_.setMicros(now);
  }

  // Covers twelve months, the current one included, with expenses at fixed offsets from the 1st:
  // rent on day 1, electricity on 10, water on 12, tax on 26 and salary on 28. Expenses that would
  // fall after today are skipped.
  void writeExpenses(std::int64_t now) {
    ExpenseRepository expenses(db_, business_);
    const QDate today = Timestamp{now}.toDateTime().date();
    for (int m = 11; m >= 0; --m) {
      const QDate month = today.addMonths(-m);
      const QDate first(month.year(), month.month(), 1);
      auto add = [&](ExpenseCategory c, double amount, int day, std::optional<QString> payee) {
        const QDate d = first.addDays(day);
        if (d > today) return;
        expenses.addExpense({.amount = amount, .category = c, .date = QDateTime(d, QTime(0, 0)), .payee = payee, .note = std::nullopt});
      };
      add(ExpenseCategory::rent, 18000, 0, QStringLiteral("Ev Sahibi"));
      add(ExpenseCategory::utilities, money(uniform(900, 2400)), 9, QStringLiteral("Elektrik"));
      add(ExpenseCategory::utilities, money(uniform(300, 900)), 11, QStringLiteral("Su"));
      add(ExpenseCategory::salary, 22000, 27, QStringLiteral("Mehmet Kaya"));
      add(ExpenseCategory::tax, money(uniform(3000, 6000)), 25, QStringLiteral("SGK"));
      // Supplier purchases grow with the history: 2 a month, plus one per 20,000 entries, up to 30
      // more. 100,000 entries give 7.
      for (int k = 0; k < 2 + std::min(30, entryCount_ / 20'000); ++k)
        add(ExpenseCategory::supplies, money(uniform(1500, 25000)), pick(28), QStringLiteral("Toptancı"));
      if (chance(0.3)) add(ExpenseCategory::maintenance, money(uniform(250, 4000)), pick(28), std::nullopt);
    }
  }

  Database& db_;
  ManualClock& clock_;
  // The latest time the live steps may reach, one minute before the run started; set in run().
  std::int64_t liveEnd_ = 0;
  QString business_;
  int customerCount_;
  int entryCount_;
  int productCount_;
  int saleCount_;
  int quoteCount_;
  // The last sale number written by writeSalesHistory.
  std::int64_t saleSeq_ = 0;
  int salesWritten_ = 0;
  int salesReturned_ = 0;
  int salesCancelled_ = 0;
  // Product names as generated, with room reserved up front in writeProducts.
  std::vector<QString> names_;
  // Posts the live ledger entries for this database and business.
  CustomerRepository repo_;
  std::mt19937_64 rng_;
  // The start of the simulated year, 365 days before the run; zero until run() sets it.
  std::int64_t start_ = 0;
  std::vector<Product> products_;
  std::vector<Person> people_;
  // Running sums of the weights, kept parallel to people_.
  std::vector<double> cumulative_;
  int historyWritten_ = 0;
  int trashed_ = 0;
};

}  // namespace

// Every option except -h and --help takes the next argument as its value, so an option given last
// is rejected. The counts must parse as whole numbers.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  const QStringList args = app.arguments().mid(1);
  QString dataDir, owner, business = QStringLiteral("123456");
  // -1 marks --customers and --entries as not given, which the range checks below reject.
  int customers = -1, entries = -1, products = 60, salesCount = 1000, quotesCount = 40;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 bir değer bekliyor").arg(a));
    const QString value = args[++i];
    bool ok = true;
    if (a == QLatin1String("--data-dir"))
      dataDir = value;
    else if (a == QLatin1String("--owner"))
      owner = value.trimmed();
    else if (a == QLatin1String("--business"))
      business = value.trimmed();
    else if (a == QLatin1String("--customers"))
      customers = value.toInt(&ok);
    else if (a == QLatin1String("--entries"))
      entries = value.toInt(&ok);
    else if (a == QLatin1String("--products"))
      products = value.toInt(&ok);
    else if (a == QLatin1String("--sales"))
      salesCount = value.toInt(&ok);
    else if (a == QLatin1String("--quotes"))
      quotesCount = value.toInt(&ok);
    else
      return usageError(QStringLiteral("bilinmeyen seçenek: %1").arg(a));
    if (!ok) return usageError(QStringLiteral("%1 bir tam sayı bekliyor: %2").arg(a, value));
  }
  if (dataDir.isEmpty()) return usageError(QStringLiteral("--data-dir gerekli"));
  // The limits reject, for example, --customers 0 or --entries 20,000,000, while zero sales or
  // zero quotes are allowed.
  if (customers < 1 || customers > 1'000'000) return usageError(QStringLiteral("--customers 1 ile 1.000.000 arasında olmalı"));
  if (entries < 0 || entries > 10'000'000) return usageError(QStringLiteral("--entries 0 ile 10.000.000 arasında olmalı"));
  if (products < 1 || products > 100'000) return usageError(QStringLiteral("--products 1 ile 100.000 arasında olmalı"));
  if (salesCount < 0 || salesCount > 1'000'000) return usageError(QStringLiteral("--sales 0 ile 1.000.000 arasında olmalı"));
  if (quotesCount < 0 || quotesCount > 10'000) return usageError(QStringLiteral("--quotes 0 ile 10.000 arasında olmalı"));
  if (!isValidBusinessId(business)) return usageError(QStringLiteral("işletme kimliği altı haneli olmalı: %1").arg(business));

  QString ownerPassword;
  if (!owner.isEmpty()) {
    // Never from the command line, where other users of the machine could read it.
    std::string line;
    // If standard input closes before a line arrives, the tool stops before anything is written.
    // An empty line is accepted as the password.
    if (!std::getline(std::cin, line)) return usageError(QStringLiteral("--owner için şifre standart girdiden okunamadı"));
    ownerPassword = QString::fromStdString(line);
  }

  const AppConfig config = AppConfig::load();
  // A non-empty server connection string in the configuration selects the server store; --owner is
  // refused there.
  const bool onServer = !config.server.postgres.isEmpty();
  if (onServer && !owner.isEmpty()) return usageError(QStringLiteral("--owner sunucudaki depoyla kullanılamaz"));
  try {
    // One manual clock, starting at the current time, is shared by the database, the seeder and
    // the account service, so all of them follow the same simulated time.
    auto clock = std::make_shared<ManualClock>(SystemClock().nowMicros());
    ServerOptions server;
    server.conninfo = config.server.postgres;
    server.passwordFile = config.server.passwordFile;
    server.allowUnverifiedConnection = config.server.allowUnverifiedConnection;
    auto db = onServer ? Database::openServer(server, clock) : Database::openEmbedded(dataDir, clock);
    // Seeding runs first; a failure throws before any owner account is created.
    Seeder(*db, *clock, business, {customers, entries, products, salesCount, quotesCount}).run();
    if (!owner.isEmpty()) {
      auth::AuthService accounts(dataDir, auth::AuthOptions{config.passwordHash.opsLimit, config.passwordHash.memLimit},
                                 clock);
      // A named instance: the seed must not leave a sign-in behind on this computer.
      auth::AuthService& seeding = accounts.instance(QStringLiteral("seed"));
      // The user is created through the named instance, which is then deleted. Its uid becomes the
      // business owner through ensureBusiness.
      const QString uid = seeding.createUserWithEmailAndPassword(owner, ownerPassword).user.uid();
      accounts.deleteInstance(QStringLiteral("seed"));
      // The lambda gives the repository this business id.
      BusinessRepository businesses(*db, [business] { return business; });
      businesses.ensureBusiness(QStringLiteral("Örnek Market"), QStringLiteral("Örnek Sahip"), uid);
      print(stdout, QStringLiteral("İşletme sahibi hesabı: %1").arg(owner));
    }
  } catch (const CodedError& e) {
    // Both failure paths print the message and exit with 3.
    print(stderr, QStringLiteral("Hata: ") + e.message());
    return kExitFailed;
  } catch (const std::exception& e) {
    print(stderr, QStringLiteral("Hata: ") + QString::fromUtf8(e.what()));
    return kExitFailed;
  }
  return kExitOk;
}
