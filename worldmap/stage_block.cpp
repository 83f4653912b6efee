#include "worldmap/stage_block.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "foundation/save_data.h"
#include "stagedata/stage_select_data.h"

void StageBlock::SetInfo(BlockData blockData) {
  totleMax = StageSelectData().TotleOrderIdMax(SaveData::SelectWorld());
  data = std::move(blockData);
  engine::Transform& t = transform();
  startHeight = t.localPosition().y;
  if (data.Hidden()) gameObject().SetActive(false);
  if (engine::TextMesh* number = numberText.get()) {
    // Global numbers, as the stage sheet names the stages.
    std::string label;
    if (!data.order_id.empty()) {
      label = std::to_string(totleMax + data.order_id.front());
      if (data.order_id.size() > 1) {
        label.push_back('-');
        label.append(std::to_string(totleMax + data.order_id.back()));
      }
    }
    number->text(label);
  }
  NowLevelBlock();
  engine::Vector3 p = t.localPosition();
  p.y += data.height;
  t.localPosition(p);
}

int StageBlock::Level(double average) {
  return std::clamp(static_cast<int>(std::floor(average)), 0, 3);
}

void StageBlock::NowLevelBlock() {
  if (!spriteRenderer || data.order_id.empty()) return;
  int sum = 0;
  for (const int id : data.order_id) sum += SaveData::StarLoad(totleMax + id);
  ShowLevel(Level(static_cast<double>(sum) / static_cast<double>(data.order_id.size())));
}

void StageBlock::PreLevelBlock() {
  if (!spriteRenderer || data.order_id.empty()) return;
  int sum = 0;
  for (const int id : data.order_id) sum += SaveData::OpenStarLoad(totleMax + id);
  const double average = static_cast<double>(sum) / static_cast<double>(data.order_id.size());
  ShowLevel(std::max(0, Level(average) - 1));
}

void StageBlock::ShowLevel(int level) {
  const int index = level + (data.type - 1) * pattern;
  if (index < 0 || index >= static_cast<int>(spritesData.size())) {
    // A ground kind the scene has no pictures for keeps the block's current look.
    engine::LogError("StageBlock: no ground picture " + std::to_string(index) + " for ground kind " +
                     std::to_string(data.type));
    return;
  }
  spriteRenderer->sprite(spritesData[static_cast<size_t>(index)]);
}

void StageBlock::DecorationActive(bool active) { SelectDecorationActive(active, data.deco_type); }

void StageBlock::SelectDecorationActive(bool active, int decotype) {
  if (!active) {
    if (DecoAnimManager* placed = decorationClone.get()) engine::Destroy(&placed->gameObject());
    decorationClone = nullptr;
    return;
  }
  if (decotype == 0 || decorationClone) return;
  if (decotype < 0 || decotype > static_cast<int>(decorationData.size()) || !decorationData[decotype - 1]) {
    engine::LogError("StageBlock: no decoration template " + std::to_string(decotype));
    return;
  }
  engine::GameObject* copy = engine::Instantiate(decorationData[static_cast<size_t>(decotype - 1)].get(), &transform());
  if (copy == nullptr) return;
  engine::Transform& t = copy->transform();
  t.localScale({1, 1, 1});
  t.localPosition({0, 0, 0});
  const engine::Vector3 world = t.position();
  t.position({world.x, world.y, transform().localPosition().z});
  t.localScale({data.scaleX, 1, 1});
  copy->SetActive(true);
  decorationClone = copy->GetComponent<DecoAnimManager>();
}

void StageBlock::EditBlockData(int blockType, int decoType) {
  data.type = blockType;
  data.deco_type = decoType;
  NowLevelBlock();
}

float StageBlock::GetSubHieght() const { return transform().localPosition().y - startHeight; }
