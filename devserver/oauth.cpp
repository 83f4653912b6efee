#include "devserver/oauth.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "devserver/crypto.h"

namespace devserver {
namespace {

constexpr const char* kKeyFileSuffix = ".social.key";
constexpr size_t kKeyBytes = 32;

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string ReadKeyFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  struct stat st {};
  std::string key;
  // A key that others could read is no key; the server refuses to run on it.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) == 0 && st.st_uid == ::getuid()) {
    char buffer[128];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) key.assign(buffer, static_cast<size_t>(n));
  } else {
    ::close(fd);
    throw std::runtime_error("the social token key file is not a private file of this user: " + path.string());
  }
  ::close(fd);
  return key;
}

}  // namespace

std::string OAuthEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::vector<Field>> ParseOAuthHeader(std::string_view header) {
  constexpr std::string_view kScheme = "OAuth ";
  if (header.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::vector<Field> fields;
  size_t i = kScheme.size();
  while (i < header.size()) {
    while (i < header.size() && (header[i] == ' ' || header[i] == ',')) ++i;
    if (i >= header.size()) break;
    size_t eq = header.find('=', i);
    if (eq == std::string_view::npos || eq + 1 >= header.size() || header[eq + 1] != '"') return std::nullopt;
    size_t close = header.find('"', eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    auto name = Decode(header.substr(i, eq - i));
    auto value = Decode(header.substr(eq + 2, close - eq - 2));
    if (!name || !value || name->empty()) return std::nullopt;
    fields.push_back({*name, *value});
    i = close + 1;
  }
  return fields;
}

std::string OAuthBaseString(std::string_view method, std::string_view url, const std::vector<Field>& parameters) {
  std::vector<std::pair<std::string, std::string>> encoded;
  for (const Field& f : parameters) encoded.emplace_back(OAuthEncode(f.name), OAuthEncode(f.value));
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) {
    if (!normalized.empty()) normalized += '&';
    normalized += name;
    normalized += '=';
    normalized += value;
  }
  std::string base(method);
  base += '&';
  base += OAuthEncode(url);
  base += '&';
  base += OAuthEncode(normalized);
  return base;
}

std::string OAuthHmacSha1(std::string_view key, std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
           text.size(), digest, &length) == nullptr) {
    throw std::runtime_error("HMAC-SHA1 failed");
  }
  std::string out(4 * ((length + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(length));
  out.resize(static_cast<size_t>(written));
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string AccessTokenSecretFor(std::string_view serverKey, std::string_view token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::string message = "access-token-secret:" + std::string(token);
  if (HMAC(EVP_sha1(), serverKey.data(), static_cast<int>(serverKey.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length) == nullptr) {
    throw std::runtime_error("HMAC-SHA1 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

std::string LoadOrMakeServerKey(Database& db) {
  std::string file;
  {
    auto st = db.Prepare("SELECT file FROM pragma_database_list WHERE name = 'main'");
    if (st->Step()) file = st->Text(0);
  }
  if (file.empty()) return RandomHex(kKeyBytes);
  // One key per database: servers on other databases in the same folder keep their own.
  const std::filesystem::path path = file + kKeyFileSuffix;
  std::string key = ReadKeyFile(path);
  if (!key.empty()) return key;
  // Written in full under a name of its own, then linked into place, so that a server
  // starting at the same moment sees either no key or the whole key.
  key = RandomHex(kKeyBytes);
  const std::filesystem::path temp = path.string() + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("the social token key file cannot be made: " + temp.string());
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = ok && ::link(temp.c_str(), path.c_str()) == 0;
  const int linkError = errno;
  ::unlink(temp.c_str());
  if (linked) return key;
  if (ok && linkError == EEXIST) {
    key = ReadKeyFile(path);
    if (!key.empty()) return key;
  }
  throw std::runtime_error("the social token key file cannot be written: " + path.string());
}

}  // namespace devserver
