#pragma once
// Version-number comparison of the maker's library.

#include <string_view>

namespace Ovrix {

class ApplicationExtensions final {
 public:
  ApplicationExtensions() = delete;
  // 1 when `target` is the greater version, -1 when `compare` is, 0 when equal, -2 when a
  // part is not a whole number (empty, not a number, or outside the 32-bit range).
  static int CompareVersion(std::string_view target, std::string_view compare);
};

}  // namespace Ovrix
