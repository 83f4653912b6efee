#include "engine/net/crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace engine::crypto {
namespace {

constexpr std::string_view kPasswordScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kPasswordHashSize = 32;

void LogOpenSslError(std::string_view what) {
  std::string message = "crypto: ";
  message += what;
  const unsigned long code = ERR_get_error();
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    message += ": ";
    message += buffer;
  }
  ERR_clear_error();
  LogError(message);
}

struct CipherCtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

const unsigned char* Data(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

bool Pbkdf2(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
            std::span<std::uint8_t> out) {
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    LogOpenSslError("PBKDF2 failed");
    return false;
  }
  return true;
}

// Splits "a$b$c$d" into exactly four parts.
bool SplitStored(std::string_view stored, std::string_view (&parts)[4]) {
  for (int i = 0; i < 3; ++i) {
    const auto pos = stored.find('$');
    if (pos == std::string_view::npos) return false;
    parts[i] = stored.substr(0, pos);
    stored.remove_prefix(pos + 1);
  }
  if (stored.find('$') != std::string_view::npos) return false;
  parts[3] = stored;
  return true;
}

}  // namespace

Bytes HmacSha1(std::string_view key, std::string_view message) {
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), Data(message), message.size(),
           digest.data(), &length) == nullptr) {
    LogOpenSslError("HMAC-SHA1 failed");
    return {};
  }
  digest.resize(length);
  return digest;
}

Bytes Sha256(std::string_view data) {
  Bytes digest(SHA256_DIGEST_LENGTH);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    LogOpenSslError("SHA-256 failed");
    return {};
  }
  digest.resize(length);
  return digest;
}

bool RandomBytes(std::span<std::uint8_t> out) {
  if (out.empty()) return true;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    LogOpenSslError("the random generator failed");
    return false;
  }
  return true;
}

std::optional<Bytes> RandomBytes(std::size_t count) {
  Bytes out(count);
  if (!RandomBytes(std::span<std::uint8_t>(out))) return std::nullopt;
  return out;
}

std::optional<Bytes> AesGcmEncrypt(const AesKey& key, std::string_view plaintext,
                                   std::string_view aad) {
  Bytes sealed(kAesGcmNonceSize + plaintext.size() + kAesGcmTagSize);
  if (!RandomBytes(std::span<std::uint8_t>(sealed.data(), kAesGcmNonceSize))) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  std::uint8_t* body = sealed.data() + kAesGcmNonceSize;
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
      (!aad.empty() &&
       EVP_EncryptUpdate(ctx.get(), nullptr, &length, Data(aad), static_cast<int>(aad.size())) != 1) ||
      EVP_EncryptUpdate(ctx.get(), body, &length, Data(plaintext),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), body + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagSize,
                          body + plaintext.size()) != 1) {
    LogOpenSslError("AES-GCM encryption failed");
    return std::nullopt;
  }
  return sealed;
}

std::optional<std::string> AesGcmDecrypt(const AesKey& key, std::span<const std::uint8_t> sealed,
                                         std::string_view aad) {
  if (sealed.size() < kAesGcmNonceSize + kAesGcmTagSize) return std::nullopt;
  const std::size_t bodySize = sealed.size() - kAesGcmNonceSize - kAesGcmTagSize;
  std::string plaintext(bodySize, '\0');
  // OpenSSL takes the expected tag through a non-const pointer.
  std::array<std::uint8_t, kAesGcmTagSize> tag{};
  std::copy(sealed.end() - kAesGcmTagSize, sealed.end(), tag.begin());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int length = 0;
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
      (!aad.empty() &&
       EVP_DecryptUpdate(ctx.get(), nullptr, &length, Data(aad), static_cast<int>(aad.size())) != 1) ||
      EVP_DecryptUpdate(ctx.get(), out, &length, sealed.data() + kAesGcmNonceSize,
                        static_cast<int>(bodySize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagSize, tag.data()) != 1) {
    LogOpenSslError("AES-GCM decryption failed");
    return std::nullopt;
  }
  // A failing final step is the authentication check: the data was changed or the key is wrong.
  if (EVP_DecryptFinal_ex(ctx.get(), out + length, &length) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return plaintext;
}

std::optional<std::string> HashPassword(std::string_view password, int iterations) {
  if (iterations < kMinPasswordIterations || iterations > kMaxPasswordIterations) {
    LogError("crypto: password hash iteration count out of range");
    return std::nullopt;
  }
  auto salt = RandomBytes(kSaltSize);
  if (!salt) return std::nullopt;
  Bytes hash(kPasswordHashSize);
  if (!Pbkdf2(password, *salt, iterations, hash)) return std::nullopt;
  std::string out(kPasswordScheme);
  out += '$';
  out += std::to_string(iterations);
  out += '$';
  out += Base64Encode(*salt);
  out += '$';
  out += Base64Encode(hash);
  return out;
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  std::string_view parts[4];
  if (!SplitStored(stored, parts) || parts[0] != kPasswordScheme) {
    LogError("crypto: stored password hash is malformed");
    return false;
  }
  int iterations = 0;
  const auto [end, ec] =
      std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // The bounds keep a tampered record from making the check run for ever.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() ||
      iterations < kMinPasswordIterations || iterations > kMaxPasswordIterations) {
    LogError("crypto: stored password hash has a bad iteration count");
    return false;
  }
  const auto salt = Base64Decode(parts[2]);
  const auto expected = Base64Decode(parts[3]);
  if (!salt || !expected || salt->empty() || expected->size() != kPasswordHashSize) {
    LogError("crypto: stored password hash is malformed");
    return false;
  }
  Bytes actual(kPasswordHashSize);
  if (!Pbkdf2(password, *salt, iterations, actual)) return false;
  return ConstantTimeEquals(actual, *expected);
}

bool ConstantTimeEquals(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine::crypto
