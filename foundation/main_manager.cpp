#include "foundation/main_manager.h"

#include <cmath>
#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "foundation/language.h"

namespace {

MainManager::StepsSource& Steps() {
  static MainManager::StepsSource source;
  return source;
}

}  // namespace

void MainManager::SetInitializeSteps(StepsSource source) { Steps() = std::move(source); }

std::optional<std::vector<MainManagerBase::StepFactory>> MainManager::GetInitializeProcess() {
  if (!Steps()) return std::nullopt;
  std::vector<StepFactory> steps = Steps()(*this);
  // An empty list would make the gauge's step target 0/0.
  if (steps.empty()) return std::nullopt;
  return steps;
}

void MainManager::OnInitializeProgress(int current, int max) {
  nowMax = static_cast<float>(current) / static_cast<float>(max) * 100.0f;
}

void MainManager::OnInitializeCompleted() {
  if (engine::Text* t = _progressText.get()) t->text("100%");
}

void MainManager::OnInitializeMainManagerInstance() {
  Instance = this;
  if (!loadingObject) engine::LogError("loadingObject : null");
  Language::SetLanguage();
  InitializeAdvertisement();
}

void MainManager::InitializeAdvertisement() {
  // The desktop build carries no advertisement SDK of its own (the host bridge is set up by
  // AndroidAgent), so there is nothing to start here. An SDK wired in later must be called
  // inside a guard that swallows its failures: nothing waits on it.
}

void MainManager::GaugeCheck() {
  if (gaugeChecked) return;
  const float g = nowGaugePercent;
  const float t = nowMax;
  const float next = g + (std::fabs(std::fabs(t) - std::fabs(g)) / 10.0f + 1.0f);
  nowGaugePercent = std::fmin(t, next);
  if (nowGaugePercent >= 100.0f) gaugeChecked = true;
  if (engine::Text* text = _progressText.get()) {
    text->text(std::to_string(static_cast<int>(nowGaugePercent)) + "%");
  }
  if (engine::Image* image = _progressGaugeImage.get()) image->fillAmount(nowGaugePercent / 100.0f);
}
