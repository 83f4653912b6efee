#pragma once
// The server's user service. The stored user id is kept here; the registration and login
// operations join this class with the user reports.

#include <string>
#include <string_view>

#include "foundation/main_manager.h"

namespace Ovrix {

class User {
 public:
  // The start-up keeps the stored id (MainManager::GenerateId); the service reads and
  // writes that one value.
  static constexpr std::string_view GenerateIdKey = MainManager::GenerateIdKey;

  // The stored id, or the empty text when none is stored.
  std::string GenerateId() const { return MainManager::GenerateId(); }
  // An empty id removes the key (the store is not saved for that); any other id is stored
  // and saved at once, so that it survives an end of the app right after.
  void GenerateId(std::string_view id) const { MainManager::GenerateId(id); }
};

}  // namespace Ovrix
