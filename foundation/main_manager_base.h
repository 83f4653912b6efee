#pragma once
// The start-up's skeleton: the single-manager rule, the step loop and the gauge's two
// numbers. The first manager to wake survives every scene change; a later one (the
// start-up scene loaded again) removes itself while waking.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

class MainManagerBase : public engine::Behaviour {
 public:
  // Each makes a new routine for one start-up step.
  using StepFactory = std::function<engine::Routine()>;

  static inline engine::Ref<MainManagerBase> _instance;

  // The gauge's target percentage (0..100).
  float nowMax = 0;
  // The percentage shown; moves towards nowMax and never passes it.
  float nowGaugePercent = 0;
  // The frame-rate display; set by the scene.
  engine::Ref<engine::GameObject> fps;
  // Every request sent while the steps run ends as a failed exchange once it has taken
  // this many seconds in all, so a server that trickles its answer cannot hold the player
  // on the loading screen; the step then goes on as after a refused request. 0: no limit.
  float stepRequestTimeLimit = 10.0f;

  // None when there are no steps at all.
  virtual std::optional<std::vector<StepFactory>> GetInitializeProcess() = 0;
  void Awake() override;
  void Start() override;
  virtual void OnInitializeProgress(int current, int max) = 0;
  virtual void OnInitializeCompleted() = 0;
  virtual void OnInitializeMainManagerInstance() = 0;

 protected:
  engine::Routine StartRoutine();
};
