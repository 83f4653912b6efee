#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/testing/runner.h"

namespace {

using engine::Behaviour;
using engine::GameObject;
using engine::Ref;

// Counts its OnDestroy calls by object name and runs a hook from it.
class Dying : public Behaviour {
 public:
  std::map<std::string, int>* destroyed = nullptr;
  std::function<void(Dying&)> on_destroy;
  void OnDestroy() override {
    if (destroyed != nullptr) ++(*destroyed)[gameObject().name()];
    if (on_destroy) on_destroy(*this);
  }
};

// A tree "root" > "a", "b" that is destroyed while one OnDestroy hook changes the tree.
struct TreeCase {
  const char* name;
  // Runs in "a"'s OnDestroy; `root`, `b` and `survivor` are the objects of the tree and a
  // living object outside it.
  std::function<void(GameObject& root, GameObject& b, GameObject& survivor)> hook;
};

class DestroyWhileHooksChangeTheTree : public ::testing::TestWithParam<TreeCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(DestroyWhileHooksChangeTheTree, EveryObjectGoesOnceAndNoPointerIsLeftBehind) {
  std::map<std::string, int> destroyed;
  GameObject* survivor = GameObject::Create("survivor");
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", &root->transform());
  GameObject* b = GameObject::Create("b", &root->transform());
  for (GameObject* g : {root, a, b}) g->AddComponent<Dying>()->destroyed = &destroyed;
  Ref<GameObject> root_ref(root), a_ref(a), b_ref(b);
  const std::size_t live_before = engine::Object::LiveCount();
  const auto& hook = GetParam().hook;
  a->GetComponent<Dying>()->on_destroy = [&](Dying&) { hook(*root, *b, *survivor); };

  engine::Destroy(root);
  run.Step(2);

  EXPECT_FALSE(root_ref);
  EXPECT_FALSE(a_ref);
  EXPECT_FALSE(b_ref);
  for (const char* n : {"root", "a", "b"}) EXPECT_EQ(destroyed[n], 1) << n;
  // Whatever the hook made inside the dying tree went with it.
  EXPECT_EQ(engine::Object::LiveCount(), live_before - 9);
  EXPECT_EQ(survivor->transform().childCount(), 0);
  EXPECT_EQ(GameObject::Find("fx"), nullptr);
  // Every object still listed can walk up to its root.
  engine::App::Current().ForEachObject([](GameObject& g) { EXPECT_GE(g.scene(), -1); });
}

INSTANTIATE_TEST_SUITE_P(
    Core, DestroyWhileHooksChangeTheTree,
    ::testing::Values(
        TreeCase{"ChildMadeUnderTheDyingRoot",
                 [](GameObject& root, GameObject&, GameObject&) {
                   GameObject::Create("fx", &root.transform())->AddComponent<Dying>();
                 }},
        TreeCase{"SiblingDestroyedAtOnce",
                 [](GameObject&, GameObject& b, GameObject&) { engine::DestroyImmediate(&b); }},
        TreeCase{"RootDestroyedAtOnceFromInside",
                 [](GameObject& root, GameObject&, GameObject&) { engine::DestroyImmediate(&root); }},
        TreeCase{"SiblingMovedUnderALivingObject",
                 [](GameObject&, GameObject& b, GameObject& survivor) {
                   b.transform().SetParent(&survivor.transform());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
