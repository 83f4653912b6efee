#include "stagedata/stage_select_cat_serif_data.h"

#include <charconv>

#include "engine/core/log.h"

namespace {

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SerifData> StageSelectCatSerifData::ParseLine(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t at = line.find(',', start);
    fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (fields.size() < 6) return std::nullopt;
  const auto world = ParseInt(fields[1]);
  const auto lo = ParseInt(fields[2]);
  const auto hi = ParseInt(fields[3]);
  if (!world || !lo || !hi) return std::nullopt;
  SerifData d;
  d.worldnum = *world;
  d.minOpen = *lo;
  d.maxOpen = *hi;
  d.text = std::string(fields[4]);
  d.textEn = std::string(fields[5]);
  return d;
}

const std::vector<SerifData>& StageSelectCatSerifData::Data() {
  if (data.empty()) {
    for (const auto& line : serifText) {
      if (auto d = ParseLine(line)) {
        data.push_back(std::move(*d));
      } else {
        engine::LogError("StageSelectCatSerifData: unreadable line \"" + line + "\"");
      }
    }
  }
  return data;
}
