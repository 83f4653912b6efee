/*
 * Keeps a map of named secrets in one sealed file and reads it afresh for every operation instead
 * of caching it. Get, Set and Delete all begin with Load, which opens the folder, checks the key
 * file, then decrypts and decodes the map. Set and Delete change a copy of that map and pass it to
 * Store, which seals the whole map again and renames it into place. The folder and key travel from
 * Load to Store inside Loaded, so both steps of a change work on the same files.
 */
#include "engine/platform/protected_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "engine/net/encoding.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

// Load and Store must pass the same text here, as what one seals the other has to open.
constexpr std::string_view kContext = "purrvale protected storage 1";
constexpr std::size_t kMaxFileSize = 16u * 1024u * 1024u;

// Sole owner of a file descriptor, closed on every return path; -1 means none. Copying is deleted
// because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

void LogStorageError(std::string_view what, int error = 0) {
  std::string message = "ProtectedStorage: ";
  message += what;
  if (error != 0) {
    message += " (";
    message += std::strerror(error);
    message += ")";
  }
  LogError(message);
}

// Appends until end of file. The limit is tested after each chunk, so `out` may exceed it by part
// of a buffer before the call fails; a file of exactly `limit` bytes is accepted.
bool ReadAll(int fd, std::string& out, std::size_t limit) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so it is simply tried again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) return false;
  }
}

// A single write may accept only part of the data, so the loop advances by what was taken until
// nothing is left.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Four bytes, lowest first, whatever the machine's byte order: 300 becomes 2c 01 00 00.
void PutLength(std::string& out, std::size_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}

// On success `n` is no larger than what remains in `in`, which lets Decode call substr and
// remove_prefix without further checks.
bool TakeLength(std::string_view& in, std::size_t& n) {
  if (in.size() < 4) return false;
  n = 0;
  // The cast to unsigned char keeps a byte such as 0xff from being sign-extended over the higher
  // bits.
  for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return n <= in.size();
}

// Length-prefixed pairs: no text encoding can alter a secret on its way through.
std::string Encode(const std::map<std::string, std::string, std::less<>>& secrets) {
  std::string out;
  for (const auto& [name, value] : secrets) {
    PutLength(out, name.size());
    out += name;
    PutLength(out, value.size());
    out += value;
  }
  return out;
}

// The input must be used up exactly: one to three stray bytes at the end fail as a short length.
// On failure `secrets` may hold the pairs read so far, so the caller has to clear it.
bool Decode(std::string_view in, std::map<std::string, std::string, std::less<>>& secrets) {
  while (!in.empty()) {
    std::size_t n = 0;
    if (!TakeLength(in, n)) return false;
    std::string name(in.substr(0, n));
    in.remove_prefix(n);
    if (!TakeLength(in, n)) return false;
    secrets[name] = std::string(in.substr(0, n));
    in.remove_prefix(n);
  }
  return true;
}

// Moves an unreadable file out of the way under a new name and says where it went.
void MoveAside(int dir, const char* name, std::string_view why) {
  Bytes tag(4);
  crypto::RandomBytes(std::span<std::uint8_t>(tag));
  const std::string aside = std::string(name) + "." + std::string(why) + "-" + ToHex(tag);
  if (::renameat(dir, name, dir, aside.c_str()) == 0) {
    LogStorageError(std::string(name) + " could not be opened (" + std::string(why) +
                    "); kept as " + aside + " and starting empty");
  } else {
    LogStorageError(std::string("cannot move aside ") + name, errno);
  }
}

}  // namespace

// What one Load found. haveKey stays false when a read meets no folder or no key file, which
// counts as an empty storage and not as an error.
struct ProtectedStorage::Loaded {
  std::filesystem::path folder;
  crypto::AesKey key{};
  bool haveKey = false;
  Secrets secrets;
};

ProtectedStorage::ProtectedStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ProtectedStorage::folder() const {
  return folder_.empty() ? Platform::DataFolder() : folder_;
}

// Returns nullopt when the storage must not be used, and an empty Loaded when nothing is stored.
// Only a call for writing creates the folder or a key, but a read may also move a data file aside.
std::optional<ProtectedStorage::Loaded> ProtectedStorage::Load(bool forWriting) const {
  Loaded loaded;
  loaded.folder = folder();
  if (forWriting) {
    std::error_code ec;
    std::filesystem::create_directories(loaded.folder, ec);
  }
  Fd dir(::open(loaded.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) {
    if (errno == ENOENT && !forWriting) return loaded;  // nothing stored yet
    LogStorageError("cannot open the folder " + loaded.folder.string(), errno);
    return std::nullopt;
  }
  struct stat dataStat{};
  const bool haveData = ::fstatat(dir.get(), kDataFile, &dataStat, AT_SYMLINK_NOFOLLOW) == 0;

  // With O_NOFOLLOW a symbolic link fails with an error other than ENOENT, so it is refused below
  // and not mistaken for a missing key.
  Fd keyFd(::openat(dir.get(), kKeyFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!keyFd.ok() && errno != ENOENT) {
    LogStorageError("cannot open the key file (refusing to use it)", errno);
    return std::nullopt;
  }
  if (!keyFd.ok()) {
    // Without its key the sealed file can never be read again; keep it, but aside.
    if (haveData) MoveAside(dir.get(), kDataFile, "orphaned");
    if (!forWriting) return loaded;
    if (!crypto::RandomBytes(std::span<std::uint8_t>(loaded.key))) return std::nullopt;
    // O_EXCL makes the open fail if a key file has appeared meanwhile. The key is synced before
    // returning because Store will next seal data that only this key can open.
    Fd created(::openat(dir.get(), kKeyFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600));
    if (!created.ok() || !WriteAll(created.get(), loaded.key.data(), loaded.key.size()) ||
        ::fsync(created.get()) != 0) {
      LogStorageError("cannot create the key file", errno);
      ::unlinkat(dir.get(), kKeyFile, 0);
      return std::nullopt;
    }
    loaded.haveKey = true;
    return loaded;
  }

  struct stat keyStat{};
  // The checks look at the open descriptor, not the path, so the file examined is the very file
  // read afterwards.
  if (::fstat(keyFd.get(), &keyStat) != 0 || !S_ISREG(keyStat.st_mode) ||
      keyStat.st_uid != ::geteuid()) {
    LogStorageError("the key file is not a plain file of this user; refusing to use it");
    return std::nullopt;
  }
  // Any permission bit for group or others is enough: 0640 & 077 gives 040 and is refused, while
  // 0600 gives 0.
  if ((keyStat.st_mode & 077) != 0) {
    LogStorageError("the key file can be read by others (mode must be 0600); refusing to use it");
    return std::nullopt;
  }
  std::string keyBytes;
  // ReadAll rejects a file longer than the key, and the size comparison catches a shorter one.
  if (!ReadAll(keyFd.get(), keyBytes, loaded.key.size()) || keyBytes.size() != loaded.key.size()) {
    LogStorageError("the key file is damaged; refusing to use it");
    return std::nullopt;
  }
  std::copy(keyBytes.begin(), keyBytes.end(), loaded.key.begin());
  loaded.haveKey = true;

  if (!haveData) return loaded;
  Fd dataFd(::openat(dir.get(), kDataFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string sealed;
  // A failed read, or a file above kMaxFileSize, leaves the data file where it is; only one that
  // was read but cannot be decrypted or decoded is moved aside.
  if (!dataFd.ok() || !ReadAll(dataFd.get(), sealed, kMaxFileSize)) {
    LogStorageError("cannot read the sealed file", errno);
    return std::nullopt;
  }
  const Bytes sealedBytes(sealed.begin(), sealed.end());
  const auto plain = crypto::AesGcmDecrypt(loaded.key, sealedBytes, kContext);
  if (!plain || !Decode(*plain, loaded.secrets)) {
    loaded.secrets.clear();
    MoveAside(dir.get(), kDataFile, "unreadable");
  }
  return loaded;
}

// Replaces the whole data file, so `secrets` must be the complete map and `loaded` must hold a
// key.
bool ProtectedStorage::Store(const Loaded& loaded, const Secrets& secrets) {
  Fd dir(::open(loaded.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) {
    LogStorageError("cannot open the folder " + loaded.folder.string(), errno);
    return false;
  }
  const auto sealed = crypto::AesGcmEncrypt(loaded.key, Encode(secrets), kContext);
  if (!sealed) return false;
  Bytes tag(6);
  crypto::RandomBytes(std::span<std::uint8_t>(tag));
  const std::string temp = std::string(".") + kDataFile + "." + ToHex(tag) + ".tmp";
  // The temporary file sits in the same folder because a rename replaces its target in one step
  // only within one file system.
  Fd out(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600));
  if (!out.ok()) {
    LogStorageError("cannot write the sealed file", errno);
    return false;
  }
  // Written aside and renamed over: a crash leaves the old secrets or the new, never half.
  if (!WriteAll(out.get(), sealed->data(), sealed->size()) || ::fsync(out.get()) != 0 ||
      ::renameat(dir.get(), temp.c_str(), dir.get(), kDataFile) != 0) {
    LogStorageError("cannot write the sealed file", errno);
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return false;
  }
  return true;
}

std::optional<std::string> ProtectedStorage::Get(std::string_view name) const {
  const auto loaded = Load(false);
  if (!loaded) return std::nullopt;
  const auto it = loaded->secrets.find(name);
  if (it == loaded->secrets.end()) return std::nullopt;
  return it->second;
}

bool ProtectedStorage::Set(std::string_view name, std::string_view value) {
  auto loaded = Load(true);
  // Without this key check an all-default key could reach Store.
  if (!loaded || !loaded->haveKey) return false;
  Secrets secrets = loaded->secrets;
  secrets[std::string(name)] = std::string(value);
  return Store(*loaded, secrets);
}

bool ProtectedStorage::Delete(std::string_view name) {
  auto loaded = Load(false);
  if (!loaded) return false;
  const auto it = loaded->secrets.find(name);
  // An absent name already meets the request, so nothing is rewritten and no key is needed.
  if (it == loaded->secrets.end()) return true;
  Secrets secrets = loaded->secrets;
  secrets.erase(std::string(name));
  return Store(*loaded, secrets);
}

}  // namespace engine
