#pragma once
// The two cats at the launcher and the cells' landing wobble: their state machines, the
// clips that move the cats' parts, and the rigs (tail, body, paw, head) the clips move.
// The state names and the codes of the "Motion" parameter are what GameController writes
// (game_controller_cat.cpp); each cat is one object whose children are its parts.

#include <memory>
#include <string_view>

#include "engine/anim/animator_controller.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace CatAnimation {

// First cat: "Cat 1 Nomal Animation", "Cat 1 Aim Animation", "Cat 1 Throw Animation",
// "Cat 1 Finish Animation"; Motion 1 or 6 rest -> aim, 7 rest -> finish, 2 aim -> throw,
// 4 aim -> rest, 3 throw -> rest, 5 throw -> aim. The throw plays once.
inline constexpr std::string_view kCat1Normal = "Cat 1 Nomal Animation";
inline constexpr std::string_view kCat1Aim = "Cat 1 Aim Animation";
inline constexpr std::string_view kCat1Throw = "Cat 1 Throw Animation";
inline constexpr std::string_view kCat1Finish = "Cat 1 Finish Animation";
// Second cat: "Cat 2 Nomal Animation", "Cat 2 Shuffle Animation"; Motion 1 rest -> shuffle,
// 2 shuffle -> rest. The shuffle plays once.
inline constexpr std::string_view kCat2Normal = "Cat 2 Nomal Animation";
inline constexpr std::string_view kCat2Shuffle = "Cat 2 Shuffle Animation";
// The cell's one state: a squash and bounce of its "Picture" child, played once.
inline constexpr std::string_view kWobble = "Bubble Wobble";

std::shared_ptr<const engine::AnimatorController> Cat1Controller();
std::shared_ptr<const engine::AnimatorController> Cat2Controller();
std::shared_ptr<const engine::AnimatorController> WobbleController();
// The idle hint's highlight: a slow pulse of scale, looping.
std::shared_ptr<const engine::AnimatorController> HintPulseController();

// Builds a cat's parts under a new object at `local` (world space when parent is null),
// drawn from `sortingOrder` up. `shooter` picks the orange shooter (tail right, paw toward
// the launcher on the right) or the grey helper (mirrored).
engine::GameObject* BuildCat(const char* name, engine::Transform* parent, bool shooter, float x, float y,
                             float scale, int sortingOrder);

}  // namespace CatAnimation
