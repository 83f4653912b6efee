#pragma once
// A comment typed by the player. Fire and forget: a failure is only logged.

#include <string>

namespace Ovrix {

class FeedBack final {
 public:
  FeedBack() = delete;
  static void Send(const std::string& generate_id, int type, const std::string& comment, const std::string& app_ver);
};

}  // namespace Ovrix
