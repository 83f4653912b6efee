#pragma once
// Tickets: the static operations (TicketStock, reached as TicketManager::TicketUse and so
// on) plus the component that runs the recovery catch-up while it lives in a scene.

#include "engine/core/component.h"
#include "foundation/ticket_stock.h"

class TicketManager final : public engine::Behaviour, public TicketStock {
 public:
  ENGINE_CLONEABLE(TicketManager)

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Initialize();
  void TicketCheck();
};
