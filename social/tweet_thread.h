#pragma once
// The hidden host of the posting client's routines and timed waits: one object,
// "___Ovrix.Twitter.TweetThread", made on first use and kept across scene changes.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace Ovrix::Twitter {

class TweetThread final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(TweetThread)

  static constexpr const char* kHostName = "___Ovrix.Twitter.TweetThread";

  // The host, made when there is none; null only when no frame loop runs.
  static TweetThread* Instance();
  // After `time` seconds of game time, runs `exe` (when given) on the host.
  static void DelayExecute(float time, std::function<void()> exe);
  // Deactivates and destroys the host when there is one; the next use makes a new one.
  static void Destroy();
};

}  // namespace Ovrix::Twitter
