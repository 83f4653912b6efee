#include "foundation/exit_dialog_view.h"

#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/dialog_open_close.h"
#include "foundation/exit_dialog.h"
#include "foundation/scene_building.h"

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using SceneBuilding::UiObject;

namespace {

struct Texts {
  const char* title;
  const char* question;
  const char* quit;
  const char* cancel;
};

// Slot 0 is Chinese on this screen.
constexpr Texts kTexts[2] = {
    {"退出游戏", "确定要退出游戏吗？\n小猫们会等你回来哦！", "退出", "取消"},
    {"Quit Game", "Do you want to quit?\nThe cats will wait for you!", "Quit", "Cancel"},
};

engine::Image* SlicedImage(GameObject* go, const char* sprite) {
  auto* image = go->AddComponent<engine::Image>();
  image->sprite(engine::Sprite::Load(sprite));
  image->type(engine::Image::Type::Sliced);
  return image;
}

engine::Text* Label(GameObject* parent, const std::string& text, int size, Color color, Color outline) {
  GameObject* go = GameObject::Create("Text", &parent->transform());
  engine::RectTransform::Of(*go)->Stretch();
  engine::Text* label = SceneBuilding::Label(*go, size, color, text);
  if (outline.a > 0) {
    auto* o = go->AddComponent<engine::Outline>();
    o->effectColor = outline;
    o->effectDistance = {2, -2};
  }
  return label;
}

engine::Button* MakeButton(GameObject* go, engine::Image* image) {
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic(image);
  button->transition(engine::SelectableTransition::Scale);
  return button;
}

}  // namespace

GameObject* ExitDialogView::Create(engine::Transform* canvas) {
  const int slot = ExitDialog::languageSlot() != 0 ? 1 : 0;
  const Texts& t = kTexts[slot];

  GameObject* dialog = GameObject::Create("GameEscapeDialog", canvas);
  dialog->SetActive(false);
  engine::RectTransform::Of(*dialog)->Stretch();

  GameObject* filter = GameObject::Create("Back Filter", &dialog->transform());
  engine::RectTransform::Of(*filter)->Stretch();
  filter->AddComponent<engine::Image>()->color({0.08f, 0.05f, 0.12f, 0.62f});

  GameObject* frame = UiObject("Frame", dialog->transform(), {0, 20}, {580, 440});
  frame->AddComponent<engine::CanvasGroup>();
  SlicedImage(frame, "ui/dialog_frame");

  GameObject* ribbon = UiObject("Title Ribbon", frame->transform(), {0, 214}, {420, 100});
  SceneBuilding::Picture(*ribbon, "ui/dialog_ribbon");
  GameObject* ribbon_text = UiObject("Title", ribbon->transform(), {0, 8}, {320, 70});
  Label(ribbon_text, t.title, 40, Color::white(), Color::FromRGB(0xB8405F));

  GameObject* question = UiObject("Message", frame->transform(), {0, 46}, {500, 170});
  Label(question, t.question, 32, Color::FromRGB(0x6B4A2E), Color::clear());

  GameObject* quit = UiObject("Quit Button", frame->transform(), {-ExitDialog::SideNormalPosition, -130},
                              {ExitDialog::SideNormalSize, 88});
  engine::Image* quit_image = SlicedImage(quit, "ui/dialog_button_red");
  Label(quit, t.quit, 34, Color::white(), Color::FromRGB(0xA8332A));

  GameObject* cancel = UiObject("Cancel Button", frame->transform(), {ExitDialog::SideNormalPosition, -130},
                                {ExitDialog::SideNormalSize, 88});
  engine::Image* cancel_image = SlicedImage(cancel, "ui/dialog_button_green");
  Label(cancel, t.cancel, 34, Color::white(), Color::FromRGB(0x1D7D33));

  GameObject* link = UiObject("Link Button", frame->transform(), {0, -130}, {130, 88});
  engine::Image* link_image = SlicedImage(link, "ui/dialog_button_orange");
  engine::Text* link_text = Label(link, "", 26, Color::white(), Color::FromRGB(0xB8741A));
  link->SetActive(false);

  auto* exit = dialog->AddComponent<ExitDialog>();
  exit->buttonText = link_text;
  exit->urlButton = link;
  exit->leftButton = quit_image;
  exit->rightButton = cancel_image;
  auto* open_close = dialog->AddComponent<DialogOpenClose>();

  engine::Ref<ExitDialog> exit_ref(exit);
  engine::Ref<DialogOpenClose> open_close_ref(open_close);
  MakeButton(quit, quit_image)->onClick.push_back([exit_ref] {
    if (ExitDialog* e = exit_ref.get()) e->GameEscape();
  });
  MakeButton(cancel, cancel_image)->onClick.push_back([open_close_ref] {
    if (DialogOpenClose* d = open_close_ref.get()) d->Close();
  });
  MakeButton(link, link_image)->onClick.push_back([exit_ref] {
    if (ExitDialog* e = exit_ref.get()) e->UrlButtonOpen();
  });
  return dialog;
}

void ExitDialogView::Toggle(GameObject* dialog) {
  if (dialog == nullptr) return;
  dialog->SetActive(!dialog->activeSelf());
}
