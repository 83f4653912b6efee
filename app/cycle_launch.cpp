#include "app/cycle_launch.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "foundation/ticket_stock.h"
#include "puzzle/game_controller.h"

bool CycleLaunch::Start() {
  // The flags are the play scene's too: its cycle retry pays the next game the same way.
  CyclePaymentFlags::Decide();
  if (!CyclePaymentFlags::Pay()) {
    engine::LogError("--cycle: neither a ticket nor two lives to pay a cycle game; the title stays");
    return false;
  }
  SoundManager::PlaySe(SoundName::Se::SE_TicketUse);
  GameController::StageNumber = 1;
  GameController::CycleMode = true;
  engine::LogInfo("CycleMode");
  SceneChange::FadeInOut(ToString(SceneName::Game));
  return true;
}

bool CycleLaunch::Step() {
  if (asked_) return true;
  // A change asked for while another runs would be dropped.
  if (engine::SceneManager::GetActiveScene().name != ToString(SceneName::Title) || SceneLoader::IsActive()) return false;
  asked_ = true;
  Start();
  return true;
}
