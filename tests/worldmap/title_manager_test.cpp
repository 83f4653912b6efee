#include "worldmap/title_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/recording_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/runner.h"
#include "foundation/debug_mode.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog.h"
#include "foundation/game_statics.h"
#include "foundation/save_data.h"
#include "foundation/scene_list.h"
#include "foundation/sound_manager.h"
#include "worldmap/title_scene.h"

namespace {

using engine::GameObject;

class TitleScene : public ::testing::Test {
 protected:
  explicit TitleScene(engine::testing::RunnerOptions options = {}) : run(options) {
    // The game's statics outlive a run.
    GameStatics::ResetAll();
    SetDebugModeSource(nullptr);
    run.SetScenes(SceneList().Set(SceneName::Title, BuildTitleScene).Entries());
  }

  // Loads the title and runs its first frame (the manager's start).
  void Open() {
    run.LoadScene(ToString(SceneName::Title));
    run.Step();
    dialog = GameObject::Find("GameEscapeDialog");
    if (dialog == nullptr) {
      // Inactive objects are not found by name; reach it through the manager.
      if (auto* manager = engine::FindObjectOfType<TitleManager>()) dialog = manager->GameEscapeDialog.get();
    }
  }

  engine::testing::Runner run;
  GameObject* dialog = nullptr;
};

TEST_F(TitleScene, EachBackKeyShowsThenHidesTheExitDialog) {
  Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->activeSelf()) << "the dialog waits for the back key";
  for (bool shown : {true, false, true, false}) {
    run.input().BackKey();
    run.Step(2);
    EXPECT_EQ(dialog->activeSelf(), shown);
  }
}

TEST_F(TitleScene, AFrameWithoutTheBackKeyLeavesTheDialogAsItIs) {
  Open();
  run.input().BackKey();
  run.Step();
  ASSERT_TRUE(dialog->activeSelf());
  run.Step(30);
  EXPECT_TRUE(dialog->activeSelf()) << "only the back key closes it";
}

TEST_F(TitleScene, StartsTheMapMusic) {
  Open();
  EXPECT_EQ(SoundManager::NowBgmName, "BGM_StageSelect");
}

TEST_F(TitleScene, ALoadedTitleAgainAddsItsHandlerToItsOwnDispatcherOnly) {
  Open();
  run.LoadScene(ToString(SceneName::Title));
  run.Step();
  auto* escape = EscapeManager::instance.get();
  ASSERT_NE(escape, nullptr);
  EXPECT_EQ(escape->escapeAction.size(), 1u) << "a new scene's dispatcher starts empty";
}

struct ProgressCase {
  int stored;  // -1: nothing stored
  int after;
};

class TitleProgress : public TitleScene, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(TitleProgress, MarksReachingTheTitleOnlyOnce) {
  if (GetParam().stored >= 0) SaveData::OutProgress(GetParam().stored);
  Open();
  EXPECT_EQ(SaveData::OutProgress(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Markers, TitleProgress,
                         ::testing::Values(ProgressCase{-1, 1}, ProgressCase{0, 1}, ProgressCase{1, 1},
                                           ProgressCase{4, 4}));

// The manager alone, with the pieces of its scene set by hand.
class TitleManagerAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    GameStatics::ResetAll();
    run.SetScenes(SceneList().Entries());
    run.LoadScene(ToString(SceneName::Title));
  }
  void TearDown() override { SetDebugModeSource(nullptr); }
  engine::testing::Runner run;
};

TEST_F(TitleManagerAlone, ShowsTheDebugControlsOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    SetDebugModeSource([debug] { return debug; });
    GameObject* controls = GameObject::Create("Debug");
    controls->SetActive(!debug);
    auto* manager = GameObject::Create("TitleManager")->AddComponent<TitleManager>();
    manager->debugObject = controls;
    run.Step();
    EXPECT_EQ(controls->activeSelf(), debug);
  }
}

TEST_F(TitleManagerAlone, WithoutADispatcherItLogsAndStillStarts) {
  engine::LogCapture log;
  GameObject* dialog = GameObject::Create("Dialog");
  dialog->SetActive(false);
  GameObject::Create("TitleManager")->AddComponent<TitleManager>()->GameEscapeDialog = dialog;
  run.Step();
  EXPECT_TRUE(log.Contains("no EscapeManager"));
  EXPECT_EQ(SoundManager::NowBgmName, "BGM_StageSelect");
  run.input().BackKey();
  run.Step();
  EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(TitleManagerAlone, TheHandlerOutlivesAMissingDialogWithoutHarm) {
  GameObject::Create("Escape")->AddComponent<EscapeManager>();
  GameObject* dialog = GameObject::Create("Dialog");
  GameObject::Create("TitleManager")->AddComponent<TitleManager>()->GameEscapeDialog = dialog;
  run.Step();
  engine::Destroy(dialog);
  run.Step();
  run.input().BackKey();
  EXPECT_NO_THROW(run.Step(2));
}

// The title drawn for real, the exit dialog opened by the back key.
class TitleDrawn : public TitleScene {
 protected:
  TitleDrawn() : TitleScene(engine::testing::RunnerOptions{.draw_pixels = true}) {}
};

TEST_F(TitleDrawn, BackKeyOpensTheExitDialogOverTheTitle) {
  Open();
  run.input().BackKey();
  run.StepSeconds(0.8f);
  ASSERT_TRUE(dialog->activeSelf());
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "purrvale_title_exit_dialog.png").string();
  if (!run.Screenshot(path)) GTEST_SKIP() << "no offscreen drawing here";
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
  std::printf("title exit dialog screenshot: %s\n", path.c_str());
}

}  // namespace
