#pragma once
// Logging with levels. Messages go to stderr by default, and to a log file once one is open;
// tests capture them with LogCapture.
// The sink lives here rather than in App so that code running before or without an App
// (tools, the local server, static initialisers) can log too.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

void Log(LogLevel level, std::string_view message);
inline void LogDebug(std::string_view m) { Log(LogLevel::Debug, m); }
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

// Messages below this level are dropped (default: Info; PURRVALE_LOG=debug lowers it).
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();

// The console (stderr) shows only messages at or above this level as well (default: all that
// pass SetLogLevel). The game sets Warning: a player's console shows warnings and errors,
// the log file keeps the rest.
void SetConsoleLogLevel(LogLevel level);

// From now on every message that passes SetLogLevel is also written to `path`. The previous
// run's file moves to `path` + ".1" first, replacing an older one. Once the file holds
// `maxBytes`, one last line says so and the rest of the run is not written. False, with an
// error on the console, when the file cannot be opened.
bool OpenLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes);
void CloseLogFile();

struct LogRecord {
  LogLevel level;
  std::string message;
};

// While alive, records every message (all levels) in addition to the normal output.
// Captures nest; each one sees the messages logged during its own lifetime.
class LogCapture final {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const { return records_; }
  // True when some message at `level` contains `text`.
  bool Contains(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const;
  int Count(LogLevel level) const;
  void Clear() { records_.clear(); }

 private:
  friend void Log(LogLevel, std::string_view);
  std::vector<LogRecord> records_;
  bool echo_;
};

}  // namespace engine
