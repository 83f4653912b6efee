#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/recording_audio_backend.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> ClipOf(const char* name, float seconds) {
  auto c = AudioClip::Silent(name, seconds);
  return c;
}

class RecordingBackendTest : public ::testing::Test {
 protected:
  // Frames of 0.02 s, as the headless runner steps them.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) backend.Advance(0.02f, ++frame);
  }
  RecordingAudioBackend backend;
  std::int64_t frame = 0;
};

TEST_F(RecordingBackendTest, OneShotEndsAfterItsLength) {
  VoiceId v = backend.OpenVoice("SE_Pop");
  backend.Play(v, ClipOf("pop", 0.1f), 0);
  EXPECT_TRUE(backend.IsPlaying(v));
  Frames(4);
  EXPECT_TRUE(backend.IsPlaying(v));
  EXPECT_NEAR(backend.Time(v), 0.08f, 1e-5f);
  Frames(1);
  EXPECT_FALSE(backend.IsPlaying(v));
}

TEST_F(RecordingBackendTest, LoopKeepsPlayingAndWrapsItsTime) {
  VoiceId v = backend.OpenVoice("Bgm");
  backend.SetLoop(v, true);
  backend.Play(v, ClipOf("music", 0.1f), 0);
  Frames(7);
  EXPECT_TRUE(backend.IsPlaying(v));
  EXPECT_NEAR(backend.Time(v), 0.04f, 1e-4f);
  backend.SetLoop(v, false);
  Frames(3);
  EXPECT_FALSE(backend.IsPlaying(v));
}

TEST_F(RecordingBackendTest, PlayAgainRestartsFromTheStart) {
  VoiceId v = backend.OpenVoice("SE");
  auto clip = ClipOf("pop", 0.1f);
  backend.Play(v, clip, 0);
  Frames(3);
  backend.Play(v, clip, 0);
  EXPECT_EQ(backend.Time(v), 0.0f);
  Frames(4);
  EXPECT_TRUE(backend.IsPlaying(v));
  EXPECT_EQ(backend.PlayCount("pop"), 2);
}

TEST_F(RecordingBackendTest, StopPauseResume) {
  VoiceId v = backend.OpenVoice("SE");
  backend.Play(v, ClipOf("long", 1.0f), 0);
  Frames(2);
  backend.Pause(v);
  EXPECT_FALSE(backend.IsPlaying(v));
  EXPECT_TRUE(backend.IsPaused(v));
  Frames(10);
  EXPECT_NEAR(backend.Time(v), 0.04f, 1e-5f);
  backend.Resume(v);
  EXPECT_TRUE(backend.IsPlaying(v));
  backend.Stop(v);
  EXPECT_FALSE(backend.IsPlaying(v));
  EXPECT_FALSE(backend.IsPaused(v));
}

TEST_F(RecordingBackendTest, RecordsEveryCallWithFrameAndClip) {
  VoiceId a = backend.OpenVoice("A");
  VoiceId b = backend.OpenVoice("B");
  Frames(3);
  backend.SetVolume(a, 0.25f);
  backend.Play(a, ClipOf("one", 1), 0);
  Frames(1);
  backend.SetMute(b, true);
  backend.SetLoop(b, true);
  backend.Stop(a);

  struct Expected {
    std::int64_t frame;
    const char* label;
    AudioCallKind kind;
    const char* clip;
    float value;
  };
  const std::vector<Expected> expected = {
      {3, "A", AudioCallKind::Volume, "", 0.25f}, {3, "A", AudioCallKind::Play, "one", 0},
      {4, "B", AudioCallKind::Mute, "", 1},       {4, "B", AudioCallKind::Loop, "", 1},
      {4, "A", AudioCallKind::Stop, "one", 0},
  };
  ASSERT_EQ(backend.Calls().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const AudioCall& c = backend.Calls()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.frame, expected[i].frame);
    EXPECT_EQ(c.voiceLabel, expected[i].label);
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.clip, expected[i].clip);
    EXPECT_FLOAT_EQ(c.value, expected[i].value);
  }
  EXPECT_FLOAT_EQ(backend.Volume(a), 0.25f);
  EXPECT_TRUE(backend.Muted(b));
  EXPECT_TRUE(backend.Looping(b));
}

TEST_F(RecordingBackendTest, ClosedAndUnknownVoicesAreIgnored) {
  VoiceId v = backend.OpenVoice("A");
  backend.CloseVoice(v);
  backend.Play(v, ClipOf("x", 1), 0);
  backend.Play(42, ClipOf("x", 1), 0);
  backend.Stop(-7);
  EXPECT_FALSE(backend.IsPlaying(v));
  EXPECT_TRUE(backend.Calls().empty());
  EXPECT_EQ(backend.OpenVoiceCount(), 0);
}

TEST_F(RecordingBackendTest, EmptyClipDoesNotPlay) {
  VoiceId v = backend.OpenVoice("A");
  backend.Play(v, ClipOf("empty", 0), 0);
  EXPECT_FALSE(backend.IsPlaying(v));
  backend.Play(v, nullptr, 0);
  EXPECT_FALSE(backend.IsPlaying(v));
}

}  // namespace
}  // namespace engine
