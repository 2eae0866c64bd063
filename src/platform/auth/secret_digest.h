#pragma once

#include <QString>
#include <cstdint>

namespace zentrova::auth {

// A short local secret (a device PIN) kept as a salted, slow digest: argon2id through
// libsodium, behind a version prefix so that a later form can be told apart. Both calls
// cost as much as the given limits say (tens to hundreds of milliseconds): never call them
// on the GUI thread.
struct SecretDigestCost {
  std::uint64_t opsLimit = 2;
  std::uint64_t memLimit = 67108864;
};

// "zs1:" followed by libsodium's argon2id string (parameters, salt and hash). Throws
// std::runtime_error when the library cannot compute it (out of memory, bad limits).
QString digestSecret(const QString& secret, SecretDigestCost cost);

// Whether `secret` matches `digest`, compared in constant time by libsodium. A digest of any
// other form never matches.
bool secretMatchesDigest(const QString& digest, const QString& secret);

// Whether `digest` has the current form.
bool isSecretDigest(const QString& digest);

}  // namespace zentrova::auth
