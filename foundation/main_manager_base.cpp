#include "foundation/main_manager_base.h"

#include <cmath>

#include "engine/net/web_request.h"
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

namespace {

// Gives the requests sent during the steps a total time limit, and puts the client's own
// limit back when the steps are over (or the routine dies with its object).
class StepRequestLimit final {
 public:
  explicit StepRequestLimit(float seconds)
      : settings_(engine::HttpClient::Default().settings()), previous_(settings_.totalTimeoutMs) {
    if (seconds > 0) settings_.totalTimeoutMs = std::lround(seconds * 1000.0f);
  }
  ~StepRequestLimit() { settings_.totalTimeoutMs = previous_; }
  StepRequestLimit(const StepRequestLimit&) = delete;
  StepRequestLimit& operator=(const StepRequestLimit&) = delete;

 private:
  engine::HttpSettings& settings_;
  long previous_;
};

}  // namespace

engine::Routine MainManagerBase::StartRoutine() {
  if (engine::GameObject* display = fps.get()) display->SetActive(DebugModeOn());

  std::optional<std::vector<StepFactory>> steps = GetInitializeProcess();
  if (!steps) {
    OnInitializeProgress(1, 1);
    OnInitializeCompleted();
  } else {
    const int max = static_cast<int>(steps->size());
    {
      StepRequestLimit limit(stepRequestTimeLimit);
      for (int i = 0; i < max; ++i) {
        OnInitializeProgress(i, max);
        const StepFactory& factory = (*steps)[static_cast<std::size_t>(i)];
        if (factory) co_await factory();
      }
    }
    OnInitializeProgress(max, max);
    OnInitializeCompleted();
  }

  while (nowGaugePercent < 100) co_await engine::NextFrame();
  co_await engine::WaitForSeconds(0.1f);
  SceneLoader::ChangeScene(1, SceneChange::CreateSceneChangeFadeCanvasGroup());
}
