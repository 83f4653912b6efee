#include "devserver/masking.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace devserver {
namespace {

// Snapshots run to kilobytes; the log keeps their start and size.
constexpr size_t kLogValueMax = 120;

}  // namespace

bool IsSecretName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::array<std::string_view, 4> kWords = {"password", "token", "secret", "uid"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

bool IsWithheldName(std::string_view name) {
  if (IsSecretName(name)) return true;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "generateid" || lower == "generate_id" || lower == "data";
}

std::string CutForLog(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  // Cut on a character boundary so the log line stays UTF-8.
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...(" + std::to_string(text.size()) + " bytes)";
}

nlohmann::ordered_json MaskJson(const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      out[it.key()] = IsWithheldName(it.key()) ? nlohmann::ordered_json(std::string(kMask))
                                               : MaskJson(it.value());
    }
    return out;
  }
  if (value.is_string() && value.get_ref<const std::string&>().size() > kLogTextMax) {
    return CutForLog(value.get_ref<const std::string&>());
  }
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& e : value) out.push_back(MaskJson(e));
    return out;
  }
  return value;
}

std::string DescribeFields(const std::vector<Field>& fields) {
  std::string out;
  for (const Field& f : fields) {
    if (!out.empty()) out += ' ';
    out += f.name;
    out += '=';
    if (IsWithheldName(f.name)) {
      out += kMask;
    } else {
      out += CutForLog(f.value, kLogValueMax);
    }
  }
  // Many fields of moderate size still make one bounded line.
  return CutForLog(out);
}

}  // namespace devserver
