#include "foundation/scene_list.h"

#include <utility>

#include "engine/core/log.h"

const std::vector<std::string_view>& SceneList::ExtraScenes() {
  static const std::vector<std::string_view> extras{CreateWorldData, TwitterSample};
  return extras;
}

SceneList& SceneList::Set(SceneName scene, Builder build) {
  const std::string name = ToString(scene);
  if (name.empty()) {
    engine::LogError("SceneList: scene " + std::to_string(static_cast<int>(scene)) + " is no scene of the build");
    return *this;
  }
  for (auto& [existing, builder] : builders_) {
    if (existing == name) {
      builder = std::move(build);
      return *this;
    }
  }
  builders_.emplace_back(name, std::move(build));
  return *this;
}

SceneList& SceneList::Set(std::string_view extraScene, Builder build) {
  for (std::string_view extra : ExtraScenes()) {
    if (extra != extraScene) continue;
    for (auto& [existing, builder] : builders_) {
      if (existing == extra) {
        builder = std::move(build);
        return *this;
      }
    }
    builders_.emplace_back(std::string(extra), std::move(build));
    return *this;
  }
  engine::LogError("SceneList: \"" + std::string(extraScene) + "\" is no scene of the build");
  return *this;
}

SceneList& SceneList::EndAt(SceneName last) {
  last_ = last;
  return *this;
}

std::vector<engine::SceneEntry> SceneList::Entries() const {
  std::vector<std::string> names;
  // The members are numbered from 0 without gaps; the first value with no name ends them.
  for (int index = 0;; ++index) {
    const SceneName member = static_cast<SceneName>(index);
    std::string name = ToString(member);
    if (name.empty()) break;
    names.push_back(std::move(name));
    if (last_ && member == *last_) break;
  }
  if (!last_) {
    for (std::string_view extra : ExtraScenes()) names.emplace_back(extra);
  }
  std::vector<engine::SceneEntry> entries;
  for (std::string& name : names) {
    Builder build = [] {};
    for (const auto& [scene, builder] : builders_) {
      if (scene == name && builder) build = builder;
    }
    entries.push_back({std::move(name), std::move(build)});
  }
  return entries;
}

void SceneList::Install() const { engine::SceneManager::SetBuildList(Entries()); }
