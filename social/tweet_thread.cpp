#include "social/tweet_thread.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"

namespace Ovrix::Twitter {
namespace {

engine::Ref<TweetThread>& HostRef() {
  static engine::Ref<TweetThread> host;
  return host;
}

engine::Routine Delayed(float time, std::function<void()> exe) {
  co_await engine::WaitForSeconds(time);
  if (!exe) co_return;
  try {
    exe();
  } catch (const std::exception& e) {
    engine::LogError(std::string("Ovrix.Twitter.TweetThread.DelayExecute: ") + e.what());
  }
}

}  // namespace

TweetThread* TweetThread::Instance() {
  engine::App* app = engine::App::TryCurrent();
  if (app == nullptr) {
    engine::LogError("Ovrix.Twitter.TweetThread: no frame loop is running");
    return nullptr;
  }
  // The upload's transfer moves only when the HTTP client is polled once per frame.
  if (app->GetSystem<engine::HttpPollSystem>() == nullptr) {
    app->AddSystem(std::make_unique<engine::HttpPollSystem>());
  }
  auto& host = HostRef();
  if (TweetThread* existing = host.get()) return existing;
  engine::GameObject* go = engine::GameObject::Create(kHostName);
  engine::DontDestroyOnLoad(go);
  host = go->AddComponent<TweetThread>();
  return host.get();
}

void TweetThread::DelayExecute(float time, std::function<void()> exe) {
  TweetThread* host = Instance();
  if (host == nullptr) return;
  host->StartCoroutine(Delayed(time, std::move(exe)));
}

void TweetThread::Destroy() {
  auto& host = HostRef();
  if (TweetThread* existing = host.get()) {
    existing->gameObject().SetActive(false);
    engine::Destroy(&existing->gameObject());
  }
  host = engine::Ref<TweetThread>();
}

}  // namespace Ovrix::Twitter
