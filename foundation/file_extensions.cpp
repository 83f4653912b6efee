#include "foundation/file_extensions.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "engine/platform/platform.h"

namespace Ovrix {

namespace fs = std::filesystem;

std::string FileExtensions::_basePath;

namespace {

void LogFileError(std::string_view title, const std::string& path, std::string_view error) {
  std::string m(title);
  m.append("\nPath : ").append(path);
  m.append("\nException : ").append(error);
  m.append("\nパーミッションを許可していない可能性があります");
  m.append("\nThe build's write access may not be set to external storage.");
  engine::LogError(m);
}

}  // namespace

std::string FileExtensions::BasePath() {
  // No external storage off the device: the persistent data folder is the base.
  if (_basePath.empty()) _basePath = engine::Platform::DataFolder().string();
  return _basePath;
}

std::string FileExtensions::FullPath(std::string_view path) {
  std::string full = BasePath();
  full.append("/").append(path);
  if (full.find(".txt") == std::string::npos) full.append(".txt");
  return full;
}

std::unique_ptr<std::fstream> FileExtensions::CreateFile(std::string_view path, bool force) {
  if (path.empty()) return nullptr;
  const std::optional<fs::path> resolved = engine::Files::Resolve(fs::path(path));
  if (!resolved) {
    LogFileError("ファイル作成失敗", std::string(path), "the path leaves the app's data folder");
    return nullptr;
  }
  const fs::path folder = resolved->parent_path();
  if (!engine::Files::DirectoryExists(folder) && !engine::Files::CreateDirectory(folder)) {
    LogFileError("フォルダ作成失敗", folder.string(), "the folder cannot be made");
    return nullptr;
  }
  const bool exists = engine::Files::FileExists(*resolved);
  if (exists && force && !engine::Files::DeleteFile(*resolved)) {
    LogFileError("ファイル削除失敗", resolved->string(), "the file cannot be deleted");
    return nullptr;
  }
  auto mode = std::ios::in | std::ios::out;
  if (!exists || force) mode |= std::ios::trunc;
  auto stream = std::make_unique<std::fstream>(*resolved, mode);
  if (!stream->is_open()) {
    LogFileError(exists && !force ? "ファイルオープン" : "ファイル作成失敗", resolved->string(), "the file cannot be opened");
    return nullptr;
  }
  return stream;
}

void FileExtensions::WriteTextFile(std::string_view path, std::string_view text) {
  const std::string full = FullPath(path);
  engine::LogInfo("FileExtensions.WriteTextFile(string path, string text) Path : " + full);
  const std::optional<fs::path> resolved = engine::Files::Resolve(full);
  if (!resolved) {
    LogFileError("ファイル作成失敗", full, "the path leaves the app's data folder");
    return;
  }
  const fs::path folder = resolved->parent_path();
  if (!engine::Files::DirectoryExists(folder) && !engine::Files::CreateDirectory(folder)) {
    LogFileError("フォルダ作成失敗", folder.string(), "the folder cannot be made");
    return;
  }
  // Written aside and renamed, so a failed write leaves the old text whole.
  if (!engine::Files::WriteText(*resolved, text, false)) {
    LogFileError("ファイル作成失敗", full, "the text cannot be written");
  }
}

std::string FileExtensions::ReadTextFile(std::string_view path) {
  const std::string full = FullPath(path);
  engine::LogInfo("FileExtensions.ReadTextFile(string path) Path : " + full);
  const std::optional<fs::path> resolved = engine::Files::Resolve(full);
  if (!resolved || !engine::Files::FileExists(*resolved)) return "";
  std::optional<std::string> text = engine::Files::ReadText(*resolved);
  if (!text) return "";
  engine::LogInfo(*text);
  return *text;
}

}  // namespace Ovrix
