#include "worldmap/diamond_text_set.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"

void DiamondTextSet::OnEnable() {
  if (!uILabel) uILabel = gameObject().GetComponent<engine::Text>();
  const int count = SaveData::Diamond();
  if (engine::Text* label = uILabel.get()) label->text(std::to_string(count));
  nowDiamon = static_cast<float>(count);
}

void DiamondTextSet::Update() {
  engine::Text* label = uILabel.get();
  if (label == nullptr) return;
  const float target = static_cast<float>(SaveData::Diamond());
  auto step = [&] { return std::fabs(std::fabs(target) - std::fabs(nowDiamon)) / 10 + 1; };
  if (nowDiamon < target) nowDiamon = std::fmin(nowDiamon + step(), target);
  if (nowDiamon > target) nowDiamon = std::fmax(nowDiamon - step(), target);
  label->text(std::to_string(static_cast<int>(nowDiamon)));
}

void DiamondSet::Start() {
  if (engine::Text* label = diamondNumText.get()) label->text(std::to_string(SaveData::Diamond()));
}

DiamondTextSet* BuildDiamondSet(engine::Transform& parent, engine::Vector2 pos, std::function<void()> onPlus) {
  using engine::Color;
  engine::GameObject* root = SceneBuilding::Ui("DiamondSet", &parent, {230, 76}, pos);
  engine::Transform* t = &root->transform();
  SceneBuilding::UiImage("Panel", t, "map/counter_panel", {200, 62}, {10, 0}, true);
  SceneBuilding::UiImage("Icon", t, "map/diamond", {78, 78}, {-86, 2});
  engine::Text* count = SceneBuilding::UiText("Count", t, "0", {120, 50}, {12, 2}, 32, Color::FromRGB(0x6b3e26));
  auto* set = root->AddComponent<DiamondTextSet>();
  set->uILabel = count;
  if (onPlus) {
    engine::Image* plus = SceneBuilding::UiImage("PlusButton", t, "map/plus_button", {56, 56}, {96, 2});
    plus->raycastTarget(true);
    auto* button = plus->gameObject().AddComponent<engine::Button>();
    button->targetGraphic(plus);
    button->onClick.push_back(std::move(onPlus));
  }
  return set;
}
