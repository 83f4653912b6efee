#include "worldmap/ticket_chack_dialog.h"

#include "engine/ui/button.h"
#include "foundation/scene_building.h"
#include "worldmap/cycle_stage_dialog.h"

void TicketChackDialog::ShowIcons(size_t sprite) {
  if (sprite >= useItemSprites.size()) return;
  for (auto& icon : useIcon) {
    if (engine::Image* image = icon.get()) image->sprite(useItemSprites[sprite]);
  }
}

void TicketChackDialog::UseTicketSet() {
  CycleStageDialog::Decide();
  // Unpayable shows the ticket picture: it points the player to the tickets they lack.
  ShowIcons(!CycleStageDialog::useTicket && !CycleStageDialog::notTicketLife ? 1 : 0);
}

void TicketChackDialog::HasTicketSelectDialog() {
  engine::GameObject* dialog = openDialog[CycleStageDialog::useTicket ? 0 : 1].get();
  if (dialog != nullptr) dialog->SetActive(true);
  UseTicketSet();
}

TicketChackDialog* BuildTicketChackDialog(engine::Transform& parent, engine::Vector2 pos) {
  engine::GameObject* root = SceneBuilding::Ui("TicketChackDialog", &parent, {96, 96}, pos);
  auto* badge = root->AddComponent<engine::Image>();
  badge->sprite(engine::Sprite::Load("map/cost_badge"));
  auto* button = root->AddComponent<engine::Button>();
  button->targetGraphic(badge);
  engine::GameObject* iconObj = SceneBuilding::Ui("UseIcon", &root->transform(), {64, 58}, {0, 2});
  engine::Image* icon = SceneBuilding::Picture(*iconObj, "map/ticket");
  icon->preserveAspect(true);

  auto* chooser = root->AddComponent<TicketChackDialog>();
  chooser->useIcon.push_back(icon);
  chooser->useItemSprites = {engine::Sprite::Load("map/ticket"), engine::Sprite::Load("map/heart")};
  engine::Ref<TicketChackDialog> ref(chooser);
  button->onClick.push_back([ref] {
    if (TicketChackDialog* c = ref.get()) c->HasTicketSelectDialog();
  });
  return chooser;
}
