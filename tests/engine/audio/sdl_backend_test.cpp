#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/sdl_audio_backend.h"
#include "engine/audio/synth.h"

namespace engine {
namespace {

// Runs against SDL's dummy driver (set by the test registration), which takes the mixed
// sound and discards it.
TEST(SdlAudioBackend, PlaysStopsAndReopensVoices) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioBackend backend;
  if (!backend.deviceOpen()) GTEST_SKIP() << "no audio device";
  auto clip = Synthesizer::RenderText(
      R"({"name":"tone","voices":[{"wave":"sine","freq":440,"length":30}]})").clip;
  VoiceId a = backend.OpenVoice("a");
  VoiceId b = backend.OpenVoice("b");
  EXPECT_NE(a, b);
  backend.Play(a, clip, 0);
  EXPECT_TRUE(backend.IsPlaying(a));
  EXPECT_FALSE(backend.IsPlaying(b));
  backend.Pause(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPaused(a));
  backend.Resume(a);
  EXPECT_TRUE(backend.IsPlaying(a));
  backend.SetMute(a, true);
  backend.SetVolume(a, 0.5f);
  backend.Advance(0.02f, 1);
  EXPECT_NEAR(backend.Time(a), 0.02f, 1e-5f);
  backend.Stop(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  backend.CloseVoice(a);
  VoiceId c = backend.OpenVoice("c");
  EXPECT_EQ(c, a);  // channels are reused rather than growing without end
  EXPECT_FALSE(backend.IsPlaying(c));
}

}  // namespace
}  // namespace engine
