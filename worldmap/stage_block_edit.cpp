#include "worldmap/stage_block_edit.h"

void StageBlockEdit::Start() {
  StageBlock* block = stageBlock.get();
  if (block == nullptr) return;
  order_id = block->data.order_id;
  start_order = order_id.empty() ? 0 : order_id.front();
  blockType = block->data.type;
  decoType = block->data.deco_type;
  deco_release = block->deco_release;
}

void StageBlockEdit::Update() {
  StageBlock* block = stageBlock.get();
  if (block == nullptr) return;
  block->data.order_id = order_id;
  block->EditBlockData(blockType, decoType);
  block->DecorationActive(decoActive);
  block->deco_release = deco_release;
  if (engine::SpriteRenderer* s = sprite.get()) {
    engine::Color c = s->color();
    c.a = !order_id.empty() && order_id.front() == start_order ? 1.0f : 0.5f;
    s->color(c);
  }
}
