#include "foundation/save_failure_notice.h"

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/language.h"
#include "foundation/scene_building.h"

namespace {

using engine::Color;
using engine::GameObject;
using SceneBuilding::Label;
using SceneBuilding::UiObject;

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
  GameObject* canvas = SceneBuilding::OverlayCanvas("SaveFailureCanvas", transform(), kCanvasOrder);
  GameObject* root = GameObject::Create("SaveFailureDialog", &canvas->transform());
  engine::RectTransform::Of(*root)->Stretch();

  // The filter takes the presses meant for the screen underneath.
  GameObject* filter = GameObject::Create("Back Filter", &root->transform());
  engine::RectTransform::Of(*filter)->Stretch();
  filter->AddComponent<engine::Image>()->color({0.08f, 0.05f, 0.12f, 0.62f});

  GameObject* frame = UiObject("Frame", root->transform(), {0, 20}, {580, 380});
  auto* frameImage = frame->AddComponent<engine::Image>();
  frameImage->sprite(engine::Sprite::Load("ui/dialog_frame"));
  frameImage->type(engine::Image::Type::Sliced);
  frameImage->raycastTarget(false);

  GameObject* message = UiObject("Message", frame->transform(), {0, 50}, {500, 200});
  Label(*message, 32, Color::FromRGB(0x6B4A2E), Message(slot));

  GameObject* ok = UiObject("OK Button", frame->transform(), {0, -110}, {240, 88});
  auto* okImage = ok->AddComponent<engine::Image>();
  okImage->sprite(engine::Sprite::Load("ui/dialog_button_green"));
  okImage->type(engine::Image::Type::Sliced);
  GameObject* okText = GameObject::Create("Text", &ok->transform());
  engine::RectTransform::Of(*okText)->Stretch();
  Label(*okText, 34, Color::white(), ButtonText(slot));
  auto* button = ok->AddComponent<engine::Button>();
  button->targetGraphic(okImage);
  button->transition(engine::SelectableTransition::Scale);
  engine::Ref<GameObject> canvasRef(canvas);
  button->onClick.push_back([canvasRef] {
    if (GameObject* c = canvasRef.get()) engine::Destroy(c);
  });
  dialog = root;
}
