#include "server/platform_info.h"

#include "engine/platform/device_info.h"
#include "engine/platform/platform.h"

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

}  // namespace

std::string PlatformInfo::AppVersion() {
  return VersionSource() ? VersionSource()() : engine::DeviceInfo::AppVersion();
}

std::string PlatformInfo::SystemLanguage() {
  return LanguageSource() ? LanguageSource()() : engine::DeviceInfo::SystemLanguage();
}

bool PlatformInfo::OpenUrl(const std::string& url) { return engine::Platform::OpenURL(url); }

void PlatformInfo::SetAppVersion(std::function<std::string()> source) { VersionSource() = std::move(source); }
void PlatformInfo::SetSystemLanguage(std::function<std::string()> source) { LanguageSource() = std::move(source); }

}  // namespace Ovrix
