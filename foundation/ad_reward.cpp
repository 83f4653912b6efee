#include "foundation/ad_reward.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {
AdReward shared_reward;
}  // namespace

AdReward* AdReward::Instance = &shared_reward;
AdInterstitial* AdInterstitial::Instance = nullptr;

void AdReward::RewardStart(std::function<void()> rewardAction) {
  showStart = true;
  adRewardAction = std::move(rewardAction);
  RewardActionCheck();
}

void AdReward::RewardActionCheck() {
  if (!adRewardAction) return;
  std::function<void()> action = std::move(adRewardAction);
  adRewardAction = nullptr;
  action();
}

void AdReward::Show() { adRewarded = true; }

void AdLoadingEffect::OnValidate() {
  if (!loadingImage) loadingImage = &gameObject();
}

void AdLoadingEffect::Update() {
  rotateTimer -= engine::Time::unscaledDeltaTime();
  if (rotateTimer >= 0) return;
  rotateTimer = 0.05f;
  if (engine::GameObject* image = loadingImage.get()) {
    engine::Transform& t = image->transform();
    engine::Vector3 e = t.localEulerAngles();
    e.z += angle;
    t.localEulerAngles(e);
  }
}
