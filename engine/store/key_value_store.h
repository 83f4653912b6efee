#pragma once
// Persistent key-value store: integer, float and text values under text keys.
//
// Everything is loaded into memory at Open; reads and writes act on memory at once and
// nothing touches the disk until Save, which writes every change since the previous
// save (including deletions) in one SQLite transaction. A crash or kill therefore loses
// at most the writes since the last Save and never leaves a half-written save behind.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore final {
 public:
  // A store with no file: it keeps values for the life of the object only.
  KeyValueStore();
  // Saves what is pending (like Close).
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens (or creates) the store file, creating parent folders. A file that is not a
  // readable store is moved aside to "<name>.corrupt-<n>" and the store starts empty; a
  // write-ahead journal beside it that is not one is moved aside to
  // "<name>-wal.corrupt-<n>" before the file is opened; an empty file is logged and taken
  // as a new store. A file that opens only for reading keeps its values readable, and the
  // store counts as failing to write.
  // Returns false when the store could not be backed by a file at all; it then works in
  // memory and every Save reports failure. The file's contents replace whatever the
  // store held; pending changes of a previously opened file are saved to it first.
  bool Open(const std::filesystem::path& path);
  // Saves and detaches from the file; the store is then empty and in memory.
  void Close();
  // Drops unsaved changes and detaches without writing, as if the process had died.
  void Abandon();

  bool IsOpen() const { return db_ != nullptr; }
  // True once this store was asked for a file and could not open it for writing, or a
  // save to it failed: what the player does may not be kept. Cleared by the next Open.
  bool WriteFailed() const { return writeFailed_; }
  const std::filesystem::path& path() const { return path_; }
  // True while some change has not reached the file.
  bool HasUnsavedChanges() const { return cleared_ || !dirty_.empty(); }

  // A key stored as another type reads as the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the pending changes. On failure the changes stay pending, so a later Save
  // retries them; the failure is logged. Without a file this is a no-op that succeeds
  // for a memory store and fails for a store whose file could not be opened.
  bool Save();

  size_t size() const { return values_.size(); }

  // Moves on with every change to any store's values (writes, deletions, opening, closing,
  // destruction) and with every installation as the game's store: a reader that keeps a
  // value together with the count knows, while the count stands, that the value stands.
  static std::uint64_t Changes() { return changes_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;

  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

  enum class OpenResult { Ok, Corrupt, Failed };

  OpenResult TryOpen(const std::filesystem::path& path, Map& loaded);
  bool MoveAside(const std::filesystem::path& path);
  static void SetAsideBadJournal(const std::filesystem::path& path);
  void CloseDb();
  void Set(std::string_view key, Value value);
  bool WriteChanges();

  Map values_;
  KeySet dirty_;        // keys changed or deleted since the last save
  bool cleared_ = false;  // DeleteAll since the last save
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  bool wantsFile_ = false;  // Open was asked for a file (that may have failed)
  bool writeFailed_ = false;
  static inline std::uint64_t changes_ = 0;
  friend class Prefs;  // an installation counts as a change
};

// The game's one store, reached statically. The App installs the store it owns; until
// one is installed (tools, tests) a private in-memory store stands in.
class Prefs final {
 public:
  Prefs() = delete;

  // nullptr uninstalls. The store must outlive its installation; a store uninstalls
  // itself when destroyed.
  static void Install(KeyValueStore* store);
  static KeyValueStore* Installed();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  // The installed store's WriteFailed; false without one.
  static bool WriteFailed();
  // KeyValueStore::Changes: whatever Prefs reads stands while it stands.
  static std::uint64_t Changes() { return KeyValueStore::Changes(); }

 private:
  friend class KeyValueStore;
  static KeyValueStore& Current();
  static KeyValueStore* installed_;
};

}  // namespace engine
