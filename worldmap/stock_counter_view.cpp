#include "worldmap/stock_counter_view.h"

#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "foundation/scene_building.h"

namespace StockCounterView {

using engine::Color;
using engine::GameObject;
using SceneBuilding::Label;
using SceneBuilding::Ui;

Parts Build(const std::string& name, engine::Transform& parent, engine::Vector2 pos, const std::string& icon,
            engine::Vector2 iconSize) {
  Parts p;
  p.root = Ui(name, &parent, {230, 76}, pos);
  GameObject* panel = Ui("Panel", &p.root->transform(), {200, 62}, {10, 0});
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->sprite(engine::Sprite::Load("map/counter_panel"));
  panelImage->type(engine::Image::Type::Sliced);
  panelImage->raycastTarget(false);

  GameObject* rest = Ui("RestTime", &p.root->transform(), {110, 50}, {14, 2});
  p.rest = Label(*rest, "", 30, Color::FromRGB(0x6b3e26));

  GameObject* iconObj = Ui("Icon", &p.root->transform(), iconSize, {-86, 2});
  SceneBuilding::Picture(*iconObj, icon);
  GameObject* count = Ui("Count", &iconObj->transform(), {70, 50}, {0, 2});
  p.count = Label(*count, "", 34, Color::white());
  auto* outline = count->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x5a2a0a);
  outline->effectDistance = {3, -3};

  GameObject* plus = Ui("PlusButton", &p.root->transform(), {56, 56}, {96, 2});
  auto* plusImage = plus->AddComponent<engine::Image>();
  plusImage->sprite(engine::Sprite::Load("map/plus_button"));
  p.plus = plus->AddComponent<engine::Button>();
  p.plus->targetGraphic(plusImage);
  return p;
}

}  // namespace StockCounterView
