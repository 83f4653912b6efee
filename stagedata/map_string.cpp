#include "stagedata/map_string.h"

using BT = Bubble::BubbleType;

namespace {

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Largest digit each digit-reading kind accepts (colours 1-5, hit points 1-2, sizes 1-3).
int MaxDigit(char c) {
  switch (c) {
    case 'b': return 3;
    case 'd':
    case 'e': return 2;
    default: return 5;
  }
}

}  // namespace

std::vector<std::string_view> MapString::SplitRows(std::string_view map) { return Split(map, ';'); }

std::vector<std::string_view> MapString::SplitCells(std::string_view row) { return Split(row, '.'); }

std::vector<std::vector<std::string_view>> MapString::ReadBoard(std::string_view map, int width) {
  std::vector<std::vector<std::string_view>> board;
  const auto rows = SplitRows(map);
  board.reserve(rows.size());
  for (size_t y = 0; y < rows.size(); ++y) {
    auto cells = SplitCells(rows[y]);
    if (y % 2 == 1 && cells.size() > static_cast<size_t>(width - 1)) cells.resize(width - 1);
    board.push_back(std::move(cells));
  }
  return board;
}

MapToken MapString::Decode(std::string_view token) {
  MapToken t;
  if (token.empty()) {
    t.fallback = true;
    return t;
  }
  const char c = token[0];
  bool readsDigit = false;
  bool needsDigit = false;
  switch (c) {
    case '0': t.kind = BT::None; break;
    case '1': t.kind = BT::Green; break;
    case '2': t.kind = BT::Yellow; break;
    case '3': t.kind = BT::Red; break;
    case '4': t.kind = BT::Purple; break;
    case '5': t.kind = BT::Blue; break;
    case '6': t.kind = BT::LightBlue; break;
    case '7': t.kind = BT::BreakRound; break;
    case '8': t.kind = BT::BreakSideAll; break;
    case '9': t.kind = BT::ChangeColorRound; break;
    case '@': t.kind = BT::Green; break;
    case '&': t.kind = BT::Green; t.randomPlain = true; break;
    case 'a': t.kind = BT::Rotate; t.targetKind = TargetRotate; break;
    case 'b': t.kind = BT::ClearDrop; t.targetKind = TargetDrop; readsDigit = true; break;
    case 'c': t.kind = BT::ClearColor; t.targetKind = TargetColor; readsDigit = true; break;
    case 'd': t.kind = BT::HitBreak; readsDigit = true; break;
    case 'e': t.kind = BT::EnduranceAll; readsDigit = true; break;
    case 'f': t.kind = BT::Invisible; readsDigit = true; break;
    case 'g':
    case 'h': t.kind = BT::EnduranceColor; readsDigit = true; break;
    case 'i': t.kind = BT::ChangeColorMyself; readsDigit = true; break;
    case 'j': t.kind = BT::ClearGrowth; t.targetKind = TargetGrowth; readsDigit = true; break;
    case 'l': t.kind = BT::Adhesion; readsDigit = true; break;
    case 'n': t.kind = BT::RotateLeft; readsDigit = true; needsDigit = true; break;
    case '}': t.kind = BT::Needle; break;
    case 'z': t.kind = BT::Unrivaled; break;
    default: t.kind = BT::Green; t.fallback = true; break;
  }
  if (token.size() > 2) t.fallback = true;
  if (token.size() >= 2) {
    const char d = token[1];
    if (!readsDigit || d < '0' || d > '9') {
      t.fallback = true;
    } else {
      t.hasDigit = true;
      t.digit = d - '0';
      if (t.digit < 1 || t.digit > MaxDigit(c)) t.fallback = true;
    }
  } else if (needsDigit) {
    t.fallback = true;
  }
  if (c == 'n' && t.hasDigit && t.digit == 1) t.kind = BT::RotateRight;
  if ((c == 'l' || c == 'i') && !t.hasDigit) t.randomColour = true;
  return t;
}

std::vector<MapCell> MapString::Neighbours(int x, int y, int width, int rows) {
  std::vector<MapCell> all;
  if (y % 2 == 1) {
    all = {{x, y - 1}, {x + 1, y - 1}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x - 1, y}};
  } else {
    all = {{x - 1, y - 1}, {x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y + 1}, {x - 1, y}};
  }
  std::vector<MapCell> on;
  for (const auto& p : all) {
    if (OnBoard(p.x, p.y, width, rows)) on.push_back(p);
  }
  return on;
}

std::vector<MapCell> MapString::Covered(std::string_view token, int x, int y, int width, int rows) {
  if (token.empty()) return {};
  const MapToken t = Decode(token);
  if (t.kind == BT::ClearDrop && t.digit == 2) {
    std::vector<MapCell> below;
    if (y % 2 == 1) {
      below = {{x + 1, y + 1}, {x, y + 1}};
    } else {
      below = {{x, y + 1}, {x - 1, y + 1}};
    }
    std::vector<MapCell> on;
    for (const auto& p : below) {
      if (OnBoard(p.x, p.y, width, rows)) on.push_back(p);
    }
    return on;
  }
  if ((t.kind == BT::ClearDrop && t.digit == 3) || t.kind == BT::ClearGrowth) {
    return Neighbours(x, y, width, rows);
  }
  return {};
}
