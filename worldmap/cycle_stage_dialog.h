#pragma once
// The cycle mode's entry dialog. For now only its payment flags, which the cost chooser
// (TicketChackDialog) sets and the play scene's cycle retry reads; the dialog itself comes
// with the cycle mode's entry screen.

#include "foundation/ticket_stock.h"

class CycleStageDialog final : public CyclePaymentFlags {
 public:
  CycleStageDialog() = delete;
};
