#include "worldmap/life_set.h"

#include <cstdio>

#include "foundation/save_data.h"
#include "worldmap/life_manager.h"
#include "worldmap/stock_counter_view.h"

std::string StockRestText(bool full, int restSeconds) {
  if (full) return "已满";
  if (restSeconds < 0) restSeconds = 0;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", restSeconds / 60 % 60, restSeconds % 60);
  return text;
}

void LifeSet::Refresh() {
  if (engine::Text* count = lifeNumText.get()) count->text(std::to_string(SaveData::Life()));
  if (engine::Text* rest = lifeRestTimeText.get()) {
    rest->text(StockRestText(LifeManager::IsLifeMax(), LifeManager::RestTime()));
  }
}

void LifeSet::LifeUseDialogOpenButton() {
  // The refill dialog comes with the diamond shop; until then nothing is set here.
  if (engine::GameObject* dialog = lifeBuyDialog.get()) dialog->SetActive(true);
}

LifeSet* BuildLifeSet(engine::Transform& parent, engine::Vector2 pos) {
  StockCounterView::Parts p = StockCounterView::Build("LifeSet", parent, pos, "map/heart", {84, 84});
  auto* set = p.root->AddComponent<LifeSet>();
  set->lifeNumText = p.count;
  set->lifeRestTimeText = p.rest;
  engine::Ref<LifeSet> ref(set);
  p.plus->onClick.push_back([ref] {
    if (LifeSet* s = ref.get()) s->LifeUseDialogOpenButton();
  });
  return set;
}
