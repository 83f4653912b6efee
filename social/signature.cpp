#include "social/signature.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "engine/net/encoding.h"

namespace Ovrix::Twitter {
namespace {

constexpr const char* kRealm = "Twitter API";

// One generator for the whole run, seeded once from the system's random source. Seeding a
// fresh generator from the clock on every call repeats nonces within one clock tick, and
// the server refuses a repeated nonce as a replay.
std::mt19937& NonceGenerator() {
  static std::mt19937 generator = [] {
    std::array<std::uint8_t, 32> bytes{};
    std::array<std::uint32_t, 8> words{};
    if (engine::crypto::RandomBytes(bytes)) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = static_cast<std::uint32_t>(bytes[4 * i]) | static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
      }
    } else {
      std::random_device device;
      for (auto& w : words) w = device();
    }
    std::seed_seq seed(words.begin(), words.end());
    return std::mt19937(seed);
  }();
  return generator;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return s;
}

}  // namespace

Signature::Signature()
    : OAuthParametersToIncludeInHeader{"oauth_version",    "oauth_nonce",        "oauth_timestamp",
                                       "oauth_signature_method", "oauth_consumer_key", "oauth_token",
                                       "oauth_verifier"},
      SecretParameters{"oauth_consumer_secret", "oauth_token_secret", "oauth_signature"} {}

std::string Signature::GetHeaderWithAccessToken(const std::string& httpRequestType, const std::string& apiURL,
                                                const std::string& consumerKey, const std::string& consumerSecret,
                                                const std::string& oauthToken,
                                                const std::string& oauthTokenSecret, ParameterMap& parameters) {
  AddDefaultOAuthParams(parameters, consumerKey, consumerSecret);
  parameters.Add("oauth_token", oauthToken);
  parameters.Add("oauth_token_secret", oauthTokenSecret);
  return GetFinalOAuthHeader(httpRequestType, apiURL, parameters);
}

void Signature::AddDefaultOAuthParams(ParameterMap& parameters, const std::string& consumerKey,
                                      const std::string& consumerSecret) {
  parameters.Add("oauth_version", "1.0");
  parameters.Add("oauth_nonce", GenerateNonce());
  parameters.Add("oauth_timestamp", GenerateTimeStamp());
  parameters.Add("oauth_signature_method", "HMAC-SHA1");
  parameters.Add("oauth_consumer_key", consumerKey);
  parameters.Add("oauth_consumer_secret", consumerSecret);
}

std::string Signature::GetFinalOAuthHeader(const std::string& HTTPRequestType, const std::string& URL,
                                           ParameterMap& parameters) {
  std::string signature = GenerateSignature(HTTPRequestType, URL, parameters);
  parameters.Add("oauth_signature", signature);

  std::vector<std::pair<std::string, std::string>> included;
  for (const auto& [name, value] : parameters) {
    if (std::find(OAuthParametersToIncludeInHeader.begin(), OAuthParametersToIncludeInHeader.end(), name) !=
        OAuthParametersToIncludeInHeader.end()) {
      included.emplace_back(name, UrlEncode(value));
    }
  }
  std::sort(included.begin(), included.end());
  std::string header = std::string("OAuth realm=\"") + kRealm + "\"";
  for (const auto& [name, encoded] : included) {
    header += ',';
    header += UrlEncode(name);
    header += "=\"";
    header += encoded;
    header += '"';
  }
  header += ",oauth_signature=\"";
  header += UrlEncode(signature);
  header += '"';
  return header;
}

std::string Signature::BaseString(const std::string& httpMethod, const std::string& url,
                                  const ParameterMap& parameters) {
  std::vector<ParameterMap::Entry> pairs;
  for (const auto& entry : parameters) {
    if (std::find(SecretParameters.begin(), SecretParameters.end(), entry.first) == SecretParameters.end()) {
      pairs.push_back(entry);
    }
  }
  std::string base = httpMethod;
  base += '&';
  base += UrlEncode(NormalizeUrl(url));
  base += '&';
  base += UrlEncode(pairs);
  return base;
}

std::string Signature::SigningKey(const ParameterMap& parameters) {
  const std::string* consumerSecret = parameters.Find("oauth_consumer_secret");
  const std::string* tokenSecret = parameters.Find("oauth_token_secret");
  std::string key = UrlEncode(consumerSecret ? *consumerSecret : std::string());
  key += '&';
  if (tokenSecret) key += UrlEncode(*tokenSecret);
  return key;
}

std::string Signature::GenerateSignature(const std::string& httpMethod, const std::string& url,
                                         const ParameterMap& parameters) {
  engine::Bytes digest = engine::crypto::HmacSha1(SigningKey(parameters), BaseString(httpMethod, url, parameters));
  return engine::Base64Encode(digest);
}

std::string Signature::TimeStampOf(double secondsSinceEpoch) {
  // nearbyint follows the rounding mode, whose default sends an exact half to the even side.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double whole = std::nearbyint(secondsSinceEpoch);
  std::fesetround(previous);
  return std::to_string(static_cast<long long>(whole));
}

std::string Signature::GenerateTimeStamp() {
  auto since = engine::Clock::Now().time_since_epoch();
  double seconds = std::chrono::duration<double>(since).count();
  return TimeStampOf(seconds);
}

std::string Signature::NonceText(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value <= 0) return "0";
  char buffer[8];
  int n = 0;
  auto v = static_cast<unsigned>(value);
  while (v != 0) {
    buffer[n++] = kDigits[v & 0xF];
    v >>= 4;
  }
  std::string out;
  while (n > 0) out.push_back(buffer[--n]);
  return out;
}

std::string Signature::GenerateNonce() {
  std::uniform_int_distribution<int> draw(kNonceMin, kNonceEnd - 1);
  return NonceText(draw(NonceGenerator()));
}

std::string Signature::NormalizeUrl(const std::string& url) {
  const std::size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0) throw std::invalid_argument("Invalid URI: the address is not absolute: " + url);
  std::string scheme = Lower(url.substr(0, sep));
  for (char c : scheme) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
      throw std::invalid_argument("Invalid URI: the scheme could not be read: " + url);
    }
  }
  const std::size_t authorityStart = sep + 3;
  const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  std::string authority = url.substr(authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                                         : authorityEnd - authorityStart);
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host = authority;
  std::string portText;
  if (auto colon = authority.rfind(':'); colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    host = authority.substr(0, colon);
    portText = authority.substr(colon + 1);
  }
  if (host.empty()) throw std::invalid_argument("Invalid URI: the hostname could not be parsed: " + url);
  int port = -1;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      throw std::invalid_argument("Invalid URI: Invalid port specified: " + url);
    }
    port = std::stoi(portText);
    if (port > 65535) throw std::invalid_argument("Invalid URI: Invalid port specified: " + url);
  }
  std::string path;
  if (authorityEnd != std::string::npos && url[authorityEnd] == '/') {
    const std::size_t pathEnd = url.find_first_of("?#", authorityEnd);
    path = url.substr(authorityEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
  }
  if (path.empty()) path.push_back('/');

  std::string out = scheme;
  out += "://";
  out += Lower(host);
  const bool defaultPort = port < 0 || (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
  if (!defaultPort) {
    out += ':';
    out += std::to_string(port);
  }
  return out + path;
}

std::string Signature::UrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string Signature::UrlEncode(const std::vector<ParameterMap::Entry>& parameters) {
  // Sorted by the encoded name, then the encoded value, byte for byte (RFC 5849 3.4.1.3.2).
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(parameters.size());
  for (const auto& [name, value] : parameters) encoded.emplace_back(UrlEncode(name), UrlEncode(value));
  std::sort(encoded.begin(), encoded.end());
  std::string joined;
  for (const auto& [name, value] : encoded) {
    if (!joined.empty()) joined += '&';
    joined += name;
    joined += '=';
    joined += value;
  }
  return UrlEncode(joined);
}

}  // namespace Ovrix::Twitter
