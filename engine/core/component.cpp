#include "engine/core/component.h"

#include "engine/core/app.h"

namespace engine {

Transform& Component::transform() const { return game_object_->transform(); }
const std::string& Component::tag() const { return game_object_->tag(); }
bool Component::CompareTag(std::string_view t) const { return game_object_->CompareTag(t); }

Behaviour::~Behaviour() = default;

void Behaviour::enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (App* app = App::TryCurrent()) app->OnEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && game_object_ != nullptr && game_object_->activeInHierarchy();
}

Coroutine Behaviour::StartCoroutine(Routine routine, std::string name) {
  return App::Current().StartRoutine(*this, std::move(routine), std::move(name));
}

void Behaviour::StopCoroutine(Coroutine c) { App::Current().StopRoutine(c); }

void Behaviour::StopAllCoroutines() { App::Current().StopRoutines(*this); }

namespace {
Routine InvokeAfter(std::function<void()> fn, float delay) {
  co_await WaitForSeconds(delay);
  fn();
}
}  // namespace

void Behaviour::Invoke(std::function<void()> fn, float delay) {
  StartCoroutine(InvokeAfter(std::move(fn), delay));
}

}  // namespace engine
