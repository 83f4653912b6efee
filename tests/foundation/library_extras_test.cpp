#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/ad_main_sample.h"
#include "foundation/scene_list.h"
#include "foundation/scene_object_extensions.h"
#include "foundation/uni_fps_counter.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Ovrix::SceneObjectExtensions;

void ExpectVector(Vector3 got, Vector3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// ---- SceneObjectExtensions::Clone ----------------------------------------------------------

struct CloneCase {
  const char* name;
  bool sourceActive;
  std::optional<bool> active;
  bool copyActive;
};

class CloneInPlace : public ::testing::TestWithParam<CloneCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(CloneInPlace, CopiesNameLocalPoseAndParentAndSetsActiveOnlyWhenAsked) {
  const CloneCase& c = GetParam();
  GameObject* holder = GameObject::Create("Holder");
  holder->transform().position({100, 0, 0});
  GameObject* source = GameObject::Create("Star", &holder->transform());
  source->transform().localPosition({1, 2, 3});
  source->transform().localScale({2, 2, 1});
  source->transform().localEulerAngles({0, 0, 30});
  source->SetActive(c.sourceActive);

  GameObject* copy = SceneObjectExtensions::Clone(source, c.active);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->name(), "Star");
  EXPECT_EQ(copy->transform().parent(), &holder->transform());
  ExpectVector(copy->transform().localPosition(), {1, 2, 3});
  ExpectVector(copy->transform().localScale(), {2, 2, 1});
  EXPECT_NEAR(copy->transform().localEulerAngles().z, 30, 1e-3f);
  EXPECT_EQ(copy->activeSelf(), c.copyActive);
}

INSTANTIATE_TEST_SUITE_P(Actives, CloneInPlace,
                         ::testing::Values(CloneCase{"KeepsActive", true, std::nullopt, true},
                                           CloneCase{"KeepsInactive", false, std::nullopt, false},
                                           CloneCase{"Activates", false, true, true},
                                           CloneCase{"Deactivates", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CloneUnder, AGivenParentTakesTheCopyWithTheSourcesLocalValues) {
  engine::testing::Runner run;
  GameObject* source = GameObject::Create("Cell");
  source->transform().position({5, 6, 0});
  GameObject* other = GameObject::Create("Other");
  other->transform().position({-10, 0, 0});
  auto* renderer = source->AddComponent<engine::SpriteRenderer>();
  (void)renderer;

  auto* copy = SceneObjectExtensions::Clone<engine::SpriteRenderer>(source, std::nullopt, &other->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform().parent(), &other->transform());
  ExpectVector(copy->transform().localPosition(), {5, 6, 0});
  ExpectVector(copy->transform().position(), {-5, 6, 0});

  EXPECT_EQ(SceneObjectExtensions::Clone(nullptr), nullptr);
  EXPECT_EQ(SceneObjectExtensions::Clone<engine::SpriteRenderer>(nullptr), nullptr);
  EXPECT_EQ(SceneObjectExtensions::Clone<engine::Image>(source), nullptr) << "a copy without that component";
}

// ---- SceneObjectExtensions::Destroy --------------------------------------------------------

struct DestroyCase {
  float delay;
  float aliveAfter;  // seconds at which it still exists
  float goneAfter;   // seconds by which it is gone
};

class TakeDown : public ::testing::TestWithParam<DestroyCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(TakeDown, HidesDetachesAndShrinksAtOnceAndDestroysAfterTheDelay) {
  GameObject* parent = GameObject::Create("Board");
  GameObject* go = GameObject::Create("Bubble", &parent->transform());
  go->transform().localPosition({3, 4, 0});
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  renderer->sprite(engine::Sprite::Load("demo/bubble"));
  engine::Ref<GameObject> ref(go);

  SceneObjectExtensions::Destroy(go, GetParam().delay);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->name(), SceneObjectExtensions::DestroyedName);
  EXPECT_EQ(go->transform().parent(), nullptr);
  ExpectVector(go->transform().localScale(), {0, 0, 0});
  ExpectVector(go->transform().localPosition(), {0, 0, 0});
  EXPECT_EQ(renderer->sprite(), nullptr);
  EXPECT_EQ(parent->transform().childCount(), 0);

  if (GetParam().aliveAfter > 0) {
    run.StepSeconds(GetParam().aliveAfter);
    EXPECT_TRUE(ref) << "waits for its delay";
  }
  run.StepSeconds(GetParam().goneAfter);
  EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Delays, TakeDown,
                         ::testing::Values(DestroyCase{0, 0, 0.02f}, DestroyCase{0.5f, 0.3f, 0.3f}));

TEST(TakeDownNothing, AMissingObjectIsIgnored) {
  engine::testing::Runner run;
  EXPECT_NO_THROW(SceneObjectExtensions::Destroy(nullptr));
  EXPECT_NO_THROW(SceneObjectExtensions::Destroy(nullptr, 1));
}

// ---- SceneObjectExtensions::CreateFromResources ------------------------------------------

TEST(FromResources, MakesARegisteredPrefabAndLogsAMissingOne) {
  engine::testing::Runner run;
  engine::Prefabs::Register("Test/Sparkle", [](engine::Transform* parent) {
    GameObject* go = GameObject::Create("Sparkle", parent);
    go->AddComponent<engine::SpriteRenderer>();
    return go;
  });
  GameObject* made = SceneObjectExtensions::CreateFromResources("Test/Sparkle");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetComponent<engine::SpriteRenderer>(), nullptr);

  engine::LogCapture log;
  EXPECT_EQ(SceneObjectExtensions::CreateFromResources("Test/NoSuchPrefab"), nullptr);
  EXPECT_GT(log.Count(engine::LogLevel::Error), 0);
}

// ---- UniFPSCounter -----------------------------------------------------------------------

struct ScreenCase {
  int width, height;
  engine::IRectPx box;
  int fontSize;
};

class FpsReadoutSize : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(FpsReadoutSize, BoxAndFontFollowTheLongerScreenSide) {
  const ScreenCase& c = GetParam();
  engine::testing::Runner run({.screen_width = c.width, .screen_height = c.height});
  auto* fps = GameObject::Create("FPS")->AddComponent<UniFPSCounter>();
  EXPECT_EQ(fps->screenLongSide, std::max(c.width, c.height));
  EXPECT_EQ(fps->boxRect, c.box);
  EXPECT_EQ(fps->style.fontSize, c.fontSize);

  // The drawing pass puts the box at that place, above everything else.
  const engine::DrawList& frame = engine::RenderSystem::Current()->BuildFrame();
  bool box_drawn = false;
  bool label_on_box = false;
  for (const auto& cmd : frame.commands) {
    if (cmd.kind == engine::DrawCommand::Kind::Fill &&
        cmd.dst == engine::FRectPx{static_cast<float>(c.box.x), static_cast<float>(c.box.y),
                                   static_cast<float>(c.box.w), static_cast<float>(c.box.h)}) {
      box_drawn = true;
    } else if (box_drawn && cmd.kind == engine::DrawCommand::Kind::Texture) {
      label_on_box = cmd.dst.x >= static_cast<float>(c.box.x) && cmd.dst.y >= static_cast<float>(c.box.y);
    }
  }
  EXPECT_TRUE(box_drawn);
  EXPECT_TRUE(label_on_box) << "the readout's text follows its box";
}

TEST(FpsReadoutPlace, InsideAnotherObjectItLivesWithThatObject) {
  engine::testing::Runner run;
  run.SetScenes(SceneList().EndAt(SceneName::Main).Entries());
  run.LoadScene("Main");
  engine::LogCapture log;
  GameObject* overlay = GameObject::Create("Overlay");
  GameObject::Create("FPS", &overlay->transform())->AddComponent<UniFPSCounter>();
  EXPECT_EQ(overlay->scene(), 0) << "the readout does not decide its parent's fate";
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FpsReadoutSize,
                         ::testing::Values(ScreenCase{1080, 1920, {1, 1, 192, 64}, 52},
                                           ScreenCase{1920, 1080, {1, 1, 192, 64}, 52},
                                           ScreenCase{720, 1280, {1, 1, 128, 42}, 34},
                                           ScreenCase{100, 100, {1, 1, 10, 3}, 2}));

struct RateCase {
  int frames;
  float seconds;
  double rate;
  const char* label;
};

class FpsRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(FpsRate, OneDecimalHalvesAwayFromZeroInItsShortestForm) {
  const RateCase& c = GetParam();
  const double rate = UniFPSCounter::Rate(c.frames, c.seconds);
  EXPECT_DOUBLE_EQ(rate, c.rate);
  UniFPSCounter counter;
  counter.frameRate = rate;
  EXPECT_EQ(counter.Label(), c.label);
}

INSTANTIATE_TEST_SUITE_P(Readings, FpsRate,
                         ::testing::Values(RateCase{30, 0.5f, 60, " 60fps"}, RateCase{17, 0.51f, 33.3, " 33.3fps"},
                                           RateCase{1, 0.8f, 1.3, " 1.3fps"}, RateCase{1, 0.6f, 1.7, " 1.7fps"},
                                           RateCase{0, 0.6f, 0, " 0fps"}));

TEST(FpsReadout, RefreshesTwiceASecondInRealTimeAndSurvivesSceneChanges) {
  engine::testing::Runner run({.frame_step = 0.03f});
  run.SetScenes(SceneList()
                    .Set(SceneName::Main, [] { GameObject::Create("FPS")->AddComponent<UniFPSCounter>(); })
                    .EndAt(SceneName::Title)
                    .Entries());
  run.LoadScene("Main");
  auto* fps = engine::FindObjectOfType<UniFPSCounter>();
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->gameObject().scene(), -1);
  // A paused game still shows its frame rate.
  engine::Time::timeScale(0);
  run.Step(16);
  EXPECT_EQ(fps->frameRate, 0) << "0.48 s is not yet a reading";
  run.Step();
  EXPECT_DOUBLE_EQ(fps->frameRate, 33.3);
  EXPECT_EQ(fps->frameCount, 0);
  EXPECT_EQ(fps->elapsedTime, 0);
  engine::Time::timeScale(1);
  run.LoadScene("Title");
  run.Step();
  EXPECT_EQ(engine::FindObjectOfType<UniFPSCounter>(), fps);
}

// ---- AdMainSample ------------------------------------------------------------------------

TEST(AdSample, RefreshPutsTheLatestMessageOnTopAndSwitchFlips) {
  engine::testing::Runner run;
  GameObject* go = GameObject::Create("Sample");
  auto* log = go->AddComponent<engine::Text>();
  log->text("older");
  AdCasualSample sample;
  sample.Start();
  int updates = 0;
  sample._update = [&] { ++updates; };
  sample._temp = "loaded";
  sample.Update();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(log->text(), "older") << "without a log the message waits";
  EXPECT_EQ(sample._temp, "loaded");
  sample._log = log;
  sample.Update();
  EXPECT_EQ(log->text(), "loaded\nolder");
  EXPECT_TRUE(sample._temp.empty());
  sample.Update();
  EXPECT_EQ(log->text(), "loaded\nolder") << "nothing new, nothing added";

  GameObject* panel = GameObject::Create("Panel");
  sample.SwitchActive(panel);
  EXPECT_FALSE(panel->activeSelf());
  sample.SwitchActive(panel);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_NO_THROW(sample.SwitchActive(nullptr));

  GameObject* spinner = GameObject::Create("Spinner");
  sample._image = spinner->AddComponent<engine::Image>();
  sample.Loading();
  sample.Loading();
  EXPECT_NEAR(spinner->transform().localEulerAngles().z, 4, 1e-3f);
}

}  // namespace
