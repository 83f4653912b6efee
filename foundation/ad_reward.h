#pragma once
// The rewarded-video offer used by the boost retry and the login bonus: the reward is
// granted at once. The shared instance exists from its first use, so its callers never
// reach an empty one.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"

class AdReward final {
 public:
  static AdReward* Instance;

  bool showStart = false;
  bool adLoaded = false;
  bool adFailed = false;
  bool adClosed = false;
  bool adRewarded = false;
  std::function<void()> adRewardAction;
  bool loadStarted = false;
  float loadEndTimer = 15;

  void RewardStart(std::function<void()> rewardAction);
  void RewardActionCheck();
  void Show();
  void Register() { Instance = this; }
};

// Interstitials go through AndroidAgent; this class is kept for its shape and does nothing.
class AdInterstitial final {
 public:
  static AdInterstitial* Instance;

  bool adReady = false;
  bool adLoaded = false;
  bool adFailed = false;
  bool adClosed = false;
  std::function<void()> adClosedAction;
  bool loadStarted = false;
  float loadEndTimer = 10;

  void Load() {}
  void Show() {}
  void Show(std::function<void()> /*closedAction*/) {}
  void Register() { Instance = this; }
};

// A loading image that turns in steps of `angle` degrees every 0.05 s of real time, so it
// keeps turning while the game's time is paused.
class AdLoadingEffect final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(AdLoadingEffect)

  engine::Ref<engine::GameObject> loadingImage;
  float rotateTimer = 0;
  float angle = 30;

  void OnValidate();
  void Update() override;
};
