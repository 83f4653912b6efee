#include "worldmap/normal_stage_item_button.h"

void NormalStageItemButton::OnPointerDown(engine::PointerEventData&) {
  if (NormalStageItem* row = item.get()) row->PrintDialog();
}
