#pragma once
// The one table of map tokens: what each first character of a map cell means. The map
// decoder, the board builder, the stage checks and the level generator all read it, so a
// new kind of cell is one row here.

#include <array>
#include <span>

#include "stagedata/bubble_type.h"

// Which scene picture list a cell takes its picture from; the index goes with it.
enum class CellPicture {
  Kind,          // bubbleSpriteList[index] (index = a BubbleType value)
  ClearDrop,     // bubbleSpriteClearDropList[size code - 1]
  ClearColor,    // bubbleSpriteClearColorList[colour - 1]
  HitBreak,      // bubbleSpriteHitBreakList[hit points - 1]
  EnduranceAll,  // bubbleSpriteAllList[hit points - 1]
  ColorHp1,      // bubbleSpriteColorHp1List[colour - 1]
  ColorHp2,      // bubbleSpriteColorHp2List[colour - 1]
  ClearGrowth,   // bubbleSpriteClearGrowthList[colour - 1]
  Hidden,        // no picture (sub-cells of multi-slot targets)
};

// What a token's digit says.
enum class TokenDigit {
  None,       // the kind takes no digit
  Colour,     // a colour 1 to 5
  HitPoints,  // hit points 1 or 2
  DropSize,   // a drop target's size code 1 to 3
  Direction,  // a turning cell's way round: 1 right, anything else left
};

// Whether the digit may be left out, and what a bare token then means.
enum class TokenDigitRule {
  None,            // no digit is read
  Optional,        // a bare token reads the digit as 1
  Required,        // a bare token is malformed
  RandomWhenBare,  // a bare token starts from a colour drawn when the cell is made
};

// How the stage table's maps write the digit (the stage checks hold the maps to it).
enum class ShippedDigit { Never, Always, Either };

struct MapTokenInfo {
  char letter = '?';
  BubbleType kind = BubbleType::Green;
  // The kind when the digit is 1 (only the turning cell's way round changes it).
  BubbleType kindForDigitOne = BubbleType::Green;
  TokenDigit digit = TokenDigit::None;
  // Digits run from 1 to digitMax.
  int digitMax = 0;
  TokenDigitRule digitRule = TokenDigitRule::None;
  // Hit points the letter itself gives (the two enduring colour cells differ only so).
  int hitPoints = 0;
  // Target kind (MapTokens::TargetColor...) or -1.
  int targetKind = -1;
  CellPicture picture = CellPicture::Kind;
  // The picture of bubbleSpriteList is the carried colour's, not the kind's.
  bool pictureByColour = false;
  // "&": a plain bubble of a colour drawn when the cell is made.
  bool randomPlain = false;
  // "@": written in the slots a multi-slot target covers.
  bool coverMark = false;
  // The stage table's maps: whether they use the token at all, on rotating boards too,
  // the first stage that does, and how they write its digit.
  bool inStageMaps = false;
  bool onRotatingMaps = false;
  int firstStage = 0;
  ShippedDigit shippedDigit = ShippedDigit::Never;

  // A single-character plain colour 1 to 5 as the maps write one ("1" to "5").
  bool PlainColour() const {
    const int k = static_cast<int>(kind);
    return k >= 1 && k <= 5 && digit == TokenDigit::None && !randomPlain && !coverMark;
  }
};

namespace map_token_detail {

inline constexpr int kTargetColor = 0, kTargetDrop = 1, kTargetRotate = 2, kTargetGrowth = 3;


using BT = BubbleType;
using D = TokenDigit;
using R = TokenDigitRule;
using P = CellPicture;
using S = ShippedDigit;

inline constexpr int kNoTarget = -1;

constexpr MapTokenInfo Row(char letter, BT kind, D digit, int digitMax, R rule, int hitPoints, int target,
                           P picture, bool inStageMaps, bool onRotating, int firstStage, S shipped) {
  MapTokenInfo t;
  t.letter = letter;
  t.kind = kind;
  t.kindForDigitOne = kind;
  t.digit = digit;
  t.digitMax = digitMax;
  t.digitRule = rule;
  t.hitPoints = hitPoints;
  t.targetKind = target;
  t.picture = picture;
  t.inStageMaps = inStageMaps;
  t.onRotatingMaps = onRotating;
  t.firstStage = firstStage;
  t.shippedDigit = shipped;
  return t;
}

constexpr MapTokenInfo Plain(char letter, BT kind, bool inStageMaps, int firstStage) {
  return Row(letter, kind, D::None, 0, R::None, 0, kNoTarget, P::Kind, inStageMaps, inStageMaps, firstStage,
             S::Never);
}

constexpr MapTokenInfo With(MapTokenInfo t, void (*edit)(MapTokenInfo&)) {
  edit(t);
  return t;
}

// letter, kind, digit, its top, its rule, hit points of the letter, target, picture family,
// in the stage maps, on rotating maps, first stage, how the maps write the digit.
inline constexpr std::array kTokens = {
    Plain('0', BT::None, true, 1),
    Plain('1', BT::Green, true, 1),
    Plain('2', BT::Yellow, true, 1),
    Plain('3', BT::Red, true, 1),
    Plain('4', BT::Purple, true, 3),
    Plain('5', BT::Blue, true, 3),
    Plain('6', BT::LightBlue, false, 0),
    Row('7', BT::BreakRound, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, true, 21, S::Never),
    Row('8', BT::BreakSideAll, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, false, 26, S::Never),
    Row('9', BT::ChangeColorRound, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, true, 42, S::Never),
    With(Row('@', BT::Green, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, false, 11, S::Never),
         [](MapTokenInfo& t) { t.coverMark = true; }),
    With(Row('&', BT::Green, D::None, 0, R::None, 0, kNoTarget, P::Kind, false, false, 0, S::Never),
         [](MapTokenInfo& t) { t.randomPlain = true; }),
    Row('a', BT::Rotate, D::None, 0, R::None, 0, kTargetRotate, P::Kind, true, true, 4, S::Never),
    Row('b', BT::ClearDrop, D::DropSize, 3, R::Optional, 0, kTargetDrop, P::ClearDrop, true, false, 10,
        S::Always),
    Row('c', BT::ClearColor, D::Colour, 5, R::Optional, 0, kTargetColor, P::ClearColor, true, false, 1,
        S::Always),
    Row('d', BT::HitBreak, D::HitPoints, 2, R::Optional, 0, kNoTarget, P::HitBreak, true, true, 29, S::Always),
    Row('e', BT::EnduranceAll, D::HitPoints, 2, R::Optional, 0, kNoTarget, P::EnduranceAll, true, true, 48,
        S::Always),
    Row('f', BT::Invisible, D::Colour, 5, R::Optional, 0, kNoTarget, P::Kind, true, true, 18, S::Either),
    Row('g', BT::EnduranceColor, D::Colour, 5, R::Optional, 1, kNoTarget, P::ColorHp1, true, true, 77, S::Always),
    Row('h', BT::EnduranceColor, D::Colour, 5, R::Optional, 2, kNoTarget, P::ColorHp2, true, true, 98, S::Always),
    With(Row('i', BT::ChangeColorMyself, D::Colour, 5, R::RandomWhenBare, 0, kNoTarget, P::Kind, true, true, 163,
             S::Never),
         [](MapTokenInfo& t) { t.pictureByColour = true; }),
    Row('j', BT::ClearGrowth, D::Colour, 5, R::Optional, 0, kTargetGrowth, P::ClearGrowth, true, false,
        16, S::Always),
    With(Row('l', BT::Adhesion, D::Colour, 5, R::RandomWhenBare, 0, kNoTarget, P::Kind, true, false, 169,
             S::Always),
         [](MapTokenInfo& t) { t.pictureByColour = true; }),
    With(Row('n', BT::RotateLeft, D::Direction, 5, R::Required, 0, kNoTarget, P::Kind, false, false, 0, S::Never),
         [](MapTokenInfo& t) { t.kindForDigitOne = BT::RotateRight; }),
    Row('}', BT::Needle, D::None, 0, R::None, 0, kNoTarget, P::Kind, false, false, 0, S::Never),
    Row('z', BT::Unrivaled, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, true, 43, S::Never),
};

// Letter to row (-1: none), made by the compiler: map decoding reads every cell of every map
// through it.
inline constexpr std::array<signed char, 256> kIndex = [] {
  std::array<signed char, 256> index{};
  index.fill(-1);
  for (size_t i = 0; i < kTokens.size(); ++i) index[static_cast<unsigned char>(kTokens[i].letter)] = static_cast<signed char>(i);
  return index;
}();

}  // namespace map_token_detail

class MapTokens final {
 public:
  MapTokens() = delete;

  // Target kinds as the stage table's ClearScore numbers them.
  static constexpr int TargetColor = map_token_detail::kTargetColor;
  static constexpr int TargetDrop = map_token_detail::kTargetDrop;
  static constexpr int TargetRotate = map_token_detail::kTargetRotate;
  static constexpr int TargetGrowth = map_token_detail::kTargetGrowth;

  // The row of a token's first character, or null for a character the format does not know
  // (the readers log it and read a plain colour-1 bubble).
  static constexpr const MapTokenInfo* Find(char letter) {
    const int i = map_token_detail::kIndex[static_cast<unsigned char>(letter)];
    return i < 0 ? nullptr : &map_token_detail::kTokens[static_cast<size_t>(i)];
  }
  static constexpr std::span<const MapTokenInfo> All() { return map_token_detail::kTokens; }
};
