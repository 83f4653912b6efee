#pragma once
// The names of every music piece and effect. A member's name text is the name of its clip
// in the "SoundPool" asset, so the spelling of each member is part of the asset format.

#include <climits>
#include <string>

class SoundName final {
 public:
  SoundName() = delete;

  enum class Bgm : int {
    BGM_StageSelect = 0,
    BGM_GameNormal = 1,
    BGM_GameCycle = 2,
  };

  enum class Se : int {
    SE_ButtonNormal = 0,
    SE_ButtonCancel = 1,
    SE_BubbleShoot = 2,
    SE_BubbleErase = 3,
    SE_BubbleTrade = 4,
    SE_BubbleHitOnly = 5,
    SE_BubbleDropDelete = 6,
    SE_ItemUse = 7,
    SE_ItemPenetration = 8,
    SE_ItemAlmighty = 9,
    SE_ItemColorChange = 10,
    SE_Continue = 11,
    SE_ItemSelect = 12,
    SE_ItemCancel = 13,
    SE_ItemBuy = 14,
    SE_GetClearTarget = 15,
    SE_ResultStar1 = 16,
    SE_ResultStar2 = 17,
    SE_ResultStar3 = 18,
    SE_ResultScore = 19,
    SE_LifeUse = 20,
    SE_DialogOpen = 21,
    SE_DialogClose = 22,
    SE_FirstClear = 23,
    SE_RestMove = 24,
    SE_LoginBonusGet = 25,
    SE_TicketUse = 26,
    SE_CycleMoveDown = 27,
    SE_CyclePotEnter = 28,
    SE_CyclePotPointUp = 29,
    SE_CyclePotComplete = 30,
    SE_FinishBubble = 31,
    ME_ResultClear = 32,
    ME_ResultGameOver = 33,
    ME_Start = 34,
    Cat_Clear = 35,
    SE_BubbleShoot_2 = 36,
    ME_HighScore = 37,
    ME_MapClear = 38,
    SE_Beam = 39,
    SE_Fever = 40,
    SE_HighScoreFirewarks = 41,
    SE_MapDecoOpen = 42,
    SE_Portion_Color = 43,
    SE_Portion_Explosion = 44,
    SE_Portion_Thunder = 45,
    SE_WallHit = 46,
    SE_World1_bird = 47,
    SE_World1_water = 48,
    SE_World2_gasagasa = 49,
    SE_World3_owl = 50,
    SE_Boil = 51,
    SE_BetweenClear = 52,
    SE_BetweenGameOver = 53,
  };

  static constexpr int BgmCount = 3;
  static constexpr int SeCount = 54;

  // "No sound" for the components that name one. Its text is the number itself, which
  // matches no clip, so it plays nothing.
  static constexpr Bgm BgmNone = static_cast<Bgm>(INT_MIN);
  static constexpr Se SeNone = static_cast<Se>(INT_MIN);

  // The member's name text; a value outside the enumeration gives its number as text.
  static std::string ToString(Bgm value);
  static std::string ToString(Se value);
};
