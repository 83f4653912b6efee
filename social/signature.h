#pragma once
// OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849) for the requests the client sends
// straight to the social network's API. A new Signature signs each request.
//
// Query parameters are not signed: no endpoint the client calls has one, so the base
// string is built from the body's parameters and the OAuth ones alone.

#include <string>
#include <string_view>
#include <vector>

#include "social/parameter_map.h"

namespace Ovrix::Twitter {

class Signature {
 public:
  Signature();
  virtual ~Signature() = default;

  std::vector<std::string> OAuthParametersToIncludeInHeader;
  std::vector<std::string> SecretParameters;

  // Adds the OAuth entries to `parameters` (the caller's map keeps them) and returns the
  // "Authorization" header value. Throws DuplicateParameterError when the map already holds
  // one of them, std::invalid_argument when the address is not absolute.
  virtual std::string GetHeaderWithAccessToken(const std::string& httpRequestType, const std::string& apiURL,
                                               const std::string& consumerKey, const std::string& consumerSecret,
                                               const std::string& oauthToken, const std::string& oauthTokenSecret,
                                               ParameterMap& parameters);
  virtual void AddDefaultOAuthParams(ParameterMap& parameters, const std::string& consumerKey,
                                     const std::string& consumerSecret);
  virtual std::string GetFinalOAuthHeader(const std::string& HTTPRequestType, const std::string& URL,
                                          ParameterMap& parameters);
  virtual std::string GenerateSignature(const std::string& httpMethod, const std::string& url,
                                        const ParameterMap& parameters);
  virtual std::string GenerateTimeStamp();
  virtual std::string GenerateNonce();
  virtual std::string NormalizeUrl(const std::string& url);
  virtual std::string UrlEncode(std::string_view value);
  virtual std::string UrlEncode(const std::vector<ParameterMap::Entry>& parameters);

  // The text that is signed, and the signing key, as GenerateSignature builds them.
  std::string BaseString(const std::string& httpMethod, const std::string& url, const ParameterMap& parameters);
  std::string SigningKey(const ParameterMap& parameters);

  // The decimal time stamp of a moment given in seconds since the epoch: the nearest whole
  // second, an exact half going to the even neighbour.
  static std::string TimeStampOf(double secondsSinceEpoch);
  // The nonce's form: upper-case hex, no prefix, no leading zeros.
  static std::string NonceText(int value);
  static constexpr int kNonceMin = 123400;        // included
  static constexpr int kNonceEnd = 2147483647;    // excluded
};

}  // namespace Ovrix::Twitter
