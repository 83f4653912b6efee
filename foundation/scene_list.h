#pragma once
// The game's build list, kept in one place: a scene per SceneName member at its build index,
// then the scenes reached by name only. The app hands in every builder, a test those it
// exercises; a scene without a builder loads empty, so no index or name ever shifts.
//
//   SceneList().Set(SceneName::Game, BuildGameScene).Install();

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.h"
#include "foundation/scene_name.h"

class SceneList final {
 public:
  using Builder = std::function<void()>;

  // The scenes after the SceneName members, in build order.
  static constexpr std::string_view CreateWorldData = "CreateWorldData";
  static constexpr std::string_view TwitterSample = "TwitterSample";
  static const std::vector<std::string_view>& ExtraScenes();

  // Sets the builder of a scene; a later call for the same scene replaces it.
  SceneList& Set(SceneName scene, Builder build);
  // For the scenes after the members; a name that is no extra scene is logged and ignored.
  SceneList& Set(std::string_view extraScene, Builder build);
  // Ends the list at `last` (a build without the later scenes).
  SceneList& EndAt(SceneName last);

  std::vector<engine::SceneEntry> Entries() const;
  // Makes this the engine's build list.
  void Install() const;

 private:
  std::vector<std::pair<std::string, Builder>> builders_;
  std::optional<SceneName> last_;
};
