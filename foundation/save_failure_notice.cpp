#include "foundation/save_failure_notice.h"

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "foundation/language.h"
#include "foundation/scene_building.h"

namespace {

using engine::Color;
using engine::GameObject;

// Above the loading overlay and the scene-change cover: nothing may hide it.
constexpr int kCanvasOrder = 30000;

constexpr const char* kMessages[2] = {
    "无法保存游戏数据。\n本次游戏的进度将不会被保留。",
    "Your progress cannot be saved.\nNothing from this session will be kept.",
};
constexpr const char* kButtons[2] = {"好的", "OK"};

int Slot() { return Language::NowLanguage == Language::LANGUAGE::Japanese ? 0 : 1; }

}  // namespace

const char* SaveFailureNotice::Message(int slot) { return kMessages[slot == 0 ? 0 : 1]; }
const char* SaveFailureNotice::ButtonText(int slot) { return kButtons[slot == 0 ? 0 : 1]; }

void SaveFailureNotice::Update() {
  if (Shown || !engine::Prefs::WriteFailed()) return;
  Shown = true;
  engine::LogWarning("SaveFailureNotice: the save cannot be written; the player is told once");
  Show();
}

void SaveFailureNotice::Show() {
  const int slot = Slot();
  GameObject* canvas = SceneBuilding::OverlayCanvas("SaveFailureCanvas", &transform(), kCanvasOrder);
  GameObject* root = SceneBuilding::UiStretched("SaveFailureDialog", &canvas->transform());

  // The filter takes the presses meant for the screen underneath.
  GameObject* filter = SceneBuilding::UiStretched("Back Filter", &root->transform());
  filter->AddComponent<engine::Image>()->color({0.08f, 0.05f, 0.12f, 0.62f});

  engine::Image* frame =
      SceneBuilding::UiImage("Frame", &root->transform(), "ui/dialog_frame", {580, 380}, {0, 20}, true);
  engine::Transform* inFrame = &frame->gameObject().transform();
  SceneBuilding::UiText("Message", inFrame, Message(slot), {500, 200}, {0, 50}, 32, Color::FromRGB(0x6B4A2E));

  engine::Ref<GameObject> canvasRef(canvas);
  SceneBuilding::UiButton("OK Button", inFrame, "ui/dialog_button_green", ButtonText(slot), {240, 88}, {0, -110},
                          {Color::FromRGB(0x1D7D33), 2}, 34, [canvasRef] {
                            if (GameObject* c = canvasRef.get()) engine::Destroy(c);
                          });
  dialog = root;
}
