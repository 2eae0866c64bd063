#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/application/app_context.h"
#include "core/data/business_repository.h"
#include "platform/docstore/docstore.h"
#include "app_test_options.h"
#include "recording_launcher.h"
#include "test_support.h"

namespace zentrova::testing {

// Draws the given business numbers in order, then the last one again and again.
inline BusinessRepository::IdGenerator drawSequence(QStringList ids) {
  auto next = std::make_shared<qsizetype>(0);
  return [ids = std::move(ids), next] {
    const QString id = ids.at(std::min(*next, ids.size() - 1));
    ++*next;
    return id;
  };
}

// An application context over a temporary data directory with a settable clock and cheap
// password hashing.
class BusinessFixture : public ::testing::Test {
 protected:
  static constexpr auto kPassword = "gizli-123";

  static AppContext::Options optionsFor(const TempDir& dir, std::shared_ptr<ManualClock> clock) {
    AppContext::Options o = appTestOptions(dir, std::move(clock));
    o.config.staffEmailDomain = QStringLiteral("staff.test");
    return o;
  }

  docstore::Database& db() { return app->database(); }
  auth::AuthService& auth() { return app->authService(); }

  QString signUp(const QString& email) {
    return app->authRepository().signUpWithEmail(email, QString::fromLatin1(kPassword)).user.uid();
  }

  // The owner's member and membership documents of an existing business.
  void seedOwnerBusiness(const QString& businessId, const QString& ownerUid) {
    db().doc(QStringLiteral("businesses/%1/members/%2").arg(businessId, ownerUid))
        .set({{"role", "owner"}, {"status", "active"}, {"name", "Sahip"}});
    db().doc(QStringLiteral("userBusinesses/%1/memberships/%2").arg(ownerUid, businessId)).set({{"role", "owner"}});
    db().doc(QStringLiteral("businessDirectory/%1").arg(businessId))
        .set({{"ownerUid", ownerUid}, {"businessName", "Deneme Dükkanı"}});
  }

  // Every document path below `collectionPath` (one level).
  QStringList docIds(const QString& collectionPath) {
    QStringList ids;
    for (const auto& d : db().collection(collectionPath).get()) ids << d.id();
    return ids;
  }

  TempDir dir;
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
  std::unique_ptr<AppContext> app = std::make_unique<AppContext>(optionsFor(dir, clock));
};

}  // namespace zentrova::testing
