#pragma once
// The static operations on tickets, the cycle mode's currency; the twin of LifeStock.
// The world map's TicketManager component reaches them under its own name.

#include <string_view>

#include "engine/core/clock.h"

class TicketStock {
 public:
  static constexpr std::string_view TicketRepairTimeKey = "TicketRepairTimeSave";

  static int TicketRepairTime();
  static void TicketRepairTime(int seconds);

  static bool IsTicketHave();
  static bool IsTicketMax();
  static int RestTime();
  // Says whether it paid; an unpaid spend changes nothing.
  static bool TicketUse();
  static void TicketPlus(int plus);
  static void TicketTimeUseSet(engine::TimePoint time);

  static int CatchUpTickets();
  static void InitializeTickets();

 protected:
  TicketStock() = default;
};

// The cost of the next cycle game as the cost chooser decided it: one ticket, else two
// lives, else unpayable. The cycle entry dialog owns these flags under its own name
// (CycleStageDialog::useTicket); the play scene's cycle retry reads them here.
class CyclePaymentFlags {
 public:
  static inline bool useTicket = false;
  static inline bool notTicketLife = false;

  // Decides from the stocks as they stand: a ticket when one is held; else two lives when
  // held (notTicketLife false), else unpayable (notTicketLife true). With a ticket,
  // notTicketLife keeps its value.
  static void Decide();
  // Pays one cycle game as decided: a ticket, or two lives; false when what was decided can
  // no longer be paid (or nothing pays), and then nothing is spent.
  static bool Pay();

  // Lives one cycle game costs when no ticket is held.
  static constexpr int kLifeCost = 2;

 protected:
  CyclePaymentFlags() = default;
};
