#pragma once
// Files of the app's data folder. Every path is confined to that folder: a relative path is
// taken from it, an absolute one must lie inside it, ".." is refused, and no symbolic link
// below the folder is ever followed (each step is opened with O_NOFOLLOW), so neither a
// crafted name nor a planted link can reach a file outside it. Failures are logged and
// reported through the result; nothing throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files final {
 public:
  Files() = delete;

  // The full path for `path` inside the data folder, or nothing (logged) when it leaves it.
  static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& path);

  static bool DirectoryExists(const std::filesystem::path& path);
  static bool FileExists(const std::filesystem::path& path);
  // Makes the folder and any missing parents (mode 0700). True when it exists afterwards.
  static bool CreateDirectory(const std::filesystem::path& path);
  // Full paths of the regular files in the folder (and its subfolders when `recursive`),
  // sorted. Links are not listed and not entered.
  static std::vector<std::string> ListFiles(const std::filesystem::path& folder,
                                            bool recursive = false);
  // Writes UTF-8 text, new or replacing, optionally behind a byte-order mark. The folder must
  // exist. The file is replaced as a whole (written aside, then renamed), so a crash leaves
  // either the old or the new text.
  static bool WriteText(const std::filesystem::path& path, std::string_view text,
                        bool byteOrderMark);
  // The file's text without a leading byte-order mark; nothing when it cannot be read.
  static std::optional<std::string> ReadText(const std::filesystem::path& path);
  static bool DeleteFile(const std::filesystem::path& path);
  // Deletes every file under the data folder, in every subfolder; the folders stay.
  // Goes on past a file it cannot delete and reports false at the end.
  static bool DeleteAllFiles();
};

}  // namespace engine
