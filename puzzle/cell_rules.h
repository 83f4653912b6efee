#pragma once
// What each kind of cell is in a turn, one row per kind: whether a match or a blast can take
// it, whether it anchors what hangs on it, what it counts for, at which moments of the turn
// its gimmick acts, and which idle effect, burst effect and decoration the board gives it.
// The board rules, the board builder and the gimmick dispatchers read these rows instead of
// testing kinds one by one, so a new kind of cell is one row here and one gimmick file.

#include <array>

#include "stagedata/bubble_type.h"
#include "stagedata/map_token.h"

// A child object the board builder gives a cell of the kind.
enum class CellDecoration {
  None,
  ClearDropObject,    // clearDropGameObjectList[size code - 1]
  AdhesionMark,       // adhesionMarkNormal
  ChangeColorEffect,  // changeColorMyselfEffectNormal, showing the cell's colour
  GrowthRenderer,     // clearGrowthSpriteRenderer, showing the target's picture
};

// Where a cell's burst effect comes from.
enum class BurstSource {
  Almighty,         // eraseEffectList[Almighty], the fallback of every kind without its own
  ByKind,           // eraseEffectList[kind - 1] (the plain colours)
  Entry,            // eraseEffectList[burstEntry]
  Invisible,        // invisibleEffect
  EnduranceColour,  // eraseEffectEnduranceColorList[colour - 1]
  ClearColour,      // eraseEffectClearColorList[colour - 1]
};

// The moments of a turn at which a kind's gimmick acts (the gimmick dispatchers call the
// kind's check only at its moments).
struct CellMoments {
  bool landingNext = false;     // a shot lands next to it
  bool blastChains = false;     // a blast taking it sets it off in turn
  bool neighbourErased = false; // a neighbour is erased by the match
  bool reveal = false;          // a landing or an erasure next to it shows what it hides
  bool turnEnd = false;         // once after every turn's fall
};

struct CellRule {
  BubbleType kind = BubbleType::None;
  // Kinds 1 to 6: matched by their own colour, dealt to the shooter.
  bool plain = false;
  // A colour match may take it once its hit points are gone.
  bool matchable = true;
  // A blast may take it.
  bool blastable = true;
  // It floats and holds whatever hangs on it, as the top row does.
  bool anchors = false;
  // Falling makes a falling copy worth 100 points (a drop target counts as a target instead).
  bool fallsAsCopy = true;
  // The target kind (MapTokens::TargetColor ...) it counts for when it is erased or falls,
  // or -1. A drop target counts only when it falls.
  int erasedTarget = -1;
  int fallenTarget = -1;
  CellMoments moments{};
  // Idle effect: the NormalEffectName entry, -1 for none; a cell whose look follows its hit
  // points takes idleEffectHp1 with one hit point left.
  int idleEffect = -1;
  int idleEffectHp1 = -1;
  BurstSource burst = BurstSource::Almighty;
  int burstEntry = -1;  // EraseEffectName entry for BurstSource::Entry
  CellDecoration decoration = CellDecoration::None;
};

namespace CellRules {

namespace detail {

// NormalEffectName and EraseEffectName entries (GameController checks them against its own
// enumerations).
inline constexpr int kIdleBreakRound = 0, kIdleBreakSideAll = 1, kIdleRotateRight = 2, kIdleRotateLeft = 3,
                     kIdleInfection = 4, kIdleInvisible = 5, kIdleUnrivaled = 6, kIdleHitBreak1 = 7,
                     kIdleHitBreak2 = 8, kIdleChangeColorRound = 9;
inline constexpr int kBurstBreakRound = 6, kBurstBreakSideAll = 7, kBurstHitBreak = 8, kBurstEnduranceAll = 9,
                     kBurstInfection = 10, kBurstChangeColorRound = 11, kBurstUnrivaled = 12, kBurstAdhention = 14;

constexpr CellRule Plain(BubbleType k) {
  CellRule r;
  r.kind = k;
  r.plain = true;
  r.burst = BurstSource::ByKind;
  return r;
}

constexpr std::array<CellRule, BubbleTypeCount> Build() {
  using BT = BubbleType;
  std::array<CellRule, BubbleTypeCount> t{};
  for (int i = 0; i < BubbleTypeCount; ++i) t[static_cast<size_t>(i)].kind = static_cast<BT>(i);
  auto row = [&t](BT k) -> CellRule& { return t[static_cast<size_t>(k)]; };
  for (BT k : {BT::Green, BT::Yellow, BT::Red, BT::Purple, BT::Blue, BT::LightBlue}) row(k) = Plain(k);

  // Whole targets: nothing takes them but their own rule.
  {
    CellRule& r = row(BT::Rotate);
    r.matchable = r.blastable = false;
    r.anchors = true;
  }
  {
    CellRule& r = row(BT::ClearGrowth);
    r.matchable = r.blastable = false;
    r.anchors = true;
    r.decoration = CellDecoration::GrowthRenderer;
  }
  {
    CellRule& r = row(BT::ClearDrop);
    r.matchable = r.blastable = false;
    r.fallsAsCopy = false;
    r.fallenTarget = MapTokens::TargetDrop;
    r.decoration = CellDecoration::ClearDropObject;
  }
  {
    CellRule& r = row(BT::ClearColor);
    r.erasedTarget = r.fallenTarget = MapTokens::TargetColor;
    r.burst = BurstSource::ClearColour;
  }
  {
    CellRule& r = row(BT::BreakRound);
    r.moments.landingNext = r.moments.blastChains = true;
    r.idleEffect = kIdleBreakRound;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstBreakRound;
  }
  {
    CellRule& r = row(BT::BreakSideAll);
    r.moments.landingNext = r.moments.blastChains = true;
    r.idleEffect = kIdleBreakSideAll;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstBreakSideAll;
  }
  {
    CellRule& r = row(BT::ChangeColorRound);
    r.moments.landingNext = true;
    r.idleEffect = kIdleChangeColorRound;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstChangeColorRound;
  }
  {
    CellRule& r = row(BT::Invisible);
    r.moments.reveal = true;
    r.idleEffect = kIdleInvisible;
    r.burst = BurstSource::Invisible;
  }
  {
    CellRule& r = row(BT::Unrivaled);
    r.idleEffect = kIdleUnrivaled;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstUnrivaled;
  }
  {
    CellRule& r = row(BT::HitBreak);
    r.moments.landingNext = true;
    r.idleEffect = kIdleHitBreak2;
    r.idleEffectHp1 = kIdleHitBreak1;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstHitBreak;
  }
  {
    CellRule& r = row(BT::EnduranceAll);
    r.moments.neighbourErased = true;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstEnduranceAll;
  }
  {
    CellRule& r = row(BT::EnduranceColor);
    r.moments.neighbourErased = true;
    r.burst = BurstSource::EnduranceColour;
  }
  {
    CellRule& r = row(BT::RotateRight);
    r.moments.turnEnd = true;
    r.idleEffect = kIdleRotateRight;
  }
  {
    CellRule& r = row(BT::RotateLeft);
    r.moments.turnEnd = true;
    r.idleEffect = kIdleRotateLeft;
  }
  {
    CellRule& r = row(BT::ChangeColorMyself);
    r.moments.turnEnd = true;
    r.decoration = CellDecoration::ChangeColorEffect;
  }
  {
    CellRule& r = row(BT::Infection);
    r.moments.landingNext = r.moments.turnEnd = true;
    r.idleEffect = kIdleInfection;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstInfection;
  }
  {
    CellRule& r = row(BT::Adhesion);
    r.anchors = true;
    r.decoration = CellDecoration::AdhesionMark;
    r.burst = BurstSource::Entry;
    r.burstEntry = kBurstAdhention;
  }
  {
    CellRule& r = row(BT::Needle);
    r.moments.landingNext = true;
  }
  return t;
}

inline constexpr std::array<CellRule, BubbleTypeCount> kRules = Build();
inline constexpr CellRule kOutside{};

}  // namespace detail

// The row of a kind; a value outside the enumeration reads as an empty slot's row.
constexpr const CellRule& Of(BubbleType kind) {
  const int i = static_cast<int>(kind);
  if (i < 0 || i >= BubbleTypeCount) return detail::kOutside;
  return detail::kRules[static_cast<size_t>(i)];
}

}  // namespace CellRules
