#include "foundation/sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/store/key_value_store.h"
#include "foundation/play_sound.h"
#include "foundation/save_data.h"
#include "sound_test_support.h"

namespace {

using engine::Prefs;

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { sound.run().LoadScene("Title"); }

  float BgmVolume() const { return SoundManager::BgmSource()->volume(); }

  SoundRun sound;
};

TEST(SoundPoolAsset, ListsAClipForEveryMemberWithTheWorldSoundsAndPotsByPosition) {
  SoundRun sound;
  SoundPool& pool = SoundManager::SoundPool();
  ASSERT_EQ(pool.BgmNames().size(), static_cast<std::size_t>(SoundName::BgmCount));
  ASSERT_EQ(pool.Se().size(), static_cast<std::size_t>(SoundName::SeCount));
  for (int v = 0; v < SoundName::BgmCount; ++v) {
    const std::string name = SoundName::ToString(static_cast<SoundName::Bgm>(v));
    EXPECT_EQ(pool.BgmNames()[static_cast<std::size_t>(v)], name);
    std::shared_ptr<engine::AudioClip> clip = pool.Music(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_GT(clip->length(), 4.0f) << name;
  }
  std::vector<std::string> names;
  for (const auto& clip : pool.Se()) {
    names.push_back(clip->name());
    EXPECT_GT(clip->length(), 0.02f) << clip->name();
  }
  for (int v = 0; v < SoundName::SeCount; ++v) {
    const std::string name = SoundName::ToString(static_cast<SoundName::Se>(v));
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }
  // The play scene and the world map loop the source at position v - 1 for these members.
  for (SoundName::Se member : {SoundName::Se::SE_World1_bird, SoundName::Se::SE_World1_water,
                               SoundName::Se::SE_World2_gasagasa, SoundName::Se::SE_World3_owl,
                               SoundName::Se::SE_Boil}) {
    const int v = static_cast<int>(member);
    EXPECT_EQ(names[static_cast<std::size_t>(v - 1)], SoundName::ToString(member)) << v;
  }
  EXPECT_EQ(names[50], "SE_Boil");
}

// Only the piece asked for last is held; a piece asked for again is the same sound.
TEST(SoundPoolMusic, KeepsOnlyThePieceAskedForLastAndRemakesTheSameSamples) {
  SoundRun sound;
  SoundPool& pool = SoundManager::SoundPool();
  EXPECT_EQ(pool.Music("BGM_NoSuchPiece"), nullptr);
  std::shared_ptr<engine::AudioClip> first = pool.Music("BGM_GameNormal");
  ASSERT_NE(first, nullptr);
  const std::vector<std::int16_t> samples = first->data();
  std::weak_ptr<engine::AudioClip> gone = first;
  first.reset();
  EXPECT_EQ(pool.Music("BGM_GameNormal"), pool.KeptMusic("BGM_GameNormal")) << "asked twice: one clip";
  ASSERT_NE(pool.Music("BGM_GameCycle"), nullptr);
  EXPECT_EQ(pool.KeptMusic("BGM_GameNormal"), nullptr);
  EXPECT_TRUE(gone.expired()) << "the pool let go of the piece it no longer plays";
  EXPECT_NE(pool.KeptMusic("BGM_GameCycle"), nullptr);
  std::shared_ptr<engine::AudioClip> again = pool.Music("BGM_GameNormal");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->data() == samples);
  EXPECT_EQ(pool.KeptMusic("BGM_GameCycle"), nullptr);
}

// The pool made on the worker under the loading gauge holds the first piece (the title's)
// when it is handed over, and the same effects as the pool made here.
TEST(SoundPoolMusic, TheBackgroundPoolArrivesWithTheFirstPiece) {
  SoundRun sound;
  std::shared_ptr<SoundPool> later = SoundPool::LoadAsync().get();
  ASSERT_FALSE(later->BgmNames().empty());
  const std::string& first = later->BgmNames().front();
  ASSERT_NE(later->KeptMusic(first), nullptr);
  for (std::size_t i = 1; i < later->BgmNames().size(); ++i) {
    EXPECT_EQ(later->KeptMusic(later->BgmNames()[i]), nullptr) << later->BgmNames()[i];
  }
  SoundPool& here = SoundManager::SoundPool();
  EXPECT_TRUE(later->KeptMusic(first)->data() == here.Music(first)->data());
  ASSERT_EQ(later->Se().size(), here.Se().size());
  for (std::size_t i = 0; i < here.Se().size(); ++i) {
    EXPECT_TRUE(later->Se()[i]->data() == here.Se()[i]->data()) << here.Se()[i]->name();
  }
}

TEST(SoundNameText, MembersAndNoneAsText) {
  EXPECT_EQ(SoundName::ToString(SoundName::Se::SE_HighScoreFirewarks), "SE_HighScoreFirewarks");
  EXPECT_EQ(SoundName::ToString(SoundName::Bgm::BGM_GameCycle), "BGM_GameCycle");
  EXPECT_EQ(SoundName::ToString(SoundName::SeNone), "-2147483648");
  EXPECT_EQ(SoundName::ToString(SoundName::BgmNone), "-2147483648");
}

TEST_F(SoundManagerTest, SourcesAreMadeOnFirstUseOnePerEffectClipInPoolOrder) {
  const auto& sources = SoundManager::SeSources();
  ASSERT_EQ(sources.size(), SoundManager::SoundPool().Se().size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(sources[i]->gameObject().name(), SoundManager::SoundPool().Se()[i]->name());
    EXPECT_FALSE(sources[i]->loop());
  }
  EXPECT_TRUE(SoundManager::BgmSource()->loop());
  EXPECT_EQ(SoundManager::Instance()->gameObject().name(), "SoundManager");
  EXPECT_EQ(SoundManager::Instance()->gameObject().scene(), -1) << "survives scene changes";
}

TEST_F(SoundManagerTest, ThePieceAlreadyPlayingIsNotRestarted) {
  SoundManager::PlayBgm(SoundName::Bgm::BGM_StageSelect);
  sound.run().Step();
  SoundManager::PlayBgm(SoundName::Bgm::BGM_StageSelect);
  EXPECT_EQ(sound.audio().PlayCount("BGM_StageSelect"), 1);
  EXPECT_EQ(SoundManager::NowBgmName, "BGM_StageSelect");
  EXPECT_TRUE(SoundManager::BgmSource()->isPlaying());
}

TEST_F(SoundManagerTest, AfterStopTheSamePieceStaysSilentUntilAnotherIsAskedFor) {
  SoundManager::PlayBgm("BGM_StageSelect");
  SoundManager::StopBgm();
  EXPECT_EQ(SoundManager::NowBgmName, "BGM_StageSelect");
  SoundManager::PlayBgm("BGM_StageSelect");
  EXPECT_FALSE(SoundManager::BgmSource()->isPlaying());
  SoundManager::PlayBgm("BGM_GameNormal");
  EXPECT_TRUE(SoundManager::BgmSource()->isPlaying());
  SoundManager::PlayBgm("BGM_StageSelect");
  EXPECT_EQ(sound.audio().PlayedClips(),
            (std::vector<std::string>{"BGM_StageSelect", "BGM_GameNormal", "BGM_StageSelect"}));
}

TEST_F(SoundManagerTest, UnknownNamesPlayNothing) {
  SoundManager::PlayBgm("NoSuchPiece");
  SoundManager::PlaySe("NoSuchEffect");
  SoundManager::PlaySe(SoundName::SeNone);
  EXPECT_TRUE(sound.audio().PlayedClips().empty());
  EXPECT_EQ(SoundManager::NowBgmName, "");
}

TEST_F(SoundManagerTest, AnEffectStillPlayingRestartsFromItsBeginning) {
  SoundManager::PlaySe(SoundName::Se::SE_BubbleShoot);
  sound.run().Step(2);
  ASSERT_TRUE(SoundManager::SeSources()[2]->isPlaying());
  SoundManager::PlaySe(SoundName::Se::SE_BubbleShoot);
  const auto plays = sound.audio().CallsOf(engine::AudioCallKind::Play);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[1].clip, "SE_BubbleShoot");
  EXPECT_EQ(plays[1].value, 0.0f) << "started from the beginning";
}

struct MainSceneCall {
  const char* name;
  void (*call)();
};

class SilenceInMain : public SoundManagerTest, public ::testing::WithParamInterface<MainSceneCall> {};

TEST_P(SilenceInMain, PlaysNothingAndDucksNothing) {
  sound.run().LoadScene("Main");
  SoundManager::SeSources();
  sound.audio().ClearCalls();
  GetParam().call();
  sound.run().Step(3);
  EXPECT_TRUE(sound.audio().PlayedClips().empty());
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 1.0f);
  EXPECT_EQ(SoundManager::NowBgmName, "");
}

INSTANTIATE_TEST_SUITE_P(
    StartUpScene, SilenceInMain,
    ::testing::Values(MainSceneCall{"PlayBgm", [] { SoundManager::PlayBgm(SoundName::Bgm::BGM_StageSelect); }},
                      MainSceneCall{"PlaySe", [] { SoundManager::PlaySe(SoundName::Se::SE_ButtonNormal); }},
                      MainSceneCall{"PlayMe", [] { SoundManager::PlayMe(SoundName::Se::ME_ResultClear, 0.2f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, StopsStillActInMain) {
  SoundManager::PlayBgm(SoundName::Bgm::BGM_GameNormal);
  SoundManager::PlaySe(SoundName::Se::SE_Boil);
  sound.run().LoadScene("Main");
  SoundManager::StopSe("SE_Boil");
  SoundManager::StopBgm();
  EXPECT_FALSE(SoundManager::SeSources()[50]->isPlaying());
  EXPECT_FALSE(SoundManager::BgmSource()->isPlaying());
}

// The music volume after each frame, from the frame in which a jingle is played.
std::vector<float> VolumesOverFrames(SoundRun& sound, int frames) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    sound.run().Step();
    out.push_back(SoundManager::Volume::Bgm());
    EXPECT_FLOAT_EQ(SoundManager::BgmSource()->volume(), std::min(out.back(), 1.0f)) << "frame " << i;
  }
  return out;
}

TEST_F(SoundManagerTest, AJingleDucksTheMusicAndItClimbsBackFrameByFrame) {
  SoundManager::PlayBgm(SoundName::Bgm::BGM_GameNormal);
  const float length = SoundManager::SeSources()[32]->clip()->length();
  ASSERT_GT(length, 1.0f);
  const float start = engine::Time::time();
  SoundManager::PlayMe(SoundName::Se::ME_ResultClear, 0.2f);
  EXPECT_EQ(sound.audio().PlayCount("ME_ResultClear"), 1);
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 0.2f);
  EXPECT_FLOAT_EQ(BgmVolume(), 0.2f);

  const int frames = static_cast<int>((length - 0.5f) / sound.run().frameStep()) + 60;
  const std::vector<float> v = VolumesOverFrames(sound, frames);
  // Held at 0.2 until half a second before the jingle's end...
  std::size_t first_rise = 0;
  while (first_rise < v.size() && v[first_rise] == 0.2f) ++first_rise;
  ASSERT_LT(first_rise, v.size());
  const float rise_time = static_cast<float>(first_rise + 1) * sound.run().frameStep();
  EXPECT_GE(rise_time + 1e-4f, length - 0.5f);
  EXPECT_LT(rise_time - sound.run().frameStep(), length - 0.5f + 1e-4f);
  (void)start;
  // ...then 0.02 a frame, as the stored value read back each frame, until it is 1 again.
  float expected = 0.2f;
  std::size_t i = first_rise;
  for (; i < v.size() && expected < 1.0f; ++i) {
    expected += 0.02f;
    EXPECT_FLOAT_EQ(v[i], expected) << "frame " << i;
  }
  ASSERT_LT(i, v.size());
  EXPECT_FLOAT_EQ(v[i], 1.0f);
  EXPECT_NEAR(static_cast<double>(i - first_rise), 40.0, 1.0);
  for (; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], 1.0f);
}

TEST_F(SoundManagerTest, AJingleWithNoClipStillDucksAndRecoversFromTheNextFrame) {
  SoundManager::PlayMe("ME_Test", 0.1f);
  EXPECT_TRUE(sound.audio().PlayedClips().empty());
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 0.1f);
  sound.run().Step();
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 0.12f);
}

TEST_F(SoundManagerTest, ASecondJingleRestartsTheRecoveryFromItsOwnVolume) {
  SoundManager::PlayMe("ME_Test", 0.2f);
  sound.run().Step(5);
  SoundManager::PlayMe("ME_Test", 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 0.5f);
  const std::vector<float> v = VolumesOverFrames(sound, 3);
  // One recovery only: 0.02 a frame, not twice that.
  EXPECT_FLOAT_EQ(v[0], 0.52f);
  EXPECT_FLOAT_EQ(v[1], 0.54f);
  EXPECT_FLOAT_EQ(v[2], 0.56f);
}

TEST_F(SoundManagerTest, ASceneLoadSetsTheMusicBackToOneAtOnce) {
  SoundManager::PlayMe(SoundName::Se::ME_ResultGameOver, 0.2f);
  sound.run().Step(2);
  sound.run().LoadScene("Game");
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 1.0f);
  EXPECT_FLOAT_EQ(BgmVolume(), 1.0f);
  const std::vector<float> v = VolumesOverFrames(sound, 200);
  for (float x : v) EXPECT_FLOAT_EQ(x, 1.0f);
}

TEST(SoundManagerStart, AStoredLoweredVolumeIsAppliedAgainUntilTheNextSceneLoad) {
  SoundRun sound;
  Prefs::SetFloat(SoundManager::Volume::BgmKey, 0.3f);
  Prefs::SetFloat(SoundManager::Volume::SeKey, 0.7f);
  sound.run().LoadScene("Title");
  EXPECT_FLOAT_EQ(SoundManager::BgmSource()->volume(), 0.3f);
  EXPECT_FLOAT_EQ(SoundManager::SeSources()[0]->volume(), 0.7f);
  sound.run().Step(3);
  EXPECT_FLOAT_EQ(SoundManager::BgmSource()->volume(), 0.3f);
  sound.run().LoadScene("StageSelect");
  EXPECT_FLOAT_EQ(SoundManager::BgmSource()->volume(), 1.0f);
  EXPECT_FLOAT_EQ(SoundManager::SeSources()[0]->volume(), 0.7f);
}

struct SwitchCase {
  const char* name;
  void (*set)(int);
  std::string_view key;
  bool (*muted)();
};

class MuteSwitches : public SoundManagerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MuteSwitches, ConfigSetMutesAndStoresTheFlagAndSwitchingBackUnmutes) {
  const SwitchCase& c = GetParam();
  c.set(0);
  SoundManager::ConfigSet();
  EXPECT_TRUE(c.muted());
  EXPECT_EQ(Prefs::GetInt(c.key, -1), 1);
  c.set(1);
  SoundManager::ConfigSet();
  EXPECT_FALSE(c.muted());
  EXPECT_EQ(Prefs::GetInt(c.key, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MuteSwitches,
    ::testing::Values(
        SwitchCase{"Music", [](int v) { SaveData::ConfigBGM(v); }, SoundManager::Mute::BgmKey,
                   [] { return SoundManager::BgmSource()->mute() && SoundManager::Mute::Bgm(); }},
        SwitchCase{"Effects", [](int v) { SaveData::ConfigSE(v); }, SoundManager::Mute::SeKey,
                   [] {
                     for (const auto& s : SoundManager::SeSources()) {
                       if (!s->mute()) return false;
                     }
                     return SoundManager::Mute::Se();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundManagerStoredFlags, AMuteFlagReadsTrueOnlyForExactlyOne) {
  SoundRun sound;
  for (int stored : {0, 1, 2, -1}) {
    Prefs::SetInt(SoundManager::Mute::SeKey, stored);
    EXPECT_EQ(SoundManager::Mute::Se(), stored == 1) << stored;
  }
}

TEST_F(SoundManagerTest, AManagerPlacedInTheSceneIsTheOneUsed) {
  engine::GameObject* go = engine::GameObject::Create("Audio");
  auto* placed = go->AddComponent<SoundManager>();
  EXPECT_EQ(SoundManager::Instance(), placed);
  EXPECT_EQ(go->scene(), -1);
}

// ---- the small sound components ----------------------------------------------------------

TEST_F(SoundManagerTest, DelaySeCallPlaysAfterItsDelayThenEveryLoopTimeUntilDeactivated) {
  SoundManager::SeSources();
  engine::GameObject* go = engine::GameObject::Create("Ambient");
  go->SetActive(false);
  auto* delay = go->AddComponent<DelaySeCall>();
  delay->_se = SoundName::Se::SE_World3_owl;
  delay->delayTime = 0.5f;
  delay->loopTime = 1.0f;
  delay->loop = true;
  go->SetActive(true);
  sound.run().StepSeconds(0.45f);
  EXPECT_EQ(sound.audio().PlayCount("SE_World3_owl"), 0);
  sound.run().StepSeconds(0.1f);
  EXPECT_EQ(sound.audio().PlayCount("SE_World3_owl"), 1);
  sound.run().StepSeconds(2.0f);
  EXPECT_EQ(sound.audio().PlayCount("SE_World3_owl"), 3);
  go->SetActive(false);
  sound.run().StepSeconds(3.0f);
  EXPECT_EQ(sound.audio().PlayCount("SE_World3_owl"), 3);
}

TEST_F(SoundManagerTest, OnceComponentsPlayOnlyAtTheirFirstEnabling) {
  SoundManager::SeSources();
  engine::GameObject* go = engine::GameObject::Create("Popup");
  go->SetActive(false);
  auto* active = go->AddComponent<ActiveSeCall>();
  active->_se = SoundName::Se::SE_DialogOpen;
  active->_once = true;
  auto* delay = go->AddComponent<DelaySeCall>();
  delay->_se = SoundName::Se::SE_ItemBuy;
  delay->delayTime = 0.1f;
  delay->_once = true;
  for (int i = 0; i < 3; ++i) {
    go->SetActive(true);
    sound.run().StepSeconds(0.3f);
    go->SetActive(false);
  }
  EXPECT_EQ(sound.audio().PlayCount("SE_DialogOpen"), 1);
  EXPECT_EQ(sound.audio().PlayCount("SE_ItemBuy"), 1);
}

TEST_F(SoundManagerTest, PlaySoundPrefersMusicAndNonePlaysNothing) {
  engine::GameObject* go = engine::GameObject::Create("Sounder");
  auto* ps = go->AddComponent<PlaySound>();
  ps->Play();
  EXPECT_TRUE(sound.audio().PlayedClips().empty());
  ps->_se = SoundName::Se::SE_ItemUse;
  ps->Play();
  ps->_bgm = SoundName::Bgm::BGM_GameCycle;
  ps->Play();
  EXPECT_EQ(sound.audio().PlayedClips(), (std::vector<std::string>{"SE_ItemUse", "BGM_GameCycle"}));
  ps->Stop();
  EXPECT_FALSE(SoundManager::BgmSource()->isPlaying());
  ps->_reset = true;
  ps->OnValidate();
  EXPECT_EQ(ps->_bgm, SoundName::BgmNone);
  EXPECT_EQ(ps->_se, SoundName::SeNone);
}

}  // namespace
