#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  LogLevel console = LogLevel::Debug;
  std::FILE* file = nullptr;
  std::uintmax_t fileBytes = 0, fileCap = 0;
  LogLevel level = [] {
    const char* env = std::getenv("PURRVALE_LOG");
    if (env != nullptr && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    return LogLevel::Info;
  }();
};

LogState& State() {
  static LogState state;
  return state;
}

constexpr std::string_view kCapNote = "[warning] the log file is full; the rest of this run is not written\n";

// Called with the state locked. Each line is flushed, so a crash keeps what led to it.
void WriteToFile(LogState& s, LogLevel level, std::string_view message) {
  if (s.fileBytes >= s.fileCap) return;
  std::string line = std::string("[") + LogLevelName(level) + "] ";
  line.append(message);
  line += '\n';
  if (s.fileBytes + line.size() + kCapNote.size() > s.fileCap) {
    line = std::string(kCapNote);
    s.fileBytes = s.fileCap;  // nothing more this run
  } else {
    s.fileBytes += line.size();
  }
  std::fwrite(line.data(), 1, line.size(), s.file);
  std::fflush(s.file);
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  bool echo = s.captures.empty();
  for (LogCapture* c : s.captures) {
    c->records_.push_back({level, std::string(message)});
    echo = echo || c->echo_;
  }
  if (echo && level >= s.level && level >= s.console) {
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
  }
  if (s.file != nullptr && level >= s.level) WriteToFile(s, level, message);
}

void SetConsoleLogLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().console = level;
}

bool OpenLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  CloseLogFile();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (std::filesystem::exists(path, ec)) {
    std::filesystem::path previous = path;
    previous += ".1";
    std::filesystem::rename(path, previous, ec);
  }
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    LogError("the log file " + path.string() + " could not be opened: " + std::strerror(errno));
    return false;
  }
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.file = file;
  s.fileBytes = 0;
  s.fileCap = maxBytes;
  return true;
}

void CloseLogFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file != nullptr) std::fclose(s.file);
  s.file = nullptr;
}

void SetLogLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().level = level;
}

LogLevel GetLogLevel() {
  std::lock_guard lock(State().mutex);
  return State().level;
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(State().mutex);
  auto& v = State().captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.level == level && r.message.find(text) != std::string::npos;
  });
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [&](const LogRecord& r) { return r.level == level; }));
}

}  // namespace engine
