#include "puzzle/board_match.h"

#include "engine/core/log.h"
#include "puzzle/board_gimmicks.h"
#include "puzzle/cell_rules.h"

using BT = Bubble::BubbleType;

bool MatchCell::BreakCheck() const {
  if (!CellRules::Of(bubbleType).matchable || invisible || clearDropSub || clearGrowthSub) return false;
  return hitPoint <= 0;
}

bool MatchCell::BreakCheckBreakRound() const {
  return !(!CellRules::Of(bubbleType).blastable || invisible || clearDropSub || clearGrowthSub);
}

MatchBoard MatchBoard::FromMap(std::string_view map, int stageType) {
  MatchBoard board;
  // The map's random colours are drawn as colour 1; tests write the colours they mean.
  const BoardLayout layout = BoardGrid::Decode(map, stageType, 6, [](int) { return 1; });
  board.mapSizeX = layout.mapSizeX;
  board.rows.resize(layout.rows.size());
  for (size_t y = 0; y < layout.rows.size(); ++y) {
    for (const CellSpec& spec : layout.rows[y]) {
      MatchCell c;
      c.bubbleType = spec.kind;
      c.noneFlg = spec.none();
      c.hitPoint = spec.hitPoint;
      c.colorSubType = spec.colorSubType;
      c.clearDropType = spec.clearDropType;
      c.clearDropSub = spec.clearDropSub;
      c.clearGrowthSub = spec.clearGrowthSub;
      c.clearGrowthIndex = spec.clearGrowthIndex;
      c.levitation = spec.levitation || CellRules::Of(spec.kind).anchors;
      board.rows[y].push_back(c);
    }
  }
  board.growthTargets = layout.clearGrowthBubbleList;
  return board;
}

MatchCell* MatchBoard::At(int x, int y) {
  if (y < 0 || y >= Rows()) return nullptr;
  auto& row = rows[static_cast<size_t>(y)];
  if (x < 0 || x >= static_cast<int>(row.size())) return nullptr;
  return &row[static_cast<size_t>(x)];
}

const MatchCell* MatchBoard::At(int x, int y) const { return const_cast<MatchBoard*>(this)->At(x, y); }

int MatchBoard::Occupied() const {
  int n = 0;
  for (const auto& row : rows) {
    for (const MatchCell& c : row) n += c.noneFlg ? 0 : 1;
  }
  return n;
}

void MatchBoard::ResetMarks() {
  for (auto& row : rows) {
    for (MatchCell& c : row) {
      c.deleteCheckFlg = false;
      c.gimmickDeleteCheckFlg = false;
      c.dropFlg = false;
      c.invisible = false;
      c.hitPointCheck = false;
      c.infectionCheck = false;
    }
  }
}

bool MatchBoard::GrowthMarkAt(int i, BoardSlot& at) const {
  const GrowthMark& m = growthMarks[static_cast<size_t>(i)];
  at = m.at;
  return m.live;
}

void MatchBoard::MakeHidden(int x, int y, int colour) {
  MatchCell& c = *At(x, y);
  c = MatchCell{};
  c.bubbleType = BT::Invisible;
  c.colorSubType = colour;
  c.noneFlg = false;
}

bool MatchBoard::TargetBelowMark(int x, int y) const {
  for (const BoardSlot& s : targetsAboveMark) {
    if (s.x == x && s.y == y) return false;
  }
  return true;
}

bool MatchBoard::ObjectShown(int x, int y) const {
  const MatchCell* c = At(x, y);
  return c != nullptr && !(c->noneFlg && !c->deleteCheckFlg && !c->gimmickDeleteCheckFlg);
}

int MatchBoard::Draw(int n) {
  if (drawn >= draws.size() || n <= 0) return 0;
  return std::clamp(draws[drawn++], 0, n - 1);
}

void MatchBoard::TurnRing(const std::array<BoardSlot, 6>& ring, bool right) {
  std::array<MatchCell, 6> moved;
  for (size_t i = 0; i < 6; ++i) moved[i] = *At(ring[i].x, ring[i].y);
  for (size_t i = 0; i < 6; ++i) {
    const size_t to = right ? (i + 1) % 6 : (i + 5) % 6;
    *At(ring[to].x, ring[to].y) = moved[i];
  }
}

TurnOutcome MatchBoard::Resolve(int x, int y, BT kind, bool almighty, const std::vector<BoardSlot>& blasts,
                               bool hitBreakDrop) {
  TurnOutcome out;
  events.clear();
  if (y == Rows()) rows.emplace_back(static_cast<size_t>(BoardGrid::RowWidth(mapSizeX, y)));
  MatchCell* landed = At(x, y);
  if (landed == nullptr || !landed->noneFlg) {
    engine::LogError("MatchBoard: no empty slot at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return out;
  }
  // An anchor slot stays an anchor whatever later occupies it (an emptied sticky cell's
  // slot holds the cell that lands there as the sticky cell held its chain).
  const bool anchor = landed->levitation;
  *landed = MatchCell{};
  landed->levitation = anchor;
  // The almighty ball lands as a plain first colour and takes its neighbours by force.
  landed->bubbleType = almighty ? BT::Green : kind;
  landed->noneFlg = false;

  auto record = [this](MatchCell& c, int rx, int ry) { Queue(c, rx, ry); };
  BoardMatch::DeleteBubbleCheck(*this, x, y, almighty, out.sameCount, record);
  bool hitBreakDropFlg = hitBreakDrop;
  BoardGimmicks::GimmickCheckHitAfter(*this, x, y, hitBreakDropFlg);
  for (const BoardSlot& b : blasts) BoardGimmicks::Blast(*this, b.x, b.y);

  auto forEach = [this](auto&& f) {
    for (int yy = 0; yy < Rows(); ++yy) {
      for (int xx = 0; xx < static_cast<int>(rows[static_cast<size_t>(yy)].size()); ++xx) f(*At(xx, yy), xx, yy);
    }
  };
  auto erase = [&](bool byMatch) {
    forEach([&](MatchCell& c, int xx, int yy) {
      if (c.noneFlg || !(byMatch ? c.deleteCheckFlg : c.gimmickDeleteCheckFlg)) return;
      c.noneFlg = true;
      BoardGimmicks::GimmickCheckHitNew(*this, xx, yy);
      ++out.erased;
      if (CellRules::Of(c.bubbleType).erasedTarget == MapTokens::TargetColor) ++out.colourTargets;
      if (byMatch) {
        const int colour = c.bubbleType == BT::ClearColor ? c.colorSubType : static_cast<int>(c.bubbleType);
        BoardGimmicks::GimmickCheckDeleteNow(*this, xx, yy, colour);
      }
      out.erasedSlots.push_back({xx, yy});
    });
  };
  if (out.sameCount > 1 || almighty) erase(true);
  forEach([&](MatchCell& c, int xx, int yy) {
    if (!c.noneFlg) BoardGimmicks::InfectionCheckDelete(*this, xx, yy);
  });
  erase(false);

  BoardMatch::DropMark(*this, hitBreakDropFlg, x, y);
  BoardMatch::ForEachFalling(*this, [&](MatchCell& c, int fx, int fy) {
    const CellRule& rule = CellRules::Of(c.bubbleType);
    if (rule.fallenTarget == MapTokens::TargetColor) ++out.colourTargets;
    if (rule.fallenTarget == MapTokens::TargetDrop) ++out.dropTargets;
    if (rule.fallsAsCopy && !c.clearDropSub) ++out.dropped;
    c.noneFlg = true;
    c.invisibleDeleted = true;
    out.droppedSlots.push_back({fx, fy});
  });
  forEach([&](MatchCell& c, int xx, int yy) {
    if (!c.noneFlg) BoardGimmicks::GimmickCheckAllAfter(*this, xx, yy);
  });
  BoardGimmicks::ClearGrowthNext(*this, static_cast<int>(almighty ? BT::Green : kind));
  BoardGimmicks::GimmickCheckHitNew(*this, x, y);
  forEach([&](MatchCell& c, int xx, int yy) {
    if (BoardGimmicks::ClearRotateCheckSub(*this, c, xx, yy)) {
      ++out.rotateTargets;
      c.noneFlg = true;
    }
  });
  for (GimmickEvent e : events) out.growthTargets += e == GimmickEvent::GrowthCleared ? 1 : 0;
  out.score = 100 * out.erased + 100 * out.dropped - 600 * out.growthTargets;
  ResetMarks();
  return out;
}
