#include "worldmap/normal_stage_item.h"

#include <string>

#include "foundation/save_data.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/normal_stage_dialog.h"

void NormalStageItem::SetInfo(int stageNum) {
  num = stageNum;
  const int global = StageSelectData().TotleOrderIdMax(SaveData::SelectWorld()) + stageNum;
  if (engine::Text* t = numText.get()) t->text(std::to_string(global));
  const int stars = SaveData::StarLoad(global);
  // A star count outside 0..3 (a damaged save) shows no stars rather than a missing picture.
  const size_t index = stars >= 0 && static_cast<size_t>(stars) < starSprite.size() ? static_cast<size_t>(stars) : 0;
  if (engine::Image* img = starImage.get(); img != nullptr && !starSprite.empty()) img->sprite(starSprite[index]);
}

void NormalStageItem::PrintDialog() {
  NormalStageDialog* sheet = nsg.get();
  if (sheet == nullptr) return;
  sheet->PrintDialog(num);
  sheet->ResetSelectActive();
  SelectActive(true);
}

void NormalStageItem::Pressing() {
  if (NormalStageDialog* sheet = nsg.get()) sheet->ButtonDown(num);
}

void NormalStageItem::SelectActive(bool active) {
  const size_t index = active ? 0 : 1;
  if (engine::Image* img = backImage.get(); img != nullptr && index < backSprite.size()) {
    img->sprite(backSprite[index]);
  }
  if (engine::GameObject* frame = selectFrameObj.get()) frame->SetActive(active);
}

void NormalStageItem::SetActiveObj(bool active) {
  if (engine::GameObject* content = activeObj.get()) content->SetActive(active);
}

void NormalStageItem::RemapReferences(const engine::CloneMap& map) {
  map.Remap(nsg);
  map.Remap(numText);
  map.Remap(starImage);
  map.Remap(backImage);
  map.Remap(selectFrameObj);
  map.Remap(activeObj);
  map.Remap(myRectTransform);
}
