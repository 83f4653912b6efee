/*
 * Reads facts about a Linux machine from the firmware's product name file, the locale variables
 * and uname, and turns them into plain strings. The calls share no state and read their source
 * afresh each time. DeviceModel only supplies the usual path to ModelFromFile, and SystemLanguage
 * only picks the variable that LanguageNameFromLocale then parses. A source that fails or says
 * nothing useful ends in a fixed text such as "Linux PC", "Unknown" or "Linux", so callers need no
 * error path.
 */
#include "engine/platform/device_info.h"

#include <sys/utsname.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace engine {
namespace {

// Placeholders that board makers leave in the firmware instead of a name.
constexpr std::array<std::string_view, 6> kPlaceholderModels = {
    "To Be Filled By O.E.M.", "System Product Name", "Default string", "Not Applicable",
    "None", "O.E.M."};

// Codes are lower case, since they are compared with an already lowered locale. Several codes may
// share a name, as nb, nn and no do. Chinese is absent because its name also depends on the
// territory.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"nl", "Dutch"},     {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},    {"hu", "Hungarian"},  {"is", "Icelandic"},  {"id", "Indonesian"},
    {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
    {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sh", "SerboCroatian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
};

std::string Trim(std::string text) {
  // Takes the byte as unsigned, so the bytes of non-ASCII UTF-8 letters (0x80 and up) count as
  // text and not as negative values below the space.
  const auto notSpace = [](unsigned char c) { return c > 0x20; };
  std::size_t begin = 0;
  while (begin < text.size() && !notSpace(text[begin])) ++begin;
  // Stops at begin, so a text of blanks alone gives an empty string.
  std::size_t end = text.size();
  while (end > begin && !notSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string DeviceInfo::ModelFromFile(const std::filesystem::path& productNameFile) {
  std::ifstream in(productNameFile);
  std::string line;
  // A file that cannot be opened leaves the line empty, which leads to the same fallback as a
  // blank or placeholder name.
  if (in) std::getline(in, line);
  line = Trim(line);
  for (std::string_view placeholder : kPlaceholderModels)
    if (line == placeholder) line.clear();
  return line.empty() ? "Linux PC" : line;
}

std::string DeviceInfo::DeviceModel() {
  return ModelFromFile("/sys/devices/virtual/dmi/id/product_name");
}

std::string DeviceInfo::LanguageNameFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::string lower = Lower(locale);
  std::string_view rest = lower;
  // "pt_BR.UTF-8" is lowered to "pt_br.utf-8", cut here to "pt_br", then split into "pt" and "br",
  // which gives "Portuguese".
  const auto cut = rest.find_first_of(".@");
  if (cut != std::string_view::npos) rest = rest.substr(0, cut);
  std::string_view language = rest;
  std::string_view territory;
  if (const auto sep = rest.find_first_of("_-"); sep != std::string_view::npos) {
    language = rest.substr(0, sep);
    territory = rest.substr(sep + 1);
  }
  if (language == "zh") {
    if (territory == "tw" || territory == "hk" || territory == "mo" || territory == "hant")
      return "ChineseTraditional";
    if (territory == "cn" || territory == "sg" || territory == "hans") return "ChineseSimplified";
    return "Chinese";
  }
  for (const auto& [code, name] : kLanguages)
    if (language == code) return std::string(name);
  return "Unknown";
}

std::string DeviceInfo::SystemLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is not empty decides, even when its language is unknown: LC_ALL=C
    // gives "Unknown" although LANG may name Japanese.
    if (value && value[0] != '\0') return LanguageNameFromLocale(value);
  }
  return "Unknown";
}

std::string DeviceInfo::AppVersion() { return PURRVALE_VERSION; }

std::string DeviceInfo::OperatingSystem() {
  utsname info{};
  if (::uname(&info) != 0) return "Linux";
  return std::string(info.sysname) + " " + info.release;
}

}  // namespace engine
