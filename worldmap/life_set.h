#pragma once
// The lives counter of the map's header: the count, and the countdown to the next life
// ("已满" when full), refreshed when it starts and on every frame; its plus button opens
// the dialog that refills lives.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

// The rest label of either counter: "已满" when full, else the rest time as "mm:ss" (the
// minutes within the hour; hours are not shown).
std::string StockRestText(bool full, int restSeconds);

class LifeSet final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(LifeSet)

  // Set by the scene.
  engine::Ref<engine::Text> lifeNumText;
  engine::Ref<engine::Text> lifeRestTimeText;
  engine::Ref<engine::GameObject> lifeBuyDialog;

  void Start() override { Refresh(); }
  void Update() override { Refresh(); }

  // Bound to the plus button.
  void LifeUseDialogOpenButton();

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(lifeNumText);
    map.Remap(lifeRestTimeText);
    map.Remap(lifeBuyDialog);
  }

 private:
  void Refresh();
};

// The counter's object tree under `parent` (a UI rectangle), centred at `pos`: a panel
// with the heart and its count, the countdown and the plus button. The refill dialog is
// left to the scene (lifeBuyDialog).
LifeSet* BuildLifeSet(engine::Transform& parent, engine::Vector2 pos);
