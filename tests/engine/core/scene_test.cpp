#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/testing/runner.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::SceneManager;

struct Marker : engine::Behaviour {
  Ref<engine::Transform> other;
  int starts = 0;
  void Start() override { ++starts; }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run.SetScenes({{"Main", [] { GameObject::Create("main-object")->AddComponent<Marker>(); }},
                   {"Title", [] { GameObject::Create("title-object")->AddComponent<Marker>(); }}});
    run.LoadScene(0);
  }
  engine::testing::Runner run;
};

TEST_F(SceneTest, LoadReplacesTheSceneAtTheEndOfTheFrame) {
  Ref<GameObject> main_obj = GameObject::Find("main-object");
  ASSERT_TRUE(main_obj);
  SceneManager::LoadScene("Title");
  EXPECT_TRUE(main_obj) << "nothing changes before the frame ends";
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
  run.Step();
  EXPECT_FALSE(main_obj);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Title");
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
  ASSERT_NE(GameObject::Find("title-object"), nullptr);
}

TEST_F(SceneTest, NewSceneStartsBeforeItsFirstUpdate) {
  SceneManager::LoadScene(1);
  run.Step();
  auto* m = GameObject::Find("title-object")->GetComponent<Marker>();
  EXPECT_EQ(m->starts, 0);
  run.Step();
  EXPECT_EQ(m->starts, 1);
}

TEST_F(SceneTest, SurvivorKeepsItsReferencesAcrossTheChange) {
  GameObject* keeper = GameObject::Create("keeper");
  GameObject* kept_child = GameObject::Create("kept-child", &keeper->transform());
  auto* m = keeper->AddComponent<Marker>();
  m->other = &kept_child->transform();
  engine::DontDestroyOnLoad(keeper);
  Ref<Marker> stale = GameObject::Find("main-object")->GetComponent<Marker>();
  SceneManager::LoadScene(1);
  run.Step();
  EXPECT_FALSE(stale);
  ASSERT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_TRUE(m->other);
  EXPECT_EQ(m->other->gameObject().name(), "kept-child");
}

TEST_F(SceneTest, SceneLoadedHookSeesTheNewScene) {
  std::vector<std::string> seen;
  int id = SceneManager::AddSceneLoadedHook(
      [&](const engine::Scene& s, engine::LoadSceneMode) { seen.push_back(s.name); });
  SceneManager::LoadScene(1);
  run.Step();
  SceneManager::RemoveSceneLoadedHook(id);
  SceneManager::LoadScene(0);
  run.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"Title"}));
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  engine::LogCapture log;
  SceneManager::LoadScene("Nowhere");
  SceneManager::LoadScene(9);
  run.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(SceneTest, AsyncLoadClimbsHoldsBackAndCompletes) {
  auto op = SceneManager::LoadSceneAsync("Title");
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    run.Step();
    progress.push_back(op->progress());
  }
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Main") << "held back at 0.9";
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  op->allowSceneActivation = true;
  run.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Title");
}

TEST_F(SceneTest, DelayedDestroyWaitsForScaledTime) {
  Ref<GameObject> go = GameObject::Create("temp");
  engine::Destroy(go.get(), 0.1f);
  run.Step(5);  // 5/60 s
  EXPECT_TRUE(go);
  run.Step(2);
  EXPECT_FALSE(go);
}

}  // namespace

namespace {

TEST_F(SceneTest, ObjectsMadeByOnDestroyDuringAnUnloadGoWithTheScene) {
  struct MakesAnother : engine::Behaviour {
    void OnDestroy() override { GameObject::Create("made-while-unloading"); }
  };
  GameObject::Create("maker")->AddComponent<MakesAnother>();
  SceneManager::LoadScene("Title");
  run.Step();
  EXPECT_EQ(GameObject::Find("made-while-unloading"), nullptr);
  EXPECT_NE(GameObject::Find("title-object"), nullptr);
}

}  // namespace
