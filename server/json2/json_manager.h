#pragma once
// A serial queue of requests: each one is sent only after the one before it has finished
// without a transport error. After an error the queue waits for ReStart.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "server/json2/json_controller.h"

namespace Ovrix::Json2 {

class JsonManager final {
 public:
  JsonManager() = delete;

  static void Start(std::string url, Param param, RawResult result, float timeLimit);
  // Sends the head job again (a new request), when there is one.
  static void ReStart();
  static void Clear();
  static std::size_t Count() { return _task.size(); }

 private:
  static void RunHead();
  static inline std::deque<std::function<void()>> _task;
  // Moves on at every Clear, so an answer to a job from before the Clear leaves the new
  // queue alone.
  static inline std::uint64_t _generation = 0;
};

}  // namespace Ovrix::Json2
