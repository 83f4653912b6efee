#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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

// A clip no voice plays is let go: the music the game moved on from is freed, and a
// one-channel effect's widened copy lives only while it sounds. A paused voice keeps its own.
TEST(SdlAudioBackend, LetsGoOfAClipOnceNoVoicePlaysIt) {
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioBackend backend;
  if (!backend.deviceOpen()) GTEST_SKIP() << "no audio device";
  auto piece = [](const char* name) {
    return Synthesizer::RenderText(std::string(R"({"name":")") + name +
                                   R"(","loop":true,"duration":1,"voices":[{"wave":"sine","freq":440,"length":1,"pan":0.5}]})")
        .clip;
  };
  std::shared_ptr<const AudioClip> first = piece("first");
  std::weak_ptr<const AudioClip> first_gone = first;
  auto blip = Synthesizer::RenderText(R"({"name":"blip","voices":[{"wave":"sine","freq":880,"length":0.05}]})").clip;
  ASSERT_EQ(blip->channels(), 1);
  VoiceId music = backend.OpenVoice("music");
  VoiceId effect = backend.OpenVoice("effect");
  VoiceId held = backend.OpenVoice("held");
  backend.SetLoop(music, true);
  backend.Play(music, std::move(first), 0);
  backend.Play(effect, blip, 0);
  backend.Play(held, piece("held"), 0);
  backend.Pause(held);
  EXPECT_EQ(backend.cachedChunks(), 3u);

  backend.Advance(0.1f, 1);  // the blip has run out; the others play on (one paused)
  EXPECT_EQ(backend.cachedChunks(), 2u);
  backend.Play(music, piece("second"), 0);
  backend.Advance(0.01f, 2);
  EXPECT_TRUE(first_gone.expired()) << "the piece the music voice moved on from is freed";
  EXPECT_EQ(backend.cachedChunks(), 2u);
  backend.Resume(held);
  EXPECT_TRUE(backend.IsPlaying(held));
  backend.Play(effect, blip, 0);  // an effect played again is handed over again
  EXPECT_TRUE(backend.IsPlaying(effect));
  EXPECT_EQ(backend.cachedChunks(), 3u);
  backend.Stop(music);
  backend.Stop(held);
  backend.Advance(0.01f, 3);
  EXPECT_EQ(backend.cachedChunks(), 1u);
}

}  // namespace
}  // namespace engine
