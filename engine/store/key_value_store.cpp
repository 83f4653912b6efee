/*
 * Keeps typed values in a map in memory and writes the changed ones to an SQLite table on Save.
 * Open checks the file, moves a damaged one aside and loads its rows; reads and writes then touch
 * the map alone, while dirty_ names the changed keys and cleared_ stands for a delete of all rows.
 * Save sends both in one transaction and forgets them after the commit. A store whose file cannot
 * be opened goes on working in memory. Prefs forwards static calls to the installed store, or to a
 * fallback without a file.
 */
#include "engine/store/key_value_store.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Type tags in the file. They are part of the file format: never renumber.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// How long SQLite retries a lock held by another connection before a call gives up with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 1000;

// Owns a prepared statement for the length of one operation.
class Statement final {
 public:
  // A failed prepare leaves stmt_ null, which sqlite3_finalize accepts, so the destructor needs no
  // check. Callers test ok() before they step.
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
// is 11, SQLITE_CORRUPT.
bool IsCorruptionCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before the handle
// is closed or used again. Without a handle the text comes from the code alone.
std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  text += " (code " + std::to_string(rc) + ")";
  return text;
}

std::string Quoted(const fs::path& p) {
  std::string out = p.string();
  out.insert(out.begin(), '\'');
  out.push_back('\'');
  return out;
}

// Appends to the file name itself, with no separator: "a.db" and "-wal" give "a.db-wal", the
// naming SQLite uses for its journals.
fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// The journals whose content belongs to the file (the shared-memory index is rebuilt).
constexpr const char* kKeptJournals[] = {"-wal", "-journal"};
constexpr std::string_view kKeptSuffix = ".kept";

// Opening a damaged file can make SQLite drop the journal beside it before the file is
// known to be bad, so the journals are copied first; a copy aside stays complete.
void KeepJournals(const fs::path& path) {
  // A copy that fails is logged and the open goes on; MoveAside then falls back to the journal
  // itself.
  std::error_code ec;
  for (const char* journal : kKeptJournals) {
    const fs::path from = WithSuffix(path, journal);
    if (!fs::exists(from, ec)) continue;
    fs::copy_file(from, WithSuffix(from, kKeptSuffix), fs::copy_options::overwrite_existing, ec);
    if (ec) LogWarning("KeyValueStore: cannot keep a copy of " + Quoted(from) + ": " + ec.message());
  }
}

void DropKeptJournals(const fs::path& path) {
  std::error_code ec;
  for (const char* journal : kKeptJournals) fs::remove(WithSuffix(WithSuffix(path, journal), kKeptSuffix), ec);
}

// True when `header` (the first bytes of a write-ahead journal) is the header SQLite
// writes: its magic, format version, a page size it can use, and the checksum over the
// first 24 bytes in the byte order the magic names.
bool IsWalHeader(const std::array<unsigned char, 32>& header) {
  // Reads four bytes as a big-endian number, the order of the header's fields whatever the
  // machine's own order is.
  auto big = [&](std::size_t at) {
    return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
           (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
  };
  const std::uint32_t magic = big(0);
  if (magic != 0x377f0682u && magic != 0x377f0683u) return false;
  if (big(4) != 3007000u) return false;
  const std::uint32_t page = big(8);
  if (page != 1 && (page < 512 || page > 32768 || (page & (page - 1)) != 0)) return false;
  // The lowest bit of the magic names the byte order of the checksum words: ...83 is big-endian,
  // ...82 little-endian. In the second case the words from big() are swapped, so the bytes 01 00
  // 00 00 count as 1 and not as 0x01000000.
  const bool bigEndianSums = (magic & 1u) != 0;
  std::uint32_t s0 = 0, s1 = 0;
  // Three rounds of two words cover the 24 bytes. s1 takes in the s0 just updated, so the two
  // additions cannot change places; both wrap at 32 bits, as unsigned arithmetic does.
  for (std::size_t at = 0; at < 24; at += 8) {
    std::uint32_t x0 = big(at), x1 = big(at + 4);
    if (!bigEndianSums) {
      x0 = __builtin_bswap32(x0);
      x1 = __builtin_bswap32(x1);
    }
    s0 += x0 + s1;
    s1 += x1 + s0;
  }
  return s0 == big(24) && s1 == big(28);
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

// Close saves pending changes first. An installed store then uninstalls itself, so Prefs is not
// left with a pointer to a dead object.
KeyValueStore::~KeyValueStore() {
  Close();
  if (Prefs::installed_ == this) Prefs::installed_ = nullptr;
  ++changes_;
}

bool KeyValueStore::Open(const fs::path& path) {
  // Reopening saves pending changes to the old file first. Values set while no file was open are
  // not carried over: the map and the change marks are emptied below.
  if (db_ || wantsFile_) Close();
  ++changes_;
  values_.clear();
  dirty_.clear();
  cleared_ = false;
  path_ = path;
  // Set before anything can fail: from here on Save reports false for unsaved changes if no file
  // is open, where a store that never asked for a file reports success.
  wantsFile_ = true;
  writeFailed_ = true;  // until the file is open for writing

  if (path.empty()) {
    LogError("KeyValueStore: no file path given; the store keeps values in memory only and cannot save");
    return false;
  }
  if (path.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      LogError("KeyValueStore: cannot create folder " + Quoted(path.parent_path()) + ": " + ec.message() +
               "; the store keeps values in memory only and cannot save");
      return false;
    }
  }

  // The order counts: a garbage journal is set aside before the copies are made, and the copies
  // are made before SQLite first touches the file.
  SetAsideBadJournal(path);
  KeepJournals(path);
  {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) {
      LogWarning("KeyValueStore: " + Quoted(path) + " is empty; it starts as a new store");
    }
  }

  Map loaded;
  OpenResult result = TryOpen(path, loaded);
  if (result == OpenResult::Corrupt) {
    // Keep the bad file for the player or a support person; a fresh store takes its place.
    if (!MoveAside(path)) {
      DropKeptJournals(path);
      LogError("KeyValueStore: the store keeps values in memory only and cannot save");
      return false;
    }
    // The failed attempt may have read some rows before it hit the damage; they must not leak into
    // the fresh store.
    loaded.clear();
    result = TryOpen(path, loaded);
  }
  // From here the copies have no more use: either the open worked, or MoveAside has already taken
  // them along.
  DropKeptJournals(path);
  if (result != OpenResult::Ok) {
    LogError("KeyValueStore: cannot open " + Quoted(path) + "; the store keeps values in memory only and cannot save");
    return false;
  }
  values_ = std::move(loaded);
  ++changes_;
  // A read-only store counts as opened, but writeFailed_ stays true, so callers can learn that
  // saves will not work.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    LogError("KeyValueStore: " + Quoted(path) + " opens only for reading; its values are read, but nothing can be saved");
    return true;
  }
  writeFailed_ = false;
  return true;
}

void KeyValueStore::SetAsideBadJournal(const fs::path& path) {
  const fs::path journal = WithSuffix(path, "-wal");
  std::error_code ec;
  if (!fs::is_regular_file(journal, ec)) return;
  const auto size = fs::file_size(journal, ec);
  // An empty journal is what a clean close leaves.
  if (ec || size == 0) return;
  // Beside a damaged store the journal belongs to that store and goes aside with it when
  // the store is found unreadable; here only a good store's garbage journal is set aside.
  {
    // The array's size includes the closing zero byte, which belongs to SQLite's 16-byte file
    // header. The views are built with explicit lengths so that the zero is compared too. A
    // missing or shorter file fails the read and leaves the journal alone.
    static constexpr char kMagic[] = "SQLite format 3";
    char head[sizeof kMagic] = {};
    std::ifstream db(path, std::ios::binary);
    if (!db.read(head, sizeof head) || std::string_view(head, sizeof head) != std::string_view(kMagic, sizeof kMagic)) {
      return;
    }
  }
  std::array<unsigned char, 32> header{};
  bool good = false;
  // A journal shorter than its 32-byte header, say 20 bytes, stays marked as bad without being
  // read.
  if (size >= header.size()) {
    std::ifstream in(journal, std::ios::binary);
    good = in.read(reinterpret_cast<char*>(header.data()), header.size()) && IsWalHeader(header);
  }
  if (good) return;
  // SQLite would drop it without a word; it may be the last writes of the player, so it
  // is kept for a support person as a damaged store is.
  for (int n = 1; n < 10000; ++n) {
    // Takes the first free number, so earlier copies are not overwritten: "a.db-wal.corrupt-1",
    // then "a.db-wal.corrupt-2".
    const fs::path aside = WithSuffix(journal, ".corrupt-" + std::to_string(n));
    if (fs::exists(aside, ec)) continue;
    fs::rename(journal, aside, ec);
    if (ec) {
      LogError("KeyValueStore: the journal " + Quoted(journal) + " is damaged and cannot be moved aside: " +
               ec.message());
      return;
    }
    LogError("KeyValueStore: the journal " + Quoted(journal) + " is damaged; it was moved to " + Quoted(aside) +
             " and the store opens without it");
    return;
  }
  LogError("KeyValueStore: too many earlier copies beside " + Quoted(journal) + " to move it aside");
}

// Opens, checks and loads the file. Corrupt tells Open to move the file aside and try once more;
// Failed leaves it where it is. db_ is assigned at the very end, so every failure leaves the store
// without a handle, and `loaded` may then be partly filled.
KeyValueStore::OpenResult KeyValueStore::TryOpen(const fs::path& path, Map& loaded) {
  std::error_code ec;
  const bool existed = fs::exists(path, ec);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The message is built before the close because it reads the error from the connection. The
  // corrupt flag decides whether Open will move the file aside.
  auto fail = [&](std::string_view what, int code, bool corrupt) {
    LogError("KeyValueStore: " + std::string(what) + " " + Quoted(path) + ": " + ErrorText(db, code));
    sqlite3_close_v2(db);  // v2: the caller's statements may still be open
    return corrupt ? OpenResult::Corrupt : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) {
    // A file that exists but cannot be opened is as good as unreadable; one that does
    // not exist failed for reasons moving it aside cannot mend.
    return fail("cannot open", rc, existed && (rc & 0xff) == SQLITE_CANTOPEN);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  {
    Statement check(db, "PRAGMA quick_check");
    if (!check.ok()) return fail("cannot check", check.rc(), IsCorruptionCode(check.rc()));
    rc = sqlite3_step(check.get());
    // The check gives at least one row, even for a good file. A plain SQLITE_ERROR counts as
    // damage here, unlike in the later steps.
    if (rc != SQLITE_ROW) return fail("cannot check", rc, IsCorruptionCode(rc) || (rc & 0xff) == SQLITE_ERROR);
    const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
    std::string text = verdict ? reinterpret_cast<const char*>(verdict) : "";
    // A sound file gives the single word "ok"; other text describes the damage. A null result
    // becomes an empty string and so counts as damage as well.
    if (text != "ok") {
      LogError("KeyValueStore: " + Quoted(path) + " failed its integrity check: " + text);
      sqlite3_close_v2(db);
      return OpenResult::Corrupt;
    }
  }

  {
    // Our own fixed query failing to compile means the file holds some other table of
    // that name: not a store of ours. Checked before anything is changed in the file.
    Statement probe(db, "SELECT name FROM sqlite_schema WHERE name = 'prefs'");
    if (!probe.ok()) return fail("cannot read", probe.rc(), IsCorruptionCode(probe.rc()));
    rc = sqlite3_step(probe.get());
    if (rc == SQLITE_ROW) {
      // LIMIT 0 and no step: compiling the query is the whole test, since it fails if one of the
      // three columns does not exist.
      Statement columns(db, "SELECT key, type, value FROM prefs LIMIT 0");
      if (!columns.ok()) return fail("not a store:", columns.rc(), true);
    } else if (rc != SQLITE_DONE) {
      return fail("cannot read", rc, IsCorruptionCode(rc));
    }
  }
  {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    if (!wal.ok()) return fail("cannot read", wal.rc(), IsCorruptionCode(wal.rc()));
    rc = sqlite3_step(wal.get());
    if (rc != SQLITE_ROW) return fail("cannot read", rc, IsCorruptionCode(rc));
    const unsigned char* mode = sqlite3_column_text(wal.get(), 0);
    if (!mode || std::string_view(reinterpret_cast<const char*>(mode)) != "wal") {
      LogWarning("KeyValueStore: " + Quoted(path) + " could not switch to write-ahead logging");
    }
  }
  // In write-ahead mode FULL syncs the journal at each commit, so a save that reported success
  // survives a power cut.
  rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("cannot configure", rc, IsCorruptionCode(rc));

  rc = sqlite3_exec(db,
                    "CREATE TABLE IF NOT EXISTS prefs ("
                    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("cannot prepare", rc, IsCorruptionCode(rc));

  Statement select(db, "SELECT key, type, value FROM prefs");
  if (!select.ok()) return fail("cannot read", select.rc(), IsCorruptionCode(select.rc()));
  int badRows = 0;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    const int type = sqlite3_column_int(s, 1);
    const int valueType = sqlite3_column_type(s, 2);
    bool good = false;
    // The type column's own storage class is checked because sqlite3_column_int turns unreadable
    // text into 0, which would pass for kTypeInt.
    if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
      if (type == kTypeInt && valueType == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(s, 2);
        // SQLite integers have 64 bits. A value such as 3000000000 lies above 2147483647 and is
        // reported as unreadable, not cut to 32 bits.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
          loaded[key] = static_cast<std::int32_t>(v);
          good = true;
        }
      } else if (type == kTypeFloat && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
        loaded[key] = static_cast<float>(sqlite3_column_double(s, 2));
        good = true;
      } else if (type == kTypeFloat && valueType == SQLITE_NULL) {
        // SQLite keeps a NaN as NULL.
        loaded[key] = std::numeric_limits<float>::quiet_NaN();
        good = true;
      } else if (type == kTypeString && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
        const void* bytes = valueType == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, 2))
                                                     : sqlite3_column_blob(s, 2);
        const int n = sqlite3_column_bytes(s, 2);
        loaded[key] = std::string(bytes ? static_cast<const char*>(bytes) : "", static_cast<size_t>(n));
        good = true;
      }
    }
    if (!good) {
      // Left in the file untouched: it is only replaced if the game writes that key.
      ++badRows;
      LogError("KeyValueStore: " + Quoted(path) + " has an unreadable value for key '" + key + "'; it is skipped");
    }
  }
  if (rc != SQLITE_DONE) return fail("cannot read", rc, IsCorruptionCode(rc));
  if (badRows > 0) LogError("KeyValueStore: " + std::to_string(badRows) + " unreadable value(s) skipped");

  // Hands the connection to the store. The select statement is still open here and is finalised as
  // the function returns, before CloseDb can run.
  db_ = db;
  return OpenResult::Ok;
}

// Renames the store and its journals to the first free number: "a.db" becomes "a.db.corrupt-1" and
// "a.db-wal" becomes "a.db.corrupt-1-wal", so SQLite still finds the journal beside the copy. A
// number is skipped if either its store or its "-wal" file exists.
bool KeyValueStore::MoveAside(const fs::path& path) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    const fs::path aside = WithSuffix(path, ".corrupt-" + std::to_string(n));
    if (fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec)) continue;
    fs::rename(path, aside, ec);
    if (ec) {
      LogError("KeyValueStore: cannot move the unreadable store " + Quoted(path) + " aside: " + ec.message());
      return false;
    }
    // The journal files belong to the bad file; they follow it under matching names so
    // that the aside copy stays complete and a fresh store does not pick them up.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      fs::path from = WithSuffix(path, journal);
      const fs::path kept = WithSuffix(from, kKeptSuffix);
      // A kept copy wins over the journal now on disk, which the failed open may have changed. The
      // "-shm" index has no such copy and moves as it is.
      if (fs::exists(kept, ec)) {
        // The journal as it was before this open tried the file.
        fs::remove(from, ec);
        from = kept;
      }
      if (!fs::exists(from, ec)) continue;
      fs::rename(from, WithSuffix(aside, journal), ec);
      if (ec) {
        LogError("KeyValueStore: cannot move " + Quoted(from) + " aside: " + ec.message());
        return false;
      }
    }
    LogError("KeyValueStore: the unreadable store was moved to " + Quoted(aside) + "; starting with an empty store");
    return true;
  }
  LogError("KeyValueStore: too many earlier copies beside " + Quoted(path) + " to move it aside");
  return false;
}

void KeyValueStore::CloseDb() {
  if (!db_) return;
  const int rc = sqlite3_close(db_);
  // sqlite3_close refuses while a statement is open, which is why statements live no longer than
  // one operation. The error text needs db_, so the handle is cleared afterwards.
  if (rc != SQLITE_OK) LogError("KeyValueStore: closing " + Quoted(path_) + ": " + ErrorText(db_, rc));
  db_ = nullptr;
}

void KeyValueStore::Close() {
  // Saving comes first, since everything below throws the changes away. path_ is cleared after
  // CloseDb, which may still name it in a message.
  if (!Save() && HasUnsavedChanges()) {
    LogError("KeyValueStore: closing " + Quoted(path_) + " with changes that could not be saved; they are lost");
  }
  CloseDb();
  values_.clear();
  ++changes_;
  dirty_.clear();
  cleared_ = false;
  path_.clear();
  wantsFile_ = false;
}

// Like Close but without the save: unsaved changes are dropped without a message, and the file
// keeps what the last successful save wrote.
void KeyValueStore::Abandon() {
  CloseDb();
  values_.clear();
  ++changes_;
  dirty_.clear();
  cleared_ = false;
  path_.clear();
  wantsFile_ = false;
}

// The type must match exactly, with no conversion between the three: after SetInt("a", 3),
// GetFloat("a", 1.5f) returns 1.5. The other getters follow the same rule.
int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

// Marks the key as changed even if the value is the same as before. Only the name goes into
// dirty_, so ten calls for one key before a save write one row, with the last value.
void KeyValueStore::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
  ++changes_;
}

void KeyValueStore::SetInt(std::string_view key, int value) { Set(key, static_cast<std::int32_t>(value)); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  ++changes_;
  // Marked even when absent from memory: the file may hold a row that was skipped as
  // unreadable at load, and a delete should remove that too.
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

// Earlier marks are dropped because deleting all rows covers them. Keys set afterwards are marked
// anew and written after the delete, in the same transaction.
void KeyValueStore::DeleteAll() {
  values_.clear();
  ++changes_;
  dirty_.clear();
  cleared_ = true;
}

bool KeyValueStore::Save() {
  if (!db_) {
    if (wantsFile_) {
      if (HasUnsavedChanges()) {
        LogError("KeyValueStore: cannot save: " + Quoted(path_) + " is not open");
        writeFailed_ = true;
        return false;
      }
      return true;
    }
    // No file was asked for, so there is nothing to write: the marks are dropped, the values stay
    // in memory and the call succeeds.
    dirty_.clear();
    cleared_ = false;
    return true;
  }
  if (!HasUnsavedChanges()) return true;
  if (!WriteChanges()) {
    // Autocommit is off only while a transaction is open. A failed BEGIN never opened one, and
    // SQLite ends some transactions itself on an error; a ROLLBACK would then only fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    writeFailed_ = true;
    return false;
  }
  // Reached only after a successful commit. After a failure the marks remain, so the next Save
  // tries the same changes again.
  dirty_.clear();
  cleared_ = false;
  return true;
}

bool KeyValueStore::WriteChanges() {
  auto report = [&](std::string_view what, int rc) {
    LogError("KeyValueStore: save to " + Quoted(path_) + " failed (" + std::string(what) + "): " + ErrorText(db_, rc) +
             "; the changes are kept for the next save");
    return false;
  };
  // IMMEDIATE takes the write lock at once, so a file locked by someone else shows up here and not
  // halfway through the rows.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return report("begin", rc);
  // Must run before the upserts, or it would delete the rows written after a DeleteAll.
  if (cleared_) {
    rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return report("delete all", rc);
  }
  {  // the statements are finalised before the commit so nothing holds the write open
    Statement upsert(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    if (!upsert.ok()) return report("prepare", upsert.rc());
    Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!remove.ok()) return report("prepare", remove.rc());

    for (const std::string& key : dirty_) {
      // The value is looked up at save time; a marked key that is no longer in the map means a
      // delete.
      auto it = values_.find(key);
      sqlite3_stmt* s = nullptr;
      if (it == values_.end()) {
        if (cleared_) continue;  // already gone with the delete-all
        s = remove.get();
        // SQLITE_STATIC makes SQLite use the bytes in place. They belong to dirty_ and values_,
        // which do not change during the loop, and the bindings are cleared before the next key.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      } else {
        s = upsert.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const Value& v = it->second;
        if (const auto* i = std::get_if<std::int32_t>(&v)) {
          sqlite3_bind_int(s, 2, kTypeInt);
          sqlite3_bind_int(s, 3, *i);
        } else if (const auto* f = std::get_if<float>(&v)) {
          sqlite3_bind_int(s, 2, kTypeFloat);
          if (std::isnan(*f)) {
            // Read back by TryOpen as NaN through the kTypeFloat and NULL case.
            sqlite3_bind_null(s, 3);
          } else {
            // Each float fits a double exactly, so the cast back on load gives the same number.
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
          }
        } else {
          const std::string& text = std::get<std::string>(v);
          sqlite3_bind_int(s, 2, kTypeString);
          sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
      }
      rc = sqlite3_step(s);
      // The result of the step is kept in rc first. Without the reset the statement could not be
      // bound again for the next key.
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      if (rc != SQLITE_DONE) return report("write", rc);
    }
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return report("commit", rc);
  return true;
}

// ---------------------------------------------------------------------------------------

KeyValueStore* Prefs::installed_ = nullptr;

// Keeps a plain pointer and takes no ownership; null uninstalls. The change count is shared by all
// stores, so a swap of stores shows in it as well.
void Prefs::Install(KeyValueStore* store) {
  installed_ = store;
  ++KeyValueStore::changes_;
}
KeyValueStore* Prefs::Installed() { return installed_; }

// The fallback is created on first use, and the warning is logged once. Values written to it stay
// there: installing a store later does not copy them over.
KeyValueStore& Prefs::Current() {
  if (installed_) return *installed_;
  static bool warned = false;
  if (!warned) {
    warned = true;
    LogWarning("Prefs: no store installed; values are kept in memory only and will not be saved");
  }
  static KeyValueStore fallback;
  return fallback;
}

int Prefs::GetInt(std::string_view key, int defaultValue) { return Current().GetInt(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Current().GetFloat(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Current().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) { Current().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Current().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Current().DeleteKey(key); }
void Prefs::DeleteAll() { Current().DeleteAll(); }
bool Prefs::Save() { return Current().Save(); }
// Asks installed_ directly instead of Current(), so the question neither creates the fallback nor
// logs its warning. Without a store the answer is false.
bool Prefs::WriteFailed() { return installed_ != nullptr && installed_->WriteFailed(); }

}  // namespace engine
