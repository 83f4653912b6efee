#pragma once
// Named secrets (credentials) kept encrypted at rest: one AES-256-GCM sealed file in the
// data folder, under a random key kept in a key file of its own with mode 0600. A key file
// that others may read, that is not ours or not a plain file is refused (logged), never
// replaced. A sealed file that cannot be opened is moved aside, not overwritten, so nothing
// is lost without a trace.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ProtectedStorage final {
 public:
  static constexpr const char* kKeyFile = "protected.key";
  static constexpr const char* kDataFile = "protected.dat";

  // The files live in `folder`; an empty path means the data folder at the time of use.
  explicit ProtectedStorage(std::filesystem::path folder = {});

  // Nothing when the name is not stored or the storage cannot be used.
  std::optional<std::string> Get(std::string_view name) const;
  bool Set(std::string_view name, std::string_view value);
  // True when the name is gone afterwards.
  bool Delete(std::string_view name);

  std::filesystem::path folder() const;

 private:
  using Secrets = std::map<std::string, std::string, std::less<>>;
  struct Loaded;
  std::optional<Loaded> Load(bool forWriting) const;
  bool Store(const Loaded& loaded, const Secrets& secrets);

  std::filesystem::path folder_;
};

}  // namespace engine
