/*
 * Binds the shared recovering-stock logic to the ticket fields of the save data, and decides and
 * pays the price of a cycle game. Decide stores its choice in two static flags and Pay acts on
 * them later, so Decide has to run first.
 */
#include "foundation/ticket_stock.h"

#include "foundation/life_stock.h"
#include "foundation/recovering_stock.h"
#include "foundation/save_data.h"

namespace {

// The lambdas go to SaveData at each call, so no ticket count is cached here.
const RecoveringStock::Kind kTickets{
    [] { return SaveData::Ticket(); },
    [](int v) { SaveData::Ticket(v); },
    [] { return SaveData::TicketMax(); },
    [] { return SaveData::TicketUseTime(); },
    [](std::string_view v) { SaveData::TicketUseTime(v); },
    TicketStock::TicketRepairTimeKey,
    "使用票证 ",
    "增加票数 ",
    "TicketManager",
};

RecoveringStock Tickets() { return RecoveringStock(kTickets); }

}  // namespace

int TicketStock::TicketRepairTime() { return Tickets().RepairTime(); }
void TicketStock::TicketRepairTime(int seconds) { Tickets().RepairTime(seconds); }
bool TicketStock::IsTicketHave() { return SaveData::Ticket() > 0; }
// A count above the maximum also counts as full.
bool TicketStock::IsTicketMax() { return SaveData::Ticket() >= SaveData::TicketMax(); }
int TicketStock::RestTime() { return Tickets().RestTime(); }
bool TicketStock::TicketUse() { return Tickets().Use(1); }
void TicketStock::TicketPlus(int plus) { Tickets().Plus(plus); }
void TicketStock::TicketTimeUseSet(engine::TimePoint time) { Tickets().TimeUseSet(time); }
int TicketStock::CatchUpTickets() { return Tickets().CatchUp(); }
void TicketStock::InitializeTickets() { Tickets().Initialize(); }

void CyclePaymentFlags::Decide() {
  if (TicketStock::IsTicketHave()) {
    useTicket = true;
    return;
  }
  useTicket = false;
  notTicketLife = !LifeStock::IsLifeHave(kLifeCost);
}

bool CyclePaymentFlags::Pay() {
  // Checked first because Decide leaves notTicketLife stale when a ticket is held. A failed ticket
  // spend returns false and does not fall back to lives.
  if (useTicket) return TicketStock::TicketUse();
  if (!notTicketLife) return LifeStock::LifeUse(kLifeCost);
  return false;
}
