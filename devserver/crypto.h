#pragma once
// Record keys and password hashes. Keys come from the OpenSSL CSPRNG; passwords are kept
// only as PBKDF2-HMAC-SHA256 with a salt of their own.

#include <string>
#include <string_view>

namespace devserver {

// `bytes` random bytes as lower-case hex. Throws std::runtime_error when the generator fails,
// so no request is ever answered with a predictable key.
std::string RandomHex(size_t bytes);

struct PasswordHash {
  std::string salt;  // raw bytes
  std::string hash;  // raw bytes
  int iterations = 0;
};

PasswordHash HashPassword(std::string_view password, int iterations);
// Constant-time comparison against the stored hash; false for an unusable record.
bool VerifyPassword(std::string_view password, const PasswordHash& stored);

// For high-entropy keys (record keys, tokens) that only need to be looked up, not slowed down.
std::string Sha256Hex(std::string_view text);

}  // namespace devserver
