// A process killed at any moment, also in the middle of a save, leaves a file that is
// intact and holds exactly one completed save.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "engine/store/key_value_store.h"
#include "tests/engine/store/store_test_util.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

constexpr int kKeys = 300;
constexpr int kRounds = 12;

std::string IntKey(int i) { return "int" + std::to_string(i); }
std::string TextKey(int i) { return "text" + std::to_string(i); }
std::string FloatKey(int i) { return "float" + std::to_string(i); }
std::string TextFor(int generation) { return "generation-" + std::to_string(generation) + std::string(64, '.'); }

// The child: every batch sets all keys to the next generation, saves, and reports the
// generation as complete. It never returns.
[[noreturn]] void RunWriter(const fs::path& path, int reportFd) {
  KeyValueStore store;
  if (!store.Open(path)) _exit(2);
  int generation = store.GetInt(IntKey(0));
  for (;;) {
    ++generation;
    for (int i = 0; i < kKeys; ++i) {
      store.SetInt(IntKey(i), generation);
      store.SetString(TextKey(i), TextFor(generation));
      store.SetFloat(FloatKey(i), static_cast<float>(generation) + 0.5f);
    }
    if (!store.Save()) _exit(3);
    const std::int32_t done = generation;
    if (write(reportFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(4);
  }
}

std::string IntegrityCheck(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return verdict;
}

// Reads one reported generation; false at end of stream.
bool ReadReport(int fd, std::int32_t& generation) {
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&generation);
  while (got < sizeof generation) {
    const ssize_t n = read(fd, bytes + got, sizeof generation - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

TEST(KeyValueStoreKill, KilledWriterLeavesOneCompleteSave) {
  store_test::TempDir dir;
  const fs::path path = dir.path() / "prefs.db";
  std::mt19937 rng(20240611u);
  std::uniform_int_distribution<int> batchesBeforeKill(1, 4);
  std::uniform_int_distribution<int> extraMicros(0, 4000);

  std::int32_t lastReported = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(path, fds[1]);
    }
    close(fds[1]);

    // Let a few saves complete so every round has something to lose, then kill at a
    // moment that falls anywhere inside the following batches.
    const int waitFor = batchesBeforeKill(rng);
    bool childAlive = true;
    for (int i = 0; i < waitFor; ++i) {
      std::int32_t g = 0;
      if (!ReadReport(fds[0], g)) {
        childAlive = false;
        break;
      }
      lastReported = g;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(extraMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports written before the kill are still in the pipe.
    for (std::int32_t g = 0; ReadReport(fds[0], g);) lastReported = g;
    close(fds[0]);
    ASSERT_TRUE(childAlive) << "writer stopped on its own, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    ASSERT_EQ(IntegrityCheck(path), "ok");
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    ASSERT_FALSE(fs::exists(dir.path() / "prefs.db.corrupt-1"));
    const int g = store.GetInt(IntKey(0), -1);
    // A save can complete just before the kill without its report getting out.
    EXPECT_GE(g, lastReported);
    EXPECT_LE(g, lastReported + 1);
    ASSERT_EQ(store.size(), static_cast<size_t>(3 * kKeys));
    int mismatches = 0;
    for (int i = 0; i < kKeys; ++i) {
      mismatches += store.GetInt(IntKey(i), -1) != g;
      mismatches += store.GetString(TextKey(i)) != TextFor(g);
      mismatches += store.GetFloat(FloatKey(i), -1.0f) != static_cast<float>(g) + 0.5f;
    }
    EXPECT_EQ(mismatches, 0) << "keys from different saves after generation " << g;
    lastReported = g;
  }
}

}  // namespace
