// Runs the game itself under a virtual X display for a number of frames and checks the
// screenshot it writes: the loading screen early on, the title once the start-up is over.

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string p(path);
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    if (::access((p.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs argv with the given extra environment, its stderr into `errors`; the exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
               const fs::path& errors) {
  std::vector<std::string> env_text(extra_env);
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Colours {
  bool loaded = false;
  int width = 0, height = 0;
  std::size_t distinct = 0;
};

Colours Inspect(const fs::path& png) {
  Colours c;
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (raw == nullptr) return c;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (s == nullptr) return c;
  c.loaded = true;
  c.width = s->w;
  c.height = s->h;
  std::set<std::uint32_t> seen;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y += 3) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; x += 3) seen.insert(row[x] & 0xFFFFFFu);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  c.distinct = seen.size();
  return c;
}

class ScreenshotSmokeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("purrvale-shot-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_P(ScreenshotSmokeTest, GameDrawsAFinishedScreenAfterSomeFrames) {
  const int frames = GetParam();
  const fs::path shot = dir_ / "shot.png";
  int rc = RunProgram({"xvfb-run", "-a", "-s", "-screen 0 720x1280x24", PURRVALE_GAME, "--frames",
                       std::to_string(frames), "--screenshot", shot.string()},
                      {"XDG_DATA_HOME=" + (dir_ / "data").string(), "SDL_AUDIODRIVER=dummy"},
                      dir_ / "stderr.txt");
  ASSERT_EQ(rc, 0);
  // The console shows warnings and errors only; the data folder's log file has the rest.
  const std::string console = ReadText(dir_ / "stderr.txt");
  EXPECT_EQ(console.find("[info]"), std::string::npos) << console;
  const std::string logged = ReadText(dir_ / "data" / "purrvale" / "purrvale.log");
  EXPECT_NE(logged.find("[info] Screenshot saved: " + shot.string()), std::string::npos) << logged;
  ASSERT_TRUE(fs::exists(shot));
  Colours c = Inspect(shot);
  ASSERT_TRUE(c.loaded);
  EXPECT_GT(c.width, 100);
  EXPECT_GT(c.height, 100);
  // Art, text and gradients: far more than a cleared screen's single colour.
  EXPECT_GT(c.distinct, 50u);
}

// Frame 10: the loading screen with its gauge; frame 120: the title, after the fade.
INSTANTIATE_TEST_SUITE_P(Frames, ScreenshotSmokeTest, ::testing::Values(10, 120));

}  // namespace
