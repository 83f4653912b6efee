#pragma once
// The game's local save: every value kept between runs lives in the key-value store
// (engine::Prefs) under a key of its own, and this class is the only road to those keys.
// It holds nothing itself: each read and each write is one store call. It never asks the
// store to save; callers do that at their own checkpoints.
//
// The key names are a persisted format (an installed game's save must keep reading after
// an update), misspellings included. They, their types and defaults are written once, in
// the two lists below, from which the accessors are generated.

#include <string>
#include <string_view>

// Scalar values: X(accessor, key constant, type, default). The key is the constant's own
// name as text.
#define PURRVALE_SAVE_DATA_SCALARS(X)                                \
  X(BestStageNum, BestStageNumSave, int, 0)                          \
  X(CyclePlayCount, CyclePlayCountSave, int, 0)                      \
  X(CycleBestScore, CycleBestScoreSave, int, 0)                      \
  X(CycleBestScoreTime, CycleBestScoreTimeSave, text, "")            \
  X(PlantMaxPoint, PlantMaxPointSave, int, 12)                       \
  X(SelectWorld, SelectWorldSave, int, 0)                            \
  X(LanguageKey, LanguageKeySave, int, -1)                           \
  X(Life, LifeSave, int, 5)                                          \
  X(LifeMax, LifeMaxSave, int, 5)                                    \
  X(LifeUseTime, LifeUseTimeSave, text, "")                          \
  X(Ticket, TicketSave, int, 5)                                      \
  X(TicketMax, TicketMaxSave, int, 5)                                \
  X(TicketUseTime, TicketUseTimeSave, text, "")                      \
  X(Diamond, DiamondSave, int, 0)                                    \
  X(DiamondPiace, DiamondPiaceSave, int, 0)                          \
  X(ItemThreeShootHave, ItemThreeShootHaveSave, int, 0)              \
  X(ItemReflectShowHave, ItemReflectShowHaveSave, int, 0)            \
  X(ItemPenetrationHave, ItemPenetrationHaveSave, int, 0)            \
  X(ItemColorChangeHave, ItemColorChangeHaveSave, int, 0)            \
  X(ItemAlmightyHave, ItemAlmightyHaveSave, int, 0)                  \
  X(TutorialStageSelect, TutorialStageSelectSave, int, 0)            \
  X(TutorialCycle, TutorialCycleSave, int, 0)                        \
  X(TutorialNewMap, TutorialNewMapSave, int, 0)                      \
  X(TutorialNormalArrow, TutorialNormalArrowSave, int, 10)           \
  X(TutorialNormalNextArrow, TutorialNormalNextArrowSave, int, 3)    \
  X(TutorialStageSelectExplan, TutorialStageSelectExplanSave, int, 0) \
  X(TutorialCycleFirst, TutorialCycleFirstSave, int, 0)              \
  X(TutorialStageFirst, TutorialStageFirstSave, int, 0)              \
  X(BoostVideoCount, BoostVideoCounteSave, int, 0)                   \
  X(UserName, UserNameSave, text, "")                                \
  X(AppRateFlg, AppRateFlgSave, int, 0)                              \
  X(AppRateCount, AppRateCountSave, int, 0)                          \
  X(FirstAppRateFlg, FirstAppRateFlgSave, int, 0)                    \
  X(SecondAppRateFlg, SecondAppRateFlgSave, int, 0)                  \
  X(SecondAppRateCount, SecondAppRateCountSave, int, 0)              \
  X(ConfigNotice, ConfigNoticeSave, int, 1)                          \
  X(ConfigBGM, ConfigBGMSave, int, 1)                                \
  X(ConfigSE, ConfigSESave, int, 1)                                  \
  X(NoticeReturn, NoticeReturnSave, int, 1)                          \
  X(LoginBonusGetDate, LoginBonusGetDateSave, text, "")              \
  X(ContinuousLogin, ContinuousLoginSave, int, 0)                    \
  X(TotalLogin, TotalLoginSave, int, 0)                              \
  X(FirstLoginAction, FirstLoginActionSave, int, 0)                  \
  X(ContinuousLoginSub, ContinuousLoginSubSave, int, 0)              \
  X(BoostRetryRest, BoostRetryRestSave, int, 5)                      \
  X(BoostRetryMax, BoostRetryMaxSave, int, 5)                        \
  X(BoostRetryPercent, BoostRetryPercentSave, int, 50)               \
  X(GenerateId, GenerateIdSave, text, "")                            \
  X(DiamondShopBonus1, DiamondShopBonus1Save, int, 0)                \
  X(BeginnerQuestItemUse, BeginnerQuestItemUseSave, int, 0)          \
  X(BeginnerQuestStartDate, BeginnerQuestStartDateSave, text, "")    \
  X(IsRegister, IsRegisterSave, int, 0)                              \
  X(OutProgress, OutProgressSave, int, 0)

// Indexed families: X(family, index parameter, type, default, has key constant). The key
// is the family name, "Save", then the index in decimal ("StarSave12", "TutorialFirstSave-1").
// The two tutorial families have never had a key constant.
#define PURRVALE_SAVE_DATA_FAMILIES(X)             \
  X(Star, stageNum, int, 0, 1)                     \
  X(NowStage, worldNum, int, 0, 1)                 \
  X(NormalBestScore, stageNum, int, 0, 1)          \
  X(DecoFirst, stageNum, int, 0, 1)                \
  X(ClearAchieve, worldNum, int, 0, 1)             \
  X(AllClearAchieve, worldNum, int, 0, 1)          \
  X(PotBubbleCount, num, int, 0, 1)                \
  X(PlantLevel, num, int, 0, 1)                    \
  X(PlantItem, num, int, -1, 1)                    \
  X(PlantTime, num, text, "", 1)                   \
  X(OpenStar, stageNum, int, 0, 1)                 \
  X(WorldTitleShow, worldNum, int, 0, 1)           \
  X(TutorialFirst, stageNum, int, 0, 0)            \
  X(TutorialSecond, stageNum, int, 0, 0)           \
  X(BeginnerQuest, id, int, 0, 1)

#define PURRVALE_SAVE_DATA_VALUE_int int
#define PURRVALE_SAVE_DATA_VALUE_text std::string
#define PURRVALE_SAVE_DATA_ARG_int int
#define PURRVALE_SAVE_DATA_ARG_text std::string_view

class SaveData final {
 public:
  SaveData() = default;

#define PURRVALE_SAVE_DATA_KEY_CONSTANT(accessor, keyName, type, defaultValue) \
  static constexpr std::string_view keyName = #keyName;
  PURRVALE_SAVE_DATA_SCALARS(PURRVALE_SAVE_DATA_KEY_CONSTANT)
#undef PURRVALE_SAVE_DATA_KEY_CONSTANT

#define PURRVALE_SAVE_DATA_FAMILY_CONSTANT_1(family) static constexpr std::string_view family##Save = #family "Save";
#define PURRVALE_SAVE_DATA_FAMILY_CONSTANT_0(family)
#define PURRVALE_SAVE_DATA_FAMILY_CONSTANT(family, param, type, defaultValue, hasConstant) \
  PURRVALE_SAVE_DATA_FAMILY_CONSTANT_##hasConstant(family)
  PURRVALE_SAVE_DATA_FAMILIES(PURRVALE_SAVE_DATA_FAMILY_CONSTANT)
#undef PURRVALE_SAVE_DATA_FAMILY_CONSTANT
#undef PURRVALE_SAVE_DATA_FAMILY_CONSTANT_0
#undef PURRVALE_SAVE_DATA_FAMILY_CONSTANT_1

  // The store page of this app, opened by the store-link buttons.
  static constexpr std::string_view MarketURL = "https://play.google.com/store/apps/details?id=com.purrvale.game";
  // Five days, in seconds.
  static constexpr int NoticeReturnTime = 432000;

#define PURRVALE_SAVE_DATA_PROPERTY(accessor, keyName, type, defaultValue) \
  static PURRVALE_SAVE_DATA_VALUE_##type accessor();                      \
  static void accessor(PURRVALE_SAVE_DATA_ARG_##type value);
  PURRVALE_SAVE_DATA_SCALARS(PURRVALE_SAVE_DATA_PROPERTY)
#undef PURRVALE_SAVE_DATA_PROPERTY

#define PURRVALE_SAVE_DATA_FAMILY(family, param, type, defaultValue, hasConstant) \
  static PURRVALE_SAVE_DATA_VALUE_##type family##Load(int param);                \
  static void family##Record(int param, PURRVALE_SAVE_DATA_ARG_##type value);
  PURRVALE_SAVE_DATA_FAMILIES(PURRVALE_SAVE_DATA_FAMILY)
#undef PURRVALE_SAVE_DATA_FAMILY
};
