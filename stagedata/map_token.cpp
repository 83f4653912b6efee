#include "stagedata/map_token.h"

#include <array>

namespace {

using BT = BubbleType;
using D = TokenDigit;
using R = TokenDigitRule;
using P = CellPicture;
using S = ShippedDigit;

constexpr int kNoTarget = -1;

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
constexpr std::array kTokens = {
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
    Row('a', BT::Rotate, D::None, 0, R::None, 0, MapTokens::TargetRotate, P::Kind, true, true, 4, S::Never),
    Row('b', BT::ClearDrop, D::DropSize, 3, R::Optional, 0, MapTokens::TargetDrop, P::ClearDrop, true, false, 10,
        S::Always),
    Row('c', BT::ClearColor, D::Colour, 5, R::Optional, 0, MapTokens::TargetColor, P::ClearColor, true, false, 1,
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
    Row('j', BT::ClearGrowth, D::Colour, 5, R::Optional, 0, MapTokens::TargetGrowth, P::ClearGrowth, true, false,
        16, S::Always),
    With(Row('l', BT::Adhesion, D::Colour, 5, R::RandomWhenBare, 0, kNoTarget, P::Kind, true, false, 169,
             S::Always),
         [](MapTokenInfo& t) { t.pictureByColour = true; }),
    With(Row('n', BT::RotateLeft, D::Direction, 5, R::Required, 0, kNoTarget, P::Kind, false, false, 0, S::Never),
         [](MapTokenInfo& t) { t.kindForDigitOne = BT::RotateRight; }),
    Row('}', BT::Needle, D::None, 0, R::None, 0, kNoTarget, P::Kind, false, false, 0, S::Never),
    Row('z', BT::Unrivaled, D::None, 0, R::None, 0, kNoTarget, P::Kind, true, true, 43, S::Never),
};

// Letter to row, built once: map decoding reads every cell of every map through it.
struct Index {
  std::array<const MapTokenInfo*, 256> rows{};
  Index() {
    for (const MapTokenInfo& t : kTokens) rows[static_cast<unsigned char>(t.letter)] = &t;
  }
};

}  // namespace

const MapTokenInfo* MapTokens::Find(char letter) {
  static const Index index;
  return index.rows[static_cast<unsigned char>(letter)];
}

std::span<const MapTokenInfo> MapTokens::All() { return kTokens; }
