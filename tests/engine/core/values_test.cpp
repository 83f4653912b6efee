#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/testing/runner.h"

namespace {

using engine::DateText;
using engine::LocalDateTime;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

struct ParseCase {
  const char* text;
  std::optional<LocalDateTime> expected;
};

class DateParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateParse, OnlyTheFixedFormOrItsUnpaddedFieldsRead) {
  const auto& c = GetParam();
  EXPECT_EQ(DateText::ParseLocal(c.text), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DateParse,
    ::testing::Values(ParseCase{"2026/12/27 08:05:09", LocalDateTime{2026, 12, 27, 8, 5, 9}},
                      ParseCase{" 2024/02/29 23:59:59 ", LocalDateTime{2024, 2, 29, 23, 59, 59}},
                      ParseCase{"2023/02/29 00:00:00", std::nullopt},   // not a leap year
                      ParseCase{"2026/13/01 00:00:00", std::nullopt},
                      ParseCase{"2026/12/27 24:00:00", std::nullopt},
                      ParseCase{"2026-12-27 08:05:09", std::nullopt},
                      ParseCase{"12/27/2026 8:05:09 AM", std::nullopt},
                      ParseCase{"", std::nullopt}, ParseCase{"garbage", std::nullopt},
                      // Month, day and hour may come without their leading zero.
                      ParseCase{"2099/01/01 0:00:00", LocalDateTime{2099, 1, 1, 0, 0, 0}},
                      ParseCase{"2026/1/2 3:04:05", LocalDateTime{2026, 1, 2, 3, 4, 5}},
                      ParseCase{"2026/12/7 13:04:05", LocalDateTime{2026, 12, 7, 13, 4, 5}},
                      // Minutes, seconds and the year keep their width; nothing may follow.
                      ParseCase{"2026/1/2 3:4:05", std::nullopt},
                      ParseCase{"2026/1/2 3:04:5", std::nullopt},
                      ParseCase{"226/01/02 03:04:05", std::nullopt},
                      ParseCase{"2026/001/02 03:04:05", std::nullopt},
                      ParseCase{"2026/01/02 03:04:05:06", std::nullopt},
                      ParseCase{"2026/01/02 03:04:056", std::nullopt},
                      ParseCase{"2026/1/ 3:04:05", std::nullopt},
                      ParseCase{"0000/01/01 00:00:00", std::nullopt}));

// Far dates must read as themselves: a finer tick than seconds cannot hold them and
// wrapped "9999/12/31" round to 1816.
class FarDate : public ::testing::TestWithParam<const char*> {};

TEST_P(FarDate, RoundTripsThroughATimePoint) {
  const auto t = DateText::Parse(GetParam());
  ASSERT_TRUE(t.has_value()) << GetParam();
  EXPECT_EQ(DateText::Format(*t), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Years, FarDate,
                         ::testing::Values("9999/12/31 23:59:59", "2263/01/01 00:00:00", "2100/03/01 12:00:00",
                                           "1677/09/21 00:00:00", "1000/06/15 06:30:00", "0001/01/02 00:00:00"));

TEST(DateTextTest, RefusesYearsTheTextCannotHold) {
  EXPECT_FALSE(DateText::FromLocal({10000, 1, 1, 0, 0, 0}).has_value());
  EXPECT_FALSE(DateText::FromLocal({0, 12, 31, 0, 0, 0}).has_value());
  EXPECT_FALSE(DateText::FromLocal({-5, 1, 1, 0, 0, 0}).has_value());
}

TEST(DateTextTest, LaterFarDatesCompareLater) {
  EXPECT_LT(*DateText::Parse("2026/12/27 00:00:00"), *DateText::Parse("9999/12/31 23:59:59"));
  EXPECT_LT(*DateText::Parse("1600/01/01 00:00:00"), *DateText::Parse("2026/12/27 00:00:00"));
}

TEST(DateTextTest, FormatAndParseRoundTripInLocalTime) {
  auto t = DateText::FromLocal({2026, 3, 8, 14, 30, 0});
  ASSERT_TRUE(t);
  std::string text = DateText::Format(*t);
  EXPECT_EQ(text, "2026/03/08 14:30:00");
  EXPECT_EQ(DateText::Parse(text), t);
  EXPECT_LT(std::string("2026/03/08 14:30:00"), std::string("2026/11/01 00:00:00")) << "sorts as text";
}

TEST(DateTextTest, DayOfWeek) {
  EXPECT_EQ(DateText::DayOfWeek({2026, 12, 27, 0, 0, 0}), 0);  // a Sunday
  EXPECT_EQ(DateText::DayOfWeek({2026, 12, 28, 0, 0, 0}), 1);
}

TEST(ClockTest, InjectedClockIsWhatNowReads) {
  auto t = DateText::FromLocal({2030, 1, 1, 0, 0, 0}).value();
  engine::Clock::SetFixed(t);
  EXPECT_EQ(engine::Clock::Now(), t);
  engine::Clock::Advance(std::chrono::seconds(300));
  EXPECT_EQ(DateText::Format(engine::Clock::Now()), "2030/01/01 00:05:00");
  engine::Clock::Set(nullptr);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  engine::Random::InitState(99);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(engine::Random::Range(1, 6));
  engine::Random::InitState(99);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(engine::Random::Range(1, 6), a[static_cast<size_t>(i)]);
  for (int v : a) {
    EXPECT_GE(v, 1);
    EXPECT_LT(v, 6);
  }
  EXPECT_EQ(engine::Random::Range(4, 4), 4);
  EXPECT_EQ(engine::Random::Range(5, 2), 5);
  for (int i = 0; i < 200; ++i) {
    float f = engine::Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
    EXPECT_LE(engine::Random::insideUnitSphere().magnitude(), 1.0f + 1e-5f);
  }
}

TEST(RandomTest, FixedMappingGivesKnownFirstDraws) {
  // Pins the mapping: a change here changes every seeded game on every machine.
  engine::Random::InitState(1);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(engine::Random::Range(0, 100));
  EXPECT_EQ(first, (std::vector<int>{70, 52, 57, 39, 69}));
  engine::Random::InitState(1);
  EXPECT_EQ(engine::Random::NextBits(), 12966619160104079557ull);
  engine::Random::InitState(1);
  EXPECT_NEAR(engine::Random::value(), 0.702921867f, 1e-7f);
}

TEST(MathTest, EulerRoundTripAndRotation) {
  Quaternion q = Quaternion::Euler(0, 0, 90);
  Vector3 r = q * Vector3{1, 0, 0};
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 1, 1e-5);
  Vector3 e = Quaternion::Euler(10, 20, 30).eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
  EXPECT_NEAR(Quaternion::Euler(0, 0, -90).eulerAngles().z, 270, 1e-3);
}

class TransformTest : public ::testing::Test {
 protected:
  engine::testing::Runner run;
};

TEST_F(TransformTest, WorldPoseFollowsParents) {
  auto* parent = engine::GameObject::Create("p");
  auto* child = engine::GameObject::Create("c", &parent->transform());
  parent->transform().position({1, 0, 0});
  parent->transform().rotation(Quaternion::Euler(0, 0, 90));
  parent->transform().localScale({2, 2, 2});
  child->transform().localPosition({1, 0, 0});
  Vector3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  child->transform().position({0, 0, 0});
  Vector3 lp = child->transform().localPosition();
  EXPECT_NEAR(lp.x, 0, 1e-5);
  EXPECT_NEAR(lp.y, 0.5, 1e-5);
}

TEST_F(TransformTest, ReparentKeepsOrResetsTheWorldPose) {
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b");
  auto* c = engine::GameObject::Create("c");
  a->transform().position({5, 0, 0});
  c->transform().position({1, 1, 0});
  c->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(c->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(c->transform().localPosition().x, -4, 1e-5);
  c->transform().SetParent(&b->transform(), false);
  EXPECT_NEAR(c->transform().localPosition().x, -4, 1e-5);
  EXPECT_NEAR(c->transform().position().x, -4, 1e-5);
}

TEST_F(TransformTest, AKeptWorldPoseFollowsEveryChangeAboveIt) {
  // World poses are kept between reads; each kind of change above a grandchild whose pose
  // was read must reach it: the grandparent moved, turned, scaled, a parent swapped in.
  auto* top = engine::GameObject::Create("top");
  auto* mid = engine::GameObject::Create("mid", &top->transform());
  auto* leaf = engine::GameObject::Create("leaf", &mid->transform());
  auto* other = engine::GameObject::Create("other");
  other->transform().position({0, 10, 0});
  mid->transform().localPosition({1, 0, 0});
  leaf->transform().localPosition({1, 0, 0});
  Transform& t = leaf->transform();
  EXPECT_NEAR(t.position().x, 2, 1e-5);
  top->transform().position({3, 0, 0});
  EXPECT_NEAR(t.position().x, 5, 1e-5);
  top->transform().localRotation(Quaternion::Euler(0, 0, 90));
  EXPECT_NEAR(t.position().x, 3, 1e-5);
  EXPECT_NEAR(t.position().y, 2, 1e-5);
  EXPECT_NEAR(t.eulerAngles().z, 90, 1e-3);
  top->transform().localScale({2, 2, 2});
  EXPECT_NEAR(t.position().y, 4, 1e-5);
  EXPECT_NEAR(t.lossyScale().x, 2, 1e-5);
  // Re-parented keeping its local pose: it moves with its new parent from now on.
  mid->transform().SetParent(&other->transform(), false);
  EXPECT_NEAR(t.position().x, 2, 1e-5);
  EXPECT_NEAR(t.position().y, 10, 1e-5);
  EXPECT_NEAR(t.lossyScale().x, 1, 1e-5);
  other->transform().Translate({0, -10, 0});
  EXPECT_NEAR(t.position().y, 0, 1e-5);
  // The parent read after the child (its own pose stale until then) still tells the truth.
  other->transform().position({7, 7, 0});
  EXPECT_NEAR(t.position().x, 9, 1e-5);
  EXPECT_NEAR(mid->transform().position().x, 8, 1e-5);
  other->transform().position({0, 0, 0});
  EXPECT_NEAR(mid->transform().position().x, 1, 1e-5);
  EXPECT_NEAR(t.position().x, 2, 1e-5);
}

TEST_F(TransformTest, CyclesAreRefusedAndChildrenFoundByPath) {
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b", &a->transform());
  auto* c = engine::GameObject::Create("c", &b->transform());
  a->transform().SetParent(&c->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
  EXPECT_EQ(a->transform().Find("b/x"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("a/b/c"), c);
  EXPECT_EQ(a->transform().GetChild(3), nullptr);
}

}  // namespace
