#pragma once
// The command line of the game executable. Kept apart from main() so the tests read the
// same parser the game does.

#include <iosfwd>
#include <optional>
#include <string>

struct LaunchOptions {
  int frames = 0;  // 0: run until the window closes
  std::string screenshot;
  std::string timing;
  // After the normal start-up, pay one cycle game and open the play scene on the cycle
  // board (the map's own way in does not exist yet).
  bool cycle = false;
  bool help = false;
};

// The usage text --help prints, one option a line.
const char* LaunchUsage();

// Reads argv (and PURRVALE_SCREENSHOT_AT when `screenshotEnv` is given); a bad command line
// writes its reason to `err` and gives nothing.
std::optional<LaunchOptions> ParseLaunchOptions(int argc, const char* const* argv, const char* screenshotEnv,
                                                std::ostream& err);
