#pragma once
// The report of a finished cycle-mode game.

#include "server/report_common.h"

namespace Ovrix {

class CycleHistory final {
 public:
  static void InsertGameCycle(int score, int play_count, int continue_count, int item1_count, int item2_count,
                              int item3_count, int item4_count, int item5_count, int item6_count, int item7_count,
                              SuccessCallback success = {}, FailureCallback failure = {});
};

}  // namespace Ovrix
