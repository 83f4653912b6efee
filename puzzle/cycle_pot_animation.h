#pragma once
// The pots' two state machines. The shake machine sits on the pot and moves its parts:
// a slow sway at rest ("Shake Animation") and, when a full pot yields its reward, a hard
// shake out of which the reward's picture flies up in a burst of light and fades
// ("Shake Animation_Get"). The water machine sits on the water in the pot's mouth: a gentle
// simmer ("Water Animation") that boils hard while the "level" parameter is 3 (the get).
//
// Parts the shake machine keys, by child name of the pot: "Pot", "Plant", "Item", "Shine".

#include <memory>

#include "engine/anim/animator_controller.h"

namespace CyclePotAnimation {

// The reward picture's rest pose on the pot's front; the get starts and ends there.
inline constexpr float kItemRestY = -0.22f;
inline constexpr float kItemRestScale = 0.8f;
// The plant's rest height above the pot's centre.
inline constexpr float kPlantRestY = 0.62f;

// Seconds from the start of the get to its end (the reward gone from sight).
float GetLength();

// Built once and shared by every pot; null (logged) if it could not be built.
std::shared_ptr<const engine::AnimatorController> Shake();
std::shared_ptr<const engine::AnimatorController> Water();

}  // namespace CyclePotAnimation
