#include "worldmap/title_scene_placeholder.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog_view.h"
#include "foundation/localization.h"
#include "foundation/scene_building.h"
#include "worldmap/title_manager.h"

namespace TitleScenePlaceholder {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using SceneBuilding::Label;
using SceneBuilding::Picture;
using SceneBuilding::Ui;

void Build() {
  Transform* rt = SceneBuilding::CanvasScene(Color::FromRGB(0xFFD9A8), "ui/loading_background");

  GameObject* title = Ui("Title", rt, {700, 200}, {0, 330});
  Label(*title, "Purrvale", 150, Color::FromRGB(0xFF8A3D));
  auto* outline = title->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x4A2716);
  outline->effectDistance = {7, -7};
  auto* shadow = title->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0.29f, 0.15f, 0.09f, 0.35f);
  shadow->effectDistance = {0, -14};

  GameObject* subtitle = Ui("Subtitle", rt, {660, 70}, {0, 195});
  Label(*subtitle, "", 42, Color::FromRGB(0x6B3E26));
  auto* loc = subtitle->AddComponent<LocalizationUGUI>();
  loc->key = "title_subtitle";

  GameObject* cat = Ui("Cat", rt, {520, 520}, {0, -150});
  Picture(*cat, "ui/loading_cat");

  // The exit dialog lies over the whole screen; the title's manager lets the back key open
  // and close it, through the scene's back-key dispatcher.
  GameObject* exit_dialog = ExitDialogView::Create(rt);
  GameObject* manager = GameObject::Create("TitleManager");
  manager->AddComponent<EscapeManager>();
  manager->AddComponent<TitleManager>()->GameEscapeDialog = exit_dialog;
}

}  // namespace TitleScenePlaceholder
