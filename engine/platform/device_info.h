#pragma once
// What the game reports about the machine it runs on.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DeviceInfo final {
 public:
  DeviceInfo() = delete;

  // The machine's product name from the firmware tables, or "Linux PC".
  static std::string DeviceModel();
  static std::string ModelFromFile(const std::filesystem::path& productNameFile);

  // The system language as an English name ("Japanese", "English", "ChineseSimplified"),
  // from LC_ALL, else LC_MESSAGES, else LANG; "Unknown" when no language is set.
  static std::string SystemLanguage();
  // "ja_JP.UTF-8" → "Japanese"; "zh_TW" → "ChineseTraditional"; "C" → "Unknown".
  static std::string LanguageNameFromLocale(std::string_view locale);

  // The app's version number ("0.1.0").
  static std::string AppVersion();
  // The kernel's name and release ("Linux 6.1.0-18-amd64").
  static std::string OperatingSystem();
};

}  // namespace engine
