#pragma once
// What the server client asks of the device: the app's version name, the system language
// by its English name (Japanese, English, ChineseSimplified, ...) and opening a page.
// The platform layer answers; tests put their own answers in front of it.

#include <functional>
#include <string>

namespace Ovrix {

class PlatformInfo final {
 public:
  PlatformInfo() = delete;

  static std::string AppVersion();
  static std::string SystemLanguage();
  // Only http and https pages are opened.
  static bool OpenUrl(const std::string& url);

  // Empty functions return to the platform's own answers.
  static void SetAppVersion(std::function<std::string()> source);
  static void SetSystemLanguage(std::function<std::string()> source);
};

}  // namespace Ovrix
