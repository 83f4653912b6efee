#pragma once
// The scenes of the build. A member's value is the scene's build index and its name text is
// the scene's name, so the spelling of each member is the name the build list uses.

#include <optional>
#include <string>
#include <string_view>

enum class SceneName : int {
  Main = 0,
  Title = 1,
  Game = 2,
  StageSelect = 3,
};

// "Main", "Title", "Game", "StageSelect"; the empty text for a value that is no member.
std::string ToString(SceneName scene);
// The member whose name text is `name`; none for any other text.
std::optional<SceneName> SceneNameFromString(std::string_view name);
