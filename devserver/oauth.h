#pragma once
// The stand-in social network's side of OAuth 1.0a (RFC 5849, HMAC-SHA1): it rebuilds the
// signature of every signed request from the raw request, on its own, and compares it with
// the one the client sent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/database.h"
#include "devserver/form.h"

namespace devserver {

// RFC 3986 unreserved characters stay, every other byte is %XX with upper-case digits.
std::string OAuthEncode(std::string_view text);

// The name/value pairs of an "OAuth ..." Authorization header, values decoded; nothing
// when the header is not of that form.
std::optional<std::vector<Field>> ParseOAuthHeader(std::string_view header);

// The base string from the method, the address the client called (scheme, host with the
// port, path) and every signed parameter (header ones without the signature and realm,
// and the body's fields).
std::string OAuthBaseString(std::string_view method, std::string_view url, const std::vector<Field>& parameters);

// Base64 of HMAC-SHA1 over `text` with `key`.
std::string OAuthHmacSha1(std::string_view key, std::string_view text);

// Constant-time equality of two texts (false when the lengths differ).
bool SameText(std::string_view a, std::string_view b);

// The token secret that belongs to an access token: derived from the token with the
// server's own key, so that no secret needs to be kept readable in the database.
std::string AccessTokenSecretFor(std::string_view serverKey, std::string_view token);

// The server's key, kept in a file of its own (mode 0600) named after the database; a database
// in memory gets a key for this run only. Throws std::runtime_error when it cannot be had.
std::string LoadOrMakeServerKey(Database& db);

}  // namespace devserver
