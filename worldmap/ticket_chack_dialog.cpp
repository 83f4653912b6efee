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
  engine::Image* badge = SceneBuilding::UiImage("TicketChackDialog", &parent, "map/cost_badge", {96, 96}, pos);
  badge->raycastTarget(true);
  engine::GameObject* root = &badge->gameObject();
  auto* button = root->AddComponent<engine::Button>();
  button->targetGraphic(badge);
  engine::Image* icon = SceneBuilding::UiImage("UseIcon", &root->transform(), "map/ticket", {64, 58}, {0, 2});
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
