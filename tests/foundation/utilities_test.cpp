#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/testing/runner.h"
#include "foundation/adjust_aspect.h"
#include "foundation/api_extenstions.h"
#include "foundation/file_extensions.h"
#include "foundation/point.h"
#include "foundation/transform_extensions.h"
#include "foundation/vector2_int.h"

namespace {

using engine::Vector3;

// ---- CompareVersion ----------------------------------------------------------------------

struct VersionCase {
  const char* target;
  const char* compare;
  int result;
};

class CompareVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersion, ComparesPartByPartAsWholeNumbers) {
  EXPECT_EQ(Ovrix::ApplicationExtensions::CompareVersion(GetParam().target, GetParam().compare), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Versions, CompareVersion,
                         ::testing::Values(VersionCase{"1.2.10", "1.2.9", 1}, VersionCase{"1.2.9", "1.2.10", -1},
                                           VersionCase{"1.2", "1.2.0", -1}, VersionCase{"1.2.0", "1.2", 1},
                                           VersionCase{"1.02", "1.2", 0}, VersionCase{"1.a", "1.0", -2},
                                           VersionCase{"1..2", "1.0.2", -2}, VersionCase{"1.99999999999", "1.0", -2},
                                           VersionCase{"", "1.0", -1}, VersionCase{"1.0", "", 1},
                                           VersionCase{"", "", 0}, VersionCase{" 2 .+1", "2.1", 0},
                                           VersionCase{"2.0.0", "10.0", -1}));

// ---- AdjustAspect ------------------------------------------------------------------------

struct AspectCase {
  float sw, sh, W, H;
  engine::Rect viewport;
};

class AspectFit : public ::testing::TestWithParam<AspectCase> {};

TEST_P(AspectFit, TheLargestCentredAreaOfTheTargetAspect) {
  const AspectCase& c = GetParam();
  const engine::Rect r = Ovrix::AdjustAspect::Viewport(c.sw, c.sh, c.W, c.H);
  EXPECT_NEAR(r.x, c.viewport.x, 1e-5f);
  EXPECT_NEAR(r.y, c.viewport.y, 1e-5f);
  EXPECT_NEAR(r.width, c.viewport.width, 1e-5f);
  EXPECT_NEAR(r.height, c.viewport.height, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Screens, AspectFit,
                         ::testing::Values(AspectCase{1080, 2400, 9, 16, {0, 0.1f, 1, 0.8f}},
                                           AspectCase{1080, 1920, 9, 16, {0, 0, 1, 1}},
                                           AspectCase{1536, 2048, 9, 16, {0.125f, 0, 0.75f, 1}},
                                           AspectCase{1000, 1000, 1, 1, {0, 0, 1, 1}},
                                           AspectCase{1080, 1920, 1, 1, {0, 0.21875f, 1, 0.5625f}},
                                           AspectCase{1920, 1080, 9, 16, {0.341796875f, 0, 0.31640625f, 1}},
                                           AspectCase{1920, 1080, 16, 9, {0, 0, 1, 1}},
                                           AspectCase{0, 1080, 9, 16, {0, 0, 1, 1}}));

TEST(AdjustAspectComponent, FitsItsOwnCameraWhenEnabledAndLogsAMissingOne) {
  engine::testing::Runner run;
  engine::GameObject* go = engine::GameObject::Create("Camera");
  go->SetActive(false);
  auto* cam = go->AddComponent<engine::Camera>();
  auto* fit = go->AddComponent<Ovrix::AdjustAspect>();
  fit->width = 1;
  fit->height = 1;
  go->SetActive(true);
  EXPECT_EQ(fit->target.get(), cam);
  // Without a window the screen is the 720x1280 reference.
  EXPECT_NEAR(cam->rect().y, (1 - 720.0f / 1280.0f) / 2, 1e-5f);
  engine::LogCapture log;
  Ovrix::AdjustAspect::Adjust(static_cast<engine::Camera*>(nullptr));
  Ovrix::AdjustAspect::Adjust(engine::GameObject::Create("No camera"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("cameraが設定されていません。"));
}

// ---- Point and Vector2Int ----------------------------------------------------------------

struct HashCase {
  int x, y, hash;
};

class PointHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(PointHash, IsSumXorDifferenceWithWrapAround) {
  EXPECT_EQ(Ovrix::Point(GetParam().x, GetParam().y).GetHashCode(), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(Points, PointHash,
                         ::testing::Values(HashCase{3, 4, -8}, HashCase{0, 0, 0}, HashCase{5, 0, 0},
                                           HashCase{INT32_MAX, 1, INT32_MIN ^ (INT32_MAX - 1)},
                                           HashCase{INT32_MIN, 1, (INT32_MIN + 1) ^ INT32_MAX},
                                           HashCase{INT32_MIN, INT32_MIN, 0 ^ 0}));

TEST(PointValue, EqualityTextScratchAndSet) {
  const Ovrix::Point a(3, 4), b(3, 4), c(4, 3);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a != c);
  EXPECT_EQ(a.ToString(), "(3, 4)");
  EXPECT_TRUE(a.Equals(std::any(b)));
  EXPECT_FALSE(a.Equals(std::any(std::string("(3, 4)"))));
  EXPECT_FALSE(a.Equals(std::any()));
  EXPECT_EQ(Ovrix::Point::One(), Ovrix::Point(1, 1));
  EXPECT_EQ(Ovrix::Point::temporary, Ovrix::Point(1, 1));
  EXPECT_EQ(Ovrix::Point::Zero(), Ovrix::Point(0, 0));
  EXPECT_EQ(Ovrix::Point::temporary, Ovrix::Point(0, 0));
  Ovrix::Point p;
  p.Set(2.9f, -2.9f);
  EXPECT_EQ(p, Ovrix::Point(2, -2));
  p.Set(engine::Vector2(1e20f, -1e20f));
  EXPECT_EQ(p, Ovrix::Point(INT32_MAX, INT32_MIN));
  Ovrix::Point q = a.Clone();
  q.x = 9;
  EXPECT_EQ(q.x, 9);
  EXPECT_EQ(a.x, 3);
}

TEST(Vector2IntValue, NamedPairsAreIndependent) {
  Vector2Int a = Vector2Int::one();
  Vector2Int b = Vector2Int::one();
  a.x = 7;
  EXPECT_EQ(a.x, 7);
  EXPECT_EQ(b.x, 1);
  EXPECT_EQ(Vector2Int::minusone().y, -1);
  EXPECT_EQ(Vector2Int::zero().x, 0);
}

// ---- Transform operations ----------------------------------------------------------------

struct TransformCase {
  const char* name;
  void (*op)(engine::Transform&);
  Vector3 (*read)(const engine::Transform&);
  Vector3 expected;
};

class TransformOps : public ::testing::TestWithParam<TransformCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(TransformOps, ChangeOnlyTheirAxes) {
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  parent->transform().position({10, 0, 0});
  engine::GameObject* go = engine::GameObject::Create("Object", &parent->transform());
  go->transform().position({1, 2, 3});
  go->transform().localScale({1, 1, 1});
  go->transform().eulerAngles({10, 20, 30});
  GetParam().op(go->transform());
  const Vector3 v = GetParam().read(go->transform());
  EXPECT_NEAR(v.x, GetParam().expected.x, 1e-3f);
  EXPECT_NEAR(v.y, GetParam().expected.y, 1e-3f);
  EXPECT_NEAR(v.z, GetParam().expected.z, 1e-3f);
}

using TE = Ovrix::TransformExtensions;
Vector3 WorldPos(const engine::Transform& t) { return t.position(); }
Vector3 LocalPos(const engine::Transform& t) { return t.localPosition(); }
Vector3 Scale(const engine::Transform& t) { return t.localScale(); }
Vector3 Euler(const engine::Transform& t) { return t.eulerAngles(); }

INSTANTIATE_TEST_SUITE_P(
    Shortcuts, TransformOps,
    ::testing::Values(
        TransformCase{"SetPositionX", [](engine::Transform& t) { TE::SetPositionX(t, 5); }, WorldPos, {5, 2, 3}},
        TransformCase{"SetPosition", [](engine::Transform& t) { TE::SetPosition(t, 4, 5, 6); }, WorldPos, {4, 5, 6}},
        TransformCase{"AddPositionZ", [](engine::Transform& t) { TE::AddPositionZ(t, -1); }, WorldPos, {1, 2, 2}},
        TransformCase{"SetLocalPositionY", [](engine::Transform& t) { TE::SetLocalPositionY(t, 7); }, LocalPos,
                      {-9, 7, 3}},
        TransformCase{"AddLocalPosition", [](engine::Transform& t) { TE::AddLocalPosition(t, 1, 1, 1); }, LocalPos,
                      {-8, 3, 4}},
        TransformCase{"AddLocalScaleY", [](engine::Transform& t) { TE::AddLocalScaleY(t, 0.5f); }, Scale, {1, 1.5f, 1}},
        TransformCase{"SetLocalScale", [](engine::Transform& t) { TE::SetLocalScale(t, 2, 3, 4); }, Scale, {2, 3, 4}},
        TransformCase{"SetEulerAnglesZKeepsXAndY", [](engine::Transform& t) { TE::SetEulerAnglesZ(t, 45); }, Euler,
                      {10, 20, 45}},
        TransformCase{"AddEulerAnglesY", [](engine::Transform& t) { TE::AddEulerAnglesY(t, 5); }, Euler, {10, 25, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookCase {
  const char* name;
  Vector3 from, target;
  engine::Vector2 forward;
  float angle;
};

class LookAt2D : public ::testing::TestWithParam<LookCase> {
 protected:
  engine::testing::Runner run;
};

TEST_P(LookAt2D, TurnsAboutZSoTheForwardPointsAtTheTarget) {
  engine::GameObject* go = engine::GameObject::Create("Aim");
  go->transform().position(GetParam().from);
  engine::GameObject* target = engine::GameObject::Create("Target");
  target->transform().position(GetParam().target);
  TransformExtensions::LookAt2D(go->transform(), target->transform(), GetParam().forward);
  const float z = go->transform().eulerAngles().z;
  const float expected = std::fmod(GetParam().angle + 360.0f, 360.0f);
  EXPECT_NEAR(std::fmod(z - expected + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-3f) << z;
}

INSTANTIATE_TEST_SUITE_P(Aim, LookAt2D,
                         ::testing::Values(LookCase{"RightForwardUp", {0, 0, 0}, {0, 5, 0}, {1, 0}, 90},
                                           LookCase{"UpForwardUp", {0, 0, 0}, {0, 5, 0}, {0, 1}, 0},
                                           LookCase{"UpForwardLeft", {1, 1, 0}, {0, 2, 0}, {0, 1}, 45},
                                           LookCase{"AlmostUpIsNotUp", {0, 0, 0}, {0, 5, 0}, {0.001f, 1}, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ForwardDiff, NinetyOnlyForExactlyUp) {
  EXPECT_EQ(TransformExtensions::GetForwardDiffPoint({0, 1}), 90.0f);
  EXPECT_EQ(TransformExtensions::GetForwardDiffPoint({1, 0}), 0.0f);
  EXPECT_EQ(TransformExtensions::GetForwardDiffPoint({0, -1}), 0.0f);
}

// ---- FileExtensions ----------------------------------------------------------------------

TEST(FileExtensionsFiles, WritesUnderTheBaseFolderAndNeverOutsideIt) {
  engine::testing::Runner run;
  engine::Platform::SetDataFolder(run.dataFolder());
  Ovrix::FileExtensions::WriteTextFile("save/data", "cats");
  const std::filesystem::path base = Ovrix::FileExtensions::BasePath();
  EXPECT_TRUE(std::filesystem::exists(base / "save" / "data.txt"));
  EXPECT_EQ(Ovrix::FileExtensions::ReadTextFile("save/data"), "cats");
  EXPECT_EQ(Ovrix::FileExtensions::ReadTextFile("save/data.txt"), "cats");
  EXPECT_EQ(Ovrix::FileExtensions::ReadTextFile("missing"), "");

  engine::LogCapture log;
  Ovrix::FileExtensions::WriteTextFile("../escaped", "x");
  EXPECT_FALSE(std::filesystem::exists(base.parent_path() / "escaped.txt"));
  EXPECT_EQ(Ovrix::FileExtensions::ReadTextFile("../../etc/passwd"), "");
  EXPECT_EQ(Ovrix::FileExtensions::CreateFile("/etc/purrvale.txt"), nullptr);
  EXPECT_EQ(Ovrix::FileExtensions::CreateFile(""), nullptr);
  EXPECT_GE(log.Count(engine::LogLevel::Error), 2);

  auto stream = Ovrix::FileExtensions::CreateFile((base / "made" / "new.txt").string());
  ASSERT_NE(stream, nullptr);
  *stream << "paw";
  stream.reset();
  EXPECT_EQ(Ovrix::FileExtensions::ReadTextFile("made/new"), "paw");
  engine::Platform::SetDataFolder({});
}

}  // namespace
