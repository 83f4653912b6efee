#include "stagedata/world_layout.h"

#include <algorithm>
#include <charconv>

#include "engine/core/log.h"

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

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<int>> ParseIds(std::string_view field) {
  std::vector<int> ids;
  for (const auto piece : Split(field, '_')) {
    const auto v = ParseNumber<int>(piece);
    if (!v || *v < 0) return std::nullopt;
    ids.push_back(*v);
  }
  return ids;
}

}  // namespace

std::vector<std::string> WorldLayout::SplitLines(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines;
  std::string current;
  bool open = false;  // characters (or nothing) since the last break belong to a line
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    current += c;
    open = true;
  }
  if (open) lines.push_back(current);
  return lines;
}

std::optional<WorldHeader> WorldLayout::ParseHeader(std::string_view line) {
  const auto f = Split(line, ',');
  if (f.size() < 4) return std::nullopt;
  WorldHeader h;
  const auto w = ParseNumber<int>(f[0]);
  const auto ht = ParseNumber<int>(f[1]);
  if (!w || !ht || *w <= 0 || *ht <= 0) return std::nullopt;
  h.width = *w;
  h.height = *ht;
  h.name = std::string(f[2]);
  h.nameEn = std::string(f[3]);
  if (f.size() >= 5 && !f[4].empty()) {
    const auto icon = ParseNumber<int>(f[4]);
    if (!icon || *icon < 1) return std::nullopt;
    h.icon = *icon;
  }
  return h;
}

std::optional<BlockData> WorldLayout::ParseBlockLine(std::string_view line) {
  const auto f = Split(line, ',');
  if (f.size() < 4) return std::nullopt;
  const auto ids = ParseIds(f[0]);
  const auto type = ParseNumber<int>(f[1]);
  const auto deco = ParseNumber<int>(f[2]);
  const auto height = ParseNumber<float>(f[3]);
  std::optional<float> mirror = 1.0f;
  if (f.size() >= 5) mirror = ParseNumber<float>(f[4]);
  if (!ids || !type || !deco || !height || !mirror || *type < 1 || *deco < 0) return std::nullopt;
  return BlockData(*ids, *type, *deco, *height, *mirror);
}

std::optional<std::vector<int>> WorldLayout::ParseDecoLine(std::string_view line) {
  std::vector<int> ids;
  for (const auto item : Split(line, ',')) {
    if (item.empty()) {
      ids.push_back(0);
      continue;
    }
    const auto v = ParseNumber<int>(item);
    if (!v || *v < 0) return std::nullopt;
    ids.push_back(*v);
  }
  return ids;
}

int WorldLayout::StageCount(const std::vector<std::string>& lines) {
  int best = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const auto first = line.substr(0, line.find(','));
    for (const auto piece : Split(first, '_')) {
      const auto v = ParseNumber<int>(piece);
      if (v) best = std::max(best, *v);
    }
  }
  return best;
}

std::optional<WorldLayout::Checked> WorldLayout::Check(const std::string& label, const std::vector<std::string>& world,
                                                       const std::vector<std::string>& deco, int maxStages) {
  if (world.empty()) {
    engine::LogError(label + ": no header line");
    return std::nullopt;
  }
  const auto header = ParseHeader(world[0]);
  if (!header) {
    engine::LogError(label + ": unreadable header \"" + world[0] + "\"");
    return std::nullopt;
  }
  if (header->width > MaxSide || header->height > MaxSide) {
    engine::LogError(label + ": header size " + std::to_string(header->width) + " x " +
                     std::to_string(header->height) + " is beyond " + std::to_string(MaxSide) + " x " +
                     std::to_string(MaxSide));
    return std::nullopt;
  }
  Checked out;
  const auto fields = Split(world[0], ',');
  out.world.push_back(world[0]);
  if (fields.size() < 5) {
    engine::LogWarning(label + ": header has no icon field; icon 1");
    out.world[0] += ",1";
    ++out.repairs;
  }
  const size_t blocks = static_cast<size_t>(header->width) * static_cast<size_t>(header->height);
  const auto stageIdsFit = [&](const BlockData& b) {
    return std::all_of(b.order_id.begin(), b.order_id.end(), [&](int id) { return id <= maxStages; });
  };
  for (size_t i = 1; i <= blocks; ++i) {
    if (i >= world.size()) {
      engine::LogError(label + ": block line " + std::to_string(i) + " missing; hidden block");
      out.world.push_back(HiddenBlockLine);
      ++out.repairs;
      continue;
    }
    const auto b = ParseBlockLine(world[i]);
    if (!b) {
      engine::LogError(label + ": block line " + std::to_string(i) + " \"" + world[i] + "\" unreadable; hidden block");
      out.world.push_back(HiddenBlockLine);
      ++out.repairs;
    } else if (!stageIdsFit(*b)) {
      engine::LogError(label + ": block line " + std::to_string(i) + " \"" + world[i] +
                       "\" names a stage past the stage table; hidden block");
      out.world.push_back(HiddenBlockLine);
      ++out.repairs;
    } else {
      out.world.push_back(world[i]);
    }
  }
  // Lines past the grid still count for the stage count; only sound ones are kept.
  for (size_t i = blocks + 1; i < world.size(); ++i) {
    const auto b = ParseBlockLine(world[i]);
    if (b && stageIdsFit(*b)) {
      out.world.push_back(world[i]);
    } else {
      engine::LogError(label + ": line " + std::to_string(i) + " past the grid unreadable; dropped");
      ++out.repairs;
    }
  }
  out.stageCount = StageCount(out.world);

  const auto decoFits = [&](const std::vector<int>& ids) {
    return std::all_of(ids.begin(), ids.end(), [&](int id) { return id <= out.stageCount; });
  };
  for (size_t i = 0; i < blocks; ++i) {
    if (i >= deco.size()) {
      engine::LogError(label + ": decoration line " + std::to_string(i + 1) + " missing; none");
      out.deco.push_back("0");
      ++out.repairs;
      continue;
    }
    const auto ids = ParseDecoLine(deco[i]);
    if (!ids || !decoFits(*ids)) {
      engine::LogError(label + ": decoration line " + std::to_string(i + 1) + " \"" + deco[i] + "\" unusable; none");
      out.deco.push_back("0");
      ++out.repairs;
    } else {
      out.deco.push_back(deco[i]);
    }
  }
  for (size_t i = blocks; i < deco.size(); ++i) {
    const auto ids = ParseDecoLine(deco[i]);
    if (ids && decoFits(*ids)) {
      out.deco.push_back(deco[i]);
    } else {
      ++out.repairs;
    }
  }
  return out;
}
