#include "worldmap/ticket_manager.h"

void TicketManager::Start() { Initialize(); }

void TicketManager::Update() { TicketCheck(); }

void TicketManager::OnApplicationPause(bool paused) {
  if (!paused) Initialize();
}

void TicketManager::Initialize() { InitializeTickets(); }

void TicketManager::TicketCheck() { CatchUpTickets(); }
