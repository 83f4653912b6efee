/*
 * Creates a unique folder through mkdtemp for a test's files and deletes it when the object goes
 * out of scope; it can't be copied, so one folder has one owner.
 */
#pragma once
// A temporary folder per test, removed afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace store_test {

class TempDir final {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "purrvale-store-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Empty means mkdtemp failed.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace store_test
