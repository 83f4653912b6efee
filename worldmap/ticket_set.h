#pragma once
// The tickets counter: the twin of LifeSet for the cycle mode's tickets.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

class TicketSet final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TicketSet)

  // Set by the scene.
  engine::Ref<engine::Text> ticketNumText;
  engine::Ref<engine::Text> ticketRestTimeText;
  engine::Ref<engine::GameObject> ticketBuyDialog;

  void Start() override { Refresh(); }
  void Update() override { Refresh(); }

  // Bound to the plus button.
  void ticketUseDialogOpenButton();

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(ticketNumText);
    map.Remap(ticketRestTimeText);
    map.Remap(ticketBuyDialog);
  }

 private:
  void Refresh();
};

TicketSet* BuildTicketSet(engine::Transform& parent, engine::Vector2 pos);
