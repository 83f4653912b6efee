#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/text_assets.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The clip names the sound manager asks for: its music and its effect members.
const std::vector<std::string> kBgmNames = {"BGM_StageSelect", "BGM_GameNormal", "BGM_GameCycle"};
const std::vector<std::string> kSeNames = {
    "SE_ButtonNormal", "SE_ButtonCancel", "SE_BubbleShoot", "SE_BubbleErase", "SE_BubbleTrade",
    "SE_BubbleHitOnly", "SE_BubbleDropDelete", "SE_ItemUse", "SE_ItemPenetration", "SE_ItemAlmighty",
    "SE_ItemColorChange", "SE_Continue", "SE_ItemSelect", "SE_ItemCancel", "SE_ItemBuy",
    "SE_GetClearTarget", "SE_ResultStar1", "SE_ResultStar2", "SE_ResultStar3", "SE_ResultScore",
    "SE_LifeUse", "SE_DialogOpen", "SE_DialogClose", "SE_FirstClear", "SE_RestMove",
    "SE_LoginBonusGet", "SE_TicketUse", "SE_CycleMoveDown", "SE_CyclePotEnter", "SE_CyclePotPointUp",
    "SE_CyclePotComplete", "SE_FinishBubble", "ME_ResultClear", "ME_ResultGameOver", "ME_Start",
    "Cat_Clear", "SE_BubbleShoot_2", "ME_HighScore", "ME_MapClear", "SE_Beam", "SE_Fever",
    "SE_HighScoreFirewarks", "SE_MapDecoOpen", "SE_Portion_Color", "SE_Portion_Explosion",
    "SE_Portion_Thunder", "SE_WallHit", "SE_World1_bird", "SE_World1_water", "SE_World2_gasagasa",
    "SE_World3_owl", "SE_Boil", "SE_BetweenClear", "SE_BetweenGameOver"};

class ShippedSoundBank : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LogCapture log;
    bank_ = new SoundBank(SoundBank::Load());
    errors_ = log.Count(LogLevel::Error) + log.Count(LogLevel::Warning);
  }
  static void TearDownTestSuite() { delete bank_; }
  static SoundBank* bank_;
  static int errors_;
};
SoundBank* ShippedSoundBank::bank_ = nullptr;
int ShippedSoundBank::errors_ = 0;

TEST_F(ShippedSoundBank, LoadsWithoutComplaint) {
  EXPECT_TRUE(bank_->loaded());
  EXPECT_EQ(bank_->failures(), 0);
  EXPECT_EQ(errors_, 0);
}

TEST_F(ShippedSoundBank, BackgroundSynthesisGivesTheClipsOfEachRecipeInOrder) {
  // Each clip is what rendering its recipe alone gives, in the asset's order, whether the
  // bank was made here or on the background worker.
  const auto text = Assets::LoadText(SoundBank::kDefaultAsset);
  ASSERT_TRUE(text.has_value());
  const nlohmann::json recipes = nlohmann::json::parse(*text);
  const SoundBank later = SoundBank::LoadAsync().get();
  for (const char* key : {"bgm", "se"}) {
    const auto& clips = std::string(key) == "bgm" ? bank_->Bgm() : bank_->Se();
    const auto& async_clips = std::string(key) == "bgm" ? later.Bgm() : later.Se();
    ASSERT_EQ(clips.size(), recipes[key].size());
    ASSERT_EQ(async_clips.size(), clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const SynthOutcome alone = Synthesizer::Render(recipes[key][i]);
      EXPECT_EQ(clips[i]->name(), alone.clip->name());
      EXPECT_EQ(clips[i]->channels(), alone.clip->channels()) << alone.clip->name();
      EXPECT_TRUE(clips[i]->data() == alone.clip->data()) << alone.clip->name();
      EXPECT_TRUE(async_clips[i]->data() == alone.clip->data()) << alone.clip->name();
    }
  }
}

TEST_F(ShippedSoundBank, HasEveryMusicAndEffectName) {
  ASSERT_EQ(bank_->Bgm().size(), kBgmNames.size());
  for (std::size_t i = 0; i < kBgmNames.size(); ++i) EXPECT_EQ(bank_->Bgm()[i]->name(), kBgmNames[i]);
  ASSERT_EQ(bank_->Se().size(), kSeNames.size());
  for (const auto& name : kSeNames) {
    auto it = std::find_if(bank_->Se().begin(), bank_->Se().end(),
                           [&](const auto& c) { return c->name() == name; });
    EXPECT_NE(it, bank_->Se().end()) << name;
  }
}

// The world map and the play scene reach some effect sources by position: the source of
// effect member v (47..51) must be at v - 1.
TEST_F(ShippedSoundBank, AmbientAndBoilEffectsSitWhereTheyAreReachedByPosition) {
  ASSERT_EQ(bank_->Se().size(), kSeNames.size());
  for (int v = 47; v <= 51; ++v) {
    EXPECT_EQ(bank_->Se()[static_cast<std::size_t>(v - 1)]->name(), kSeNames[static_cast<std::size_t>(v)]);
  }
}

TEST_F(ShippedSoundBank, MusicLoopsAreEightToTwentySeconds) {
  for (const auto& c : bank_->Bgm()) {
    EXPECT_GE(c->length(), 8.0f) << c->name();
    EXPECT_LE(c->length(), 20.0f) << c->name();
  }
}

TEST_F(ShippedSoundBank, EffectsAreShortAndEveryClipIsAudibleWithoutClipping) {
  for (const auto* list : {&bank_->Bgm(), &bank_->Se()}) {
    for (const auto& c : *list) {
      SCOPED_TRACE(c->name());
      if (list == &bank_->Se()) {
        EXPECT_LE(c->length(), 5.0f);
      }
      int peak = 0;
      double sum = 0;
      for (auto s : c->data()) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
      }
      const double rms = std::sqrt(sum / static_cast<double>(c->data().size()));
      EXPECT_GT(rms, 150.0);
      EXPECT_LT(peak, 32767);
    }
  }
}

TEST(SoundBank, BrokenRecipeGivesSilentClipAndKeepsTheOthersInPlace) {
  LogCapture log;
  SoundBank bank = SoundBank::FromText(R"({"bgm":[],"se":[
      {"name":"A","voices":[{"wave":"sine","freq":440,"length":0.1}]},
      {"name":"B","voices":[{"wave":"kazoo","freq":440,"length":0.1}]},
      {"name":"C","voices":[{"wave":"sine","freq":440,"length":0.1}]}]})");
  ASSERT_EQ(bank.Se().size(), 3u);
  EXPECT_EQ(bank.Se()[1]->name(), "B");
  EXPECT_EQ(bank.Se()[2]->name(), "C");
  EXPECT_EQ(bank.failures(), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Sound recipe 'B'"));
  EXPECT_EQ(bank.Find("C"), bank.Se()[2]);
  EXPECT_EQ(bank.Find("D"), nullptr);
}

struct BadBank {
  const char* label;
  const char* text;
};

class SoundBankUnreadable : public ::testing::TestWithParam<BadBank> {};

TEST_P(SoundBankUnreadable, GivesNoClipsAndLogs) {
  LogCapture log;
  SoundBank bank = SoundBank::FromText(GetParam().text);
  EXPECT_TRUE(bank.Bgm().empty());
  EXPECT_TRUE(bank.Se().empty());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundBankUnreadable,
                         ::testing::Values(BadBank{"Truncated", R"({"bgm":[)"},
                                           BadBank{"Array", R"([])"},
                                           BadBank{"ListNotArray", R"({"se":{"name":"x"}})"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SoundBank, MissingAssetIsAnErrorAndEmpty) {
  LogCapture log;
  SoundBank bank = SoundBank::Load("sound/NoSuchRecipes");
  EXPECT_FALSE(bank.loaded());
  EXPECT_TRUE(bank.Se().empty());
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine
