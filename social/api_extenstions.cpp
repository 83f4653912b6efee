#include "social/api_extenstions.h"

#include <optional>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"
#include "engine/net/json.h"

namespace Ovrix::Twitter {
namespace {

std::optional<std::array<std::string, 2>>& Table() {
  static std::optional<std::array<std::string, 2>> table;
  return table;
}

std::array<std::string, 2> Build(const std::string& base) {
  return {base + "/1.1/statuses/update.json", base + "/1.1/media/upload.json"};
}

}  // namespace

std::string MethodText(HttpRequestType type) { return type == HttpRequestType::Post ? "POST" : "GET"; }

std::optional<std::string> ApiExtenstions::ParseBase(std::string_view text) {
  auto json = engine::json::Parse(text);
  if (!json || !json->is_object()) return std::nullopt;
  std::string base;
  if (!engine::json::Read(*json, "apiBase", base) || base.empty()) return std::nullopt;
  // The endpoints are appended to it, so a trailing slash would double up.
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

const std::array<std::string, 2>& ApiExtenstions::Value() {
  auto& table = Table();
  if (!table) {
    std::string base;
    auto text = engine::Assets::LoadText(kAssetName);
    auto parsed = text ? ParseBase(*text) : std::nullopt;
    if (parsed) {
      base = *parsed;
    } else {
      engine::LogError(std::string("ApiExtenstions: the \"") + kAssetName +
                       "\" asset is missing or has no apiBase; image uploads cannot be sent");
    }
    table = Build(base);
  }
  return *table;
}

std::string ApiExtenstions::GetValue(Api api) {
  const auto& value = Value();
  auto index = static_cast<std::size_t>(api);
  return index < value.size() ? value[index] : std::string();
}

void ApiExtenstions::SetBase(std::string base) {
  if (base.empty()) {
    Table().reset();
    return;
  }
  Table() = Build(base);
}

}  // namespace Ovrix::Twitter
