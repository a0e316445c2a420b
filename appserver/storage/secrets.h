#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kervo::appserver {

// How much work a password hash costs. Interactive is libsodium's interactive limit (argon2id,
// 64 MiB, some 0.3 s here): every account a person signs in with. Minimal is for the throwaway
// databases of tests and benchmarks only, whose many sign-ins would otherwise cost minutes.
enum class PasswordCost { Interactive, Minimal };

// The memory-hard hash of a password (crypto_pwhash_str: algorithm, limits and salt in the
// text). Throws std::runtime_error when the memory for it cannot be had. Like verifyPassword, at
// most a few run at once.
QString hashPassword(const QString &password, PasswordCost cost = PasswordCost::Interactive);

// Whether password is the one hash was made from; false for a text that is no hash. At most a few
// checks run at once, so that a burst of sign-ins cannot take the server's memory.
bool verifyPassword(const QString &hash, const QString &password);

// Random bytes from the system's generator (randombytes_buf) as lower-case hex: 2 x bytes
// characters.
std::string randomHex(size_t bytes);

// The BLAKE2b-256 digest of a text as lower-case hex: how session tokens are kept, so that the
// database holds nothing a caller could present.
std::string digestHex(std::string_view text);

} // namespace kervo::appserver
