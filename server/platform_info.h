#pragma once
// What the server client asks of the device: the app's version name, the system language
// by its English name (Japanese, English, ChineseSimplified, ...) and opening a page.
// Each can be replaced (tests, or the platform layer once it offers them).

#include <functional>
#include <string>

namespace Ovrix {

class PlatformInfo final {
 public:
  PlatformInfo() = delete;

  static std::string AppVersion();
  static std::string SystemLanguage();
  // Opens an http or https page in the desktop's browser; anything else is refused.
  static bool OpenUrl(const std::string& url);

  // Empty functions restore the desktop behaviour.
  static void SetAppVersion(std::function<std::string()> source);
  static void SetSystemLanguage(std::function<std::string()> source);
  static void SetUrlOpener(std::function<bool(const std::string&)> opener);
};

}  // namespace Ovrix
