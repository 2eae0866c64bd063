/*
 * Keeps short secrets as libsodium argon2id strings behind a version prefix and checks a secret
 * against such a string. The UTF-8 copy of the secret is zeroed after hashing or verifying.
 */
#include "platform/auth/secret_digest.h"

#include <sodium.h>

#include <stdexcept>

namespace zentrova::auth {

namespace {

constexpr char kPrefix[] = "zs1:";

void wipe(QByteArray& bytes) {
  // sodium_memzero's write is not optimised away; an empty array has nothing to clear.
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QString digestSecret(const QString& secret, SecretDigestCost cost) {
  // sodium_init returns 1 when already initialised, so calling it on every use costs nothing after
  // the first.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  QByteArray utf8 = secret.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  const int rc = crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                       cost.opsLimit, static_cast<std::size_t>(cost.memLimit),
                                       crypto_pwhash_ALG_ARGON2ID13);
  wipe(utf8);
  if (rc != 0) throw std::runtime_error("the secret digest could not be computed");
  return QString::fromLatin1(kPrefix) + QString::fromLatin1(out);
}

bool isSecretDigest(const QString& digest) {
  // The bare prefix "zs1:" alone is not a digest.
  return digest.startsWith(QLatin1String(kPrefix)) && digest.size() > static_cast<qsizetype>(sizeof(kPrefix) - 1);
}

bool secretMatchesDigest(const QString& digest, const QString& secret) {
  if (!isSecretDigest(digest)) return false;
  if (sodium_init() < 0) return false;
  const QByteArray stored = digest.mid(static_cast<qsizetype>(sizeof(kPrefix) - 1)).toLatin1();
  // The stored string plus its terminator must fit libsodium's fixed buffer size; a longer one is
  // refused without verifying.
  if (stored.size() >= crypto_pwhash_STRBYTES) return false;
  QByteArray utf8 = secret.toUtf8();
  const bool ok =
      crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
  wipe(utf8);
  return ok;
}

}  // namespace zentrova::auth
