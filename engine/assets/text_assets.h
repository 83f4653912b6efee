#pragma once
// Text assets: files under the assets folder, loaded by name without extension
// ("Url", "CSV/WorldData1", "Localization"). A missing asset is a logged error and an
// empty result, never a crash.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets final {
 public:
  // The folder searched first. Default: PURRVALE_ASSETS if set, else "assets" next to
  // the executable, else the source tree's assets folder baked in at build time.
  static void SetRoot(const std::filesystem::path& root);
  static std::filesystem::path Root();

  // The file of a text asset: <root>/<name> with the first extension found among
  // .txt .json .csv .tsv .yaml (or the bare name). Names may not leave the root.
  static std::optional<std::filesystem::path> Find(std::string_view name);

  // The UTF-8 text of the asset (a leading byte-order mark is removed); std::nullopt and an
  // error in the log when it is missing or unreadable.
  static std::optional<std::string> LoadText(std::string_view name);

  // Any file under the root by its relative path with extension (sprites, fonts).
  static std::optional<std::filesystem::path> FindFile(std::string_view relative_path);
};

}  // namespace engine
