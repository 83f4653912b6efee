#pragma once
// The server's user service. The stored user id is kept here; the registration and login
// operations join this class with the user reports.

#include <string>
#include <string_view>

#include "engine/store/key_value_store.h"

namespace Ovrix {

class User {
 public:
  static constexpr std::string_view GenerateIdKey = "Ovrix.User.GenerateId.Key";

  // The stored id, or the empty text when none is stored.
  std::string GenerateId() const { return engine::Prefs::GetString(GenerateIdKey, ""); }
  // An empty id removes the key (the store is not saved for that); any other id is stored
  // and saved at once, so that it survives an end of the app right after.
  void GenerateId(std::string_view id) const {
    if (id.empty()) {
      engine::Prefs::DeleteKey(GenerateIdKey);
      return;
    }
    engine::Prefs::SetString(GenerateIdKey, id);
    engine::Prefs::Save();
  }
};

}  // namespace Ovrix
