// The camera shake, frame by frame with fixed random points: it moves only while a shake
// runs, within its preset's range, and comes back exactly to where it rested.
#include "puzzle/shake_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector3;

struct ShakeCase {
  const char* name;
  int preset;
  float length;
  Vector3 range;
};

void PrintTo(const ShakeCase& c, std::ostream* os) { *os << c.name; }

class ShakePresets : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakePresets, ShakeStaysInRangeForItsLengthAndReturnsToRest) {
  const ShakeCase& c = GetParam();
  ShakeCamera shake;
  const Vector3 rest{1, 2, -10};
  shake.Rest(rest);
  const Vector3 far{1, -1, 1};  // a corner of the unit cube: the offset at its largest
  // Before any shake the camera stays where it is.
  EXPECT_EQ(shake.Advance(0.1f, rest, far).x, rest.x);
  shake.SetShakeType(c.preset);
  shake.Shake();
  // Frames of 1/32 s add up exactly.
  const float dt = 1.0f / 32;
  Vector3 at = rest;
  int frames = 0;
  while (shake.Shaking()) {
    at = shake.Advance(dt, at, far);
    EXPECT_FLOAT_EQ(at.x, rest.x + c.range.x);
    EXPECT_FLOAT_EQ(at.y, rest.y - c.range.y);
    EXPECT_FLOAT_EQ(at.z, rest.z) << "the depth never changes";
    ++frames;
    ASSERT_LT(frames, 1000);
  }
  // It lasts until the accumulated time passes the preset's length.
  EXPECT_EQ(frames, static_cast<int>(std::floor(c.length / dt)) + 1);
  at = shake.Advance(dt, at, far);
  EXPECT_EQ(at.x, rest.x);
  EXPECT_EQ(at.y, rest.y);
  EXPECT_EQ(at.z, rest.z);
}

INSTANTIATE_TEST_SUITE_P(Presets, ShakePresets,
                         ::testing::Values(ShakeCase{"BombShot", 0, 0.4f, {0.1f, 0.1f, 0}},
                                           ShakeCase{"BurstingGimmick", 1, 0.2f, {0.05f, 0.05f, 0}}));

TEST(ShakeCamera, MovesBetweenShakesBecomeTheNewRestAndUnknownPresetsAreIgnored) {
  ShakeCamera shake;
  shake.Rest({0, 0, -10});
  shake.SetShakeType(7);
  shake.Shake();  // the scene's own length and range: 0.5 s, 0.2
  Vector3 at{0, 0, -10};
  while (shake.Shaking()) at = shake.Advance(0.1f, at, {1, 1, 0});
  at = shake.Advance(0.1f, at, {1, 1, 0});
  EXPECT_EQ(at.x, 0);
  // The camera is moved by something else; the next shake starts from there.
  const Vector3 moved{0, 3, -10};
  at = shake.Advance(0.1f, moved, {});
  shake.SetShakeType(1);
  shake.Shake();
  at = shake.Advance(0.02f, at, {1, 0, 0});
  EXPECT_FLOAT_EQ(at.x, 0.05f);
  EXPECT_FLOAT_EQ(at.y, 3);
}

}  // namespace
