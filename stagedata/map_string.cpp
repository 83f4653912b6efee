#include "stagedata/map_string.h"

using BT = BubbleType;

namespace {

void Split(std::string_view text, char sep, std::vector<std::string_view>& parts) {
  parts.clear();
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  Split(text, sep, parts);
  return parts;
}

}  // namespace

std::vector<std::string_view> MapString::SplitRows(std::string_view map) { return Split(map, ';'); }

std::vector<std::string_view> MapString::SplitCells(std::string_view row) { return Split(row, '.'); }

void MapString::SplitCells(std::string_view row, std::vector<std::string_view>& cells) { Split(row, '.', cells); }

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
  const MapTokenInfo* info = MapTokens::Find(token[0]);
  t.info = info;
  if (info == nullptr) {
    t.kind = BT::Green;
    t.fallback = true;
  } else {
    t.kind = info->kind;
    t.targetKind = info->targetKind;
    t.randomPlain = info->randomPlain;
  }
  const bool readsDigit = info != nullptr && info->digit != TokenDigit::None;
  if (token.size() > 2) t.fallback = true;
  if (token.size() >= 2) {
    const char d = token[1];
    if (!readsDigit || d < '0' || d > '9') {
      t.fallback = true;
    } else {
      t.hasDigit = true;
      t.digit = d - '0';
      if (t.digit < 1 || t.digit > info->digitMax) t.fallback = true;
    }
  } else if (info != nullptr && info->digitRule == TokenDigitRule::Required) {
    t.fallback = true;
  }
  if (info != nullptr) {
    if (t.hasDigit && t.digit == 1) t.kind = info->kindForDigitOne;
    if (info->digitRule == TokenDigitRule::RandomWhenBare && !t.hasDigit) t.randomColour = true;
  }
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
