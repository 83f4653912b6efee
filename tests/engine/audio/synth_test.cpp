#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using nlohmann::json;

double Rms(const AudioClip& c) {
  double sum = 0;
  for (auto s : c.data()) sum += static_cast<double>(s) * s;
  return c.data().empty() ? 0 : std::sqrt(sum / static_cast<double>(c.data().size()));
}

TEST(Synthesizer, ToneHasItsLengthAndIsAudible) {
  auto out = Synthesizer::Render(json::parse(R"({"name":"beep","voices":[
      {"wave":"sine","freq":440,"length":0.25,"envelope":{"release":0.05}}]})"));
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.clip->name(), "beep");
  EXPECT_EQ(out.clip->frequency(), 44100);
  EXPECT_EQ(out.clip->channels(), 1);  // centred: both sides would be the same samples
  EXPECT_NEAR(out.clip->length(), 0.30f, 0.001f);
  EXPECT_GT(Rms(*out.clip), 1000.0);
}

TEST(Synthesizer, OnlyAPannedClipKeepsTwoChannels) {
  auto centred = Synthesizer::Render(json::parse(R"({"name":"c","voices":[
      {"wave":"square","freq":330,"length":0.2}]})"));
  auto panned = Synthesizer::Render(json::parse(R"({"name":"p","voices":[
      {"wave":"square","freq":330,"length":0.2,"pan":-0.5}]})"));
  ASSERT_TRUE(centred.ok && panned.ok);
  EXPECT_EQ(centred.clip->channels(), 1);
  EXPECT_EQ(panned.clip->channels(), 2);
  // The same length either way, and the one channel holds what both sides held.
  EXPECT_EQ(centred.clip->samples(), panned.clip->samples());
  EXPECT_EQ(centred.clip->data().size() * 2, panned.clip->data().size());
}

TEST(Synthesizer, SequenceLengthFollowsTempoAndBeats) {
  // 4 beats at 120 bpm = 2 s, looped: the release tail wraps round instead of lengthening.
  auto out = Synthesizer::Render(json::parse(R"({"name":"loop","tempo":120,"loop":true,"voices":[
      {"wave":"triangle","notes":"C4 E4 G4+C5 R"}]})"));
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_NEAR(out.clip->length(), 2.0f, 0.0001f);
  auto fixed = Synthesizer::Render(json::parse(R"({"name":"f","beats":8,"tempo":240,"voices":[
      {"wave":"saw","notes":"C4"}]})"));
  ASSERT_TRUE(fixed.ok) << fixed.error;
  EXPECT_NEAR(fixed.clip->length(), 2.0f, 0.0001f);
}

TEST(Synthesizer, SameRecipeGivesSameSamples) {
  const char* text = R"({"name":"n","voices":[{"wave":"noise","freq":8000,"length":0.1},
      {"wave":"square","notes":"A4:1/4 X:1/4","freq":200,"sweep":0.5}],
      "echo":{"delay":0.03,"feedback":0.4,"mix":0.3},"lowpass":5000})";
  auto a = Synthesizer::RenderText(text);
  auto b = Synthesizer::RenderText(text);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.clip->data(), b.clip->data());
}

TEST(Synthesizer, PitchNames) {
  EXPECT_NEAR(Synthesizer::PitchToFrequency("A4"), 440.0, 1e-9);
  EXPECT_NEAR(Synthesizer::PitchToFrequency("A5"), 880.0, 1e-9);
  EXPECT_NEAR(Synthesizer::PitchToFrequency("C4"), 261.6256, 1e-3);
  EXPECT_NEAR(Synthesizer::PitchToFrequency("C#4"), Synthesizer::PitchToFrequency("Db4"), 1e-9);
  EXPECT_EQ(Synthesizer::PitchToFrequency("H4"), 0.0);
  EXPECT_EQ(Synthesizer::PitchToFrequency("C"), 0.0);
  EXPECT_EQ(Synthesizer::PitchToFrequency("C4x"), 0.0);
}

struct BadRecipe {
  const char* label;
  const char* text;
  const char* expected_error;
};

class SynthesizerBadRecipe : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(SynthesizerBadRecipe, LogsAndGivesShortSilentClip) {
  LogCapture log;
  auto out = Synthesizer::RenderText(GetParam().text, "fallback");
  EXPECT_FALSE(out.ok);
  ASSERT_NE(out.clip, nullptr);
  EXPECT_NEAR(out.clip->length(), Synthesizer::kFallbackSeconds, 0.001f);
  EXPECT_EQ(Rms(*out.clip), 0.0);
  EXPECT_NE(out.error.find(GetParam().expected_error), std::string::npos) << out.error;
  EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().expected_error));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynthesizerBadRecipe,
    ::testing::Values(
        BadRecipe{"NotJson", R"({"name":)", "not valid JSON"},
        BadRecipe{"NotObject", R"([1,2])", "must be an object"},
        BadRecipe{"NoVoices", R"({"name":"a"})", "needs \"voices\""},
        BadRecipe{"UnknownWave", R"({"name":"a","voices":[{"wave":"organ","freq":1,"length":1}]})",
                  "unknown wave"},
        BadRecipe{"BadPitch", R"({"name":"a","voices":[{"wave":"sine","notes":"C4 Q9"}]})",
                  "unknown pitch"},
        BadRecipe{"BadBeats", R"({"name":"a","voices":[{"wave":"sine","notes":"C4:zz"}]})",
                  "bad note length"},
        BadRecipe{"ZeroBeats", R"({"name":"a","voices":[{"wave":"sine","notes":"C4:1/0"}]})",
                  "bad note length"},
        BadRecipe{"WrongType", R"({"name":"a","gain":"loud","voices":[{"wave":"sine","freq":1,"length":1}]})",
                  "must be a number"},
        BadRecipe{"TooLong", R"({"name":"a","duration":600,"voices":[{"wave":"sine","freq":1,"length":1}]})",
                  "out of range"},
        BadRecipe{"ToneWithoutLength", R"({"name":"a","voices":[{"wave":"sine","freq":300}]})",
                  "needs a \"length\""},
        BadRecipe{"HitWithoutFreq", R"({"name":"a","voices":[{"wave":"noise","notes":"X X"}]})",
                  "need the voice's \"freq\""},
        BadRecipe{"EmptySequence", R"({"name":"a","voices":[{"wave":"sine","notes":"  "}],"loop":true})",
                  "has no length"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Synthesizer, BadRecipeKeepsItsName) {
  LogCapture log;
  auto out = Synthesizer::RenderText(R"({"name":"SE_Broken","voices":[]})", "fallback");
  EXPECT_EQ(out.clip->name(), "SE_Broken");
  auto unnamed = Synthesizer::RenderText(R"({"voices":[]})", "se#3");
  EXPECT_EQ(unnamed.clip->name(), "se#3");
}

}  // namespace
}  // namespace engine
