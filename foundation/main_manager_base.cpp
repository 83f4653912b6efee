#include "foundation/main_manager_base.h"

#include "foundation/debug_mode.h"
#include "foundation/scene_change.h"
#include "foundation/scene_loader.h"

void MainManagerBase::Awake() {
  MainManagerBase* first = _instance.get();
  if (first != nullptr && first != this) {
    // Inactive before it starts, so its start routine never runs.
    gameObject().SetActive(false);
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
  engine::DontDestroyOnLoad(&gameObject());
  OnInitializeMainManagerInstance();
}

void MainManagerBase::Start() { StartCoroutine(StartRoutine()); }

engine::Routine MainManagerBase::StartRoutine() {
  if (engine::GameObject* display = fps.get()) display->SetActive(DebugModeOn());

  std::optional<std::vector<StepFactory>> steps = GetInitializeProcess();
  if (!steps) {
    OnInitializeProgress(1, 1);
    OnInitializeCompleted();
  } else {
    const int max = static_cast<int>(steps->size());
    for (int i = 0; i < max; ++i) {
      OnInitializeProgress(i, max);
      const StepFactory& factory = (*steps)[static_cast<std::size_t>(i)];
      if (factory) co_await factory();
    }
    OnInitializeProgress(max, max);
    OnInitializeCompleted();
  }

  while (nowGaugePercent < 100) co_await engine::NextFrame();
  co_await engine::WaitForSeconds(0.1f);
  SceneLoader::ChangeScene(1, SceneChange::CreateSceneChangeFadeCanvasGroup());
}
