#include "foundation/main_manager.h"

#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "foundation/language.h"
#include "foundation/save_data.h"
#include "server/referrer.h"
#include "worldmap/general_controller.h"

std::optional<std::vector<MainManagerBase::StepFactory>> MainManager::GetInitializeProcess() {
  return std::vector<StepFactory>{
      [this] { return RegisterUser(); },
      [this] { return LoginUser(); },
      [this] { return SendReferrer(); },
      [this] { return GetGeneral(); },
  };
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

engine::Routine MainManager::RegisterUser() { co_return; }

engine::Routine MainManager::LoginUser() {
  SaveData::IsRegister(0);
  co_return;
}

engine::Routine MainManager::SendReferrer() {
  Ovrix::Referrer().SendReferrerTypeUser(GenerateId());
  co_return;
}

engine::Routine MainManager::GetGeneral() {
  GeneralController::GetGeneral();
  while (!GeneralController::GeneralChecked) co_await engine::NextFrame();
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
