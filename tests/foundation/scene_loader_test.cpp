// Scene changes: the loader's step tables, its single-change guard, the host's life and the
// two cover effects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/testing/runner.h"
#include "foundation/fade_canvas_group.h"
#include "foundation/fade_in_out.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"
#include "foundation/scene_list.h"
#include "foundation/scene_name.h"
#include "startup_fixture.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

// Records each call with the frame it came in; the bool steps finish after a set number of
// calls.
class RecordingEffect final : public ISceneLoadEvent {
 public:
  int outCalls = 2, idleCalls = 1, inCalls = 2;
  std::vector<std::string> calls;

  void LoadFirst() override { Note("First"); }
  void LoadStart() override { Note("Start"); }
  bool LoadEffectOut() override { return Note("Out") >= outCalls; }
  bool LoadEffectIdle() override { return Note("Idle") >= idleCalls; }
  bool LoadEffectIn() override { return Note("In") >= inCalls; }
  void LoadEnd() override { Note("End"); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(name + "@", 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  int Note(const std::string& name) {
    calls.push_back(name + "@" + std::to_string(engine::Time::frameCount()));
    return Count(name);
  }
};

// Every scene build, in order: a request that is dropped must not show up here.
std::vector<std::string>& Loads() {
  static std::vector<std::string> loads;
  return loads;
}

void Marker(const char* name) {
  GameObject::Create(name);
  Loads().emplace_back(name);
}

class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest() {
    startup_test::ResetStatics();
    SceneChange::RegisterEffectPrefabs();
    run.SetScenes(SceneList()
                      .Set(SceneName::Main, [] { Marker("MainMarker"); })
                      .Set(SceneName::Title, [] { Marker("TitleMarker"); })
                      .Set(SceneName::Game, [] { Marker("GameMarker"); })
                      .Set(SceneName::StageSelect, [] { Marker("StageSelectMarker"); })
                      .Entries());
    Loads().clear();
    run.LoadScene(0);
  }
  ~SceneLoaderTest() override { startup_test::ResetStatics(); }

  static std::string Active() { return SceneManager::GetActiveScene().name; }
  static std::string At(std::int64_t frame, const char* name) { return std::string(name) + "@" + std::to_string(frame); }
  static ::SceneLoaderThread* Host() { return SceneLoader::sceneLoaderThread.get(); }
  static int Covers() {
    return static_cast<int>(engine::FindObjectsOfType<SceneChangeEffect::FadeCanvasGroup>(true).size());
  }

  engine::testing::Runner run;
};

TEST_F(SceneLoaderTest, CoveredChangeRunsOneStepPerFrameAndLoadsWhenTheCoverIsFull) {
  RecordingEffect effect;
  const std::int64_t f = engine::Time::frameCount();
  SceneLoader::ChangeScene("Title", &effect);
  ASSERT_NE(Host(), nullptr);
  EXPECT_TRUE(Host()->IsActive());
  EXPECT_EQ(effect.calls, std::vector<std::string>{At(f, "Start")});

  run.Step();  // first fade-out step: not full yet
  EXPECT_EQ(Active(), "Main");
  run.Step();  // full: the target loads at the end of this frame
  EXPECT_EQ(Active(), "Title");
  run.Step(4);
  EXPECT_EQ(effect.calls, (std::vector<std::string>{At(f, "Start"), At(f + 1, "Out"), At(f + 2, "Out"),
                                                     At(f + 3, "Idle"), At(f + 4, "In"), At(f + 5, "In"),
                                                     At(f + 6, "End")}));
  EXPECT_FALSE(SceneLoader::IsActive());
  EXPECT_FALSE(Host()->gameObject().activeSelf());
  EXPECT_TRUE(Host()->sceneName.empty());
  EXPECT_EQ(Host()->iSceneLoadEvent, nullptr);
  EXPECT_EQ(Host()->mode, 0);

  // The host survives the change and nothing else steps it while free.
  run.Step(3);
  EXPECT_EQ(effect.calls.size(), 7u);
}

TEST_F(SceneLoaderTest, SecondRequestInTheSameFrameIsDropped) {
  RecordingEffect first, second;
  SceneLoader::ChangeScene("Title", &first);
  SceneLoader::ChangeScene("Game", &second);
  SceneLoader::ChangeScene(2, nullptr);  // not even a change without a cover gets through
  run.StepUntil(60, [] { return !SceneLoader::IsActive(); });
  EXPECT_EQ(Active(), "Title");
  EXPECT_TRUE(second.calls.empty());
  EXPECT_EQ(first.Count("End"), 1);
  EXPECT_EQ(Loads(), (std::vector<std::string>{"MainMarker", "TitleMarker"})) << "nothing else was ever loaded";
}

// A request by build index while a covered change is under way, in any of its phases, loads
// nothing: the running change loads its own target once and no other scene is ever built.
class SceneLoaderBusyTest : public SceneLoaderTest, public ::testing::WithParamInterface<int> {};

TEST_P(SceneLoaderBusyTest, ChangeByIndexDuringAChangeLoadsNothing) {
  RecordingEffect first;
  first.outCalls = 4;
  first.inCalls = 4;
  SceneLoader::ChangeScene("Title", &first);
  run.Step(GetParam());
  ASSERT_TRUE(SceneLoader::IsActive());
  SceneLoader::ChangeScene(2, nullptr);
  SceneLoader::ChangeScene(3, nullptr);
  ASSERT_TRUE(run.StepUntil(60, [] { return !SceneLoader::IsActive(); }));
  run.Step(5);
  EXPECT_EQ(Active(), "Title");
  EXPECT_EQ(Loads(), (std::vector<std::string>{"MainMarker", "TitleMarker"}));
}

INSTANTIATE_TEST_SUITE_P(Frames, SceneLoaderBusyTest, ::testing::Values(0, 2, 5, 7));

TEST_F(SceneLoaderTest, DroppedRequestsEffectStaysInactiveAndGoesWithItsScene) {
  SceneChange::FadeInOut("Title");
  SceneChange::FadeInOut("Game");
  std::vector<SceneChangeEffect::FadeCanvasGroup*> covers =
      engine::FindObjectsOfType<SceneChangeEffect::FadeCanvasGroup>(true);
  ASSERT_EQ(covers.size(), 2u);
  int active = 0;
  for (auto* c : covers) active += c->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 1);

  ASSERT_TRUE(run.StepUntil(200, [] { return Active() == "Title" && !SceneLoader::IsActive(); }));
  run.Step();
  EXPECT_EQ(Covers(), 0);
}

TEST_F(SceneLoaderTest, ChangeWithoutEffectLoadsAtOnceAndLeavesTheLoaderFree) {
  ASSERT_EQ(Host(), nullptr);
  SceneLoader::ChangeScene("Game", nullptr);
  ASSERT_NE(Host(), nullptr);  // made by the request all the same
  EXPECT_FALSE(SceneLoader::IsActive());
  // Made this way the host stays active, with no step to run.
  EXPECT_TRUE(Host()->gameObject().activeSelf());
  EXPECT_EQ(Host()->update, nullptr);
  run.Step();
  EXPECT_EQ(Active(), "Game");
  EXPECT_FALSE(SceneLoader::IsActive());
}

struct TargetCase {
  const char* label;
  int index;           // used when name is null
  const char* name;
  const char* expected;
};

class SceneLoaderTargetTest : public SceneLoaderTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SceneLoaderTargetTest, CoveredChangeReachesItsTarget) {
  const TargetCase& c = GetParam();
  run.LoadScene(c.expected == std::string("Main") ? 0 : 3);
  const std::uint64_t before = GameObject::Find(Active() + "Marker")->GetInstanceID();
  if (c.name != nullptr) {
    SceneChange::FadeInOut(std::string(c.name));
  } else {
    SceneLoader::ChangeScene(c.index, SceneChange::CreateSceneChangeFadeCanvasGroup());
  }
  ASSERT_TRUE(run.StepUntil(200, [] { return !SceneLoader::IsActive(); }));
  EXPECT_EQ(Active(), c.expected);
  GameObject* marker = GameObject::Find(std::string(c.expected) + "Marker");
  ASSERT_NE(marker, nullptr);
  EXPECT_NE(marker->GetInstanceID(), before);  // a fresh copy of the scene
}

INSTANTIATE_TEST_SUITE_P(Targets, SceneLoaderTargetTest,
                         ::testing::Values(TargetCase{"StartupIndexOpensTitle", 1, nullptr, "Title"},
                                           TargetCase{"ByName", 0, "StageSelect", "StageSelect"},
                                           TargetCase{"ReloadOfTheCurrentScene", 0, "Main", "Main"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SceneLoaderTest, NewChangeCanStartAsSoonAsOneEnds) {
  RecordingEffect first, second;
  first.outCalls = second.outCalls = 1;
  SceneLoader::ChangeScene("Title", &first);
  ASSERT_TRUE(run.StepUntil(60, [&] { return first.Count("End") == 1; }));
  EXPECT_FALSE(SceneLoader::IsActive());
  SceneLoader::ChangeScene("Game", &second);
  EXPECT_TRUE(SceneLoader::IsActive());
  EXPECT_EQ(second.Count("Start"), 1);
  ASSERT_TRUE(run.StepUntil(60, [] { return !SceneLoader::IsActive(); }));
  EXPECT_EQ(Active(), "Game");
}

TEST_F(SceneLoaderTest, GameChangeCoversInAQuarterOfASecondAndRemovesItsCover) {
  SceneChange::FadeInOut("Title");
  ASSERT_EQ(Covers(), 1);
  SceneChangeEffect::FadeCanvasGroup* cover = engine::FindObjectOfType<SceneChangeEffect::FadeCanvasGroup>();
  ASSERT_NE(cover, nullptr);
  engine::Ref<SceneChangeEffect::FadeCanvasGroup> ref = cover;
  EXPECT_FLOAT_EQ(ref->image->alpha(), 0);

  int frames = 0;
  while (Active() != "Title" && frames < 100) {
    run.Step();
    ++frames;
    ASSERT_TRUE(ref) << "the cover must survive until the change ends";
  }
  EXPECT_EQ(frames, 15);  // a quarter of a second at 60 Hz
  EXPECT_FLOAT_EQ(ref->image->alpha(), 1);  // full in the frame the scene loaded
  EXPECT_EQ(ref->gameObject().scene(), -1);

  float lowest = 1;
  ASSERT_TRUE(run.StepUntil(100, [&] {
    if (ref) lowest = ref->image->alpha();
    return !SceneLoader::IsActive();
  }));
  EXPECT_FLOAT_EQ(lowest, 0);
  EXPECT_FALSE(ref);  // destroyed at the end of the frame that ended the change
}

TEST_F(SceneLoaderTest, FirstSceneStartsCoveredAndOnlyUncovers) {
  SceneChange::FadeIn("Title");
  auto* cover = engine::FindObjectOfType<SceneChangeEffect::FadeInOut>();
  ASSERT_NE(cover, nullptr);
  engine::Ref<SceneChangeEffect::FadeInOut> ref = cover;
  EXPECT_FLOAT_EQ(ref->image->color().a, 1);
  run.Step();
  EXPECT_EQ(Active(), "Title");
  float last = ref->image->color().a;
  ASSERT_TRUE(run.StepUntil(100, [&] {
    if (!ref) return true;
    EXPECT_LE(ref->image->color().a, last);
    last = ref->image->color().a;
    return !SceneLoader::IsActive();
  }));
  run.Step();
  EXPECT_FALSE(ref);
}

TEST_F(SceneLoaderTest, AsyncChangeHoldsTheSceneBackUntilLoadedToNinetyPercent) {
  RecordingEffect effect;
  effect.outCalls = 1;
  SceneLoader::ChangeSceneAsync("Title", &effect);
  ASSERT_NE(Host()->asyncOperation, nullptr);
  std::shared_ptr<engine::AsyncOperation> op = Host()->asyncOperation;
  EXPECT_FALSE(op->allowSceneActivation);

  int idleBeforeLoad = 0;
  for (int i = 0; i < 60 && Active() != "Title"; ++i) {
    run.Step();
    if (op->allowSceneActivation) {
      EXPECT_GE(op->progress(), 0.9f);
    }
    if (Active() != "Title") idleBeforeLoad = effect.Count("Idle");
  }
  ASSERT_EQ(Active(), "Title");
  EXPECT_GE(idleBeforeLoad, 1);
  ASSERT_TRUE(run.StepUntil(60, [] { return !SceneLoader::IsActive(); }));
  EXPECT_EQ(effect.Count("End"), 1);
  EXPECT_EQ(Host()->asyncOperation, nullptr);
}

TEST_F(SceneLoaderTest, AsyncChangeToAnUnknownSceneStillEnds) {
  RecordingEffect effect;
  effect.outCalls = 1;
  SceneLoader::ChangeSceneAsync("Nowhere", &effect);
  EXPECT_TRUE(run.StepUntil(60, [] { return !SceneLoader::IsActive(); }));
  EXPECT_EQ(Active(), "Main");
}

TEST_F(SceneLoaderTest, CoverDestroyedMidChangeStillLoadsAndFreesTheLoader) {
  engine::LogCapture log;
  SceneChange::FadeInOut("Game");
  run.Step(3);
  engine::Destroy(&engine::FindObjectOfType<SceneChangeEffect::FadeCanvasGroup>()->gameObject());
  ASSERT_TRUE(run.StepUntil(10, [] { return !SceneLoader::IsActive(); }));
  run.Step();
  EXPECT_EQ(Active(), "Game");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "effect is missing"));
}

TEST_F(SceneLoaderTest, DestroyedHostIsMadeAgain) {
  ::SceneLoaderThread* first = SceneLoader::SceneLoaderThread();
  engine::Destroy(&first->gameObject());
  run.Step();
  ::SceneLoaderThread* second = SceneLoader::SceneLoaderThread();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->gameObject().name(), "SceneLoaderThread");
  EXPECT_EQ(second->gameObject().scene(), -1);
}

// ---- the cover effects' steps ----------------------------------------------------------

enum class Step { Out, In };
struct AlphaCase {
  const char* label;
  bool groupEffect;  // FadeCanvasGroup, else FadeInOut
  Step step;
  float start, speed;
  float expected;
  bool done;
};

class CoverStepTest : public SceneLoaderTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(CoverStepTest, AlphaMovesBySpeedAndLandsExactlyOnItsEnd) {
  const AlphaCase& c = GetParam();
  bool done = false;
  float alpha = -1;
  if (c.groupEffect) {
    auto* e = SceneChange::CreateSceneChangeFadeCanvasGroup();
    ASSERT_NE(e, nullptr);
    e->speed = c.speed;
    e->color = c.start;
    done = c.step == Step::Out ? e->LoadEffectOut() : e->LoadEffectIn();
    alpha = e->image->alpha();
    EXPECT_EQ(e->color, c.expected);
  } else {
    auto* e = SceneChange::CreateSceneChangeFadeInOut();
    ASSERT_NE(e, nullptr);
    const engine::Color rgb = e->image->color();
    e->speed = c.speed;
    e->color.a = c.start;
    done = c.step == Step::Out ? e->LoadEffectOut() : e->LoadEffectIn();
    alpha = e->image->color().a;
    EXPECT_EQ(e->image->color().r, rgb.r);  // only the alpha is the effect's
    EXPECT_EQ(e->image->color().b, rgb.b);
  }
  EXPECT_EQ(done, c.done);
  if (c.done) {
    EXPECT_EQ(alpha, c.expected);
  } else {
    EXPECT_FLOAT_EQ(alpha, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CoverStepTest,
    ::testing::Values(AlphaCase{"GroupOvershootIsExactlyOne", true, Step::Out, 0.999f, 0.01f, 1, true},
                      AlphaCase{"GroupRises", true, Step::Out, 0.5f, 0.01f, 0.51f, false},
                      AlphaCase{"GroupUndershootIsExactlyZero", true, Step::In, 0.005f, 0.01f, 0, true},
                      AlphaCase{"GroupFalls", true, Step::In, 0.5f, 0.01f, 0.49f, false},
                      AlphaCase{"ImageOvershootIsExactlyOne", false, Step::Out, 0.999f, 0.01f, 1, true},
                      AlphaCase{"ImageRises", false, Step::Out, 0.2f, 0.05f, 0.25f, false},
                      AlphaCase{"ImageUndershootIsExactlyZero", false, Step::In, 0.01f, 0.05f, 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SceneLoaderTest, EffectFromTemplateIsInactiveUntilItsChangeStarts) {
  auto* e = SceneChange::CreateSceneChangeFadeCanvasGroup();
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(e->speed, SceneChange::kCoverSpeed);
  e->LoadStart();
  EXPECT_TRUE(e->gameObject().activeSelf());
  EXPECT_EQ(e->gameObject().scene(), -1);
  EXPECT_FLOAT_EQ(e->image->alpha(), 0);
}

TEST(SceneNameTest, MembersAreBuildIndicesAndNameTexts) {
  EXPECT_EQ(static_cast<int>(SceneName::Main), 0);
  EXPECT_EQ(static_cast<int>(SceneName::StageSelect), 3);
  EXPECT_EQ(ToString(SceneName::Title), "Title");
  EXPECT_EQ(ToString(SceneName::StageSelect), "StageSelect");
  EXPECT_EQ(SceneNameFromString("Game"), SceneName::Game);
  EXPECT_EQ(SceneNameFromString("CreateWorldData"), std::nullopt);
}

}  // namespace
