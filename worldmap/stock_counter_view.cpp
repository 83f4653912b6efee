#include "worldmap/stock_counter_view.h"

#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "foundation/scene_building.h"

namespace StockCounterView {

using engine::Color;
using SceneBuilding::Ui;
using SceneBuilding::UiImage;
using SceneBuilding::UiText;

Parts Build(const std::string& name, engine::Transform& parent, engine::Vector2 pos, const std::string& icon,
            engine::Vector2 iconSize) {
  Parts p;
  p.root = Ui(name, &parent, {230, 76}, pos);
  engine::Transform* root = &p.root->transform();
  UiImage("Panel", root, "map/counter_panel", {200, 62}, {10, 0}, true);
  p.rest = UiText("RestTime", root, "", {110, 50}, {14, 2}, 30, Color::FromRGB(0x6b3e26));
  engine::Image* iconImage = UiImage("Icon", root, icon, iconSize, {-86, 2});
  p.count = UiText("Count", &iconImage->transform(), "", {70, 50}, {0, 2}, 34, Color::white(),
                   {Color::FromRGB(0x5a2a0a), 3});
  engine::Image* plus = UiImage("PlusButton", root, "map/plus_button", {56, 56}, {96, 2});
  plus->raycastTarget(true);
  p.plus = plus->gameObject().AddComponent<engine::Button>();
  p.plus->targetGraphic(plus);
  return p;
}

}  // namespace StockCounterView
