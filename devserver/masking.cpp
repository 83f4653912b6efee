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

nlohmann::ordered_json MaskJson(const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
      out[it.key()] = IsSecretName(it.key()) ? nlohmann::ordered_json(std::string(kMask))
                                             : MaskJson(it.value());
    }
    return out;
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
    if (IsSecretName(f.name)) {
      out += kMask;
    } else if (f.value.size() > kLogValueMax) {
      // Cut on a character boundary so the log line stays UTF-8.
      size_t cut = kLogValueMax;
      while (cut > 0 && (static_cast<unsigned char>(f.value[cut]) & 0xC0) == 0x80) --cut;
      out += f.value.substr(0, cut);
      out += "...(" + std::to_string(f.value.size()) + " bytes)";
    } else {
      out += f.value;
    }
  }
  return out;
}

}  // namespace devserver
