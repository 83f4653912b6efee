// The cats at the launcher and the landing wobble. Each cat's state machine moves on the
// value of its "Motion" parameter; the value is chosen from the state the cat is in and
// the motion wanted, so a motion the machine has no way to reach writes the old value again.

#include <array>
#include <optional>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "puzzle/board_grid.h"
#include "puzzle/cat_animation.h"
#include "puzzle/game_controller.h"

namespace {

constexpr std::array<std::string_view, 4> kCat1States = {CatAnimation::kCat1Normal, CatAnimation::kCat1Aim,
                                                         CatAnimation::kCat1Throw, CatAnimation::kCat1Finish};
constexpr std::array<std::string_view, 2> kCat2States = {CatAnimation::kCat2Normal, CatAnimation::kCat2Shuffle};

// Codes by [current state][wanted motion]; 0 where the machine has no transition.
constexpr int kCat1Codes[4][4] = {
    {0, 1, 6, 7},  // from rest
    {4, 0, 2, 0},  // from aiming
    {3, 5, 0, 0},  // from throwing
    {0, 0, 0, 0},  // the cheer runs to the end of the play
};
constexpr int kCat2Codes[2][2] = {{0, 1}, {2, 0}};

template <size_t N>
std::optional<size_t> StateOf(const engine::Animator& a, const std::array<std::string_view, N>& states) {
  const engine::AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  for (size_t i = 0; i < N; ++i) {
    if (info.IsName(states[i])) return i;
  }
  return std::nullopt;
}

bool InState(const engine::Animator* a, std::string_view state) {
  return a != nullptr && a->GetCurrentAnimatorStateInfo(0).IsName(state);
}

bool PlayedThrough(const engine::Animator* a) {
  return a != nullptr && a->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1;
}

}  // namespace

void GameController::Cat1MotionSet(Cat1Motion motion) {
  engine::Animator* a = cat1MotionAnimator.get();
  if (a == nullptr) return;
  const auto wanted = static_cast<size_t>(motion);
  const std::optional<size_t> now = StateOf(*a, kCat1States);
  if (now == wanted) return;
  if (now.has_value()) {
    if (const int code = kCat1Codes[*now][wanted]; code != 0) cat1MotionNumber = code;
  }
  a->SetInteger("Motion", cat1MotionNumber);
  nowCat1Motion = motion;
}

void GameController::Cat2MotionSet(Cat2Motion motion) {
  engine::Animator* a = cat2MotionAnimator.get();
  if (a == nullptr) return;
  const auto wanted = static_cast<size_t>(motion);
  const std::optional<size_t> now = StateOf(*a, kCat2States);
  if (now == wanted) return;
  if (now.has_value()) {
    if (const int code = kCat2Codes[*now][wanted]; code != 0) cat2MotionNumber = code;
  }
  a->SetInteger("Motion", cat2MotionNumber);
  nowCat2Motion = motion;
}

void GameController::Cat1AnimatorCheck() {
  const engine::Animator* a = cat1MotionAnimator.get();
  if (a == nullptr) return;
  const bool aiming = InState(a, CatAnimation::kCat1Aim);
  // A throw asked for from rest passes through the aim; finish it once the aim is reached.
  if (cat1MotionNumber == 6 && aiming) Cat1MotionSet(Cat1Motion::Throw);
  if (cat1MotionNumber == 1 && aiming && (!tapFlg || ClearFlg || GameOverFlg)) Cat1MotionSet(Cat1Motion::Normal);
  if (InState(a, CatAnimation::kCat1Throw) && PlayedThrough(a)) Cat1MotionSet(Cat1Motion::Normal);
}

void GameController::Cat2AnimatorCheck() {
  const engine::Animator* a = cat2MotionAnimator.get();
  if (InState(a, CatAnimation::kCat2Shuffle) && PlayedThrough(a)) Cat2MotionSet(Cat2Motion::Normal);
}

void GameController::AnimationSet(int x, int y) {
  auto wobble = [](Bubble& b) {
    engine::Animator* a = b.animator.get();
    if (a == nullptr) return;
    a->enabled(true);
    a->Play(a->GetCurrentAnimatorStateInfo(0).fullPathHash, 0, 0);
  };
  Bubble* landed = CellAt(x, y);
  if (landed == nullptr || landed->noneFlg) return;
  wobble(*landed);
  for (const BoardSlot& n : BoardGrid::Neighbours(x, y, mapSizeX, static_cast<int>(bubbleList.size()))) {
    Bubble* b = CellAt(n.x, n.y);
    if (b == nullptr || b->noneFlg) continue;
    // The rotating board's hub holds the board; it never wobbles.
    if (b->bubbleType == Bubble::BubbleType::Rotate || b == rotateParentBubble.get()) continue;
    wobble(*b);
  }
}
