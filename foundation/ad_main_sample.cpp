#include "foundation/ad_main_sample.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/transform.h"

void AdMainSample::Update() {
  if (_update) {
    try {
      _update();
    } catch (const std::exception& e) {
      engine::LogError(std::string("AdMainSample: the update action failed: ") + e.what());
    }
  }
  // Without a log the message waits rather than being dropped.
  engine::Text* log = _log.get();
  if (_temp.empty() || log == nullptr) return;
  log->text(_temp + "\n" + log->text());
  _temp.clear();
}

void AdMainSample::Loading() {
  if (engine::Image* image = _image.get()) image->transform().Rotate(engine::Vector3{0, 0, 2});
}

void AdMainSample::SwitchActive(engine::GameObject* g) {
  if (g != nullptr) g->SetActive(!g->activeSelf());
}
