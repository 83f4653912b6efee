#include "foundation/dialog_open_close.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "foundation/android_agent.h"
#include "foundation/animation_behaviours.h"
#include "foundation/escape_manager.h"
#include "foundation/wait_for_animation.h"
#include "sound_test_support.h"

namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::Reset();
    sound.run().app().AddSystem(std::make_unique<engine::AnimationSystem>());
    sound.run().LoadScene("Title");
  }
  void TearDown() override { engine::Platform::Reset(); }

  // A dialog as the scenes make them: the dialog object, its "Frame" and "Back Filter".
  DialogOpenClose* MakeDialog(const std::string& name, bool fast = false) {
    engine::GameObject* dialog = engine::GameObject::Create(name);
    dialog->SetActive(false);
    engine::GameObject* filter = engine::GameObject::Create("Back Filter", &dialog->transform());
    filter->AddComponent<engine::Image>()->color({0, 0, 0, 0.62f});
    engine::GameObject* frame = engine::GameObject::Create("Frame", &dialog->transform());
    frame->AddComponent<engine::CanvasGroup>();
    frame->AddComponent<engine::Image>();
    auto* d = dialog->AddComponent<DialogOpenClose>();
    d->fast = fast;
    return d;
  }

  SoundRun sound;
};

TEST_F(DialogTest, OpeningStartsBothOpenAnimationsAndPlaysTheOpenSound) {
  DialogOpenClose* d = MakeDialog("Settings Dialog");
  d->Open();
  ASSERT_TRUE(d->frameAnim);
  ASSERT_TRUE(d->backFilterAnim);
  ASSERT_NE(d->dialogFrameOpenAnim, nullptr);
  ASSERT_NE(d->dialogFilterOpenAnim, nullptr);
  ASSERT_NE(d->dialogFrameCloseAnim, nullptr);
  ASSERT_NE(d->dialogFilterCloseAnim, nullptr);
  EXPECT_EQ(d->frameAnim->runtimeAnimatorController(), d->dialogFrameOpenAnim);
  EXPECT_EQ(d->backFilterAnim->runtimeAnimatorController(), d->dialogFilterOpenAnim);
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogOpen"), 1);
  // The frame pops in to its full size and the filter dims the screen.
  sound.run().StepSeconds(0.5f);
  EXPECT_NEAR(d->frame->transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(d->frame->GetComponent<engine::CanvasGroup>()->alpha(), 1.0f, 1e-4f);
  EXPECT_NEAR(d->backFilter->GetComponent<engine::Image>()->color().a, 0.62f, 1e-3f);
}

struct CountdownCase {
  const char* name;
  bool fast;
  int closingFrame;
};

class CloseCountdown : public DialogTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CloseCountdown, AtFrameTimeZeroTheDialogDeactivatesInItsFrame) {
  engine::Time::timeScale(0);
  DialogOpenClose* d = MakeDialog("Pause", GetParam().fast);
  d->Open();
  sound.run().Step();
  d->Close();
  for (int frame = 1; frame < GetParam().closingFrame; ++frame) {
    sound.run().Step();
    ASSERT_TRUE(d->gameObject().activeSelf()) << "frame " << frame;
  }
  sound.run().Step();
  EXPECT_FALSE(d->gameObject().activeSelf());
  EXPECT_FALSE(d->closeFlg);
  engine::Time::timeScale(1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CloseCountdown,
                         ::testing::Values(CountdownCase{"Normal", false, 34}, CountdownCase{"Fast", true, 23}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ClosingTwicePlaysTheSoundTwiceButRestartsNothing) {
  engine::Time::timeScale(0);
  DialogOpenClose* d = MakeDialog("Pause");
  d->Open();
  sound.run().Step();
  d->Close();
  auto close_controller = d->frameAnim->runtimeAnimatorController();
  EXPECT_EQ(close_controller, d->dialogFrameCloseAnim);
  sound.run().Step(10);
  const float timer = d->closeTimer;
  const float state_time = d->frameAnim->GetCurrentAnimatorStateInfo(0).normalizedTime;
  d->Close();
  EXPECT_EQ(d->closeTimer, timer);
  EXPECT_EQ(d->frameAnim->GetCurrentAnimatorStateInfo(0).normalizedTime, state_time);
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogClose"), 2);
  sound.run().Step(23);
  EXPECT_TRUE(d->gameObject().activeSelf());
  sound.run().Step();
  EXPECT_FALSE(d->gameObject().activeSelf()) << "the first close's countdown, frame 34";
  engine::Time::timeScale(1);
}

TEST_F(DialogTest, AReopenedDialogCanBeClosedAgain) {
  DialogOpenClose* d = MakeDialog("Help");
  d->Open();
  d->Close();
  sound.run().StepSeconds(0.6f);
  ASSERT_FALSE(d->gameObject().activeSelf());
  d->Open();
  EXPECT_FALSE(d->tapedFlg);
  d->Close();
  EXPECT_TRUE(d->closeFlg);
  sound.run().StepSeconds(0.6f);
  EXPECT_FALSE(d->gameObject().activeSelf());
}

TEST_F(DialogTest, ADialogWithoutItsChildrenStillOpensAndCloses) {
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  bare->SetActive(false);
  auto* d = bare->AddComponent<DialogOpenClose>();
  d->Open();
  d->Close();
  sound.run().StepSeconds(0.6f);
  EXPECT_FALSE(bare->activeSelf());
}

struct InterstitialCase {
  const char* name;
  int interstitials;
};

class PauseDialogInterstitial : public DialogTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(PauseDialogInterstitial, OnlyThePauseDialogAsksAtEveryOpening) {
  auto host = std::make_shared<engine::FakeHostBridge>();
  engine::Platform::SetBridge(host);
  engine::GameObject::Create("AndroidAgent")->AddComponent<AndroidAgent>();
  DialogOpenClose* d = MakeDialog(GetParam().name);
  for (int i = 0; i < 2; ++i) {
    d->Open();
    d->gameObject().SetActive(false);
  }
  EXPECT_EQ(host->CountOf("showInterstitial"), 2 * GetParam().interstitials);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PauseDialogInterstitial,
                         ::testing::Values(InterstitialCase{"Pause Dialog (Hide)", 1}, InterstitialCase{"Pause Dialog", 0},
                                           InterstitialCase{"pause dialog (hide)", 0}));

// ---- WaitForAnimation --------------------------------------------------------------------

class AnimationWaiter final : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  bool finished = false;
  void Start() override { StartCoroutine(Run()); }

 private:
  engine::Routine Run() {
    co_await engine::NextFrame();
    co_await engine::Wait(std::make_shared<WaitForAnimation>(animator.get(), 0));
    finished = true;
  }
};

TEST_F(DialogTest, WaitForAnimationEndsWhenTheStatePlayedThroughOnce) {
  DialogOpenClose* d = MakeDialog("Dialog");
  d->Open();
  auto* waiter = engine::GameObject::Create("Waiter")->AddComponent<AnimationWaiter>();
  waiter->animator = d->frameAnim.get();
  sound.run().StepSeconds(0.15f);
  EXPECT_FALSE(waiter->finished);
  sound.run().StepSeconds(0.2f);
  EXPECT_TRUE(waiter->finished);
}

TEST_F(DialogTest, WaitForAnimationEndsWhenTheStateIsLeftOrTheAnimatorIsGone) {
  DialogOpenClose* d = MakeDialog("Dialog");
  d->Open();
  sound.run().Step();
  WaitForAnimation wait(d->frameAnim.get(), 0);
  EXPECT_TRUE(wait.keepWaiting());
  d->End();
  sound.run().Step();
  EXPECT_FALSE(wait.keepWaiting()) << "another state is current";
  WaitForAnimation none(nullptr, 0);
  EXPECT_FALSE(none.keepWaiting());
}

TEST_F(DialogTest, AnimEndInActiveRaisesItsEventsAndHidesOnceTheAnimationHasPlayed) {
  DialogOpenClose* d = MakeDialog("Dialog");
  d->Open();
  engine::GameObject* banner = engine::GameObject::Create("Banner");
  engine::GameObject* extra = engine::GameObject::Create("Extra");
  banner->SetActive(false);
  auto* end = banner->AddComponent<AnimEndInActive>();
  end->animator = d->frameAnim.get();
  end->activeOffObj = extra;
  int raised = 0;
  end->m_events.push_back([&] { ++raised; });
  banner->SetActive(true);
  sound.run().StepSeconds(0.1f);
  EXPECT_TRUE(banner->activeSelf());
  sound.run().StepSeconds(0.3f);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(banner->activeSelf());
  EXPECT_FALSE(extra->activeSelf());
}

// ---- EscapeManager -----------------------------------------------------------------------

TEST_F(DialogTest, TheBackKeyRunsEveryHandlerInOrderOncePerPress) {
  auto input = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput* script = input.get();
  sound.run().app().AddSystem(std::make_unique<engine::InputSystem>(std::move(input)));
  auto* escape = engine::GameObject::Create("EscapeManager")->AddComponent<EscapeManager>();
  EXPECT_EQ(EscapeManager::instance.get(), escape);
  std::vector<int> ran;
  sound.run().Step();
  script->BackKey();
  sound.run().Step(3);
  EXPECT_TRUE(ran.empty()) << "no handler, nothing happens";
  escape->escapeAction.push_back([&] { ran.push_back(1); });
  escape->escapeAction.push_back([&] { ran.push_back(2); });
  script->BackKey();
  sound.run().Step(3);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  sound.run().LoadScene("Game");
  EXPECT_FALSE(EscapeManager::instance) << "each scene holds its own";
}

}  // namespace
