#include "foundation/scene_name.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<SceneName, std::string_view>, 4> kNames{{
    {SceneName::Main, "Main"},
    {SceneName::Title, "Title"},
    {SceneName::Game, "Game"},
    {SceneName::StageSelect, "StageSelect"},
}};
}  // namespace

std::string ToString(SceneName scene) {
  for (const auto& [value, name] : kNames) {
    if (value == scene) return std::string(name);
  }
  return {};
}

std::optional<SceneName> SceneNameFromString(std::string_view name) {
  for (const auto& [value, text] : kNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}
