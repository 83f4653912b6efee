#include "worldmap/startup_steps.h"

#include "foundation/save_data.h"
#include "server/referrer.h"
#include "worldmap/general_controller.h"
#include "worldmap/title_scene.h"

namespace StartupSteps {

engine::Routine RegisterUser() { co_return; }

engine::Routine LoginUser() {
  SaveData::IsRegister(0);
  co_return;
}

engine::Routine SendReferrer() {
  Ovrix::Referrer().SendReferrerTypeUser(MainManager::GenerateId());
  co_return;
}

engine::Routine GetGeneral() {
  GeneralController::GetGeneral();
  while (!GeneralController::GeneralChecked) co_await engine::NextFrame();
}

std::vector<MainManagerBase::StepFactory> Steps(MainManager&) {
  // The title comes next: its picture rasterises on a worker while the gauge climbs.
  PrefetchTitleArt();
  return {
      [] { return RegisterUser(); },
      [] { return LoginUser(); },
      [] { return SendReferrer(); },
      [] { return GetGeneral(); },
  };
}

void Install() { MainManager::SetInitializeSteps(Steps); }

}  // namespace StartupSteps
