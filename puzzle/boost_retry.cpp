#include "puzzle/boost_retry.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "foundation/ad_reward.h"
#include "puzzle/game_controller.h"
#include "puzzle/item_button_anim.h"

void BoostRetry::VideoShow() {
  engine::Ref<BoostRetry> self(this);
  AdReward::Instance->RewardStart([self] {
    if (BoostRetry* b = self.get()) b->GetItem();
  });
}

void BoostRetry::GetItem() { videoShown = true; }

void BoostRetry::Update() {
  if (!videoShown) return;
  videoShown = false;
  if (GameController* gc = gameController.get()) gc->BoostRetryConfirm();
}

void ItemButtonAnim::Play() {
  playing = true;
  time = 0;
}

void ItemButtonAnim::Stop() {
  playing = false;
  transform().localScale({size, size, 1});
}

void ItemButtonAnim::Update() {
  if (!playing) return;
  time += engine::Time::unscaledDeltaTime();
  const float s = size * (1 + 0.08f * std::sin(time * 8));
  transform().localScale({s, s, 1});
}
