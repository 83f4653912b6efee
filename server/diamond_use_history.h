#pragma once
// The report of diamonds spent.

#include <string>

#include "server/report_common.h"

namespace Ovrix {

class DiamondUseHistory final {
 public:
  static void InsertDiamondUse(const std::string& type_name, int type_id, int use_num, int rest_num, int sub_int,
                               const std::string& sub_string, SuccessCallback success = {},
                               FailureCallback failure = {});
};

}  // namespace Ovrix
