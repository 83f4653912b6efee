#include "foundation/save_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"

namespace {

using engine::KeyValueStore;
using engine::Prefs;

enum class Kind { Int, Text };
enum class Range { None, Stage, StageAndCycle, World, Pot, Quest };

// The save format as players' installed games hold it, written out by hand so that a slip
// in the accessor list shows up here.
struct ExpectedKey {
  const char* accessor;  // scalar property, or family name
  const char* key;       // the key, or for a family the key before the index
  Kind kind;
  int intDefault;  // unused for text (always "")
  Range range;
};

void PrintTo(const ExpectedKey& e, std::ostream* os) { *os << e.key; }

const std::vector<ExpectedKey>& ExpectedKeys() {
  static const std::vector<ExpectedKey> keys = {
      {"BestStageNum", "BestStageNumSave", Kind::Int, 0, Range::None},
      {"CyclePlayCount", "CyclePlayCountSave", Kind::Int, 0, Range::None},
      {"CycleBestScore", "CycleBestScoreSave", Kind::Int, 0, Range::None},
      {"CycleBestScoreTime", "CycleBestScoreTimeSave", Kind::Text, 0, Range::None},
      {"PlantMaxPoint", "PlantMaxPointSave", Kind::Int, 12, Range::None},
      {"SelectWorld", "SelectWorldSave", Kind::Int, 0, Range::None},
      {"LanguageKey", "LanguageKeySave", Kind::Int, -1, Range::None},
      {"Life", "LifeSave", Kind::Int, 5, Range::None},
      {"LifeMax", "LifeMaxSave", Kind::Int, 5, Range::None},
      {"LifeUseTime", "LifeUseTimeSave", Kind::Text, 0, Range::None},
      {"Ticket", "TicketSave", Kind::Int, 5, Range::None},
      {"TicketMax", "TicketMaxSave", Kind::Int, 5, Range::None},
      {"TicketUseTime", "TicketUseTimeSave", Kind::Text, 0, Range::None},
      {"Diamond", "DiamondSave", Kind::Int, 0, Range::None},
      {"DiamondPiace", "DiamondPiaceSave", Kind::Int, 0, Range::None},
      {"ItemThreeShootHave", "ItemThreeShootHaveSave", Kind::Int, 0, Range::None},
      {"ItemReflectShowHave", "ItemReflectShowHaveSave", Kind::Int, 0, Range::None},
      {"ItemPenetrationHave", "ItemPenetrationHaveSave", Kind::Int, 0, Range::None},
      {"ItemColorChangeHave", "ItemColorChangeHaveSave", Kind::Int, 0, Range::None},
      {"ItemAlmightyHave", "ItemAlmightyHaveSave", Kind::Int, 0, Range::None},
      {"TutorialStageSelect", "TutorialStageSelectSave", Kind::Int, 0, Range::None},
      {"TutorialCycle", "TutorialCycleSave", Kind::Int, 0, Range::None},
      {"TutorialNewMap", "TutorialNewMapSave", Kind::Int, 0, Range::None},
      {"TutorialNormalArrow", "TutorialNormalArrowSave", Kind::Int, 10, Range::None},
      {"TutorialNormalNextArrow", "TutorialNormalNextArrowSave", Kind::Int, 3, Range::None},
      {"TutorialStageSelectExplan", "TutorialStageSelectExplanSave", Kind::Int, 0, Range::None},
      {"TutorialCycleFirst", "TutorialCycleFirstSave", Kind::Int, 0, Range::None},
      {"TutorialStageFirst", "TutorialStageFirstSave", Kind::Int, 0, Range::None},
      {"BoostVideoCount", "BoostVideoCounteSave", Kind::Int, 0, Range::None},
      {"UserName", "UserNameSave", Kind::Text, 0, Range::None},
      {"AppRateFlg", "AppRateFlgSave", Kind::Int, 0, Range::None},
      {"AppRateCount", "AppRateCountSave", Kind::Int, 0, Range::None},
      {"FirstAppRateFlg", "FirstAppRateFlgSave", Kind::Int, 0, Range::None},
      {"SecondAppRateFlg", "SecondAppRateFlgSave", Kind::Int, 0, Range::None},
      {"SecondAppRateCount", "SecondAppRateCountSave", Kind::Int, 0, Range::None},
      {"ConfigNotice", "ConfigNoticeSave", Kind::Int, 1, Range::None},
      {"ConfigBGM", "ConfigBGMSave", Kind::Int, 1, Range::None},
      {"ConfigSE", "ConfigSESave", Kind::Int, 1, Range::None},
      {"NoticeReturn", "NoticeReturnSave", Kind::Int, 1, Range::None},
      {"LoginBonusGetDate", "LoginBonusGetDateSave", Kind::Text, 0, Range::None},
      {"ContinuousLogin", "ContinuousLoginSave", Kind::Int, 0, Range::None},
      {"TotalLogin", "TotalLoginSave", Kind::Int, 0, Range::None},
      {"FirstLoginAction", "FirstLoginActionSave", Kind::Int, 0, Range::None},
      {"ContinuousLoginSub", "ContinuousLoginSubSave", Kind::Int, 0, Range::None},
      {"BoostRetryRest", "BoostRetryRestSave", Kind::Int, 5, Range::None},
      {"BoostRetryMax", "BoostRetryMaxSave", Kind::Int, 5, Range::None},
      {"BoostRetryPercent", "BoostRetryPercentSave", Kind::Int, 50, Range::None},
      {"GenerateId", "GenerateIdSave", Kind::Text, 0, Range::None},
      {"DiamondShopBonus1", "DiamondShopBonus1Save", Kind::Int, 0, Range::None},
      {"BeginnerQuestItemUse", "BeginnerQuestItemUseSave", Kind::Int, 0, Range::None},
      {"BeginnerQuestStartDate", "BeginnerQuestStartDateSave", Kind::Text, 0, Range::None},
      {"IsRegister", "IsRegisterSave", Kind::Int, 0, Range::None},
      {"OutProgress", "OutProgressSave", Kind::Int, 0, Range::None},
      {"Star", "StarSave", Kind::Int, 0, Range::Stage},
      {"NowStage", "NowStageSave", Kind::Int, 0, Range::World},
      {"NormalBestScore", "NormalBestScoreSave", Kind::Int, 0, Range::Stage},
      {"DecoFirst", "DecoFirstSave", Kind::Int, 0, Range::Stage},
      {"ClearAchieve", "ClearAchieveSave", Kind::Int, 0, Range::World},
      {"AllClearAchieve", "AllClearAchieveSave", Kind::Int, 0, Range::World},
      {"PotBubbleCount", "PotBubbleCountSave", Kind::Int, 0, Range::Pot},
      {"PlantLevel", "PlantLevelSave", Kind::Int, 0, Range::Pot},
      {"PlantItem", "PlantItemSave", Kind::Int, -1, Range::Pot},
      {"PlantTime", "PlantTimeSave", Kind::Text, 0, Range::Pot},
      {"OpenStar", "OpenStarSave", Kind::Int, 0, Range::Stage},
      {"WorldTitleShow", "WorldTitleShowSave", Kind::Int, 0, Range::World},
      {"TutorialFirst", "TutorialFirstSave", Kind::Int, 0, Range::StageAndCycle},
      {"TutorialSecond", "TutorialSecondSave", Kind::Int, 0, Range::StageAndCycle},
      {"BeginnerQuest", "BeginnerQuestSave", Kind::Int, 0, Range::Quest},
  };
  return keys;
}

std::vector<int> IndicesOf(Range range) {
  std::vector<int> out;
  auto span = [&](int first, int last) {
    for (int i = first; i <= last; ++i) out.push_back(i);
  };
  switch (range) {
    case Range::None: out.push_back(0); break;
    case Range::Stage: span(1, 270); break;
    case Range::StageAndCycle: out.push_back(-1); span(1, 270); break;
    case Range::World: span(0, 2); break;
    case Range::Pot: span(0, 4); break;
    case Range::Quest: span(0, 4); break;
  }
  return out;
}

// Every accessor the class has, taken from the same lists that generate it, so an
// accessor missing from the expected table (or the other way round) is caught.
struct Accessor {
  Kind kind;
  bool indexed;
  std::string keyConstant;  // empty where the class declares none
  std::function<int(int)> readInt;
  std::function<void(int, int)> writeInt;
  std::function<std::string(int)> readText;
  std::function<void(int, std::string_view)> writeText;
};

#define TEST_SCALAR_int(accessor, keyName)                                                 \
  {#accessor, Accessor{Kind::Int, false, std::string(SaveData::keyName),                \
                       [](int) { return SaveData::accessor(); },                         \
                       [](int, int v) { SaveData::accessor(v); }, nullptr, nullptr}},
#define TEST_SCALAR_text(accessor, keyName)                                                    \
  {#accessor, Accessor{Kind::Text, false, std::string(SaveData::keyName), nullptr, nullptr, \
                       [](int) { return SaveData::accessor(); },                             \
                       [](int, std::string_view v) { SaveData::accessor(v); }}},
#define TEST_SCALAR(accessor, keyName, type, defaultValue) TEST_SCALAR_##type(accessor, keyName)

#define TEST_FAMILY_CONSTANT_1(family) std::string(SaveData::family##Save)
#define TEST_FAMILY_CONSTANT_0(family) std::string()
#define TEST_FAMILY_int(family, hasConstant)                                                    \
  {#family, Accessor{Kind::Int, true, TEST_FAMILY_CONSTANT_##hasConstant(family),              \
                     [](int i) { return SaveData::family##Load(i); },                          \
                     [](int i, int v) { SaveData::family##Record(i, v); }, nullptr, nullptr}},
#define TEST_FAMILY_text(family, hasConstant)                                                         \
  {#family, Accessor{Kind::Text, true, TEST_FAMILY_CONSTANT_##hasConstant(family), nullptr, nullptr, \
                     [](int i) { return SaveData::family##Load(i); },                                \
                     [](int i, std::string_view v) { SaveData::family##Record(i, v); }}},
#define TEST_FAMILY(family, param, type, defaultValue, hasConstant) TEST_FAMILY_##type(family, hasConstant)

const std::map<std::string, Accessor>& Accessors() {
  static const std::map<std::string, Accessor> all = {
      PURRVALE_SAVE_DATA_SCALARS(TEST_SCALAR) PURRVALE_SAVE_DATA_FAMILIES(TEST_FAMILY)};
  return all;
}

std::string KeyFor(const ExpectedKey& e, int index) {
  return e.range == Range::None ? std::string(e.key) : e.key + std::to_string(index);
}

class SaveDataTest : public ::testing::Test {
 protected:
  void SetUp() override { Prefs::Install(&store_); }
  void TearDown() override { Prefs::Install(nullptr); }
  KeyValueStore store_;
};

TEST(SaveDataKeySet, AccessorsAreExactlyTheSavedValues) {
  std::set<std::string> expected;
  for (const auto& e : ExpectedKeys()) {
    expected.insert(e.accessor);
    auto it = Accessors().find(e.accessor);
    ASSERT_NE(it, Accessors().end()) << e.accessor << " has no accessor";
    EXPECT_EQ(it->second.kind, e.kind) << e.accessor;
    EXPECT_EQ(it->second.indexed, e.range != Range::None) << e.accessor;
  }
  std::set<std::string> actual;
  for (const auto& [name, accessor] : Accessors()) actual.insert(name);
  EXPECT_EQ(actual, expected);
}

class SaveDataKeyTest : public SaveDataTest, public ::testing::WithParamInterface<ExpectedKey> {
 protected:
  const Accessor& accessor() const { return Accessors().at(GetParam().accessor); }
};

TEST_P(SaveDataKeyTest, FreshStoreReadsTheDefaultAndStoresNothing) {
  const auto& e = GetParam();
  for (int index : IndicesOf(e.range)) {
    if (e.kind == Kind::Int) {
      EXPECT_EQ(accessor().readInt(index), e.intDefault) << KeyFor(e, index);
    } else {
      EXPECT_EQ(accessor().readText(index), "") << KeyFor(e, index);
    }
  }
  EXPECT_EQ(store_.size(), 0u);
}

TEST_P(SaveDataKeyTest, WriteGoesUnderTheExactKeyOnly) {
  const auto& e = GetParam();
  const std::vector<int> indices = IndicesOf(e.range);
  const int index = indices.back();
  const std::string key = KeyFor(e, index);
  if (e.kind == Kind::Int) {
    accessor().writeInt(index, 1234);
    EXPECT_EQ(store_.GetInt(key, -999), 1234) << key;
    EXPECT_EQ(accessor().readInt(index), 1234);
  } else {
    accessor().writeText(index, "2024/06/11 08:30:00");
    EXPECT_EQ(store_.GetString(key, "?"), "2024/06/11 08:30:00") << key;
    EXPECT_EQ(accessor().readText(index), "2024/06/11 08:30:00");
  }
  EXPECT_EQ(store_.size(), 1u) << "a write touched more than " << key;
  if (e.range != Range::None && indices.size() > 1) {
    // A neighbouring index still reads its default.
    if (e.kind == Kind::Int) {
      EXPECT_EQ(accessor().readInt(indices.front()), e.intDefault);
    } else {
      EXPECT_EQ(accessor().readText(indices.front()), "");
    }
  }
}

TEST_P(SaveDataKeyTest, KeyConstantHoldsTheKeyName) {
  const auto& e = GetParam();
  const bool tutorialFamily = std::string(e.accessor) == "TutorialFirst" || std::string(e.accessor) == "TutorialSecond";
  EXPECT_EQ(accessor().keyConstant, tutorialFamily ? "" : e.key);
}

TEST_P(SaveDataKeyTest, WritingTheDefaultStoresIt) {
  const auto& e = GetParam();
  const int index = IndicesOf(e.range).front();
  if (e.kind == Kind::Int) {
    accessor().writeInt(index, e.intDefault);
  } else {
    accessor().writeText(index, "");
  }
  EXPECT_TRUE(store_.HasKey(KeyFor(e, index)));
}

INSTANTIATE_TEST_SUITE_P(AllKeys, SaveDataKeyTest, ::testing::ValuesIn(ExpectedKeys()),
                         [](const auto& info) { return std::string(info.param.accessor); });

TEST_F(SaveDataTest, BoostVideoCountUsesItsOwnSpelling) {
  SaveData::BoostVideoCount(3);
  EXPECT_EQ(store_.GetInt("BoostVideoCounteSave"), 3);
  EXPECT_FALSE(store_.HasKey("BoostVideoCountSave"));
  EXPECT_EQ(SaveData::BoostVideoCounteSave, "BoostVideoCounteSave");
}

TEST_F(SaveDataTest, CycleTutorialFlagsAreDistinctFromStageFlags) {
  SaveData::TutorialFirstRecord(-1, 1);
  SaveData::TutorialSecondRecord(-1, 2);
  EXPECT_EQ(store_.GetInt("TutorialFirstSave-1"), 1);
  EXPECT_EQ(store_.GetInt("TutorialSecondSave-1"), 2);
  EXPECT_EQ(SaveData::TutorialFirstLoad(1), 0);
  EXPECT_EQ(SaveData::TutorialSecondLoad(1), 0);
  SaveData::TutorialFirstRecord(1, 7);
  EXPECT_EQ(SaveData::TutorialFirstLoad(-1), 1);
  EXPECT_EQ(store_.size(), 3u);
}

TEST_F(SaveDataTest, IndexIsAppendedWithoutPaddingOrSeparator) {
  SaveData::StarRecord(12, 3);
  EXPECT_EQ(SaveData::StarLoad(120), 0);
  EXPECT_EQ(SaveData::StarLoad(12), 3);
  EXPECT_EQ(store_.GetInt("StarSave12"), 3);
  EXPECT_FALSE(store_.HasKey("StarSave120"));
  SaveData::StarRecord(120, 1);
  EXPECT_EQ(store_.GetInt("StarSave120"), 1);
  EXPECT_EQ(SaveData::StarLoad(12), 3);
}

TEST_F(SaveDataTest, ValuesAreStoredUnchecked) {
  SaveData::Life(-3);
  SaveData::StarRecord(999, -5);
  SaveData::StarRecord(0, 9);
  SaveData::PlantItemRecord(-2, 6);
  SaveData::UserName("");
  SaveData::PlantTimeRecord(7, "not a date");
  EXPECT_EQ(SaveData::Life(), -3);
  EXPECT_EQ(store_.GetInt("StarSave999"), -5);
  EXPECT_EQ(store_.GetInt("StarSave0"), 9);
  EXPECT_EQ(store_.GetInt("PlantItemSave-2"), 6);
  EXPECT_TRUE(store_.HasKey("UserNameSave"));
  EXPECT_EQ(SaveData::PlantTimeLoad(7), "not a date");
}

TEST_F(SaveDataTest, WritesAreNotSavedByTheSaveStoreItself) {
  std::string pattern = (std::filesystem::temp_directory_path() / "purrvale-savedata-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  {
    KeyValueStore file;
    ASSERT_TRUE(file.Open(dir / "prefs.db"));
    Prefs::Install(&file);
    SaveData::Diamond(40);
    SaveData::StarRecord(1, 3);
    EXPECT_TRUE(file.HasUnsavedChanges());
    file.Abandon();
  }
  {
    KeyValueStore file;
    ASSERT_TRUE(file.Open(dir / "prefs.db"));
    Prefs::Install(&file);
    EXPECT_EQ(SaveData::Diamond(), 0);
    SaveData::Diamond(41);
    ASSERT_TRUE(Prefs::Save());
  }
  {
    KeyValueStore file;
    ASSERT_TRUE(file.Open(dir / "prefs.db"));
    Prefs::Install(&file);
    EXPECT_EQ(SaveData::Diamond(), 41);
    EXPECT_EQ(SaveData::StarLoad(1), 0);
  }
  Prefs::Install(&store_);
  std::filesystem::remove_all(dir);
}

TEST(SaveDataConstants, StoreLinkAndReminderTime) {
  EXPECT_EQ(SaveData::NoticeReturnTime, 432000);
  const std::string url(SaveData::MarketURL);
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  EXPECT_NE(url.find("id=com.purrvale.game"), std::string::npos);
}

}  // namespace
