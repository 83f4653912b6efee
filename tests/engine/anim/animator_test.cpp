#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/testing/runner.h"

namespace engine {
namespace {

// Counts the clip events it receives.
class EventProbe final : public Behaviour, public AnimationEventReceiver {
 public:
  EventProbe() {
    OnAnimationEvent("Hit", &EventProbe::Hit);
    OnAnimationEvent("Tagged", &EventProbe::Tagged);
    OnAnimationEvent("Hide", &EventProbe::Hide);
    OnAnimationEvent("Fail", &EventProbe::Fail);
  }
  void Hide() { gameObject().SetActive(false); }
  void Fail() {
    Ref<GameObject> gone;
    gone->SetActive(true);  // a null reference, as a faulty handler would make
  }
  ENGINE_CLONEABLE(EventProbe)
  void Hit() { ++hits; }
  void Tagged(const AnimationEvent& e) { tags.push_back(e.stringParameter + ":" + std::to_string(e.intParameter)); }
  int hits = 0;
  std::vector<std::string> tags;
};

std::shared_ptr<AnimationClip> Clip(const char* name, float length, WrapMode wrap) {
  auto c = std::make_shared<AnimationClip>(name);
  c->length(length);
  c->wrapMode(wrap);
  return c;
}

// A cat-like machine: Normal -(Motion==1)-> Aim -(Motion==2)-> Throw -(exit 1)-> Normal,
// any state -(Jump trigger)-> Jump.
std::shared_ptr<AnimatorController> CatController() {
  auto c = std::make_shared<AnimatorController>("Cat");
  c->AddParameter("Motion", AnimatorParameterType::Int);
  c->AddParameter("Jump", AnimatorParameterType::Trigger);
  c->AddLayer("Base Layer");
  c->AddState(0, "Normal", Clip("normal", 1.0f, WrapMode::Loop));
  c->AddState(0, "Aim", Clip("aim", 0.5f, WrapMode::Loop));
  c->AddState(0, "Throw", Clip("throw", 0.4f, WrapMode::Once));
  c->AddState(0, "Jump", Clip("jump", 0.2f, WrapMode::Once));
  auto& states = c->layers()[0].states;
  states[0].transitions.push_back({"Aim", false, 1, {{"Motion", ConditionMode::Equals, 1}}});
  states[1].transitions.push_back({"Throw", false, 1, {{"Motion", ConditionMode::Equals, 2}}});
  states[2].transitions.push_back({"Normal", true, 1, {}});
  states[3].transitions.push_back({"Normal", true, 1, {}});
  c->layers()[0].anyStateTransitions.push_back({"Jump", false, 1, {{"Jump", ConditionMode::If, 0}}});
  std::string error;
  EXPECT_TRUE(c->Finish(error)) << error;
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() : run(Options()) {
    if (AnimationSystem::Current() == nullptr) run.app().AddSystem(std::make_unique<AnimationSystem>());
    go = GameObject::Create("Cat");
    anim = go->AddComponent<Animator>();
    probe = go->AddComponent<EventProbe>();
  }
  static testing::RunnerOptions Options() {
    testing::RunnerOptions o;
    o.frame_step = 0.1f;  // exact in the tests' arithmetic
    return o;
  }
  bool In(const char* state) const { return anim->GetCurrentAnimatorStateInfo(0).IsName(state); }
  float Norm() const { return anim->GetCurrentAnimatorStateInfo(0).normalizedTime; }

  testing::Runner run;
  GameObject* go = nullptr;
  Animator* anim = nullptr;
  EventProbe* probe = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndCountsNormalisedTime) {
  anim->runtimeAnimatorController(CatController());
  EXPECT_TRUE(In("Normal"));
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Normal"));
  EXPECT_FLOAT_EQ(Norm(), 0);
  run.Step(5);
  EXPECT_NEAR(Norm(), 0.5f, 1e-5f);
  run.Step(10);
  EXPECT_NEAR(Norm(), 1.5f, 1e-5f);  // a looping state keeps counting its passes
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 1.0f);
}

TEST_F(AnimatorTest, IntegerParameterDrivesTransitionsAndExitTimeReturns) {
  anim->runtimeAnimatorController(CatController());
  run.Step();
  anim->SetInteger("Motion", 1);
  run.Step();
  EXPECT_TRUE(In("Aim"));
  EXPECT_FLOAT_EQ(Norm(), 0);
  anim->SetInteger("Motion", 2);
  run.Step();
  EXPECT_TRUE(In("Throw"));
  run.Step(3);
  EXPECT_TRUE(In("Throw"));
  EXPECT_NEAR(Norm(), 0.75f, 1e-5f);
  run.Step();  // the throw reaches its end: back to rest
  EXPECT_TRUE(In("Normal"));
}

TEST_F(AnimatorTest, TriggerFromAnyStateIsConsumedOnce) {
  anim->runtimeAnimatorController(CatController());
  anim->SetTrigger("Jump");
  run.Step();
  EXPECT_TRUE(In("Jump"));
  run.Step();
  EXPECT_TRUE(In("Jump"));  // the trigger was used up; the jump does not restart
  EXPECT_NEAR(Norm(), 0.5f, 1e-5f);
  run.Step();
  EXPECT_TRUE(In("Normal"));
}

TEST_F(AnimatorTest, SpeedScalesTheStateTime) {
  anim->runtimeAnimatorController(CatController());
  anim->speed(1.5f);
  run.Step(2);
  EXPECT_NEAR(Norm(), 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTimeIsStopped) {
  anim->runtimeAnimatorController(CatController());
  Time::timeScale(0);
  run.Step(2);
  EXPECT_FLOAT_EQ(Norm(), 0);
  anim->updateMode(Animator::UpdateMode::UnscaledTime);
  run.Step(2);
  EXPECT_NEAR(Norm(), 0.2f, 1e-5f);
  Time::timeScale(1);
}

TEST_F(AnimatorTest, PlayByNameTakesEffectAtTheNextAdvance) {
  anim->runtimeAnimatorController(CatController());
  run.Step(3);
  anim->Play("Throw", 0, 0);
  EXPECT_TRUE(In("Normal"));  // a wait made now still sees the old state
  run.Step();
  EXPECT_TRUE(In("Throw"));
  EXPECT_NEAR(Norm(), 0.25f, 1e-5f);
  anim->Play("Throw");  // already current: left alone
  run.Step();
  EXPECT_NEAR(Norm(), 0.5f, 1e-5f);
  anim->Play(Animator::StringToHash("Throw"), 0, 0);  // replay from the start, by hash
  run.Step();
  EXPECT_NEAR(Norm(), 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, PlayOfUnknownStateWarnsAndChangesNothing) {
  LogCapture log;
  anim->runtimeAnimatorController(CatController());
  anim->Play("Dance");
  run.Step();
  EXPECT_TRUE(In("Normal"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no state 'Dance'"));
  anim->SetInteger("Mood", 3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Mood' does not exist"));
}

TEST_F(AnimatorTest, ControllerReplacedWhileRunningStartsOver) {
  anim->runtimeAnimatorController(CatController());
  anim->SetInteger("Motion", 1);
  run.Step(3);
  ASSERT_TRUE(In("Aim"));
  auto other = std::make_shared<AnimatorController>("Other");
  other->AddState(0, "Idle", Clip("idle", 2.0f, WrapMode::Loop));
  anim->runtimeAnimatorController(other);
  EXPECT_TRUE(In("Idle"));
  EXPECT_FLOAT_EQ(Norm(), 0);
  run.Step();
  EXPECT_NEAR(Norm(), 0.05f, 1e-5f);
  anim->runtimeAnimatorController(nullptr);
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  run.Step();  // a cleared animator does nothing
  // Clearing and setting the same controller again restarts it.
  anim->runtimeAnimatorController(other);
  EXPECT_TRUE(In("Idle"));
  EXPECT_FLOAT_EQ(Norm(), 0);
}

TEST_F(AnimatorTest, ReenabledAnimatorStartsFromItsDefaultState) {
  anim->runtimeAnimatorController(CatController());
  anim->SetInteger("Motion", 1);
  run.Step(2);
  ASSERT_TRUE(In("Aim"));
  anim->enabled(false);
  run.Step(2);
  anim->enabled(true);
  EXPECT_TRUE(In("Normal"));
  EXPECT_EQ(anim->GetInteger("Motion"), 0);
}

TEST_F(AnimatorTest, EventFiresOnceWhenThePlayheadCrossesIt) {
  auto c = std::make_shared<AnimatorController>();
  auto clip = Clip("once", 1.0f, WrapMode::Once);
  clip->AddEvent({0.35f, "Hit", "", 0, 0});
  clip->AddEvent({0.0f, "Tagged", "start", 0, 7});
  c->AddState(0, "S", clip);
  anim->runtimeAnimatorController(c);
  run.Step(3);
  EXPECT_EQ(probe->hits, 0);
  EXPECT_EQ(probe->tags, std::vector<std::string>{"start:7"});
  run.Step();
  EXPECT_EQ(probe->hits, 1);
  run.Step(20);
  EXPECT_EQ(probe->hits, 1);
  EXPECT_EQ(probe->tags.size(), 1u);
}

TEST_F(AnimatorTest, LoopingEventFiresOncePerLoopEvenInALongFrame) {
  auto c = std::make_shared<AnimatorController>();
  auto clip = Clip("loop", 0.4f, WrapMode::Loop);
  clip->AddEvent({0.1f, "Hit", "", 0, 0});
  c->AddState(0, "S", clip);
  anim->runtimeAnimatorController(c);
  run.Step(8);  // 0.8 s: two passes
  EXPECT_EQ(probe->hits, 2);
  anim->Advance(1.2f);  // three more passes in one go
  EXPECT_EQ(probe->hits, 5);
}

TEST_F(AnimatorTest, FailingHandlerIsLoggedAndLaterEventsStillRun) {
  LogCapture log;
  auto c = std::make_shared<AnimatorController>();
  auto clip = Clip("c", 1.0f, WrapMode::Once);
  clip->AddEvent({0.05f, "Fail", "", 0, 0});
  clip->AddEvent({0.06f, "Hit", "", 0, 0});
  c->AddState(0, "S", clip);
  anim->runtimeAnimatorController(c);
  run.Step();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Fail'"));
  EXPECT_EQ(probe->hits, 1);
}

TEST_F(AnimatorTest, HandlerThatHidesTheObjectEndsTheFramesEvents) {
  auto c = std::make_shared<AnimatorController>();
  auto clip = Clip("c", 1.0f, WrapMode::Once);
  clip->AddEvent({0.05f, "Hide", "", 0, 0});
  clip->AddEvent({0.06f, "Hit", "", 0, 0});
  c->AddState(0, "S", clip);
  anim->runtimeAnimatorController(c);
  run.Step();
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(probe->hits, 0);
  run.Step(3);  // a hidden animator stands still
  go->SetActive(true);  // and starts over when shown again
  EXPECT_FLOAT_EQ(Norm(), 0);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLogged) {
  LogCapture log;
  auto c = std::make_shared<AnimatorController>();
  auto clip = Clip("c", 1.0f, WrapMode::Once);
  clip->AddEvent({0.05f, "Nobody", "", 0, 0});
  c->AddState(0, "S", clip);
  anim->runtimeAnimatorController(c);
  run.Step();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Nobody'"));
}

TEST_F(AnimatorTest, ClipKeysTransformOfChildrenAndActiveFlags) {
  GameObject* child = GameObject::Create("Frame", &go->transform());
  GameObject* badge = GameObject::Create("Badge", &child->transform());
  badge->SetActive(false);
  child->transform().localEulerAngles({10, 0, 0});
  auto clip = Clip("open", 1.0f, WrapMode::Once);
  clip->SetCurve("Frame", "", "localScale.x", AnimationCurve::Linear(0, 0, 1, 2));
  clip->SetCurve("Frame", "", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90));
  clip->SetCurve("", "", "localPosition.y", AnimationCurve({{0, 0, Ease::EaseIn}, {1, 100, Ease::Linear}}));
  clip->SetCurve("Frame/Badge", "", "active", AnimationCurve({{0, 0, Ease::Step}, {0.5f, 1, Ease::Step}}));
  auto c = std::make_shared<AnimatorController>();
  c->AddState(0, "Open", clip);
  anim->runtimeAnimatorController(c);
  run.Step(5);
  EXPECT_NEAR(child->transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(child->transform().localScale().y, 1.0f, 1e-4f);  // unkeyed axes stay
  EXPECT_NEAR(child->transform().localEulerAngles().z, 45.0f, 1e-2f);
  EXPECT_NEAR(child->transform().localEulerAngles().x, 10.0f, 1e-2f);
  EXPECT_NEAR(go->transform().localPosition().y, 25.0f, 1e-3f);
  EXPECT_TRUE(badge->activeSelf());
  run.Step(10);
  EXPECT_NEAR(child->transform().localScale().x, 2.0f, 1e-4f);  // held at the end
}

}  // namespace
}  // namespace engine
