#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/testing/runner.h"

namespace {

using engine::Behaviour;
using engine::GameObject;

std::vector<std::string>* g_journal = nullptr;

class Probe : public Behaviour {
 public:
  explicit Probe(std::string id = "p") : id_(std::move(id)) {}
  ENGINE_CLONEABLE(Probe)
  void Awake() override { Note("Awake"); if (on_awake) on_awake(*this); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  std::function<void(Probe&)> on_awake;

 private:
  void Note(const char* hook) {
    if (g_journal != nullptr) g_journal->push_back(id_ + "." + hook);
  }
  std::string id_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_journal = &journal; }
  void TearDown() override { g_journal = nullptr; }
  std::vector<std::string> journal;
  engine::testing::Runner run;
};

using Journal = std::vector<std::string>;

TEST_F(LifecycleTest, ObjectMadeAtRunTimeRunsHooksInOrder) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
  run.Step();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  journal.clear();
  engine::Destroy(go);
  EXPECT_TRUE(journal.empty()) << "destroy waits for the end of the frame";
  run.Step();
  EXPECT_EQ(journal, (Journal{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, SceneObjectsWakeAfterTheBuilderHasSetTheirFields) {
  int seen_field = -1;
  struct Fielded : Behaviour {
    int field = 0;
    int* seen = nullptr;
    void Awake() override { *seen = field; }
  };
  run.SetScenes({{"S", [&] {
                    auto* f = GameObject::Create("f")->AddComponent<Fielded>();
                    f->seen = &seen_field;
                    f->field = 7;  // set by the scene after the component exists
                  }}});
  run.LoadScene(0);
  EXPECT_EQ(seen_field, 7);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* go = GameObject::Create("a");
  go->SetActive(false);
  go->AddComponent<Probe>("a");
  run.Step(2);
  EXPECT_TRUE(journal.empty());
  go->SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
  run.Step();
  EXPECT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal[2], "a.Start");
  journal.clear();
  go->SetActive(false);
  EXPECT_EQ(journal, (Journal{"a.OnDisable"}));
  run.Step();
  EXPECT_EQ(journal, (Journal{"a.OnDisable"})) << "no Update while inactive";
}

TEST_F(LifecycleTest, DeactivatedAndDestroyedInsideAwakeNeverStarts) {
  GameObject* go = GameObject::Create("a");
  engine::Ref<GameObject> ref(go);
  {
    engine::App::AwakeBatch batch;
    auto* p = go->AddComponent<Probe>("a");
    p->on_awake = [](Probe& self) {
      self.gameObject().SetActive(false);
      engine::Destroy(&self.gameObject());
    };
  }
  run.Step(3);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnDestroy"}));
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", &parent->transform());
  child->AddComponent<Probe>("c");
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

// Each behaviour of a switched object hears of it once, in component order, however many
// the object has (a lone object and one with children take different ways).
TEST_F(LifecycleTest, SwitchingAnObjectReachesEachOfItsBehavioursInOrder) {
  for (const int count : {1, 8, 9, 20}) {
    for (const bool withChild : {false, true}) {
      SCOPED_TRACE(std::to_string(count) + (withChild ? " with a child" : " alone"));
      GameObject* go = GameObject::Create("a");
      if (withChild) GameObject::Create("kid", &go->transform())->AddComponent<Probe>("kid");
      Journal on, off;
      for (int i = 0; i < count; ++i) {
        std::string id = "b";
        id += std::to_string(i);
        go->AddComponent<Probe>(id);
        on.push_back(id + ".OnEnable");
        off.push_back(id + ".OnDisable");
      }
      if (withChild) {
        on.push_back("kid.OnEnable");
        off.push_back("kid.OnDisable");
      }
      run.Step();
      journal.clear();
      go->SetActive(false);
      EXPECT_EQ(journal, off);
      journal.clear();
      go->SetActive(true);
      EXPECT_EQ(journal, on);
      engine::DestroyImmediate(go);
      journal.clear();
    }
  }
}

TEST_F(LifecycleTest, DisabledBehaviourStartsOnlyWhenEnabled) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>("a");
  p->enabled(false);
  run.Step();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  p->enabled(true);
  run.Step();
  EXPECT_EQ(journal.back(), "a.LateUpdate");
  EXPECT_EQ(journal[4], "a.Start");
}

TEST_F(LifecycleTest, FaultInAHookIsLoggedAndTheFrameGoesOn) {
  struct Faulty : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  engine::LogCapture log;
  GameObject::Create("bad")->AddComponent<Faulty>();
  GameObject::Create("good")->AddComponent<Probe>("g");
  run.Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
  EXPECT_EQ(journal.back(), "g.LateUpdate");
}

TEST_F(LifecycleTest, NullRefThrowsInsideHookAndIsCaught) {
  struct UsesRef : Behaviour {
    engine::Ref<engine::Transform> target;
    void Update() override { target->position(engine::Vector3{1, 2, 3}); }
  };
  engine::LogCapture log;
  GameObject::Create("x")->AddComponent<UsesRef>();
  run.Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "null reference"));
}

TEST_F(LifecycleTest, ComponentsUpdateInCreationOrder) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Probe>("b1");
  a->AddComponent<Probe>("a1");
  journal.clear();
  run.Step();
  Journal updates;
  for (auto& e : journal) {
    if (e.ends_with(".Update")) updates.push_back(e);
  }
  EXPECT_EQ(updates, (Journal{"b1.Update", "a1.Update"}));
}

TEST_F(LifecycleTest, InstantiateCopiesTreeAndRemapsInnerRefs) {
  struct Holder : Behaviour {
    ENGINE_CLONEABLE(Holder)
    engine::Ref<engine::Transform> child;
    engine::Ref<engine::Transform> outside;
    int value = 0;
    void RemapReferences(const engine::CloneMap& map) override {
      map.Remap(child);
      map.Remap(outside);
    }
  };
  GameObject* outside = GameObject::Create("outside");
  GameObject* tmpl = GameObject::Create("tmpl");
  GameObject* kid = GameObject::Create("kid", &tmpl->transform());
  auto* h = tmpl->AddComponent<Holder>();
  h->child = &kid->transform();
  h->outside = &outside->transform();
  h->value = 42;
  tmpl->transform().position({1, 2, 0});
  GameObject* copy = engine::Instantiate(tmpl);
  ASSERT_NE(copy, nullptr);
  auto* hc = copy->GetComponent<Holder>();
  ASSERT_NE(hc, nullptr);
  EXPECT_EQ(hc->value, 42);
  EXPECT_EQ(copy->name(), "tmpl(Clone)");
  ASSERT_TRUE(hc->child);
  EXPECT_EQ(hc->child.get(), copy->transform().Find("kid"));
  EXPECT_EQ(hc->outside.get(), &outside->transform());
  EXPECT_EQ(copy->transform().position(), (engine::Vector3{1, 2, 0}));
}

TEST_F(LifecycleTest, GetComponentInChildrenSkipsInactiveUnlessAsked) {
  GameObject* root = GameObject::Create("root");
  GameObject* kid = GameObject::Create("kid", &root->transform());
  kid->AddComponent<Probe>("k");
  kid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
  EXPECT_NE(kid->GetComponentInParent<engine::Transform>(), nullptr);
}

}  // namespace

namespace {

TEST(AppTeardown, ObjectsAreDestroyedWithTheirHooksAndReachTheirOwnApp) {
  struct Witness : engine::Behaviour {
    engine::App** seen = nullptr;
    void OnDestroy() override { *seen = engine::App::TryCurrent(); }
  };
  engine::App* seen = nullptr;
  auto old_run = std::make_unique<engine::testing::Runner>();
  engine::App* old_app = &old_run->app();
  GameObject::Create("w")->AddComponent<Witness>()->seen = &seen;
  auto new_run = std::make_unique<engine::testing::Runner>();  // made before the old one goes
  old_run.reset();
  EXPECT_EQ(seen, old_app);
  EXPECT_EQ(engine::App::TryCurrent(), &new_run->app());
}

}  // namespace

namespace {

// A behaviour with nothing but an Update that runs a test's action.
class Acting : public Behaviour {
 public:
  ENGINE_CLONEABLE(Acting)
  void Update() override {
    ++updates;
    if (action) action();
  }
  std::function<void()> action;
  int updates = 0;
};

class Still : public Behaviour {
 public:
  ENGINE_CLONEABLE(Still)
};

// The frame walks only behaviours that have the hook; what an Update destroys or makes in
// the middle of that walk must fare as it would in a walk of every behaviour.
TEST_F(LifecycleTest, UpdatesAroundBehavioursDestroyedOrMadeDuringTheWalk) {
  auto* first = GameObject::Create("first")->AddComponent<Acting>();
  GameObject::Create("still")->AddComponent<Still>();
  auto* second = GameObject::Create("second")->AddComponent<Acting>();
  auto* third = GameObject::Create("third")->AddComponent<Acting>();
  run.Step(3);  // the still one is known to have no Update by now
  EXPECT_EQ(first->updates, 3);
  EXPECT_EQ(third->updates, 3);

  Acting* made = nullptr;
  first->action = [&] {
    engine::DestroyImmediate(&second->gameObject());  // later in the walk: not updated
    made = GameObject::Create("made")->AddComponent<Acting>();
    first->action = nullptr;
  };
  run.Step();
  EXPECT_EQ(third->updates, 4) << "the walk goes on past the destroyed one";
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->updates, 0) << "made during the walk: first updated next frame";
  run.Step();
  EXPECT_EQ(made->updates, 1);
  EXPECT_EQ(third->updates, 5);

  // One that destroys itself in its own Update.
  third->action = [&] { engine::DestroyImmediate(&third->gameObject()); };
  run.Step();
  EXPECT_EQ(first->updates, 6);
  EXPECT_EQ(made->updates, 2);
}

}  // namespace
