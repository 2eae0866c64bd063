// zentrova-seed run as a developer runs it: the data later screens are tried on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

TEST(SeedToolTest, WritesProductsSalesAndQuotationsInEveryState) {
  testing::TempDir dir;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Small counts keep the run quick while still producing every kind of record checked below;
  // merged channels let a failure show the tool's output.
  p.start(QStringLiteral(ZENTROVA_SEED_TOOL), {"--data-dir", dir.path(), "--customers", "50", "--entries", "300",
                                               "--products", "80", "--sales", "400", "--quotes", "40"});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

  // The data is read back from the embedded store the tool wrote, under business id 123456.
  auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<SystemClock>());
  const QString b = QStringLiteral("businesses/123456/");
  int services = 0, barcodes = 0, low = 0;
  const auto products = db->collection(b + "products").get();
  EXPECT_EQ(products.size(), 80u);
  for (const auto& d : products) {
    // Each bool adds 0 or 1, so each counter is the number of documents that meet its condition.
    services += d.getBool("isService");
    barcodes += !d.getString("barcode").isEmpty();
    // Low stock means 5 units or fewer, and service items are never counted as low.
    low += !d.getBool("isService") && d.getDouble("stock") <= 5;
  }
  EXPECT_GT(services, 0);
  EXPECT_GT(barcodes, 60);
  EXPECT_GT(low + services, services);  // some shelves run low (or fell low in the latest sales)

  int returned = 0, cancelled = 0, numbered = 0;
  const auto sales = db->collection(b + "sales").get();
  EXPECT_GE(sales.size(), 400u);  // and the sales the quotations were converted into
  QSet<QString> numbers;
  for (const auto& d : sales) {
    returned += d.contains("returns");
    cancelled += d.contains("cancelledAt");
    if (d.contains("saleNumber")) {
      ++numbered;
      numbers.insert(d.getString("saleNumber"));
    }
  }
  EXPECT_GT(returned, 0);
  EXPECT_GT(cancelled, 0);
  EXPECT_EQ(numbers.size(), numbered);  // no number twice
  // With 400 sales, the last number is SAT-0400 (four digits with padding), and the counter
  // document holds the same 400.
  EXPECT_TRUE(numbers.contains("SAT-0400"));
  EXPECT_EQ(db->doc(b + "settings/counters").get().getInt("saleSeq"), 400);

  QSet<QString> statuses;
  int converted = 0, trashed = 0;
  for (const auto& d : db->collection(b + "quotes").get()) {
    statuses.insert(d.getString("status"));
    converted += !d.getString("convertedSaleId").isEmpty();
    trashed += d.contains("deletedAt");
    EXPECT_TRUE(d.getString("quoteNumber").startsWith("TKF-")) << d.getString("quoteNumber").toStdString();
  }
  // All three statuses must occur, and no other status may.
  EXPECT_EQ(statuses, (QSet<QString>{"pending", "accepted", "rejected"}));
  EXPECT_GT(converted, 0);
  EXPECT_GT(trashed, 0);
}

TEST(SeedToolTest, BarcodesScanFromALabelAndNothingLiesInTheFuture) {
  testing::TempDir dir;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ZENTROVA_SEED_TOOL), {"--data-dir", dir.path(), "--customers", "30", "--entries", "200",
                                               "--products", "120", "--sales", "100", "--quotes", "20"});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  // Taken after the tool finished, so every stored date must be at or before it.
  const QDateTime finished = QDateTime::currentDateTimeUtc();

  auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<SystemClock>());
  const QString b = QStringLiteral("businesses/123456/");
  int codes = 0;
  for (const auto& d : db->collection(b + "products").get()) {
    const QString code = d.getString("barcode");
    if (code.isEmpty()) continue;
    ++codes;
    ASSERT_EQ(code.size(), 13) << code.toStdString();
    int sum = 0;
    // EAN-13 check: the first twelve digits are weighted 1,3,1,3… from the left. For 400638133393,
    // the weighted sum is 89, so the check digit must be (10 - 9) % 10 = 1.
    for (int i = 0; i < 12; ++i) sum += (code.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 turns a sum already divisible by ten into check digit 0 instead of 10.
    EXPECT_EQ((10 - sum % 10) % 10, code.at(12).unicode() - u'0') << code.toStdString();
  }
  EXPECT_GT(codes, 80);

  int dated = 0;
  // Pairs of collection and date field; a document without the field gives an invalid QDateTime
  // and is skipped.
  for (const auto& [collection, field] : {std::pair{"sales", "date"}, {"notifications", "createdAt"},
                                          {"quotes", "date"}, {"quotes", "createdAt"}, {"expenses", "date"},
                                          {"customers", "createdAt"}, {"products", "createdAt"}}) {
    for (const auto& d : db->collection(b + collection).get()) {
      const QDateTime when = d.getDateTime(field);
      if (!when.isValid()) continue;
      ++dated;
      EXPECT_LE(when, finished) << collection << "/" << d.id().toStdString() << " " << field;
    }
  }
  // Requiring more than 300 dated documents ensures the future-date check actually ran over a good
  // share of the data.
  EXPECT_GT(dated, 300);
}

// The seeded shop has its message templates from its first day, once, also with an owner the
// tool signs up for it.
TEST(SeedToolTest, TheBusinessHasItsSixMessageTemplatesOnce) {
  testing::TempDir dir;
  const QString config = dir.file("seed-config.json");
  QFile c(config);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  // The config file, passed through ZENTROVA_CONFIG, lowers the password hashing limits so signing
  // up the owner stays quick.
  c.write(R"({"passwordHash": {"opsLimit": 1, "memLimit": 8192}})");
  c.close();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZENTROVA_CONFIG", config);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  const QString data = dir.file("shop");
  QDir().mkpath(data);
  p.start(QStringLiteral(ZENTROVA_SEED_TOOL), {"--data-dir", data, "--customers", "3", "--entries", "5", "--products",
                                               "3", "--sales", "0", "--quotes", "0", "--owner", "sahip@ornek.com"});
  // The owner's password arrives as one line on stdin, written before the channel is closed.
  p.write("bir-sifre\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

  auto db = docstore::Database::openEmbedded(data, std::make_shared<SystemClock>());
  QStringList names;
  // Sorting makes the comparison ignore store order; a template stored twice would add a seventh
  // name and fail the check.
  for (const auto& d : db->collection("businesses/123456/whatsappTemplates").get()) names << d.getString("name");
  names.sort();
  EXPECT_EQ(names, (QStringList{"Genel Bilgilendirme", "Hoş Geldiniz", "Sipariş Onayı", "Tahsilat Hatırlatma",
                                "Vade Hatırlatma (3 Gün Kaldı)", "Ödeme Alındı"}));
}

}  // namespace
}  // namespace zentrova
