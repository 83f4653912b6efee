#pragma once
// The social-posting proxy's reply: the authorisation page and the credentials.

#include <string>

#include "server/json2/json_base.h"

namespace Ovrix::Twitter {

class TwitterJson : public Json2::JsonBase {
 public:
  std::string AuthorizeUri;
  std::string request_token;
  std::string access_token;
  std::string access_token_secret;
  std::string consumerKey;
  std::string consumerSecret;
};

inline void FromJson(const engine::json::Json& j, TwitterJson& out) {
  Json2::FromJson(j, static_cast<Json2::JsonBase&>(out));
  engine::json::Read(j, "AuthorizeUri", out.AuthorizeUri);
  engine::json::Read(j, "request_token", out.request_token);
  engine::json::Read(j, "access_token", out.access_token);
  engine::json::Read(j, "access_token_secret", out.access_token_secret);
  engine::json::Read(j, "consumerKey", out.consumerKey);
  engine::json::Read(j, "consumerSecret", out.consumerSecret);
}

}  // namespace Ovrix::Twitter
