#include "foundation/main_manager.h"

// The user service's id accessor is header-only, so the foundation needs no link to the
// server library for it.
#include "server/user.h"

std::string MainManager::GenerateId() { return Ovrix::User().GenerateId(); }

void MainManager::GenerateId(std::string_view value) { Ovrix::User().GenerateId(value); }
