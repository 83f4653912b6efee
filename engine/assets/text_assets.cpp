/*
 * Maps asset names to files under one root folder and reads them as text. Lookups check the name
 * first, then join it to Root(), which is worked out on first use and remembered. LoadText builds
 * on Find.
 */
#include "engine/assets/text_assets.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Guards g_root, which SetRoot and Root may touch from different threads; Root therefore returns a
// copy.
std::mutex g_root_mutex;
std::optional<fs::path> g_root;

fs::path DefaultRoot() {
  if (const char* env = std::getenv("PURRVALE_ASSETS"); env != nullptr && *env != '\0') {
    return fs::path(env);
  }
  std::array<char, 4096> buf{};
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n > 0) {
    // readlink adds no terminating zero, so the string is built from the returned length.
    fs::path exe_dir = fs::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path();
    for (const fs::path& candidate : {exe_dir / "assets", exe_dir.parent_path() / "assets"}) {
      std::error_code ec;
      if (fs::is_directory(candidate, ec)) return candidate;
    }
  }
#ifdef PURRVALE_SOURCE_ASSETS
  return fs::path(PURRVALE_SOURCE_ASSETS);
#else
  return fs::path("assets");
#endif
}

// Rejects absolute names and any ".." step so a name cannot reach outside the root.
bool SafeRelative(std::string_view name) {
  if (name.empty()) return false;
  fs::path p(name);
  if (p.is_absolute()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

void Assets::SetRoot(const fs::path& root) {
  std::lock_guard lock(g_root_mutex);
  g_root = root;
}

fs::path Assets::Root() {
  std::lock_guard lock(g_root_mutex);
  // The default is worked out once; later changes to the environment variable have no effect.
  if (!g_root) g_root = DefaultRoot();
  return *g_root;
}

std::optional<fs::path> Assets::FindFile(std::string_view relative_path) {
  if (!SafeRelative(relative_path)) return std::nullopt;
  fs::path p = Root() / fs::path(relative_path);
  std::error_code ec;
  if (fs::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

std::optional<fs::path> Assets::Find(std::string_view name) {
  if (!SafeRelative(name)) return std::nullopt;
  static constexpr std::array<const char*, 6> kExtensions = {".txt", ".json", ".csv",
                                                             ".tsv", ".yaml", ""};
  fs::path base = Root() / fs::path(name);
  for (const char* ext : kExtensions) {
    fs::path p = base;
    // Appends rather than replaces, so "a.b" is tried as "a.b.txt" first. The array order decides
    // which file wins when several share a name.
    p += ext;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::optional<std::string> Assets::LoadText(std::string_view name) {
  auto path = Find(name);
  if (!path) {
    LogError("asset not found: " + std::string(name));
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    LogError("asset unreadable: " + path->string());
    return std::nullopt;
  }
  // An empty file yields an empty string, not nullopt, so callers can tell it from a missing one.
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.erase(0, 3);
  }
  return text;
}

}  // namespace engine
