// The start-up: the gauge's pace and texts, the step targets, the whole sequence from the
// start-up scene to the title against a server that fails or answers, the single-manager
// rule and the frame-rate display.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/demo_board.h"
#include "foundation/main_manager.h"
#include "foundation/save_data.h"
#include "startup_fixture.h"

namespace {

using startup_test::GameRun;

// A manager and its two gauge widgets, outside any scene: the gauge is plain arithmetic.
struct Gauge {
  Gauge() {
    manager._progressText = &text;
    manager._progressGaugeImage = &image;
  }
  MainManager manager;
  engine::Text text;
  engine::Image image;
};

TEST(MainManagerGaugeTest, ClosesATenthOfTheDistancePlusOnePointPerFrame) {
  Gauge g;
  g.manager.nowMax = 25;
  const std::vector<float> values{3.5f, 6.65f, 9.485f, 12.0365f};
  const std::vector<std::string> texts{"3%", "6%", "9%", "12%"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    g.manager.GaugeCheck();
    EXPECT_FLOAT_EQ(g.manager.nowGaugePercent, values[i]) << "frame " << i + 1;
    EXPECT_EQ(g.text.text(), texts[i]);
    EXPECT_FLOAT_EQ(g.image.fillAmount(), values[i] / 100.0f);
  }
}

struct ReachCase {
  float start, target;
  int frames;
  bool checked;  // the gauge stops for good at 100
};

class MainManagerReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(MainManagerReachTest, ReachesItsTargetInTheExpectedFramesAndNeverPassesIt) {
  const ReachCase& c = GetParam();
  Gauge g;
  g.manager.nowGaugePercent = c.start;
  g.manager.nowMax = c.target;
  int frames = 0;
  while (g.manager.nowGaugePercent < c.target && frames < 1000) {
    g.manager.GaugeCheck();
    ++frames;
    ASSERT_LE(g.manager.nowGaugePercent, c.target);
  }
  EXPECT_EQ(frames, c.frames);
  EXPECT_EQ(g.manager.nowGaugePercent, c.target);
  EXPECT_EQ(g.manager.gaugeChecked, c.checked);
  EXPECT_EQ(g.text.text(), std::to_string(static_cast<int>(c.target)) + "%");
}

INSTANTIATE_TEST_SUITE_P(Spans, MainManagerReachTest,
                         ::testing::Values(ReachCase{0, 25, 12, false}, ReachCase{75, 100, 12, true},
                                           ReachCase{0, 100, 23, true}));

TEST(MainManagerGaugeTest, StaysAtZeroWhileTheTargetIsZero) {
  Gauge g;
  for (int i = 0; i < 5; ++i) g.manager.GaugeCheck();
  EXPECT_EQ(g.manager.nowGaugePercent, 0);
  EXPECT_EQ(g.text.text(), "0%");
}

TEST(MainManagerGaugeTest, CompletionWritesHundredForOneFrameThenTheGaugeOwnPercentage) {
  Gauge g;
  g.manager.nowGaugePercent = 75;
  g.manager.OnInitializeProgress(4, 4);
  g.manager.OnInitializeCompleted();
  EXPECT_EQ(g.text.text(), "100%");
  g.manager.GaugeCheck();
  EXPECT_EQ(g.text.text(), "78%");
  EXPECT_FALSE(g.manager.gaugeChecked);
}

TEST(MainManagerGaugeTest, StopsForGoodOnceAtHundred) {
  Gauge g;
  g.manager.nowGaugePercent = 99.5f;
  g.manager.nowMax = 100;
  g.manager.GaugeCheck();
  ASSERT_TRUE(g.manager.gaugeChecked);
  g.text.text("kept");
  g.manager.nowMax = 0;
  g.manager.GaugeCheck();
  EXPECT_EQ(g.manager.nowGaugePercent, 100);
  EXPECT_EQ(g.text.text(), "kept");
}

TEST(MainManagerGaugeTest, StepTargetsAreStepsOverStepsInSinglePrecision) {
  MainManager m;
  const std::vector<std::pair<std::pair<int, int>, float>> cases{
      {{0, 4}, 0}, {{1, 4}, 25}, {{2, 4}, 50}, {{3, 4}, 75}, {{4, 4}, 100}, {{1, 1}, 100},
      {{1, 3}, 1.0f / 3.0f * 100.0f}};
  for (const auto& [args, expected] : cases) {
    m.OnInitializeProgress(args.first, args.second);
    EXPECT_EQ(m.nowMax, expected) << args.first << "/" << args.second;
  }
}

TEST(MainManagerStepsTest, RunsTheStepsHandedInAndNoneWithoutThem) {
  MainManager m;
  EXPECT_FALSE(m.GetInitializeProcess().has_value());
  // No steps at all is "none", never an empty list: the gauge's target would be 0/0.
  MainManager::SetInitializeSteps([](MainManager&) { return std::vector<MainManagerBase::StepFactory>{}; });
  EXPECT_FALSE(m.GetInitializeProcess().has_value());
  GameSetup::InstallSeams();
  auto steps = m.GetInitializeProcess();
  MainManager::SetInitializeSteps(nullptr);
  SetDebugModeSource(nullptr);
  ASSERT_TRUE(steps.has_value());
  EXPECT_EQ(steps->size(), 4u);
}

// ---- the whole start-up ------------------------------------------------------------------

TEST(MainManagerStartupTest, TitleChangeStartsATenthOfASecondAfterTheGaugeFirstShowsHundred) {
  GameRun g(startup_test::DeadServer());
  g.run.LoadScene(0);
  float at_hundred = -1, at_change = -1;
  for (int i = 0; i < 600 && at_change < 0; ++i) {
    g.run.Step();
    MainManager* m = MainManager::Instance.get();
    ASSERT_NE(m, nullptr);
    if (at_hundred < 0 && m->nowGaugePercent >= 100) at_hundred = engine::Time::time();
    if (GameRun::ChangeRunning()) at_change = engine::Time::time();
  }
  ASSERT_GE(at_hundred, 0);
  ASSERT_GE(at_change, 0);
  EXPECT_GE(at_change - at_hundred, 0.1f - 1e-4f);
  EXPECT_LT(at_change - at_hundred, 0.1f + g.run.frameStep() + 1e-4f);
  ASSERT_TRUE(g.run.StepUntil(120, [] { return GameRun::ActiveScene() == "Title"; }));
}

struct ReplyCase {
  const char* label;
  const char* body;  // null: nothing listens
};

class MainManagerSettingsReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(MainManagerSettingsReplyTest, AnyEndOfTheSettingsRequestLetsTheTitleOpen) {
  const ReplyCase& c = GetParam();
  std::unique_ptr<startup_test::FixedReplyServer> server;
  std::string base = startup_test::DeadServer();
  if (c.body != nullptr) {
    server = std::make_unique<startup_test::FixedReplyServer>(c.body);
    base = "http://127.0.0.1:" + std::to_string(server->port());
  }
  GameRun g(base);
  g.run.LoadScene(0);
  ASSERT_TRUE(g.run.StepUntil(1200, [] { return GameRun::ActiveScene() == "Title"; }));
  EXPECT_TRUE(GeneralController::GeneralChecked);
  ASSERT_NE(MainManager::Instance.get(), nullptr);
  EXPECT_TRUE(MainManager::Instance->gaugeChecked);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MainManagerSettingsReplyTest,
    ::testing::Values(ReplyCase{"NoServer", nullptr}, ReplyCase{"Unreadable", "<html>oops</html>"},
                      ReplyCase{"EmptyList", R"({"eof":true,"error":"","generalList":[]})"},
                      ReplyCase{"WithSettings",
                                R"({"eof":true,"error":"","generalList":[{"id":4,"active":true,"int1":1,)"
                                R"("string1":"A","string2":"https://example.com","string3":"A"}]})"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MainManagerStartupTest, ManagerAndOverlaySurviveIntoTheTitleWithTheLanguageApplied) {
  GameRun g(startup_test::DeadServer());
  SaveData::IsRegister(7);
  g.run.LoadScene(0);
  g.run.Step();
  EXPECT_EQ(SaveData::IsRegister(), 0);
  engine::GameObject* status = engine::GameObject::Find("Canvas/LoadingText");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetComponent<engine::Text>()->text(),
            Localization::TextOf(&Localization::Data(), "loading_now", 0));
  EXPECT_FALSE(status->GetComponent<engine::Text>()->text().empty());

  ASSERT_TRUE(g.run.StepUntil(600, [] { return GameRun::ActiveScene() == "Title" && !GameRun::ChangeRunning(); }));
  MainManager* m = MainManager::Instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().scene(), -1);
  ASSERT_TRUE(m->loadingObject);
  EXPECT_FALSE(m->loadingObject->activeSelf());
  EXPECT_EQ(Language::NowLanguage, Language::LANGUAGE::Japanese);
  EXPECT_EQ(Localization::CurrentLanguage(), "Japanese");
  EXPECT_EQ(engine::FindObjectsOfType<MainManager>(true).size(), 1u);
}

TEST(MainManagerStartupTest, SecondManagerRemovesItselfAndTheFirstKeepsItsState) {
  GameRun g(startup_test::DeadServer());
  g.run.LoadScene(0);
  g.run.Step(3);
  engine::Ref<MainManager> first = MainManager::Instance;
  ASSERT_TRUE(first);
  const float percent = first->nowGaugePercent, target = first->nowMax;
  ASSERT_GT(percent, 0);

  g.run.LoadScene("Main");  // the start-up scene again, with a manager of its own
  EXPECT_EQ(MainManager::Instance.get(), first.get());
  EXPECT_EQ(MainManagerBase::_instance.get(), first.get());
  EXPECT_EQ(first->nowGaugePercent, percent);
  EXPECT_EQ(first->nowMax, target);
  std::vector<MainManager*> managers = engine::FindObjectsOfType<MainManager>(true);
  for (MainManager* other : managers) {
    if (other != first.get()) {
      EXPECT_FALSE(other->gameObject().activeSelf());
    }
  }
  g.run.Step();
  EXPECT_EQ(engine::FindObjectsOfType<MainManager>(true).size(), 1u);
  // The first one goes on to the title.
  ASSERT_TRUE(g.run.StepUntil(600, [] { return GameRun::ActiveScene() == "Title"; }));
  EXPECT_TRUE(first->gaugeChecked);
}

class MainManagerFpsTest : public ::testing::TestWithParam<bool> {};

TEST_P(MainManagerFpsTest, FrameRateDisplayIsShownOnlyInDebugMode) {
  GameRun g(startup_test::DeadServer());
  GameController::DebugMode = GetParam();
  g.run.LoadScene(0);
  g.run.Step();
  MainManager* m = MainManager::Instance.get();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->fps);
  EXPECT_EQ(m->fps->activeSelf(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(DebugMode, MainManagerFpsTest, ::testing::Bool());

void BareManagerScene() { engine::GameObject::Create("MainManager")->AddComponent<MainManager>(); }

TEST(MainManagerStartupTest, MissingOverlayIsOnlyLoggedAndTheStartUpGoesOn) {
  GameRun g(startup_test::DeadServer());
  g.run.SetScenes(SceneList().Set(SceneName::Main, BareManagerScene).EndAt(SceneName::Title).Entries());
  engine::LogCapture log;
  g.run.LoadScene(0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "loadingObject : null"));
  EXPECT_TRUE(g.run.StepUntil(600, [] { return GameRun::ActiveScene() == "Title"; }));
}

// The start-up scene builds the demo board that the composer hands in, before its own
// objects, so the board's objects lie under the loading screen; a builder that fails is
// logged and the start-up goes on to the title.
struct DemoBoardCase {
  const char* name;
  bool fails;
};

class MainSceneDemoBoardTest : public ::testing::TestWithParam<DemoBoardCase> {
 protected:
  void TearDown() override { SetDemoBoardBuilder(nullptr); }
};

TEST_P(MainSceneDemoBoardTest, IsBuiltFirstAndNeverStopsTheStartUp) {
  GameRun g(startup_test::DeadServer());
  int built = 0;
  bool canvasBefore = true;
  const bool fails = GetParam().fails;
  SetDemoBoardBuilder([&] {
    ++built;
    canvasBefore = engine::GameObject::Find("Canvas") != nullptr;
    engine::GameObject::Create("DemoBoard");
    if (fails) throw std::runtime_error("no board today");
  });
  engine::LogCapture log;
  g.run.LoadScene(0);
  g.run.Step();
  EXPECT_EQ(built, 1);
  EXPECT_FALSE(canvasBefore) << "built before the loading screen";
  EXPECT_NE(engine::GameObject::Find("DemoBoard"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Canvas/LoadingText"), nullptr);
  EXPECT_EQ(log.Contains(engine::LogLevel::Error, "no board today"), fails);
  EXPECT_TRUE(g.run.StepUntil(600, [] { return GameRun::ActiveScene() == "Title"; }));
  EXPECT_EQ(engine::GameObject::Find("DemoBoard"), nullptr) << "it goes with the start-up scene";
}

INSTANTIATE_TEST_SUITE_P(Builders, MainSceneDemoBoardTest,
                         ::testing::Values(DemoBoardCase{"Builds", false}, DemoBoardCase{"Throws", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The demo board spends the first frame's budget of exact rasters, so the loading screen's
// full-screen background has to be ready by then: drawn from a larger raster instead, it
// would be made again at its exact size a frame or two later, the start-up's longest frame.
TEST(MainSceneLoadingArtTest, TheBackgroundIsAtItsExactSizeFromTheFirstFrame) {
  engine::testing::RunnerOptions options;
  options.draw_pixels = true;
  GameRun g(startup_test::DeadServer(), options);
  g.run.LoadScene(0);
  g.run.Step();
  engine::RenderSystem* render = engine::RenderSystem::Current();
  ASSERT_NE(render, nullptr);
  engine::SpritePtr background = engine::Sprite::Load("ui/loading_background");
  ASSERT_NE(background, nullptr);
  const engine::Letterbox box = render->letterbox();
  engine::SpriteCache& cache = render->sprites();
  const std::uint64_t before = cache.rasterizations();
  EXPECT_NE(cache.Get(render->renderer(), *background, static_cast<int>(std::lround(box.width)),
                      static_cast<int>(std::lround(box.height))),
            nullptr);
  EXPECT_EQ(cache.rasterizations(), before) << "the first frame drew it from another size";
}
