/*
 * Reaches files by walking down from an open descriptor of the data folder instead of handing
 * whole paths to the system. The public calls that take a path first have Locate check it as text
 * and split it into parts; those that touch the disk then open the holding folder one part at a
 * time through OpenFolder and act on the last name relative to that descriptor. Check and use
 * therefore concern the same open folder, even if a name on the way is replaced meanwhile. Failing
 * helpers leave the cause in errno, which the callers log, so nothing that may change errno
 * belongs between the two.
 */
#include "engine/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "engine/net/encoding.h"
#include "engine/platform/platform.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Sole owner of a file descriptor, closed on destruction; -1 means none. Moving empties the
// source, so no descriptor is closed twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives up ownership without closing, for when something else has taken over the descriptor.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// An error of 0 means there is no system cause to add, as when a path is refused by its text
// alone.
void LogFileError(std::string_view what, const fs::path& path, int error = 0) {
  std::string message = "Files: ";
  message += what;
  message += ": ";
  message += path.string();
  if (error != 0) {
    message += " (";
    message += std::strerror(error);
    message += ")";
  }
  LogError(message);
}

// A path inside the data folder, split into its parts below the root.
struct Located {
  fs::path root;
  std::vector<std::string> parts;  // empty: the root itself
  fs::path full() const {
    fs::path p = root;
    for (const auto& part : parts) p /= part;
    return p;
  }
};

// Works on the path's text only and does not look at the disk. With the root /d/app, both
// "saves/a.txt" and "/d/app/saves/a.txt" give the parts "saves" and "a.txt".
std::optional<Located> Locate(const fs::path& path) {
  Located out;
  out.root = Platform::DataFolder().lexically_normal();
  if (out.root.empty()) {
    LogFileError("no data folder", path);
    return std::nullopt;
  }
  // "/a/b/" and "/a/b" name the same folder.
  if (!out.root.has_filename() && out.root != out.root.root_path()) out.root = out.root.parent_path();
  // Must look at the path as given: normalizing first would fold "a/../b" into "b" and hide the
  // "..".
  for (const auto& part : path) {
    if (part == "..") {
      LogFileError("refused a path that leaves the data folder", path);
      return std::nullopt;
    }
  }
  fs::path relative;
  if (path.is_absolute()) {
    const fs::path normal = path.lexically_normal();
    // Compares whole components, not characters, so with the root /d/app the path /d/application/x
    // does not pass as lying inside.
    auto [rootEnd, pathIt] = std::mismatch(out.root.begin(), out.root.end(), normal.begin(),
                                           normal.end());
    if (rootEnd != out.root.end()) {
      LogFileError("refused a path outside the data folder", path);
      return std::nullopt;
    }
    for (; pathIt != normal.end(); ++pathIt) relative /= *pathIt;
  } else {
    relative = path.lexically_normal();
  }
  for (const auto& part : relative) {
    const std::string text = part.string();
    // A trailing slash yields an empty last component and a bare "." stands for the folder itself;
    // neither may become a part.
    if (text.empty() || text == ".") continue;
    out.parts.push_back(text);
  }
  return out;
}

// Opens the data folder itself. The folder's own path may pass through links the user set
// up (a moved home folder); below it nothing is followed.
Fd OpenRoot(const fs::path& root, bool create) {
  if (create) {
    std::error_code ec;
    fs::create_directories(root, ec);
    // Sets mode 0700 even on a folder that already existed, since create_directories would leave
    // its mode alone.
    if (!ec) fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Opens the folder holding the last part (or the folder named by all parts when
// `includeLast`), refusing links on the way.
Fd OpenFolder(const Located& at, bool includeLast, bool create) {
  Fd dir = OpenRoot(at.root, create);
  if (!dir.ok()) return dir;
  // Without `includeLast` the parts must not be empty, or the subtraction wraps around; callers
  // handle the root case beforehand.
  const std::size_t count = includeLast ? at.parts.size() : at.parts.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = at.parts[i].c_str();
    // EEXIST is accepted whatever the name turns out to be. If it is a file or a link, the openat
    // below fails on it.
    if (create && ::mkdirat(dir.get(), name, 0700) != 0 && errno != EEXIST) return Fd();
    Fd next(::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return next;
    // The assignment closes the parent, so at most two levels are open at once however deep the
    // path goes.
    dir = std::move(next);
  }
  return dir;
}

// Describes a link itself and not its target, so a link counts neither as a file nor as a folder
// for the callers.
bool StatAt(const Located& at, struct stat& st) {
  if (at.parts.empty()) {
    Fd root = OpenRoot(at.root, false);
    return root.ok() && ::fstat(root.get(), &st) == 0;
  }
  Fd dir = OpenFolder(at, false, false);
  return dir.ok() && ::fstatat(dir.get(), at.parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. A signal that interrupts it before any byte is written just means another try.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ListInto(int dirFd, const fs::path& shown, bool recursive, std::vector<std::string>& out) {
  // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller
  // keeps its own. Both share one read position, so `dirFd` should be freshly opened.
  Fd own(::dup(dirFd));
  if (!own.ok()) return;
  DIR* dir = ::fdopendir(own.get());
  if (!dir) return;
  // From here the stream owns the descriptor; without the release it would be closed a second
  // time.
  own.release();
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    // An entry that vanished since readdir is skipped, not treated as an error.
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      out.push_back((shown / name).string());
    } else if (recursive && S_ISDIR(st.st_mode)) {
      Fd sub(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (sub.ok()) ListInto(sub.get(), shown / name, true, out);
    }
  }
  ::closedir(dir);
}

bool DeleteFilesIn(int dirFd, const fs::path& shown) {
  Fd own(::dup(dirFd));
  if (!own.ok()) return false;
  DIR* dir = ::fdopendir(own.get());
  if (!dir) return false;
  own.release();
  bool allGone = true;
  // Names are gathered before anything is removed, because readdir does not promise what it
  // returns for a folder that changes during the walk.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat st{};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Fd sub(::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      // The subfolder is emptied but not removed. A failure inside it only marks the result, and
      // the remaining names still get their turn.
      if (!sub.ok() || !DeleteFilesIn(sub.get(), shown / name)) allGone = false;
    } else if (::unlinkat(::dirfd(dir), name.c_str(), 0) != 0) {
      // A link is removed as a name of its own; what it points at is never touched.
      LogFileError("cannot delete", shown / name, errno);
      allGone = false;
    }
  }
  ::closedir(dir);
  return allGone;
}

}  // namespace

std::optional<fs::path> Files::Resolve(const fs::path& path) {
  auto at = Locate(path);
  if (!at) return std::nullopt;
  return at->full();
}

bool Files::DirectoryExists(const fs::path& path) {
  auto at = Locate(path);
  if (!at) return false;
  struct stat st{};
  return StatAt(*at, st) && S_ISDIR(st.st_mode);
}

bool Files::FileExists(const fs::path& path) {
  auto at = Locate(path);
  if (!at) return false;
  struct stat st{};
  return StatAt(*at, st) && S_ISREG(st.st_mode);
}

bool Files::CreateDirectory(const fs::path& path) {
  auto at = Locate(path);
  if (!at) return false;
  // An empty path or "." has no parts, so this then creates the data folder itself. WriteText
  // creates no folders and relies on this having been done.
  Fd dir = OpenFolder(*at, true, true);
  if (!dir.ok()) {
    LogFileError("cannot create folder", at->full(), errno);
    return false;
  }
  return true;
}

std::vector<std::string> Files::ListFiles(const fs::path& folder, bool recursive) {
  std::vector<std::string> out;
  auto at = Locate(folder);
  if (!at) return out;
  Fd dir = OpenFolder(*at, true, false);
  if (!dir.ok()) {
    LogFileError("cannot list folder", at->full(), errno);
    return out;
  }
  ListInto(dir.get(), at->full(), recursive, out);
  // readdir returns names in no set order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool Files::WriteText(const fs::path& path, std::string_view text, bool byteOrderMark) {
  auto at = Locate(path);
  if (!at) return false;
  if (at->parts.empty()) {
    LogFileError("cannot write the data folder itself", path);
    return false;
  }
  Fd dir = OpenFolder(*at, false, false);
  if (!dir.ok()) {
    LogFileError("cannot open the folder of", at->full(), errno);
    return false;
  }
  const std::string& name = at->parts.back();
  struct stat st{};
  // A name that does not exist yet fails the stat and passes. Without this check the rename would
  // silently replace a link.
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    LogFileError("refused to replace something that is not a plain file", at->full());
    return false;
  }
  Bytes suffix(6);
  crypto::RandomBytes(std::span<std::uint8_t>(suffix));
  // The temporary file sits in the target's own folder, because a rename is atomic only within one
  // file system. O_EXCL below makes a name that is already taken an error instead of reusing that
  // file.
  const std::string temp = "." + name + "." + ToHex(suffix) + ".tmp";
  Fd file(::openat(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0644));
  if (!file.ok()) {
    LogFileError("cannot create", at->full(), errno);
    return false;
  }
  // The data is synced before the rename, so that the final name does not come to stand for
  // contents that have not reached the disk.
  const bool written = (!byteOrderMark || WriteAll(file.get(), kByteOrderMark)) &&
                       WriteAll(file.get(), text) && ::fsync(file.get()) == 0;
  // Kept now because closing the file below may overwrite errno.
  const int writeError = errno;
  file = Fd();
  if (!written || ::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) {
    LogFileError("cannot write", at->full(), written ? errno : writeError);
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return false;
  }
  return true;
}

std::optional<std::string> Files::ReadText(const fs::path& path) {
  auto at = Locate(path);
  if (!at || at->parts.empty()) return std::nullopt;
  Fd dir = OpenFolder(*at, false, false);
  if (!dir.ok()) return std::nullopt;
  Fd file(::openat(dir.get(), at->parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok()) {
    // A missing file is an ordinary answer and stays out of the log; other causes, such as a link
    // refused by O_NOFOLLOW, are logged.
    if (errno != ENOENT) LogFileError("cannot read", at->full(), errno);
    return std::nullopt;
  }
  struct stat st{};
  // Checks the opened descriptor and not the name, so the answer holds for the very file that is
  // read.
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    LogFileError("not a plain file", at->full());
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      LogFileError("cannot read", at->full(), errno);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  return text;
}

bool Files::DeleteFile(const fs::path& path) {
  auto at = Locate(path);
  if (!at || at->parts.empty()) return false;
  Fd dir = OpenFolder(*at, false, false);
  if (!dir.ok() || ::unlinkat(dir.get(), at->parts.back().c_str(), 0) != 0) {
    // False also covers a file that was not there, but that case is not logged. Without flags
    // unlinkat refuses folders, and a link is removed without touching its target.
    if (errno != ENOENT) LogFileError("cannot delete", at->full(), errno);
    return false;
  }
  return true;
}

bool Files::DeleteAllFiles() {
  const fs::path root = Platform::DataFolder();
  Fd dir = OpenRoot(root, false);
  if (!dir.ok()) {
    // No data folder: nothing to delete.
    if (errno == ENOENT) return true;
    LogFileError("cannot open the data folder", root, errno);
    return false;
  }
  return DeleteFilesIn(dir.get(), root);
}

}  // namespace engine
