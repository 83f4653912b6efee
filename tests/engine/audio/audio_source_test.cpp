#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/testing/runner.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() : run(MakeOptions()) {
    if (AudioSystem::Recording() == nullptr) {
      run.app().AddSystem(std::make_unique<AudioSystem>(std::make_unique<RecordingAudioBackend>()));
    }
    rec = AudioSystem::Recording();
  }
  static testing::RunnerOptions MakeOptions() {
    testing::RunnerOptions o;
    o.frame_step = 0.02f;
    return o;
  }
  AudioSource* MakeSource(const char* name, float clip_seconds, bool play_on_awake = false) {
    GameObject* go = GameObject::Create(name);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake(play_on_awake);
    s->clip(AudioClip::Silent(std::string(name) + "Clip", clip_seconds));
    return s;
  }
  testing::Runner run;
  RecordingAudioBackend* rec = nullptr;
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthThenStops) {
  AudioSource* s = MakeSource("Pop", 0.1f);
  run.Step();
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  run.Step(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.08f, 1e-4f);
  run.Step();
  EXPECT_FALSE(s->isPlaying());
  ASSERT_EQ(rec->CallsOf(AudioCallKind::Play).size(), 1u);
  EXPECT_EQ(rec->CallsOf(AudioCallKind::Play)[0].clip, "PopClip");
  EXPECT_EQ(rec->CallsOf(AudioCallKind::Play)[0].frame, Time::frameCount() - 5);
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestarts) {
  AudioSource* s = MakeSource("Pop", 0.1f);
  s->Play();
  run.Step(3);
  s->Play();
  EXPECT_EQ(s->time(), 0.0f);
  run.Step(4);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(rec->PlayCount("PopClip"), 2);
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlayingUntilStopped) {
  AudioSource* s = MakeSource("Bgm", 0.1f);
  s->loop(true);
  s->Play();
  run.Step(20);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheVoice) {
  AudioSource* s = MakeSource("Se", 1.0f);
  s->volume(0.4f);
  s->mute(true);
  const VoiceId v = rec->FindVoice("Se");
  ASSERT_NE(v, kNoVoice);
  EXPECT_FLOAT_EQ(rec->Volume(v), 0.4f);
  EXPECT_TRUE(rec->Muted(v));
  s->volume(3.0f);
  EXPECT_FLOAT_EQ(s->volume(), 1.0f);
  s->volume(-1.0f);
  EXPECT_FLOAT_EQ(rec->Volume(v), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
  GameObject* go = GameObject::Create("Jingle");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip(AudioClip::Silent("JingleClip", 1.0f));
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(rec->CallsOf(AudioCallKind::Stop).size(), 1u);
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlay) {
  LogCapture log;
  AudioSource* s = MakeSource("Off", 1.0f);
  s->enabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(rec->PlayCount("OffClip"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot play while disabled"));
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheSource) {
  AudioSource* s = MakeSource("Music", 1.0f);
  s->Play();
  s->clip(AudioClip::Silent("Other", 1.0f));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_EQ(rec->ClipName(rec->FindVoice("Music")), "Other");
}

TEST_F(AudioSourceTest, SoundKeepsTimeWhenTheGameIsPaused) {
  AudioSource* s = MakeSource("Pop", 0.1f);
  Time::timeScale(0);
  s->Play();
  run.Step(5);
  EXPECT_FALSE(s->isPlaying());
  Time::timeScale(1);
}

TEST_F(AudioSourceTest, DestroyedSourceGivesItsVoiceBack) {
  AudioSource* s = MakeSource("Gone", 1.0f);
  s->Play();
  const int open = rec->OpenVoiceCount();
  Destroy(&s->gameObject());
  run.Step();
  EXPECT_EQ(rec->OpenVoiceCount(), open - 1);
}

// A voice opens as soon as a source is set up (volume, mute, loop), even on an object that
// never becomes active; every way a source can go must give it back.
struct VoiceReturnCase {
  const char* name;
  bool active;         // the source's object is active (the source wakes)
  bool destroy_object; // destroy the whole object, else only the source
};

class AudioSourceVoiceReturn : public AudioSourceTest,
                               public ::testing::WithParamInterface<VoiceReturnCase> {};

TEST_P(AudioSourceVoiceReturn, DestroyedSourceClosesItsVoice) {
  const VoiceReturnCase& c = GetParam();
  const int open_before = rec->OpenVoiceCount();
  GameObject* go = GameObject::Create("Voice");
  if (!c.active) go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->playOnAwake(false);
  s->volume(0.5f);
  ASSERT_EQ(rec->OpenVoiceCount(), open_before + 1);
  Destroy(c.destroy_object ? static_cast<Object*>(go) : s);
  run.Step();
  EXPECT_EQ(rec->OpenVoiceCount(), open_before);
}

INSTANTIATE_TEST_SUITE_P(Audio, AudioSourceVoiceReturn,
                         ::testing::Values(VoiceReturnCase{"AwakeObject", true, true},
                                           VoiceReturnCase{"AwakeSourceAlone", true, false},
                                           VoiceReturnCase{"NeverWokenObject", false, true},
                                           VoiceReturnCase{"NeverWokenSourceAlone", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, SceneChangeClosesTheVoicesOfSourcesThatNeverWoke) {
  run.SetScenes({{"A", [] {
                    GameObject* go = GameObject::Create("Hidden");
                    go->SetActive(false);
                    go->AddComponent<AudioSource>()->mute(true);
                  }},
                 {"B", [] {}}});
  const int open_before = rec->OpenVoiceCount();
  for (int i = 0; i < 3; ++i) {
    run.LoadScene(0);
    run.LoadScene(1);
  }
  EXPECT_EQ(rec->OpenVoiceCount(), open_before);
}

TEST_F(AudioSourceTest, SourceWithoutClipIsSilent) {
  GameObject* go = GameObject::Create("Empty");
  auto* s = go->AddComponent<AudioSource>();
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(rec->CallsOf(AudioCallKind::Play).empty());
}

}  // namespace
}  // namespace engine
