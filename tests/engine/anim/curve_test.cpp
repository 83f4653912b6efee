#include <gtest/gtest.h>

#include "engine/anim/animation_curve.h"

namespace engine {
namespace {

struct CurveCase {
  const char* label;
  Ease ease;
  float t;
  float expected;
};

class CurveEase : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEase, ValueBetweenKeysFollowsTheEase) {
  AnimationCurve c({{0, 0, GetParam().ease}, {2, 10, Ease::Linear}});
  EXPECT_NEAR(c.Evaluate(GetParam().t), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CurveEase,
                         ::testing::Values(CurveCase{"LinearMid", Ease::Linear, 1, 5},
                                           CurveCase{"StepHolds", Ease::Step, 1.99f, 0},
                                           CurveCase{"EaseInSlowStart", Ease::EaseIn, 1, 2.5f},
                                           CurveCase{"EaseOutFastStart", Ease::EaseOut, 1, 7.5f},
                                           CurveCase{"EaseInOutMid", Ease::EaseInOut, 1, 5},
                                           CurveCase{"EaseInOutQuarter", Ease::EaseInOut, 0.5f, 1.5625f},
                                           CurveCase{"BeforeFirstKey", Ease::Linear, -1, 0},
                                           CurveCase{"AfterLastKey", Ease::EaseIn, 5, 10}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AnimationCurve, KeysAddedOutOfOrderAreSorted) {
  AnimationCurve c;
  c.AddKey(1, 10);
  c.AddKey(0, 0);
  c.AddKey(0.5f, 20);
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 10);
  EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 15);
  EXPECT_FLOAT_EQ(c.length(), 1);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
}

}  // namespace
}  // namespace engine
