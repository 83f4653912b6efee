#pragma once
// The server's own settings file: general settings rows, promotions, presents and the
// stand-in answers of the social-posting proxy.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct PresentConfig {
  int id = 0;
  int itemId = 0;
  int count = 0;
  std::string title, description, start, end;
};

struct ServerConfig {
  // Rows exactly as the client reads them, every member present.
  nlohmann::ordered_json general = nlohmann::ordered_json::array();
  nlohmann::ordered_json incentives = nlohmann::ordered_json::array();
  std::vector<PresentConfig> presents;
  int rankingListMax = 100;
  int passwordHashIterations = 100000;
  std::string twitterAuthorizeUri;
  std::string twitterConsumerKey;
  std::string twitterConsumerSecret;

  // A broken file is refused as a whole with a message naming the bad entry.
  static std::optional<ServerConfig> Parse(std::string_view text, std::string* error);
  static std::optional<ServerConfig> Load(const std::string& path, std::string* error);
};

}  // namespace devserver
