#include "foundation/exit_dialog_view.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/exit_dialog.h"

using engine::Color;
using engine::GameObject;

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

}  // namespace

GameObject* ExitDialogView::Create(engine::Transform* canvas) {
  const int slot = ExitDialog::languageSlot() != 0 ? 1 : 0;
  const Texts& t = kTexts[slot];
  const float buttonY = -130;

  SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "GameEscapeDialog",
               .size = {580, 440},
               .pos = {0, 20},
               .title = {.text = t.title},
               .buttons = {{.name = "Quit Button",
                            .sprite = "ui/dialog_button_red",
                            .label = {.text = t.quit},
                            .size = {ExitDialog::SideNormalSize, 88},
                            .pos = {-ExitDialog::SideNormalPosition, buttonY},
                            .outline = {Color::FromRGB(0xA8332A), 2}},
                           {.name = "Cancel Button",
                            .sprite = "ui/dialog_button_green",
                            .label = {.text = t.cancel},
                            .size = {ExitDialog::SideNormalSize, 88},
                            .pos = {ExitDialog::SideNormalPosition, buttonY},
                            .closes = true},
                           {.name = "Link Button",
                            .sprite = "ui/dialog_button_orange",
                            .size = {130, 88},
                            .pos = {0, buttonY},
                            .outline = {Color::FromRGB(0xB8741A), 2},
                            .fontSize = 26}}});

  SceneBuilding::UiText("Message", d.content, t.question, {500, 170}, {0, 46}, 32, Color::FromRGB(0x6B4A2E));

  engine::Button* quit = d.button("Quit Button");
  engine::Button* cancel = d.button("Cancel Button");
  engine::Button* link = d.button("Link Button");
  link->gameObject().SetActive(false);

  auto* exit = d.root->AddComponent<ExitDialog>();
  exit->buttonText = link->transform().Find("Label")->gameObject().GetComponent<engine::Text>();
  exit->urlButton = &link->gameObject();
  exit->leftButton = quit->GetComponent<engine::Image>();
  exit->rightButton = cancel->GetComponent<engine::Image>();

  engine::Ref<ExitDialog> exit_ref(exit);
  quit->onClick.push_back([exit_ref] {
    if (ExitDialog* e = exit_ref.get()) e->GameEscape();
  });
  link->onClick.push_back([exit_ref] {
    if (ExitDialog* e = exit_ref.get()) e->UrlButtonOpen();
  });
  return d.root;
}

void ExitDialogView::Toggle(GameObject* dialog) {
  if (dialog == nullptr) return;
  dialog->SetActive(!dialog->activeSelf());
}
