#pragma once
// The immediate selection route of a stage row: a press on it selects the row at once.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "worldmap/normal_stage_item.h"

class NormalStageItemButton final : public engine::Behaviour, public engine::IPointerDownHandler {
 public:
  ENGINE_CLONEABLE(NormalStageItemButton)
  NormalStageItemButton() = default;
  NormalStageItemButton(const NormalStageItemButton& o) : engine::Behaviour(o), IPointerDownHandler(), item(o.item) {}

  // Set by the scene.
  engine::Ref<NormalStageItem> item;

  void OnPointerDown(engine::PointerEventData& e) override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(item); }
};
