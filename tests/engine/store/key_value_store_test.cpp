/*
 * Exercises a key-value store that answers from memory and writes to a SQLite table named `prefs`
 * when saved, closed or destroyed, and then the static `Prefs` facade that forwards to an
 * installed store. Most disk tests write through one store in an inner scope, let it go, and open
 * the same path again, so that what they check comes from the file. Where the store's own word is
 * not enough, a separate SQLite connection looks at or changes the file behind its back. The
 * damage tests plant bad bytes before `Open` and expect them under a `.corrupt-N` name. A log
 * capture has to exist before the call whose messages it checks.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/store/store_test_util.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using store_test::TempDir;

// A second, independent connection to look at what is really on disk.
class RawDb final {
 public:
  // Opens without the create flag, so a missing file is not brought into being by the check
  // itself. The result is not looked at here: a failed open shows in the first `Exec` or query.
  explicit RawDb(const fs::path& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  // Closing works because `QueryText` finalizes its statement before it returns; sqlite3_close
  // refuses a connection that still has statements.
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same handle a second time.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Gives SQLite's result code, so tests can expect SQLITE_OK for a lock they need. Rows of a
  // select are dropped.
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // First column of the first row, as text: SQLite converts numbers, which is why callers compare
  // with "1" or "2". No row or a failed statement gives nullopt, while an SQL NULL gives an empty
  // string.
  std::optional<std::string> QueryText(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      // The text belongs to the statement, so it is copied before the finalize below. The copy
      // ends at the first NUL byte.
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    // Also reached when the prepare failed; the statement is null then, and finalizing null does
    // nothing.
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Binary mode keeps every byte as it is on disk, which the comparisons with moved files depend on.
// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in place before a
// store opens the path.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class StoreFileTest : public ::testing::Test {
 protected:
  // Only builds the path; each test decides whether something lies there before `Open`.
  fs::path file() const { return dir_.path() / "prefs.db"; }
  TempDir dir_;
};

// ---- values in memory -------------------------------------------------------------

TEST(KeyValueStoreMemory, MissingKeysReadTheirDefaults) {
  KeyValueStore store;
  EXPECT_EQ(store.GetInt("a"), 0);
  EXPECT_EQ(store.GetInt("a", -7), -7);
  EXPECT_EQ(store.GetFloat("a"), 0.0f);
  EXPECT_EQ(store.GetFloat("a", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("a"), "");
  EXPECT_EQ(store.GetString("a", "fallback"), "fallback");
  EXPECT_FALSE(store.HasKey("a"));
}

enum class Kind { Int, Float, String };

struct MismatchCase {
  // Becomes the last part of the test's name.
  const char* name;
  Kind stored;
};

class KeyValueStoreTypeMismatch : public ::testing::TestWithParam<MismatchCase> {};

// A key read as another type than it was written gives the caller's default, quietly.
TEST_P(KeyValueStoreTypeMismatch, OtherTypesReadAsDefaultWithoutLogging) {
  KeyValueStore store;
  // Writes the one value that the three typed reads below then ask for.
  switch (GetParam().stored) {
    case Kind::Int: store.SetInt("k", 42); break;
    case Kind::Float: store.SetFloat("k", 4.25f); break;
    case Kind::String: store.SetString("k", "42"); break;
  }
  // Starts after the write, so only the reads can add records.
  LogCapture capture;
  const Kind kind = GetParam().stored;
  // With the int 42 stored, the reads give 42, -1.0f and "def". There is no conversion either way:
  // the text "42" is not parsed to a number, nor the int widened to a float.
  EXPECT_EQ(store.GetInt("k", -1), kind == Kind::Int ? 42 : -1);
  EXPECT_EQ(store.GetFloat("k", -1.0f), kind == Kind::Float ? 4.25f : -1.0f);
  EXPECT_EQ(store.GetString("k", "def"), kind == Kind::String ? "42" : "def");
  // A read of the wrong type must not drop the key.
  EXPECT_TRUE(store.HasKey("k"));
  EXPECT_TRUE(capture.Records().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyValueStoreTypeMismatch,
                         ::testing::Values(MismatchCase{"Int", Kind::Int}, MismatchCase{"Float", Kind::Float},
                                           MismatchCase{"String", Kind::String}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStoreMemory, WritingAnotherTypeReplacesTheValue) {
  KeyValueStore store;
  store.SetInt("k", 3);
  store.SetString("k", "three");
  // A key holds one value together with its type, not one value per type, so the int is gone.
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetString("k"), "three");
}

TEST(KeyValueStoreMemory, DeleteKeyAndDeleteAllRemoveValues) {
  KeyValueStore store;
  store.SetInt("a", 1);
  store.SetString("b", "x");
  store.SetFloat("c", 1.5f);
  store.DeleteKey("a");
  // Deleting an unknown key is allowed and leaves the others alone.
  store.DeleteKey("never-there");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("a", 9), 9);
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasKey("c"));
  EXPECT_EQ(store.size(), 0u);
  store.SetInt("a", 2);  // the store keeps working after a wipe
  EXPECT_EQ(store.GetInt("a"), 2);
}

TEST(KeyValueStoreMemory, SaveWithoutFileSucceeds) {
  KeyValueStore store;
  store.SetInt("a", 1);
  EXPECT_TRUE(store.Save());
  // With no file there is nothing to write, yet the save still counts as done and clears the
  // unsaved mark.
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(store.GetInt("a"), 1);
}

// ---- values on disk -----------------------------------------------------------------

struct RoundTripCase {
  const char* name;
  std::string key;
  // Both functions are handed the key and capture only the value, so the same key is sure to be
  // used before and after the reopen.
  std::function<void(KeyValueStore&, const std::string&)> write;
  std::function<void(const KeyValueStore&, const std::string&)> check;
};

std::vector<RoundTripCase> RoundTripCases() {
  auto intCase = [](const char* name, std::string key, int v) {
    // The default `v ^ 1` differs from `v` in the lowest bit, so a lost key cannot pass for a
    // stored one: for 0 the default is 1, for the largest int it is one less.
    return RoundTripCase{name, std::move(key), [v](KeyValueStore& s, const std::string& k) { s.SetInt(k, v); },
                         [v](const KeyValueStore& s, const std::string& k) { EXPECT_EQ(s.GetInt(k, v ^ 1), v); }};
  };
  auto floatCase = [](const char* name, float v) {
    return RoundTripCase{name, std::string("f_") + name,
                         [v](KeyValueStore& s, const std::string& k) { s.SetFloat(k, v); },
                         [v](const KeyValueStore& s, const std::string& k) {
                           const float got = s.GetFloat(k, 123.0f);
                           // NaN equals nothing, itself included, so it needs its own check.
                           if (std::isnan(v)) {
                             EXPECT_TRUE(std::isnan(got));
                           } else {
                             EXPECT_EQ(got, v);
                             // -0.0f == 0.0f holds, so only the sign bit shows that negative zero
                             // survived.
                             EXPECT_EQ(std::signbit(got), std::signbit(v));
                           }
                         }};
  };
  auto textCase = [](const char* name, std::string key, std::string v) {
    // None of the text values is "?", so even the empty text can be told from a missing key.
    return RoundTripCase{name, std::move(key), [v](KeyValueStore& s, const std::string& k) { s.SetString(k, v); },
                         [v](const KeyValueStore& s, const std::string& k) { EXPECT_EQ(s.GetString(k, "?"), v); }};
  };
  // Values at the edges of what SQLite and C strings carry. A bound NaN becomes NULL in SQLite, a
  // NUL byte ends a C string (hence the explicit length 3), and quotes in a key or value would
  // break a statement pasted together from text. The empty string is a valid key.
  return {
      intCase("IntMax", "i_max", std::numeric_limits<int>::max()),
      intCase("IntMin", "i_min", std::numeric_limits<int>::min()),
      intCase("IntZero", "i_zero", 0),
      floatCase("FloatFraction", 0.1f),
      floatCase("FloatNegativeZero", -0.0f),
      floatCase("FloatTiny", std::numeric_limits<float>::denorm_min()),
      floatCase("FloatLargest", std::numeric_limits<float>::max()),
      floatCase("FloatInfinity", -std::numeric_limits<float>::infinity()),
      floatCase("FloatNaN", std::numeric_limits<float>::quiet_NaN()),
      textCase("TextEmpty", "s_empty", ""),
      textCase("TextCjk", "s_cjk", "通信失敗 ねこ"),
      textCase("TextWithNul", "s_nul", std::string("a\0b", 3)),
      textCase("TextLikeSql", "s_sql", "'); DROP TABLE prefs; --"),
      intCase("KeyLikeSql", "x' OR '1'='1", 5),
      intCase("KeyEmpty", "", 6),
      intCase("KeyCjk", "ステージ12", 7),
  };
}

class KeyValueStoreRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  TempDir dir_;
};

TEST_P(KeyValueStoreRoundTrip, SavedValueIsReadBackAfterReopen) {
  const auto& c = GetParam();
  // Neither folder exists yet, so each case also relies on `Open` to create them.
  const fs::path path = dir_.path() / "nested" / "folder" / "prefs.db";
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    c.write(store, c.key);
    // A plain second key shows that an odd key or value did not disturb another row; the size
    // check at the end rules out extra ones.
    store.SetInt("neighbour", 77);
    ASSERT_TRUE(store.Save());
  }
  // The first store was destroyed with its scope, so this one can know the values only from the
  // file.
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  c.check(store, c.key);
  EXPECT_EQ(store.GetInt("neighbour"), 77);
  EXPECT_EQ(store.size(), 2u);
}

// GoogleTest allows only letters, digits and underscores in these names, so the suffix is the
// case's name and not its key.
INSTANTIATE_TEST_SUITE_P(Values, KeyValueStoreRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, OpenCreatesParentFoldersAndTheFile) {
  const fs::path path = dir_.path() / "a" / "b" / "prefs.db";
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  EXPECT_TRUE(store.IsOpen());
  EXPECT_TRUE(fs::exists(path));
  // The WAL mode is recorded in the file itself, so a new connection reports it too.
  EXPECT_EQ(RawDb(path).QueryText("PRAGMA journal_mode"), "wal");
}

TEST_F(StoreFileTest, NothingReachesTheFileBeforeSave) {
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  store.SetInt("a", 2);
  store.SetString("b", "new");
  // Stays open across the next save. Each query finalizes its statement and so ends its read, and
  // the later queries see the newly saved rows.
  RawDb raw(file());
  EXPECT_EQ(raw.QueryText("SELECT value FROM prefs WHERE key = 'a'"), "1");
  // Only "a" has been saved; "b" exists in memory alone.
  EXPECT_EQ(raw.QueryText("SELECT count(*) FROM prefs"), "1");
  EXPECT_TRUE(store.HasUnsavedChanges());
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(raw.QueryText("SELECT value FROM prefs WHERE key = 'a'"), "2");
  EXPECT_EQ(raw.QueryText("SELECT value FROM prefs WHERE key = 'b'"), "new");
}

TEST_F(StoreFileTest, UnsavedWritesAreLostWhenTheProcessDies) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    store.SetInt("kept", 1);
    store.SetInt("changed", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("changed", 2);
    store.SetInt("added", 3);
    store.DeleteKey("kept");
    // Drops the pending changes and the file without saving, as a killed process would. Without it
    // the destructor would save them.
    store.Abandon();
  }
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  // The unsaved deletion is lost just like the unsaved writes, so the key is back.
  EXPECT_EQ(store.GetInt("kept"), 1);
  EXPECT_EQ(store.GetInt("changed"), 1);
  EXPECT_FALSE(store.HasKey("added"));
}

TEST_F(StoreFileTest, CloseAndDestructionSavePendingWrites) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    store.SetInt("closed", 1);
    store.Close();
    EXPECT_FALSE(store.IsOpen());
    // Closing also empties the memory: the value now lives in the file only.
    EXPECT_FALSE(store.HasKey("closed"));
  }
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    // Neither saved nor closed here, so the destructor has to write it.
    store.SetInt("destroyed", 2);
  }
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  EXPECT_EQ(store.GetInt("closed"), 1);
  EXPECT_EQ(store.GetInt("destroyed"), 2);
}

TEST_F(StoreFileTest, SavedDeletionsAndWipesReachTheFile) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    for (const char* k : {"a", "b", "c"}) store.SetInt(k, 1);
    ASSERT_TRUE(store.Save());
    store.DeleteKey("a");
    ASSERT_TRUE(store.Save());
  }
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    // A wipe followed by new writes before the save keeps only the new writes.
    store.DeleteAll();
    // After the wipe "d" is set and deleted again, leaving "b" as 5 and "e" as 6. The old "c" is
    // still in the file at this point, and the save must remove it: two rows in the end.
    store.SetInt("d", 4);
    store.SetInt("b", 5);
    store.DeleteKey("d");
    store.SetInt("e", 6);
    ASSERT_TRUE(store.Save());
  }
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.GetInt("b"), 5);
  EXPECT_EQ(store.GetInt("e"), 6);
  EXPECT_EQ(RawDb(file()).QueryText("SELECT count(*) FROM prefs"), "2");
}

TEST_F(StoreFileTest, FailedSaveKeepsChangesForTheNextSave) {
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  store.SetInt("a", 2);
  // The wipe overtakes a = 2, so the pending work is a wipe plus b = 3. Both parts have to outlive
  // the failed save.
  store.DeleteAll();
  store.SetInt("b", 3);
  {
    // Another writer holding the file makes the save fail.
    RawDb blocker(file());
    // SQLite lets one connection write at a time, so this open transaction keeps the store from
    // starting its own.
    ASSERT_EQ(blocker.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    LogCapture capture;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "changes are kept"));
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("b"), 3);
    // Frees the write lock; the next save would fail as well otherwise.
    blocker.Exec("ROLLBACK");
  }
  ASSERT_TRUE(store.Save());
  // Leaves the file as the second save made it, so the reopen proves that save and not a later one
  // made while closing.
  store.Abandon();
  ASSERT_TRUE(store.Open(file()));
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("b"), 3);
}

TEST_F(StoreFileTest, SaveThatFailsInsideItsTransactionWritesNothingAndTheNextSaveWritesAll) {
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  // "a" is written before "poison" in the same transaction; the refusal of "poison" must
  // take "a" back with it.
  store.SetInt("a", 2);
  store.SetInt("poison", 3);
  store.SetString("z", "last");
  // A second connection can add the trigger because the store holds no transaction between saves.
  RawDb raw(file());
  // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open, so "a"
  // goes back to 1 only if the store itself rolls back.
  ASSERT_EQ(raw.Exec("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            SQLITE_OK);
  {
    LogCapture capture;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "changes are kept"));
  }
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(raw.QueryText("SELECT value FROM prefs WHERE key = 'a'"), "1") << "the transaction was rolled back";
  // nullopt, meaning no such row: nothing after the refused key was written either.
  EXPECT_FALSE(raw.QueryText("SELECT value FROM prefs WHERE key = 'z'"));
  // Taking the write lock succeeds only if the store has ended its transaction.
  EXPECT_EQ(raw.Exec("BEGIN IMMEDIATE"), SQLITE_OK) << "no write is left open";
  raw.Exec("ROLLBACK");

  // With the trigger still there, the retry would be refused in the same way.
  ASSERT_EQ(raw.Exec("DROP TRIGGER refuse"), SQLITE_OK);
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.HasUnsavedChanges());
  store.Abandon();
  ASSERT_TRUE(store.Open(file()));
  EXPECT_EQ(store.GetInt("a"), 2);
  EXPECT_EQ(store.GetInt("poison"), 3);
  EXPECT_EQ(store.GetString("z"), "last");
}

TEST_F(StoreFileTest, StoreThatCannotHaveAFileWorksInMemoryAndReportsSaveFailure) {
  // A regular file stands where the parent folder should be, so neither the folder nor the store
  // can be created.
  WriteFile(dir_.path() / "not-a-folder", "x");
  KeyValueStore store;
  LogCapture capture;
  EXPECT_FALSE(store.Open(dir_.path() / "not-a-folder" / "prefs.db"));
  EXPECT_GT(capture.Count(LogLevel::Error), 0);
  store.SetInt("a", 1);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_FALSE(store.Save());
  // The failed save leaves the change marked as pending, while reads go on from memory.
  EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(StoreFileTest, UnreadableRowsAreSkippedButKeptInTheFile) {
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    store.SetInt("good", 1);
    ASSERT_TRUE(store.Save());
  }
  {
    RawDb raw(file());
    // Three rows that give no usable value: an unknown type number, text where a number is due,
    // and 9999999999, which is beyond the 2147483647 a 32-bit int can hold.
    ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES('unknown-type', 9, 1),"
                       "('int-as-text', 0, 'seven'), ('too-big', 0, 9999999999)"),
              SQLITE_OK);
  }
  {
    LogCapture capture;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file()));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "unknown-type"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "int-as-text"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "too-big"));
    EXPECT_EQ(store.GetInt("good"), 1);
    EXPECT_FALSE(store.HasKey("unknown-type"));
    store.SetInt("good", 2);
    // The row was skipped on loading, so the key is not in memory; the deletion must reach the
    // file all the same.
    store.DeleteKey("too-big");
    ASSERT_TRUE(store.Save());
  }
  RawDb raw(file());
  // Saving "good" left these rows alone: a save writes the changed keys and does not rebuild the
  // table.
  EXPECT_EQ(raw.QueryText("SELECT count(*) FROM prefs WHERE key IN ('unknown-type', 'int-as-text')"), "2");
  EXPECT_EQ(raw.QueryText("SELECT count(*) FROM prefs WHERE key = 'too-big'"), "0");
}

// ---- damaged files ------------------------------------------------------------------

struct DamageCase {
  const char* name;
  // Gets the path the store will open afterwards and leaves a bad file there.
  std::function<void(const fs::path&)> damage;
};

// Bytes of a sound store, built under a scratch name so that the path to be damaged never had a
// store or a journal of its own.
std::string ValidStoreBytes(const fs::path& scratch) {
  {
    KeyValueStore store;
    store.Open(scratch);
    // 400 values of 200 characters make at least 80000 bytes, so the file spans many pages and
    // there is plenty to cut or overwrite behind the first.
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
    store.Save();
  }
  // Moves all that is still in the WAL into the main file, so that reading this one file gives the
  // whole store.
  RawDb(scratch).Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  return ReadFile(scratch);
}

std::vector<DamageCase> DamageCases() {
  return {
      {"Garbage", [](const fs::path& p) { WriteFile(p, std::string(5000, '\x5a')); }},
      {"TextFile", [](const fs::path& p) { WriteFile(p, "LifeSave=5\nDiamondSave=10\n"); }},
      {"Truncated",
       [](const fs::path& p) {
         const std::string bytes = ValidStoreBytes(p.parent_path() / "scratch.db");
         // Keeps the start of the file, header included, so it still looks like a database until
         // the missing pages are needed.
         WriteFile(p, bytes.substr(0, bytes.size() / 3));
       }},
      {"OverwrittenPages",
       [](const fs::path& p) {
         std::string bytes = ValidStoreBytes(p.parent_path() / "scratch.db");
         // Leaves the first 4096 bytes whole and changes every seventh byte after them. The new
         // value is the low byte of i * 31: 0 at offset 4096, 217 at 4103.
         for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
         WriteFile(p, bytes);
       }},
      {"ForeignTable",
       [](const fs::path& p) {
         // A sound SQLite file whose `prefs` table has other columns: here the table's shape gives
         // it away, not broken bytes.
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
}

class KeyValueStoreDamagedFile : public ::testing::TestWithParam<DamageCase> {
 protected:
  TempDir dir_;
};

TEST_P(KeyValueStoreDamagedFile, IsMovedAsideAndTheStoreStartsEmpty) {
  const fs::path path = dir_.path() / "prefs.db";
  GetParam().damage(path);
  // Read before `Open`, which moves the file away.
  const std::string original = ReadFile(path);
  {
    LogCapture capture;
    KeyValueStore store;
    // Damage does not make the open fail: the store starts anew at the same path.
    EXPECT_TRUE(store.Open(path));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "prefs.db.corrupt-1"));
    EXPECT_EQ(store.size(), 0u);
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
  }
  const fs::path aside = dir_.path() / "prefs.db.corrupt-1";
  ASSERT_TRUE(fs::exists(aside));
  // Compared inside EXPECT_TRUE, so a failure does not print thousands of raw bytes.
  EXPECT_TRUE(ReadFile(aside) == original) << "the copy aside differs from the damaged file";
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  EXPECT_EQ(store.GetInt("fresh"), 1);
  EXPECT_EQ(RawDb(path).QueryText("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Damage, KeyValueStoreDamagedFile, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged store's journal files go aside with it under matching names: a fresh store
// must not read them as its own.
class KeyValueStoreDamagedJournal : public ::testing::TestWithParam<const char*> {
 protected:
  TempDir dir_;
};

TEST_P(KeyValueStoreDamagedJournal, IsMovedAsideWithTheStore) {
  const fs::path path = dir_.path() / "prefs.db";
  const std::string suffix = GetParam();
  WriteFile(path, std::string(5000, '\x5a'));
  const fs::path journal = dir_.path() / ("prefs.db" + suffix);
  // Another filler byte than the store's, so the two files cannot be mistaken for each other.
  WriteFile(journal, std::string(3000, '\x33'));
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(ReadFile(dir_.path() / ("prefs.db.corrupt-1" + suffix)), std::string(3000, '\x33'));
  // The fresh store may have a file of its own under this name, so only the old bytes are ruled
  // out, not the file.
  if (fs::exists(journal)) {
    EXPECT_NE(ReadFile(journal), std::string(3000, '\x33')) << "the old journal stayed";
  }
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  EXPECT_EQ(store.GetInt("fresh"), 1);
  // The second open found a sound store and moved nothing.
  EXPECT_FALSE(fs::exists(dir_.path() / "prefs.db.corrupt-2"));
}

// Adding 1 skips the dash, which a test name may not contain: "-wal" becomes "wal".
INSTANTIATE_TEST_SUITE_P(Journals, KeyValueStoreDamagedJournal, ::testing::Values("-wal", "-shm", "-journal"),
                         [](const auto& info) { return std::string(info.param + 1); });

// Each temporary store is destroyed at the end of its statement, so the file is closed before it
// is replaced. The second bad file finds number 1 taken and becomes number 2.
TEST_F(StoreFileTest, EarlierCopiesAsideAreNotOverwritten) {
  WriteFile(file(), "first bad file");
  { KeyValueStore().Open(file()); }
  fs::remove(file());
  WriteFile(file(), "second bad file");
  { KeyValueStore().Open(file()); }
  EXPECT_EQ(ReadFile(dir_.path() / "prefs.db.corrupt-1"), "first bad file");
  EXPECT_EQ(ReadFile(dir_.path() / "prefs.db.corrupt-2"), "second bad file");
}

TEST_F(StoreFileTest, EmptyFileIsAnEmptyStoreNotADamagedOne) {
  // SQLite takes a file of zero bytes for a new, empty database, so the open succeeds with nothing
  // to move aside.
  WriteFile(file(), "");
  LogCapture capture;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(file()));
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "prefs.db.corrupt-1"));
  // Not silently, though: an empty file where a save was is worth a line.
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is empty"));
}

// A journal beside a sound store that is not a journal SQLite wrote: SQLite would drop
// it without a word.
struct JournalCase {
  const char* name;
  // Makes the journal's bytes when the test runs; they are kept there to compare with the moved
  // file.
  std::function<std::string()> bytes;
};

// From plain filler, through a file too short, to one that fails only on its checksums. The short
// one is given its length of 6, since a plain literal would end at its first NUL, after 4 bytes.
std::vector<JournalCase> JournalCases() {
  return {
      {"Garbage", [] { return std::string(5000, '\x5a'); }},
      {"ShorterThanAHeader", [] { return std::string("\x37\x7f\x06\x82\0\0", 6); }},
      {"RightMagicWrongSums",
       [] {
         std::string b(4096 + 32, '\0');
         const unsigned char head[] = {0x37, 0x7f, 0x06, 0x82, 0x00, 0x2d, 0xe2, 0x18, 0x00, 0x00, 0x10, 0x00};
         std::copy(std::begin(head), std::end(head), b.begin());
         b[24] = 1;  // checksum words that cannot match
         return b;
       }},
  };
}

class KeyValueStoreGarbageJournal : public ::testing::TestWithParam<JournalCase> {
 protected:
  TempDir dir_;
};

TEST_P(KeyValueStoreGarbageJournal, IsMovedAsideAndLoggedAndTheStoreOpens) {
  const fs::path path = dir_.path() / "prefs.db";
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    store.SetInt("kept", 7);
    ASSERT_TRUE(store.Save());
  }
  const std::string garbage = GetParam().bytes();
  // Written once the first store is gone, so it replaces no journal in use.
  WriteFile(dir_.path() / "prefs.db-wal", garbage);
  LogCapture capture;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  // The journal goes alone, so the number follows its full name. When the store itself is damaged,
  // the journal becomes "prefs.db.corrupt-1-wal" instead.
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "prefs.db-wal.corrupt-1"));
  EXPECT_EQ(store.GetInt("kept"), 7);
  // Setting a bad journal aside does not count as a failed write.
  EXPECT_FALSE(store.WriteFailed());
  const fs::path aside = dir_.path() / "prefs.db-wal.corrupt-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_TRUE(ReadFile(aside) == garbage) << "the copy aside differs from the damaged journal";
  store.SetInt("after", 1);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(RawDb(path).QueryText("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Damage, KeyValueStoreGarbageJournal, ::testing::ValuesIn(JournalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, ALiveJournalIsLeftWhereItIs) {
  // The first store keeps its file open, so its saves sit in the journal.
  KeyValueStore writer;
  ASSERT_TRUE(writer.Open(file()));
  writer.SetInt("a", 1);
  ASSERT_TRUE(writer.Save());
  // Makes sure there is a journal with content; with an empty one the test would show nothing.
  ASSERT_GT(fs::file_size(dir_.path() / "prefs.db-wal"), 0u);
  LogCapture capture;
  KeyValueStore reader;
  ASSERT_TRUE(reader.Open(file()));
  // Found through the journal, while the first store still has the file open.
  EXPECT_EQ(reader.GetInt("a"), 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "prefs.db-wal.corrupt-1"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(StoreFileTest, WriteFailedTellsOfAFileThatCannotBeOpenedOrSaved) {
  {
    WriteFile(dir_.path() / "not-a-folder", "x");
    KeyValueStore store;
    EXPECT_FALSE(store.Open(dir_.path() / "not-a-folder" / "prefs.db"));
    // A failed open is enough; no save has been tried.
    EXPECT_TRUE(store.WriteFailed());
  }
  KeyValueStore store;
  EXPECT_FALSE(store.WriteFailed()) << "a store in memory only was never asked to keep anything";
  ASSERT_TRUE(store.Open(file()));
  EXPECT_FALSE(store.WriteFailed());
  store.SetInt("a", 1);
  {
    RawDb blocker(file());
    ASSERT_EQ(blocker.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    LogCapture capture;
    EXPECT_FALSE(store.Save());
    blocker.Exec("ROLLBACK");
  }
  // The lock is gone by now, but the failure stays on record until something else changes it.
  EXPECT_TRUE(store.WriteFailed());
  engine::Prefs::Install(&store);
  EXPECT_TRUE(engine::Prefs::WriteFailed());
  // With no store installed the facade reports no failure, whatever the last store reported.
  engine::Prefs::Install(nullptr);
  EXPECT_FALSE(engine::Prefs::WriteFailed());
}

// ---- the static facade --------------------------------------------------------------

class PrefsTest : public ::testing::Test {
 protected:
  // The installed store is shared by the whole process, so it is taken out before the next test
  // can see it.
  void TearDown() override { engine::Prefs::Install(nullptr); }
};

TEST_F(PrefsTest, ForwardsToTheInstalledStore) {
  KeyValueStore store;
  // Installs a plain pointer: the test keeps ownership, and the checks on `store` see the facade's
  // writes directly.
  engine::Prefs::Install(&store);
  engine::Prefs::SetInt("i", 3);
  engine::Prefs::SetFloat("f", 1.5f);
  engine::Prefs::SetString("s", "t");
  EXPECT_EQ(store.GetInt("i"), 3);
  EXPECT_EQ(engine::Prefs::GetFloat("f"), 1.5f);
  EXPECT_EQ(engine::Prefs::GetString("s"), "t");
  // "s" holds text, so the facade gives the default for a wrong type just as the store does.
  EXPECT_EQ(engine::Prefs::GetInt("s", 8), 8);
  EXPECT_TRUE(engine::Prefs::HasKey("i"));
  engine::Prefs::DeleteKey("i");
  EXPECT_FALSE(store.HasKey("i"));
  engine::Prefs::DeleteAll();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_TRUE(engine::Prefs::Save());
}

TEST_F(PrefsTest, FallsBackToMemoryWithOneWarning) {
  engine::Prefs::Install(nullptr);
  LogCapture capture;
  engine::Prefs::SetInt("fallback-key", 4);
  EXPECT_EQ(engine::Prefs::GetInt("fallback-key"), 4);
  // Takes the key out again, so that other tests that read with no store installed do not find it.
  engine::Prefs::DeleteKey("fallback-key");
  // The warning may have been given by an earlier test in this process; never twice.
  EXPECT_LE(capture.Count(LogLevel::Warning), 1);
}

// Each way the values Prefs reads can change moves the count on; reads leave it.
TEST_F(PrefsTest, ChangesMovesOnWithEveryChangeToWhatPrefsReads) {
  TempDir folder;
  // Held by pointer so that the last step can destroy it in the middle of the test.
  auto store = std::make_unique<KeyValueStore>();
  KeyValueStore other;
  // The steps run in this order and build on each other: the store is installed first, and the
  // later ones open, close and replace it. Setting the same int again counts as a change, and so
  // does a write made straight to the installed store.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"install", [&] { engine::Prefs::Install(store.get()); }},
      {"set int", [] { engine::Prefs::SetInt("i", 3); }},
      {"same int again", [] { engine::Prefs::SetInt("i", 3); }},
      {"set float", [] { engine::Prefs::SetFloat("f", 1.5f); }},
      {"set text", [] { engine::Prefs::SetString("s", "t"); }},
      {"delete", [] { engine::Prefs::DeleteKey("i"); }},
      {"delete all", [] { engine::Prefs::DeleteAll(); }},
      {"open", [&] { store->Open(folder.path() / "a.db"); }},
      {"close", [&] { store->Close(); }},
      {"abandon", [&] { store->Abandon(); }},
      {"another store", [&] { engine::Prefs::Install(&other); }},
      {"write to it", [&] { other.SetInt("i", 1); }},
      {"back and destroyed", [&] {
         engine::Prefs::Install(store.get());
         store.reset();
       }},
  };
  for (const auto& [name, change] : changes) {
    const std::uint64_t before = engine::Prefs::Changes();
    change();
    // Asks only for a higher count, so a step may move it by more than one, as installing and
    // destroying in the last step may.
    EXPECT_GT(engine::Prefs::Changes(), before) << name;
  }
  // The last step left no store installed, so these reads and the save go to the fallback in
  // memory.
  const std::uint64_t before = engine::Prefs::Changes();
  EXPECT_EQ(engine::Prefs::GetInt("i", 2), 2);
  EXPECT_FALSE(engine::Prefs::HasKey("s"));
  EXPECT_TRUE(engine::Prefs::Save());
  EXPECT_EQ(engine::Prefs::Changes(), before) << "reads and saves change nothing";
}

TEST_F(PrefsTest, DestroyedStoreUninstallsItself) {
  {
    KeyValueStore store;
    engine::Prefs::Install(&store);
    EXPECT_EQ(engine::Prefs::Installed(), &store);
  }
  EXPECT_EQ(engine::Prefs::Installed(), nullptr);
  // Reads go on from the fallback after the store's end, not through a pointer to the destroyed
  // one.
  EXPECT_EQ(engine::Prefs::GetInt("anything", 5), 5);
}

}  // namespace
