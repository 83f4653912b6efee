#pragma once
// The start-up manager: the loading gauge's drawing and the shared loading overlay that
// survives scene changes with it. Its steps call the server client and the world map, which
// build on this library, so whoever composes the game hands them in (SetInitializeSteps).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/main_manager_base.h"

class MainManager final : public MainManagerBase {
 public:
  ENGINE_TYPE_NAME(MainManager)

  // The surviving manager, for other features.
  static inline engine::Ref<MainManager> Instance;

  // The shared loading overlay; set by the scene.
  engine::Ref<engine::GameObject> loadingObject;
  // True once the gauge has reached 100; it then stops for good.
  bool gaugeChecked = false;
  engine::Ref<engine::Text> _progressText;
  engine::Ref<engine::Image> _progressGaugeImage;

  // The server user id. It holds no copy: every read goes to the store.
  static constexpr std::string_view GenerateIdKey = "Ovrix.User.GenerateId.Key";
  static std::string GenerateId();
  static void GenerateId(std::string_view value);

  // Makes the start-up's steps, in order, for the manager that runs them. Without a source
  // the manager has no steps and goes straight to the title.
  using StepsSource = std::function<std::vector<StepFactory>(MainManager&)>;
  static void SetInitializeSteps(StepsSource source);

  std::optional<std::vector<StepFactory>> GetInitializeProcess() override;
  void OnInitializeProgress(int current, int max) override;
  void OnInitializeCompleted() override;
  void OnInitializeMainManagerInstance() override;

  // Moves the gauge a step; once per frame.
  void GaugeCheck();
  void Update() override { GaugeCheck(); }

 private:
  void InitializeAdvertisement();
};
