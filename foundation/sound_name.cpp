/*
 * Turns the music and effect enumerators into clip names. The integer value of an enumerator is
 * its index into one of two tables, so each table must keep the order of its enum in the header. A
 * number outside the table comes back as decimal text instead of failing.
 */
#include "foundation/sound_name.h"

#include <array>
#include <string_view>

namespace {

// The array size is BgmCount, so an extra name fails to compile, while a missing one would leave
// an empty name at the end.
constexpr std::array<std::string_view, SoundName::BgmCount> kBgmNames = {
    "BGM_StageSelect",
    "BGM_GameNormal",
    "BGM_GameCycle",
};

// SE_BubbleShoot_2 is 36 and stands at index 36; a name inserted before it would shift every later
// effect.
constexpr std::array<std::string_view, SoundName::SeCount> kSeNames = {
    "SE_ButtonNormal",
    "SE_ButtonCancel",
    "SE_BubbleShoot",
    "SE_BubbleErase",
    "SE_BubbleTrade",
    "SE_BubbleHitOnly",
    "SE_BubbleDropDelete",
    "SE_ItemUse",
    "SE_ItemPenetration",
    "SE_ItemAlmighty",
    "SE_ItemColorChange",
    "SE_Continue",
    "SE_ItemSelect",
    "SE_ItemCancel",
    "SE_ItemBuy",
    "SE_GetClearTarget",
    "SE_ResultStar1",
    "SE_ResultStar2",
    "SE_ResultStar3",
    "SE_ResultScore",
    "SE_LifeUse",
    "SE_DialogOpen",
    "SE_DialogClose",
    "SE_FirstClear",
    "SE_RestMove",
    "SE_LoginBonusGet",
    "SE_TicketUse",
    "SE_CycleMoveDown",
    "SE_CyclePotEnter",
    "SE_CyclePotPointUp",
    "SE_CyclePotComplete",
    "SE_FinishBubble",
    "ME_ResultClear",
    "ME_ResultGameOver",
    "ME_Start",
    "Cat_Clear",
    "SE_BubbleShoot_2",
    "ME_HighScore",
    "ME_MapClear",
    "SE_Beam",
    "SE_Fever",
    "SE_HighScoreFirewarks",
    "SE_MapDecoOpen",
    "SE_Portion_Color",
    "SE_Portion_Explosion",
    "SE_Portion_Thunder",
    "SE_WallHit",
    "SE_World1_bird",
    "SE_World1_water",
    "SE_World2_gasagasa",
    "SE_World3_owl",
    "SE_Boil",
    "SE_BetweenClear",
    "SE_BetweenGameOver",
};

}  // namespace

std::string SoundName::ToString(Bgm value) {
  const int v = static_cast<int>(value);
  if (v >= 0 && v < BgmCount) return std::string(kBgmNames[static_cast<std::size_t>(v)]);
  return std::to_string(v);
}

std::string SoundName::ToString(Se value) {
  const int v = static_cast<int>(value);
  // The lower bound is needed too: SeNone is INT_MIN and comes out as "-2147483648".
  if (v >= 0 && v < SeCount) return std::string(kSeNames[static_cast<std::size_t>(v)]);
  return std::to_string(v);
}
