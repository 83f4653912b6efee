#pragma once
// Play reports: a finished stage play and a watched rewarded video.

#include <array>
#include <string>

#include "server/report_common.h"

namespace Ovrix {

class GameHistory final {
 public:
  enum class VideoType { BoostRetry = 1, LoginBonusAgain = 2 };

  // The video reports' type names: boost retry, second login-bonus reward.
  static inline const std::array<std::string, 2> VideoTitleArray = {"ブーストリトライ", "ログインボーナス再度"};

  static void InsertGameNormal(int level, int result, int score, int star, int play_count, int play_count_max,
                               int play_time, int continue_count, int plusball_count, int item1, int item2,
                               int item3, int sub_int, const std::string& sub_string, SuccessCallback success = {},
                               FailureCallback failure = {});

  static void InsertVideo(const std::string& type_name, int type_id, int get_type, int get_num, int play_level,
                          int play_count, int sub_int, const std::string& sub_string, SuccessCallback success = {},
                          FailureCallback failure = {});
};

}  // namespace Ovrix
