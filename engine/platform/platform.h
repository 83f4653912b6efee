#pragma once
// Process-wide platform services: the data folder, opening a URL, quitting, and the host
// services (bridge, referrer, notifications). Defaults are the desktop stand-ins; tests and
// the headless runner replace them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class HostBridge;
class ReferrerSource;
class NotificationHost;

class Platform final {
 public:
  Platform() = delete;

  // $XDG_DATA_HOME/purrvale, else ~/.local/share/purrvale, unless overridden.
  static std::filesystem::path DataFolder();
  // An empty path returns to the default.
  static void SetDataFolder(std::filesystem::path folder);
  static std::filesystem::path DefaultDataFolder();

  // Opens an http:// or https:// address in the system browser (xdg-open, started without
  // a shell). Anything else is refused and logged. True when the launcher was started.
  static bool OpenURL(std::string_view url);
  static bool IsOpenableUrl(std::string_view url);
  // Receives the argument vector ("xdg-open", url); returns whether it started.
  using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;
  // An empty launcher returns to the real one.
  static void SetUrlLauncher(UrlLauncher launcher);

  // Asks the app to quit. Without a handler the current App is asked (it runs the quit hooks).
  static void SetQuitHandler(std::function<void()> handler);
  static void Quit();

  static HostBridge& Bridge();
  static void SetBridge(std::shared_ptr<HostBridge> bridge);  // null: the desktop stand-in
  static ReferrerSource& Referrer();
  static void SetReferrer(std::shared_ptr<ReferrerSource> source);
  static NotificationHost& Notifications();
  static void SetNotifications(std::shared_ptr<NotificationHost> host);

  // Back to every default (tests call this between cases).
  static void Reset();
};

}  // namespace engine
