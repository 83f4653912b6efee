#include "engine/render/gpu_probe.h"

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"

namespace engine {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A render node or a vendor's device file: the cheap test that a GPU exists at all.
bool HasGpuDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

[[noreturn]] void ProbeInChild(int fd) {
  std::string answer;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w != nullptr) {
      SDL_GLContext ctx = SDL_GL_CreateContext(w);
      if (ctx != nullptr) {
        using GetString = const unsigned char* (*)(unsigned);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* s = get != nullptr ? get(kGlRenderer) : nullptr;
        if (s != nullptr) answer = reinterpret_cast<const char*>(s);
      }
    }
  }
  const char* p = answer.data();
  std::size_t left = answer.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // No SDL_Quit and no destructors: the child leaves at once, whatever the driver holds.
  ::_exit(answer.empty() ? 1 : 0);
}

}  // namespace

bool IsSoftwareGlRenderer(std::string_view gl_renderer) {
  const std::string r = Lower(gl_renderer);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"}) {
    if (r.find(soft) != std::string::npos) return true;
  }
  return false;
}

std::optional<std::string> ProbeGlRenderer(int timeout_ms) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ProbeInChild(fds[1]);
  }
  ::close(fds[1]);
  std::string answer;
  std::array<char, 256> buf{};
  pollfd pfd{fds[0], POLLIN, 0};
  bool timed_out = false;
  for (;;) {
    const int ready = ::poll(&pfd, 1, timeout_ms);
    if (ready == 0) {
      timed_out = true;
      break;
    }
    if (ready < 0) break;
    const ssize_t n = ::read(fds[0], buf.data(), buf.size());
    if (n <= 0) break;
    answer.append(buf.data(), static_cast<std::size_t>(n));
    if (answer.size() > 4096) break;
  }
  ::close(fds[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (timed_out || answer.empty()) return std::nullopt;
  return answer;
}

bool UseAcceleratedRenderer() {
  if (const char* forced = std::getenv("SDL_RENDER_DRIVER"); forced != nullptr && *forced != '\0') {
    return true;
  }
  if (!HasGpuDevice()) {
    LogInfo("Renderer: no GPU device; SDL's software renderer draws the window");
    return false;
  }
  const std::optional<std::string> gl = ProbeGlRenderer();
  if (!gl) {
    LogInfo("Renderer: no GL context could be made; SDL's software renderer draws the window");
    return false;
  }
  if (IsSoftwareGlRenderer(*gl)) {
    LogInfo("Renderer: GL is the software rasteriser '" + *gl + "'; SDL's software renderer draws the window");
    return false;
  }
  return true;
}

}  // namespace engine
