#pragma once
// The start-up's own steps, in the order "Main" runs them: the user's registration and login,
// the referrer report and the server's general settings. They call the server client and the
// world map's settings fetch, so they live here and are handed to MainManager from above.

#include <vector>

#include "engine/core/routine.h"
#include "foundation/main_manager.h"

namespace StartupSteps {

engine::Routine RegisterUser();
engine::Routine LoginUser();
engine::Routine SendReferrer();
engine::Routine GetGeneral();

// The steps for one run of the start-up.
std::vector<MainManagerBase::StepFactory> Steps(MainManager& manager);
// Makes these the steps MainManager runs.
void Install();

}  // namespace StartupSteps
