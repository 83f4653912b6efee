#pragma once
// The social network's API endpoints and the request methods that enter a signature.
// The API base address (scheme and host, no path) is a setting of the "SocialApi" text
// asset, so the build points at the local game server and nowhere else.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Ovrix::Twitter {

enum class Api { StatusUpdate = 0, MediaUpload = 1 };

enum class HttpRequestType { Get = 0, Post = 1 };

// "GET" or "POST": the member's name in upper case.
std::string MethodText(HttpRequestType type);

class ApiExtenstions final {
 public:
  ApiExtenstions() = delete;

  static constexpr const char* kAssetName = "SocialApi";

  // Entry 0: the status update, entry 1: the media upload; loaded from the asset on first use.
  static const std::array<std::string, 2>& Value();
  static std::string GetValue(Api api);

  // The base address read from the asset's text ({"apiBase": "..."}); nothing when the
  // text is not such an object.
  static std::optional<std::string> ParseBase(std::string_view text);
  // Replaces the base address for this run (tests point it at their own server); an empty
  // text loads the asset again on the next use.
  static void SetBase(std::string base);
};

}  // namespace Ovrix::Twitter
