#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/testing/runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/button_pointer_down.h"
#include "foundation/debug_behaviours.h"
#include "foundation/debug_mode.h"
#include "foundation/effect_particle_set.h"
#include "foundation/hole_anim.h"

namespace {

using engine::GameObject;

// ---- ButtonPointerDown -------------------------------------------------------------------

struct Counts {
  int down = 0, downUpdate = 0, up = 0, upUpdate = 0;
};

// A 300 x 300 pad in the middle of the screen, with its four events counted.
class PressPad : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* go = GameObject::Create("Pad", &canvas->transform());
    engine::RectTransform::Of(*go)->sizeDelta({300, 300});
    go->AddComponent<engine::Image>();
    pad = go->AddComponent<ButtonPointerDown>();
    pad->longPressIntervalSeconds = interval;
    pad->OnPointerDownEvent.push_back([this] { ++counts.down; });
    pad->OnPointerDownUpdateEvent.push_back([this] { ++counts.downUpdate; });
    pad->OnPointerUpEvent.push_back([this] { ++counts.up; });
    pad->OnPointerUpUpdateEvent.push_back([this] { ++counts.upUpdate; });
    run.Step();
    counts = {};
  }

  // 7 frames of 1/60 s reach it, 6 do not: no frame lands on the boundary.
  static constexpr float interval = 0.11f;
  const engine::Vector2 centre{360, 640};
  engine::testing::Runner run;
  ButtonPointerDown* pad = nullptr;
  Counts counts;
};

struct HoldCase {
  int frames;  // frames while pressed, the press frame included
  int repeats;
};

class PressHold : public PressPad, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(PressHold, RepeatsOneIntervalAfterThePressAndEveryIntervalAfter) {
  run.input().Press(centre);
  run.Step(GetParam().frames);
  EXPECT_TRUE(pad->isPressing);
  EXPECT_EQ(counts.down, 1);
  EXPECT_EQ(counts.downUpdate, GetParam().repeats);
  EXPECT_EQ(counts.upUpdate, 0) << "nothing of the released state while pressed";
}

INSTANTIATE_TEST_SUITE_P(Frames, PressHold,
                         ::testing::Values(HoldCase{1, 0}, HoldCase{6, 0}, HoldCase{7, 1}, HoldCase{13, 1},
                                           HoldCase{14, 2}, HoldCase{35, 5}));

TEST_F(PressPad, ReleaseRaisesItsEventOnceAndTheReleasedEventEveryFrameAfter) {
  run.Step(3);
  EXPECT_EQ(counts.upUpdate, 3);
  run.input().Press(centre);
  run.Step(10);
  // Released away from the pad: the press still ends on the pad that took it.
  run.input().Move({10, 10});
  run.input().Release({10, 10});
  run.Step();
  EXPECT_FALSE(pad->isPressing);
  EXPECT_EQ(pad->pressingSeconds, 0);
  EXPECT_EQ(counts.up, 1);
  EXPECT_EQ(counts.upUpdate, 4);
  run.Step(5);
  EXPECT_EQ(counts.up, 1);
  EXPECT_EQ(counts.upUpdate, 9);
  EXPECT_EQ(counts.downUpdate, 1);
}

TEST_F(PressPad, AFailingHandlerIsLoggedAndTheOthersStillRun) {
  engine::LogCapture log;
  pad->OnPointerDownEvent.insert(pad->OnPointerDownEvent.begin(), [] { throw std::runtime_error("boom"); });
  run.input().Press(centre);
  run.Step();
  EXPECT_EQ(counts.down, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
}

// ---- HoleAnim ----------------------------------------------------------------------------

struct HoleShape {
  const char* name;
  engine::Vector2 rectSize;
  engine::Vector2 centre;
  engine::Vector2 textureSize;
  float size;
};

class HoleStart : public ::testing::TestWithParam<HoleShape> {
 protected:
  engine::testing::Runner run;
};

TEST_P(HoleStart, FeedsTheShapeOfItsRectAndCentreToTheMaterial) {
  const HoleShape& c = GetParam();
  GameObject* go = GameObject::Create("Spotlight");
  auto* rt = engine::RectTransform::Of(*go);
  rt->sizeDelta(c.rectSize);
  auto* hole = go->AddComponent<HoleAnim>();
  hole->image = go->AddComponent<engine::Image>();
  hole->rect = rt;
  hole->m_Center = c.centre;
  hole->m_Time = 1;
  run.Step();
  auto* material = go->GetComponent<HoleMaterial>();
  ASSERT_NE(material, nullptr);
  EXPECT_FLOAT_EQ(hole->m_TextureSize.x, c.textureSize.x);
  EXPECT_FLOAT_EQ(hole->m_TextureSize.y, c.textureSize.y);
  EXPECT_FLOAT_EQ(material->GetFloat("_Size"), c.size);
  EXPECT_EQ(material->GetVector("_Center"), (HoleMaterial::Vector4{c.centre.x, c.centre.y, 0, 0}));
  EXPECT_EQ(material->GetVector("_TextureSize"), (HoleMaterial::Vector4{c.textureSize.x, c.textureSize.y, 0, 0}));
  EXPECT_TRUE(material->HasProperty("_AnimTime"));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HoleStart,
    ::testing::Values(HoleShape{"Wide", {800, 200}, {0.5f, 0.25f}, {1, 0.25f}, 2},
                      HoleShape{"Tall", {200, 800}, {0.25f, 0.5f}, {0.25f, 1}, 2},
                      HoleShape{"Square", {300, 300}, {0.4f, 0.8f}, {1, 1}, 1.25f},
                      HoleShape{"CentreOnAnEdge", {300, 300}, {0, 0.5f}, {1, 1}, 1},
                      HoleShape{"NegativeCentre", {300, 300}, {-0.5f, 0.5f}, {1, 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct HoleTiming {
  const char* name;
  float minSize;
  int frames;  // stepped after the start frame, which counts one frame of its own
  float animTime;
  bool arrowShown;
};

class HoleOpening : public ::testing::TestWithParam<HoleTiming> {
 protected:
  engine::testing::Runner run;
};

TEST_P(HoleOpening, AnimTimeIsCappedByMinSizeAndTheArrowShowsAtTheEnd) {
  const HoleTiming& c = GetParam();
  GameObject* go = GameObject::Create("Spotlight");
  auto* hole = go->AddComponent<HoleAnim>();
  hole->image = go->AddComponent<engine::Image>();
  hole->rect = engine::RectTransform::Of(*go);
  hole->m_Time = 0.5f;
  hole->m_MinSize = c.minSize;
  GameObject* arrow = GameObject::Create("Arrow");
  arrow->SetActive(false);
  hole->arrow = arrow;
  run.Step();
  run.Step(c.frames);
  EXPECT_NEAR(go->GetComponent<HoleMaterial>()->GetFloat("_AnimTime"), c.animTime, 1e-4f);
  EXPECT_EQ(arrow->activeSelf(), c.arrowShown);
  EXPECT_LE(hole->timer, hole->m_Time);
}

INSTANTIATE_TEST_SUITE_P(
    Timings, HoleOpening,
    ::testing::Values(HoleTiming{"MinSizeZeroStaysShutButShowsTheArrow", 0, 60, 0, true},
                      HoleTiming{"HalfwayBelowTheCap", 1, 14, 0.5f, false},
                      HoleTiming{"CappedByMinSize", 0.3f, 14, 0.3f, false},
                      HoleTiming{"OpenAtTheEnd", 1, 60, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoleAnimSettings, WithoutImageOrRectItWarnsAndStillShowsTheArrow) {
  engine::testing::Runner run;
  engine::LogCapture log;
  auto* hole = GameObject::Create("Spotlight")->AddComponent<HoleAnim>();
  hole->m_Time = 0.1f;
  GameObject* arrow = GameObject::Create("Arrow");
  arrow->SetActive(false);
  hole->arrow = arrow;
  run.StepSeconds(0.3f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "image is not set"));
  EXPECT_TRUE(arrow->activeSelf());
}

// ---- debug objects -----------------------------------------------------------------------

class DebugSwitch : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { SetDebugModeSource(nullptr); }
  engine::testing::Runner run;
};

TEST_P(DebugSwitch, DebugObjectStaysOnlyInDebugMode) {
  const bool debug = GetParam();
  SetDebugModeSource([debug] { return debug; });
  GameObject* go = GameObject::Create("DebugPanel");
  go->AddComponent<DebugObjSelf>();
  run.Step();
  EXPECT_EQ(go->activeSelf(), debug);
}

INSTANTIATE_TEST_SUITE_P(Modes, DebugSwitch, ::testing::Bool());

TEST(DebugModeReader, IsOffWithoutASourceAndWhenTheSourceFails) {
  SetDebugModeSource(nullptr);
  EXPECT_FALSE(DebugModeOn());
  SetDebugModeSource([] { return true; });
  EXPECT_TRUE(DebugModeOn());
  engine::LogCapture log;
  SetDebugModeSource([]() -> bool { throw std::runtime_error("no controller"); });
  EXPECT_FALSE(DebugModeOn());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no controller"));
  SetDebugModeSource(nullptr);
}

TEST(DebugPositionLog, LogsNameAndWorldPositionEveryFrame) {
  engine::testing::Runner run;
  engine::LogCapture log;
  GameObject* parent = GameObject::Create("Board");
  parent->transform().position({1, 2, 0});
  GameObject* go = GameObject::Create("Marker", &parent->transform());
  go->transform().localPosition({0.5f, -4, 3});
  go->AddComponent<DebugPosition>();
  run.Step(2);
  int lines = 0;
  for (const auto& r : log.Records()) lines += r.message == "Marker : (1.50, -2.00, 3.00)" ? 1 : 0;
  EXPECT_EQ(lines, 2);
}

TEST(EffectParticles, ACopyPointsAtItsOwnParticles) {
  engine::testing::Runner run;
  GameObject* effect = GameObject::Create("Effect");
  GameObject* particles = GameObject::Create("Particles", &effect->transform());
  effect->AddComponent<EffectParticleSet>()->particles = particles;
  GameObject* copy = engine::Instantiate(effect);
  GameObject* copied = copy->GetComponent<EffectParticleSet>()->particles.get();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, particles);
  EXPECT_EQ(copied->transform().parent(), &copy->transform());
}

}  // namespace
