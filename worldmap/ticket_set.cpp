#include "worldmap/ticket_set.h"

#include "foundation/save_data.h"
#include "worldmap/life_set.h"
#include "worldmap/stock_counter_view.h"
#include "worldmap/ticket_manager.h"

void TicketSet::Refresh() {
  if (engine::Text* count = ticketNumText.get()) count->text(std::to_string(SaveData::Ticket()));
  if (engine::Text* rest = ticketRestTimeText.get()) {
    rest->text(StockRestText(TicketManager::IsTicketMax(), TicketManager::RestTime()));
  }
}

void TicketSet::ticketUseDialogOpenButton() {
  // The refill dialog comes with the diamond shop; until then nothing is set here.
  if (engine::GameObject* dialog = ticketBuyDialog.get()) dialog->SetActive(true);
}

TicketSet* BuildTicketSet(engine::Transform& parent, engine::Vector2 pos) {
  StockCounterView::Parts p = StockCounterView::Build("TicketSet", parent, pos, "map/ticket", {92, 68});
  auto* set = p.root->AddComponent<TicketSet>();
  set->ticketNumText = p.count;
  set->ticketRestTimeText = p.rest;
  engine::Ref<TicketSet> ref(set);
  p.plus->onClick.push_back([ref] {
    if (TicketSet* s = ref.get()) s->ticketUseDialogOpenButton();
  });
  return set;
}
