#include "worldmap/stock_counter_view.h"

#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "foundation/scene_building.h"

namespace StockCounterView {

using engine::Color;
using engine::GameObject;
using SceneBuilding::Label;
using SceneBuilding::UiObject;

Parts Build(const std::string& name, engine::Transform& parent, engine::Vector2 pos, const std::string& icon,
            engine::Vector2 iconSize) {
  Parts p;
  p.root = UiObject(name, parent, pos, {230, 76});
  GameObject* panel = UiObject("Panel", p.root->transform(), {10, 0}, {200, 62});
  auto* panelImage = panel->AddComponent<engine::Image>();
  panelImage->sprite(engine::Sprite::Load("map/counter_panel"));
  panelImage->type(engine::Image::Type::Sliced);
  panelImage->raycastTarget(false);

  GameObject* rest = UiObject("RestTime", p.root->transform(), {14, 2}, {110, 50});
  p.rest = Label(*rest, 30, Color::FromRGB(0x6b3e26));

  GameObject* iconObj = UiObject("Icon", p.root->transform(), {-86, 2}, iconSize);
  SceneBuilding::Picture(*iconObj, icon);
  GameObject* count = UiObject("Count", iconObj->transform(), {0, 2}, {70, 50});
  p.count = Label(*count, 34, Color::white());
  auto* outline = count->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x5a2a0a);
  outline->effectDistance = {3, -3};

  GameObject* plus = UiObject("PlusButton", p.root->transform(), {96, 2}, {56, 56});
  auto* plusImage = plus->AddComponent<engine::Image>();
  plusImage->sprite(engine::Sprite::Load("map/plus_button"));
  p.plus = plus->AddComponent<engine::Button>();
  p.plus->targetGraphic(plusImage);
  return p;
}

}  // namespace StockCounterView
