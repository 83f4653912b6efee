#include "puzzle/board_match.h"

#include "engine/core/log.h"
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
      c.levitation = spec.levitation || CellRules::Of(spec.kind).anchors;
      board.rows[y].push_back(c);
    }
  }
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
    }
  }
}

TurnOutcome MatchBoard::Resolve(int x, int y, BT kind, bool almighty, const std::vector<BoardSlot>& blasts,
                               bool hitBreakDrop) {
  TurnOutcome out;
  if (y == Rows()) rows.emplace_back(static_cast<size_t>(BoardGrid::RowWidth(mapSizeX, y)));
  MatchCell* landed = At(x, y);
  if (landed == nullptr || !landed->noneFlg) {
    engine::LogError("MatchBoard: no empty slot at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    return out;
  }
  *landed = MatchCell{};
  // The almighty ball lands as a plain first colour and takes its neighbours by force.
  landed->bubbleType = almighty ? BT::Green : kind;
  landed->noneFlg = false;

  auto record = [](MatchCell&, int, int) {};
  BoardMatch::DeleteBubbleCheck(*this, x, y, almighty, out.sameCount, record);
  for (const BoardSlot& b : blasts) {
    BoardMatch::DeleteRangeCheck2(*this, b.x, b.y, BoardGrid::RowWidth(mapSizeX, b.y), record,
                                  [](MatchCell&, int, int) {});
  }

  auto erase = [&](bool byMatch) {
    for (int yy = 0; yy < Rows(); ++yy) {
      for (int xx = 0; xx < static_cast<int>(rows[static_cast<size_t>(yy)].size()); ++xx) {
        MatchCell& c = *At(xx, yy);
        if (c.noneFlg || !(byMatch ? c.deleteCheckFlg : c.gimmickDeleteCheckFlg)) continue;
        c.noneFlg = true;
        ++out.erased;
        if (CellRules::Of(c.bubbleType).erasedTarget == MapTokens::TargetColor) ++out.colourTargets;
        out.erasedSlots.push_back({xx, yy});
      }
    }
  };
  if (out.sameCount > 1 || almighty) erase(true);
  erase(false);

  BoardMatch::DropMark(*this, hitBreakDrop, x, y);
  BoardMatch::ForEachFalling(*this, [&](MatchCell& c, int fx, int fy) {
    const CellRule& rule = CellRules::Of(c.bubbleType);
    if (rule.fallenTarget == MapTokens::TargetColor) ++out.colourTargets;
    if (rule.fallenTarget == MapTokens::TargetDrop) ++out.dropTargets;
    if (rule.fallsAsCopy && !c.clearDropSub) ++out.dropped;
    c.noneFlg = true;
    c.invisibleDeleted = true;
    out.droppedSlots.push_back({fx, fy});
  });
  out.score = 100 * out.erased + 100 * out.dropped;
  ResetMarks();
  return out;
}
