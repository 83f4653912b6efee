#include "app/launch_options.h"

#include <ostream>
#include <string_view>

namespace {

std::optional<int> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

const char* LaunchUsage() {
  return "usage: purrvale [--frames N --screenshot PATH] [--timing PATH] [--cycle]\n"
         "  --frames N         run N frames of 1/60 s, then quit\n"
         "  --screenshot PATH  with --frames: write the last frame to PATH (PNG)\n"
         "  --timing PATH      write a line per frame: frame, ms since start, ms of work, scene\n"
         "  --cycle            after the start-up, pay one cycle game (a ticket, else two lives)\n"
         "                     and open the play scene on the cycle board\n"
         "  --help             this text\n"
         "PURRVALE_SCREENSHOT_AT=N:PATH does what --frames N --screenshot PATH do.\n";
}

std::optional<LaunchOptions> ParseLaunchOptions(int argc, const char* const* argv, const char* screenshotEnv,
                                                std::ostream& err) {
  LaunchOptions o;
  if (screenshotEnv != nullptr) {
    std::string_view spec(screenshotEnv);
    auto colon = spec.find(':');
    auto n = colon == std::string_view::npos ? std::nullopt : ParseCount(spec.substr(0, colon));
    if (!n || colon + 1 >= spec.size()) {
      err << "PURRVALE_SCREENSHOT_AT must read N:PATH\n";
      return std::nullopt;
    }
    o.frames = *n;
    o.screenshot = std::string(spec.substr(colon + 1));
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    if (arg == "--frames" && i + 1 < argc) {
      auto n = ParseCount(argv[++i]);
      if (!n) {
        err << "--frames needs a positive number\n";
        return std::nullopt;
      }
      o.frames = *n;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      o.screenshot = argv[++i];
    } else if (arg == "--timing" && i + 1 < argc) {
      o.timing = argv[++i];
    } else if (arg == "--cycle") {
      o.cycle = true;
    } else if (arg == "--help") {
      o.help = true;
    } else {
      err << LaunchUsage();
      return std::nullopt;
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) {
    err << "--screenshot needs --frames\n";
    return std::nullopt;
  }
  return o;
}
