/*
 * Keeps the process-wide links to the system: the data folder, opening addresses, quitting and the
 * host services. They live in one shared state, where setters replace a slot and an empty slot
 * means the desktop default. OpenURL checks the address before it reaches the set launcher or
 * SpawnDetached, and Quit tries the set handler before the running App. Nothing here locks, so
 * slots must not be replaced while another thread uses them.
 */
#include "engine/platform/platform.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/host_services.h"

extern char** environ;

namespace engine {
namespace {

struct PlatformState {
  std::filesystem::path dataFolder;
  Platform::UrlLauncher launcher;
  std::function<void()> quitHandler;
  std::shared_ptr<HostBridge> bridge;
  std::shared_ptr<ReferrerSource> referrer;
  std::shared_ptr<NotificationHost> notifications;
};

// Built on first use, so it is ready even when called while other globals are still being
// initialized.
PlatformState& State() {
  static PlatformState state;
  return state;
}

// True means that the program started, not that it succeeded, as its exit status is dropped.
// `argv` must hold at least the program name.
bool SpawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers lead into the strings of `argv`, which must stay unchanged until the spawn
  // returns. The null added after them marks the end of the list.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp runs the program directly: no shell ever reads the address.
  const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    LogError("Platform: cannot start " + argv[0]);
    return false;
  }
  // Reap the launcher when it ends so it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path Platform::DefaultDataFolder() {
  // Relative values of XDG_DATA_HOME are to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "purrvale";
  const char* home = std::getenv("HOME");
  std::string homeDir = home && home[0] == '/' ? home : "";
  if (homeDir.empty()) {
    // Without a usable HOME the user database is asked, and /tmp is the last resort, so the path
    // built below is not left without a base.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
  }
  if (homeDir.empty()) homeDir = "/tmp";
  return std::filesystem::path(homeDir) / ".local" / "share" / "purrvale";
}

std::filesystem::path Platform::DataFolder() {
  const auto& folder = State().dataFolder;
  // The default is worked out on each call, so a changed environment shows until a folder is set.
  // Setting an empty folder returns to it.
  return folder.empty() ? DefaultDataFolder() : folder;
}

void Platform::SetDataFolder(std::filesystem::path folder) {
  State().dataFolder = std::move(folder);
}

bool Platform::IsOpenableUrl(std::string_view url) {
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(url, "http://")) {
    schemeLength = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    schemeLength = 8;
  } else {
    return false;
  }
  if (url.size() == schemeLength || url.size() > 8192) return false;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    // Refuses spaces and control characters anywhere; bytes from 0x80 up pass.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool Platform::OpenURL(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    std::string shown;
    // Shows at most 200 bytes and turns control characters into "?", so a refused address cannot
    // break up the log line.
    for (char ch : url.substr(0, 200)) {
      const auto c = static_cast<unsigned char>(ch);
      shown += (c < 0x20 || c == 0x7f) ? '?' : ch;
    }
    LogError("Platform: refused to open \"" + shown + "\": only http and https addresses open");
    return false;
  }
  const std::vector<std::string> argv{"xdg-open", std::string(url)};
  const auto& launcher = State().launcher;
  try {
    return launcher ? launcher(argv) : SpawnDetached(argv);
  } catch (const std::exception& e) {
    LogError(std::string("Platform: the URL launcher failed: ") + e.what());
    return false;
  }
}

void Platform::SetUrlLauncher(UrlLauncher launcher) { State().launcher = std::move(launcher); }

void Platform::SetQuitHandler(std::function<void()> handler) {
  State().quitHandler = std::move(handler);
}

void Platform::Quit() {
  // A copy, so the handler may set another one or call Reset while it runs.
  const auto handler = State().quitHandler;
  if (handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      LogError(std::string("Platform: the quit handler failed: ") + e.what());
    }
    // A set handler replaces the default entirely: the App is not asked to quit, even when the
    // handler threw.
    return;
  }
  if (App* app = App::TryCurrent()) {
    app->RequestQuit();
    return;
  }
  LogWarning("Platform: quit asked with no app running");
}

HostBridge& Platform::Bridge() {
  auto& bridge = State().bridge;
  // Created on first use and then kept, so handlers registered on it persist. The reference can
  // dangle once SetBridge or Reset drops the last owner, so fetch it anew instead of storing it.
  if (!bridge) bridge = std::make_shared<DesktopHostBridge>();
  return *bridge;
}

void Platform::SetBridge(std::shared_ptr<HostBridge> bridge) { State().bridge = std::move(bridge); }

ReferrerSource& Platform::Referrer() {
  auto& source = State().referrer;
  if (!source) source = std::make_shared<DesktopReferrerSource>();
  return *source;
}

void Platform::SetReferrer(std::shared_ptr<ReferrerSource> source) {
  State().referrer = std::move(source);
}

NotificationHost& Platform::Notifications() {
  auto& host = State().notifications;
  if (!host) host = std::make_shared<DesktopNotificationHost>();
  return *host;
}

void Platform::SetNotifications(std::shared_ptr<NotificationHost> host) {
  State().notifications = std::move(host);
}

// Puts every slot back to empty, releasing the host objects held here; the next getter call builds
// a fresh desktop default.
void Platform::Reset() { State() = PlatformState{}; }

}  // namespace engine
