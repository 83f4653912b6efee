#pragma once
// The common opening and closing of a dialog: a dialog object with the direct children
// "Frame" and "Back Filter", each driven by an animation controller loaded by name. The
// opening plays whenever the dialog becomes active; a close plays the closing animations
// and deactivates the dialog half a second later (a third of a second when fast).

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class DialogOpenClose final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DialogOpenClose)

  static constexpr const char* FrameOpenAsset = "Animation/DialogFrameOpenAnimation";
  static constexpr const char* FilterOpenAsset = "Animation/DialogFilterOpenAnimation";
  static constexpr const char* FrameCloseAsset = "Animation/DialogFrameCloseAnimation";
  static constexpr const char* FilterCloseAsset = "Animation/DialogFilterCloseAnimation";
  // The dialog whose every opening also asks the host for an interstitial.
  static constexpr const char* PauseDialogName = "Pause Dialog (Hide)";

  engine::Ref<engine::GameObject> frame;
  engine::Ref<engine::GameObject> backFilter;
  engine::Ref<engine::Animator> frameAnim;
  engine::Ref<engine::Animator> backFilterAnim;
  std::shared_ptr<const engine::AnimatorController> dialogFrameOpenAnim;
  std::shared_ptr<const engine::AnimatorController> dialogFrameCloseAnim;
  std::shared_ptr<const engine::AnimatorController> dialogFilterOpenAnim;
  std::shared_ptr<const engine::AnimatorController> dialogFilterCloseAnim;
  float closeTimer = 1;
  bool closeFlg = false;
  bool tapedFlg = false;
  bool fast = false;

  void Open();
  void Close();
  void End();

  void OnEnable() override;
  void Update() override;
};
