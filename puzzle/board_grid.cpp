#include "puzzle/board_grid.h"

#include <algorithm>

#include "engine/core/log.h"
#include "puzzle/cell_rules.h"
#include "stagedata/map_string.h"

using BT = Bubble::BubbleType;

namespace {

// Picture lists hold six colours, three drop sizes and two hit-point looks; a digit outside
// them would index past a list, so it is pulled into range (and the map is reported).
constexpr int kMaxColour = 6;
constexpr int kMaxDropSize = 3;
constexpr int kMaxHitPoint = 2;

int ClampDigit(int d, int max, bool& clamped) {
  const int c = std::clamp(d, 1, max);
  if (c != d) clamped = true;
  return c;
}

}  // namespace

const CellSpec* BoardLayout::At(int x, int y) const {
  if (y < 0 || y >= static_cast<int>(rows.size())) return nullptr;
  const auto& row = rows[static_cast<size_t>(y)];
  if (x < 0 || x >= static_cast<int>(row.size())) return nullptr;
  return &row[static_cast<size_t>(x)];
}

CellSpec* BoardLayout::At(int x, int y) {
  return const_cast<CellSpec*>(static_cast<const BoardLayout*>(this)->At(x, y));
}

engine::Vector3 BoardGrid::SlotOffset(int x, int y, bool rotating) {
  engine::Vector3 p{static_cast<float>(x) * RangeX, -static_cast<float>(y) * RangeY, 0};
  if (y % 2 == 1) p.x += OddRowShift;
  if (rotating) {
    p.x += RotateShiftX;
    p.y += RotateShiftY;
  }
  return p;
}

std::array<BoardSlot, 6> BoardGrid::NeighbourCandidates(int x, int y) {
  if (y % 2 == 1) {
    return {{{x, y - 1}, {x + 1, y - 1}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x - 1, y}}};
  }
  return {{{x - 1, y - 1}, {x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y + 1}, {x - 1, y}}};
}

std::vector<BoardSlot> BoardGrid::Neighbours(int x, int y, int mapSizeX, int rows) {
  std::vector<BoardSlot> out;
  out.reserve(6);
  for (const BoardSlot& s : NeighbourCandidates(x, y)) {
    if (RangeOnlyCheck(s.x, s.y, RowWidth(mapSizeX, s.y), rows)) out.push_back(s);
  }
  return out;
}

int BoardGrid::CycleRandomColourMax(int score) {
  if (score < 7000) return 4;
  if (score < 15000) return 5;
  return 6;
}

CellSpec BoardGrid::DecodeToken(std::string_view token, int randomMax, const ColourDraw& draw) {
  CellSpec cell;
  const MapToken t = MapString::Decode(token);
  if (t.fallback) {
    engine::LogWarning("map token \"" + std::string(token) + "\" is not a known cell; read as " +
                       std::string(Bubble::BubbleTypeName(t.kind)));
  }
  bool clamped = false;
  // A digit that is no digit at all reads as the bare token's 1.
  const int d = t.hasDigit ? t.digit : 1;
  cell.kind = t.kind;
  cell.picture = CellPicture::Kind;
  cell.pictureIndex = static_cast<int>(t.kind);
  const MapTokenInfo* info = t.info;
  // Most of a map is empty slots; they carry nothing more.
  if (info == nullptr || cell.kind == BT::None) return cell;

  if (info->randomPlain) {
    const int c = std::clamp(draw(randomMax), 1, kMaxColour);
    cell.kind = static_cast<BT>(c);
    cell.pictureIndex = c;
  }
  // The digit, pulled into the range of the picture list it indexes.
  int value = 0;
  switch (info->digit) {
    case TokenDigit::Colour:
      value = info->digitRule == TokenDigitRule::RandomWhenBare && !t.hasDigit
                  ? std::clamp(draw(6), 1, kMaxColour)
                  : ClampDigit(d, kMaxColour, clamped);
      cell.colorSubType = value;
      break;
    case TokenDigit::HitPoints:
      value = ClampDigit(d, kMaxHitPoint, clamped);
      cell.hitPoint = value;
      break;
    case TokenDigit::DropSize:
      value = ClampDigit(d, kMaxDropSize, clamped);
      cell.clearDropType = value;
      break;
    case TokenDigit::None:
    case TokenDigit::Direction:
      break;
  }
  // Only the kinds that carry hit points, a colour or a size run InitializeGimmick.
  cell.gimmick = info->digit == TokenDigit::Colour || info->digit == TokenDigit::HitPoints ||
                 info->digit == TokenDigit::DropSize;
  if (info->hitPoints > 0) cell.hitPoint = info->hitPoints;
  cell.picture = info->picture;
  if (info->picture != CellPicture::Kind) {
    cell.pictureIndex = value - 1;
  } else if (info->pictureByColour) {
    cell.pictureIndex = value;
  }

  const CellRule& rule = CellRules::Of(cell.kind);
  cell.levitation = rule.anchors;
  switch (rule.decoration) {
    case CellDecoration::ClearDropObject: cell.clearDropObject = true; break;
    case CellDecoration::AdhesionMark: cell.adhesionMark = true; break;
    case CellDecoration::ChangeColorEffect: cell.changeColorMyselfEffect = true; break;
    case CellDecoration::GrowthRenderer: cell.growthRenderer = true; break;
    case CellDecoration::None: break;
  }
  if (clamped) {
    engine::LogWarning("map token \"" + std::string(token) +
                       "\" has a number outside its kind's range; the nearest one is used");
  }
  return cell;
}

BoardLayout BoardGrid::Decode(std::string_view map, int stageType, int randomMax,
                              const ColourDraw& draw) {
  BoardLayout b;
  b.mapSizeX = MapSizeX(stageType);
  if (map.empty()) {
    engine::LogError("the stage has no bubble map; the board stays empty");
    return b;
  }
  const auto rowTexts = MapString::SplitRows(map);
  b.mapSizeY = static_cast<int>(rowTexts.size());
  b.rows.resize(rowTexts.size());
  int emptyRows = 0;
  // One token list reused for every row: a large map has dozens of rows.
  std::vector<std::string_view> tokens;
  for (int y = 0; y < b.mapSizeY; ++y) {
    MapString::SplitCells(rowTexts[static_cast<size_t>(y)], tokens);
    auto& row = b.rows[static_cast<size_t>(y)];
    row.reserve(tokens.size());
    bool holdsCell = false;
    for (int x = 0; x < static_cast<int>(tokens.size()); ++x) {
      // An odd row written as wide as an even one loses its last token.
      if (y % 2 == 1 && x >= b.mapSizeX - 1) break;
      // Tokens past the row's width have no slot to live in.
      if (x >= RowWidth(b.mapSizeX, y)) {
        engine::LogWarning("map row " + std::to_string(y) + " is longer than the board; extra tokens dropped");
        break;
      }
      const std::string_view token = tokens[static_cast<size_t>(x)];
      CellSpec cell = DecodeToken(token, randomMax, draw);
      if (!cell.none()) {
        holdsCell = true;
        const MapTokenInfo* info = token.empty() ? nullptr : MapTokens::Find(token[0]);
        switch (info != nullptr ? info->targetKind : -1) {
          case MapTokens::TargetRotate: ++b.clearRotateMax; b.targetIcon = TargetIcon::Rotate; break;
          case MapTokens::TargetDrop: ++b.clearDropMax; b.targetIcon = TargetIcon::Drop; break;
          case MapTokens::TargetColor: ++b.clearColorMax; b.targetIcon = TargetIcon::Color; break;
          case MapTokens::TargetGrowth: ++b.clearGrowthMax; b.targetIcon = TargetIcon::Growth; break;
          default: break;
        }
        if (cell.kind == BT::Rotate) b.rotate = BoardSlot{x, y};
      }
      row.push_back(cell);
    }
    if (holdsCell) {
      b.positionCount = y + 1;
    } else {
      ++emptyRows;
    }
  }
  b.moveActivePosition = b.mapSizeY - emptyRows;

  // Multi-slot targets, in reading order; sub-cells keep their own kind.
  auto markSub = [&](const BoardSlot& s, bool drop, int index) {
    CellSpec* c = b.At(s.x, s.y);
    if (c == nullptr) return;
    if (drop) {
      c->clearDropSub = true;
      c->clearDropIndex = index;
    } else {
      c->clearGrowthSub = true;
      c->clearGrowthIndex = index;
    }
    c->gimmick = true;
    c->hitPoint = 1;
    c->colorSubType = 0;
    c->picture = CellPicture::Hidden;
    c->transparent = true;
  };
  for (int y = 0; y < b.mapSizeY; ++y) {
    const int width = static_cast<int>(b.rows[static_cast<size_t>(y)].size());
    for (int x = 0; x < width; ++x) {
      const CellSpec& cell = b.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (cell.kind == BT::ClearDrop && cell.clearDropType == 2) {
        const int index = static_cast<int>(b.clearDropBubbleSubList.size());
        std::vector<BoardSlot> subs;
        const BoardSlot below[2] = {y % 2 == 1 ? BoardSlot{x + 1, y + 1} : BoardSlot{x, y + 1},
                                    y % 2 == 1 ? BoardSlot{x, y + 1} : BoardSlot{x - 1, y + 1}};
        for (const BoardSlot& s : below) {
          if (b.At(s.x, s.y) != nullptr) subs.push_back(s);
        }
        b.At(x, y)->clearDropIndex = index;
        for (const BoardSlot& s : subs) markSub(s, true, index);
        b.clearDropBubbleSubList.push_back(std::move(subs));
      }
      if (cell.kind == BT::ClearDrop && cell.clearDropType == 3) {
        const int index = static_cast<int>(b.clearDropBubbleSubList.size());
        std::vector<BoardSlot> subs;
        for (const BoardSlot& s : NeighbourCandidates(x, y)) {
          if (b.At(s.x, s.y) != nullptr) subs.push_back(s);
        }
        b.At(x, y)->clearDropIndex = index;
        for (const BoardSlot& s : subs) markSub(s, true, index);
        b.clearDropBubbleSubList.push_back(std::move(subs));
      }
      if (cell.kind == BT::ClearGrowth) {
        const int index = static_cast<int>(b.clearGrowthBubbleSubList.size());
        std::vector<BoardSlot> ring;
        for (const BoardSlot& s : NeighbourCandidates(x, y)) {
          if (b.At(s.x, s.y) != nullptr) ring.push_back(s);
        }
        b.clearGrowthBubbleList.push_back({x, y});
        b.At(x, y)->clearGrowthIndex = index;
        b.At(x, y)->levitation = true;
        for (const BoardSlot& s : ring) markSub(s, false, index);
        b.clearGrowthBubbleSubList.push_back(std::move(ring));
      }
    }
  }
  return b;
}

std::string BoardGrid::TargetText(int dropNow, int dropMax, int colorNow, int colorMax,
                                  int rotateNow, int rotateMax, int growthNow, int growthMax) {
  std::string text;
  auto put = [&](int now, int max) {
    if (max > 0) text = std::to_string(now) + "/" + std::to_string(max);
  };
  put(dropNow, dropMax);
  put(colorNow, colorMax);
  put(rotateNow, rotateMax);
  put(growthNow, growthMax);
  return text;
}
