#pragma once
// The one table of map tokens: what each first character of a map cell means. The map
// decoder, the board builder, the stage checks and the level generator all read it, so a
// new kind of cell is one row here.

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

class MapTokens final {
 public:
  MapTokens() = delete;

  // Target kinds as the stage table's ClearScore numbers them.
  static constexpr int TargetColor = 0;
  static constexpr int TargetDrop = 1;
  static constexpr int TargetRotate = 2;
  static constexpr int TargetGrowth = 3;

  // The row of a token's first character, or null for a character the format does not know
  // (the readers log it and read a plain colour-1 bubble).
  static const MapTokenInfo* Find(char letter);
  static std::span<const MapTokenInfo> All();
};
