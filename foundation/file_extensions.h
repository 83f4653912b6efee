#pragma once
// Text files of the maker's library, under one base folder. Off the device the base folder
// is the app's data folder, and every path stays inside it: a path that would leave it is
// refused and logged.

#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace Ovrix {

class FileExtensions final {
 public:
  FileExtensions() = delete;

  static std::string BasePath();
  // An open stream on the file, or null. With force an existing file is replaced.
  static std::unique_ptr<std::fstream> CreateFile(std::string_view path, bool force = true);
  // `path` is relative to the base folder; ".txt" is added unless the path holds it.
  static void WriteTextFile(std::string_view path, std::string_view text);
  static std::string ReadTextFile(std::string_view path);

 private:
  static std::string FullPath(std::string_view path);
  static std::string _basePath;
};

}  // namespace Ovrix
