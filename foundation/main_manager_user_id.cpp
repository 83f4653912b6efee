#include "foundation/main_manager.h"

#include "engine/store/key_value_store.h"

// The user service (Ovrix::User) reads and writes the id through these, so the store key
// has one owner below the server client.
std::string MainManager::GenerateId() { return engine::Prefs::GetString(GenerateIdKey, ""); }

// An empty id removes the key (the store is not saved for that); any other id is stored and
// saved at once, so that it survives an end of the app right after.
void MainManager::GenerateId(std::string_view value) {
  if (value.empty()) {
    engine::Prefs::DeleteKey(GenerateIdKey);
    return;
  }
  engine::Prefs::SetString(GenerateIdKey, value);
  engine::Prefs::Save();
}
