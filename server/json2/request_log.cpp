#include "server/json2/request_log.h"

#include <array>
#include <cctype>
#include <vector>

#include "engine/net/json.h"

namespace Ovrix::Json2 {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Walks with a list of its own rather than by recursion, so no reply shape can reach for
// the stack.
void MaskJson(engine::json::OrderedJson& root) {
  std::vector<engine::json::OrderedJson*> pending{&root};
  while (!pending.empty()) {
    engine::json::OrderedJson* node = pending.back();
    pending.pop_back();
    if (node->is_object()) {
      for (auto it = node->begin(); it != node->end(); ++it) {
        if (IsSecretName(it.key())) {
          *it = std::string(kMaskedValue);
        } else if (it->is_structured()) {
          pending.push_back(&*it);
        }
      }
    } else if (node->is_array()) {
      for (auto& element : *node) {
        if (element.is_structured()) pending.push_back(&element);
      }
    }
  }
}

// End of the JSON string that starts at `open` (a quote), just past its closing quote,
// or npos when it does not close.
std::size_t StringEnd(std::string_view text, std::size_t open) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// For text the JSON reader refuses: every quoted name followed by ":" whose name is a
// secret one has its value (a string, or a bare token up to , } ] or a line end) masked.
std::string MaskLoose(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    std::size_t end = StringEnd(text, i);
    if (end == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    std::string_view name = text.substr(i + 1, end - i - 2);
    out.append(text.substr(i, end - i));
    i = end;
    std::size_t j = i;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j >= text.size() || text[j] != ':' || !IsSecretName(name)) continue;
    ++j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    out.append(text.substr(i, j - i));
    std::size_t valueEnd = j;
    if (j < text.size() && text[j] == '"') {
      valueEnd = StringEnd(text, j);
      if (valueEnd == std::string_view::npos) valueEnd = text.size();
      out += '"';
      out += kMaskedValue;
      out += '"';
    } else {
      while (valueEnd < text.size() && text[valueEnd] != ',' && text[valueEnd] != '}' &&
             text[valueEnd] != ']' && text[valueEnd] != '\n' && text[valueEnd] != '\r')
        ++valueEnd;
      if (valueEnd > j) out += kMaskedValue;
    }
    i = valueEnd;
  }
  return out;
}

}  // namespace

bool IsSecretName(std::string_view name) {
  // The social network's authorisation page address carries the request token.
  static constexpr std::array<std::string_view, 5> kWords = {"password", "token", "secret", "uid", "authorizeuri"};
  const std::string lower = Lower(name);
  for (std::string_view word : kWords) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string CutForLog(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out(text.substr(0, cut));
  out += "...(" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string MaskReplyText(std::string_view text) {
  if (text.empty()) return {};
  // Most replies hold no secret at all; they are shown exactly as they came.
  if (!IsSecretName(text)) return std::string(text);
  // Too deep to be read as JSON, and the loose scan might take a secret for structure:
  // nothing of it is shown rather than something in clear.
  if (engine::json::NestingDepth(text) > engine::json::kMaxNesting) {
    return std::string(kWithheldReply);
  }
  auto parsed = engine::json::ParseOrdered(text);
  if (!parsed) return MaskLoose(text);
  MaskJson(*parsed);
  return engine::json::Dump(*parsed);
}

}  // namespace Ovrix::Json2
