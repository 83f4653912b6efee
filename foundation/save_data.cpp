#include "foundation/save_data.h"

#include "engine/store/key_value_store.h"

namespace {

// Plain decimal with a leading minus sign: the same text the keys of existing saves use.
std::string FamilyKey(std::string_view family, int index) {
  std::string key(family);
  key += "Save";
  key += std::to_string(index);
  return key;
}

int Read(std::string_view key, int defaultValue) { return engine::Prefs::GetInt(key, defaultValue); }
std::string Read(std::string_view key, const char* defaultValue) { return engine::Prefs::GetString(key, defaultValue); }
void Write(std::string_view key, int value) { engine::Prefs::SetInt(key, value); }
void Write(std::string_view key, std::string_view value) { engine::Prefs::SetString(key, value); }

}  // namespace

#define PURRVALE_SAVE_DATA_PROPERTY(accessor, keyName, type, defaultValue)                      \
  PURRVALE_SAVE_DATA_VALUE_##type SaveData::accessor() { return Read(keyName, defaultValue); } \
  void SaveData::accessor(PURRVALE_SAVE_DATA_ARG_##type value) { Write(keyName, value); }
PURRVALE_SAVE_DATA_SCALARS(PURRVALE_SAVE_DATA_PROPERTY)
#undef PURRVALE_SAVE_DATA_PROPERTY

#define PURRVALE_SAVE_DATA_FAMILY(family, param, type, defaultValue, hasConstant)  \
  PURRVALE_SAVE_DATA_VALUE_##type SaveData::family##Load(int param) {              \
    return Read(FamilyKey(#family, param), defaultValue);                          \
  }                                                                                \
  void SaveData::family##Record(int param, PURRVALE_SAVE_DATA_ARG_##type value) { \
    Write(FamilyKey(#family, param), value);                                       \
  }
PURRVALE_SAVE_DATA_FAMILIES(PURRVALE_SAVE_DATA_FAMILY)
#undef PURRVALE_SAVE_DATA_FAMILY
