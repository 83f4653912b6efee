#include "worldmap/title_manager.h"

#include <string>

#include "engine/core/log.h"
#include "foundation/debug_mode.h"
#include "foundation/escape_manager.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "foundation/sound_name.h"

void TitleManager::Start() {
  if (SaveData::OutProgress() <= 0) SaveData::OutProgress(1);

  if (EscapeManager* escape = EscapeManager::instance.get()) {
    // The handler looks the dialog up at each press, so a dialog replaced or destroyed
    // later is never reached through a stale pointer.
    engine::Ref<TitleManager> self(this);
    escape->escapeAction.push_back([self] {
      if (TitleManager* manager = self.get()) ToggleDialog(manager->GameEscapeDialog.get());
    });
  } else {
    engine::LogError("TitleManager: the scene has no EscapeManager; the back key does nothing on the title");
  }

  SoundManager::PlayBgm(SoundName::Bgm::BGM_StageSelect);

  if (engine::GameObject* debug = debugObject.get()) debug->SetActive(DebugModeOn());
}

void TitleManager::ToggleDialog(engine::GameObject* dialog) {
  if (dialog == nullptr) return;
  dialog->SetActive(!dialog->activeSelf());
}

void TitleManager::GameSceneDirectButton() { SceneChange::FadeInOut(ToString(SceneName::Game)); }

void TitleManager::MeTestButton() { SoundManager::PlayMe("ME_Test", 0.1f); }
