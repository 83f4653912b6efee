#include "server/platform_info.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

extern char** environ;

namespace Ovrix {
namespace {

std::function<std::string()>& VersionSource() {
  static std::function<std::string()> f;
  return f;
}
std::function<std::string()>& LanguageSource() {
  static std::function<std::string()> f;
  return f;
}
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

// The locale names of the desktop mapped onto the language names a phone reports.
std::string LanguageFromLocale(std::string_view locale) {
  struct Entry {
    std::string_view prefix, name;
  };
  static constexpr Entry kTable[] = {
      {"zh_TW", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"}, {"zh", "ChineseSimplified"},
      {"ja", "Japanese"},              {"en", "English"},               {"ko", "Korean"},
      {"fr", "French"},                {"de", "German"},                {"es", "Spanish"},
      {"it", "Italian"},               {"pt", "Portuguese"},            {"ru", "Russian"},
  };
  for (const Entry& e : kTable) {
    if (locale.starts_with(e.prefix)) return std::string(e.name);
  }
  return "Unknown";
}

bool DesktopOpen(const std::string& url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) {
    engine::LogWarning("OpenUrl: only http and https pages are opened");
    return false;
  }
  // Started directly, without a shell, so nothing in the address is ever a command.
  char program[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {program, arg.data(), nullptr};
  // Browsers launched earlier are reaped here, so none lingers as a zombie.
  static std::vector<pid_t> started;
  std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    engine::LogError("OpenUrl: xdg-open could not be started");
    return false;
  }
  started.push_back(pid);
  return true;
}

}  // namespace

std::string PlatformInfo::AppVersion() {
  if (VersionSource()) return VersionSource()();
#ifdef PURRVALE_VERSION
  return PURRVALE_VERSION;
#else
  return "0.0.0";
#endif
}

std::string PlatformInfo::SystemLanguage() {
  if (LanguageSource()) return LanguageSource()();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return LanguageFromLocale(value);
  }
  return "Unknown";
}

bool PlatformInfo::OpenUrl(const std::string& url) {
  if (Opener()) return Opener()(url);
  return DesktopOpen(url);
}

void PlatformInfo::SetAppVersion(std::function<std::string()> source) { VersionSource() = std::move(source); }
void PlatformInfo::SetSystemLanguage(std::function<std::string()> source) { LanguageSource() = std::move(source); }
void PlatformInfo::SetUrlOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace Ovrix
