#pragma once
// Cryptographic building blocks over OpenSSL libcrypto. Nothing here throws: a failure of
// the library is logged and reported through the result.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/encoding.h"

namespace engine::crypto {

// HMAC-SHA1 (RFC 2104): the 20-byte digest.
Bytes HmacSha1(std::string_view key, std::string_view message);
// SHA-256: the 32-byte digest.
Bytes Sha256(std::string_view data);

// Bytes from the operating system's CSPRNG. False (and logged) when it cannot deliver.
bool RandomBytes(std::span<std::uint8_t> out);
std::optional<Bytes> RandomBytes(std::size_t count);

// AES-256-GCM. The sealed form is nonce (12 bytes) + ciphertext + tag (16 bytes); a fresh
// random nonce is drawn for every call. `aad` is authenticated but not stored.
using AesKey = std::array<std::uint8_t, 32>;
constexpr std::size_t kAesGcmNonceSize = 12;
constexpr std::size_t kAesGcmTagSize = 16;
std::optional<Bytes> AesGcmEncrypt(const AesKey& key, std::string_view plaintext,
                                   std::string_view aad = {});
// Nothing when the sealed data is too short, was changed, or was sealed with another key/aad.
std::optional<std::string> AesGcmDecrypt(const AesKey& key, std::span<const std::uint8_t> sealed,
                                         std::string_view aad = {});

// Password hashing for stored accounts: PBKDF2-HMAC-SHA256 with a 16-byte random salt.
// The stored text is "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
constexpr int kDefaultPasswordIterations = 600000;
constexpr int kMinPasswordIterations = 1000;
constexpr int kMaxPasswordIterations = 10000000;
std::optional<std::string> HashPassword(std::string_view password,
                                        int iterations = kDefaultPasswordIterations);
// Constant-time comparison of the derived hash; a malformed stored text verifies nothing.
bool VerifyPassword(std::string_view password, std::string_view stored);

// Constant-time equality of two byte strings of the same length (false when lengths differ).
bool ConstantTimeEquals(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace engine::crypto
