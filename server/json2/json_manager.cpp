#include "server/json2/json_manager.h"

#include <exception>
#include <memory>

namespace Ovrix::Json2 {

void JsonManager::Start(std::string url, Json2::Param param, RawResult result, float timeLimit) {
  _task.push_back([url = std::move(url), param = std::move(param), result = std::move(result), timeLimit] {
    const std::uint64_t generation = _generation;
    auto controller = std::make_shared<JsonController>(url, param);
    controller->Start(
        [result, generation](JsonController& c, engine::WebRequest& www) {
          // The queue moves on even when the caller's handler fails; the failure still
          // reaches the request's log entry.
          std::exception_ptr failure;
          try {
            if (result) result(c, www);
          } catch (...) {
            failure = std::current_exception();
          }
          if (generation == _generation && www.error().empty()) {
            if (!_task.empty()) _task.pop_front();
            RunHead();
          }
          // After a transport error the job stays at the head until ReStart.
          if (failure) std::rethrow_exception(failure);
        },
        timeLimit);
  });
  if (_task.size() == 1) RunHead();
}

void JsonManager::ReStart() { RunHead(); }

void JsonManager::Clear() {
  _task.clear();
  ++_generation;
}

void JsonManager::RunHead() {
  if (_task.empty()) return;
  // A copy: the job may be removed from the queue while it runs.
  auto job = _task.front();
  job();
}

}  // namespace Ovrix::Json2
