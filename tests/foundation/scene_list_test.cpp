#include "foundation/scene_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

std::vector<std::string> Names(const std::vector<engine::SceneEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(SceneListTest, EveryMemberSitsAtItsBuildIndexThenTheNamedOnlyScenes) {
  const std::vector<engine::SceneEntry> entries = SceneList().Entries();
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"Main", "Title", "Game", "StageSelect", "CreateWorldData",
                                                       "TwitterSample"}));
  for (SceneName scene : {SceneName::Main, SceneName::Title, SceneName::Game, SceneName::StageSelect}) {
    EXPECT_EQ(entries[static_cast<std::size_t>(scene)].name, ToString(scene));
  }
  // A scene nobody built yet still loads, empty.
  for (const auto& e : entries) {
    ASSERT_TRUE(e.build) << e.name;
    e.build();
  }
}

TEST(SceneListTest, BuildersGoToTheirScenesAndALaterOneReplacesAnEarlier) {
  std::string built;
  SceneList list;
  list.Set(SceneName::Game, [&] { built += "old-game "; })
      .Set(SceneName::Title, [&] { built += "title "; })
      .Set(SceneName::Game, [&] { built += "game "; })
      .Set(SceneList::CreateWorldData, [&] { built += "world "; });
  for (const auto& e : list.Entries()) e.build();
  EXPECT_EQ(built, "title game world ");
}

TEST(SceneListTest, EndAtCutsTheListAfterThatScene) {
  const std::vector<std::pair<SceneName, std::vector<std::string>>> cases{
      {SceneName::Main, {"Main"}},
      {SceneName::Game, {"Main", "Title", "Game"}},
      {SceneName::StageSelect, {"Main", "Title", "Game", "StageSelect"}},
  };
  for (const auto& [last, expected] : cases) {
    EXPECT_EQ(Names(SceneList().EndAt(last).Entries()), expected) << ToString(last);
  }
}

TEST(SceneListTest, ANameOrValueOutsideTheBuildIsLoggedAndAddsNothing) {
  engine::LogCapture logs;
  bool built = false;
  SceneList list;
  list.Set("Samples", [&] { built = true; }).Set(static_cast<SceneName>(42), [&] { built = true; });
  const std::vector<engine::SceneEntry> entries = list.Entries();
  EXPECT_EQ(entries.size(), SceneList::ExtraScenes().size() + 4u);
  for (const auto& e : entries) e.build();
  EXPECT_FALSE(built);
  EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "\"Samples\" is no scene of the build"));
  EXPECT_TRUE(logs.Contains(engine::LogLevel::Error, "scene 42 is no scene of the build"));
}

}  // namespace
