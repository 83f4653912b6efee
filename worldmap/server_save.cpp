#include "worldmap/server_save.h"

#include "engine/store/key_value_store.h"

using engine::Prefs;

int ServerSave::ServerUrlButtonUse2() { return Prefs::GetInt(ServerUrlButtonUse2Save, 0); }
void ServerSave::ServerUrlButtonUse2(int value) { Prefs::SetInt(ServerUrlButtonUse2Save, value); }

std::string ServerSave::ServerButtonTitleString2() { return Prefs::GetString(ServerButtonTitleString2Save, ""); }
void ServerSave::ServerButtonTitleString2(std::string_view value) {
  Prefs::SetString(ServerButtonTitleString2Save, value);
}

std::string ServerSave::ServerButtonTitleStringEN2() { return Prefs::GetString(ServerButtonTitleStringEN2Save, ""); }
void ServerSave::ServerButtonTitleStringEN2(std::string_view value) {
  Prefs::SetString(ServerButtonTitleStringEN2Save, value);
}

std::string ServerSave::ServerButtonUrlString2() { return Prefs::GetString(ServerButtonUrlString2Save, ""); }
void ServerSave::ServerButtonUrlString2(std::string_view value) { Prefs::SetString(ServerButtonUrlString2Save, value); }
