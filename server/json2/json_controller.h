#pragma once
// One request to the game server: the field list becomes a URL-encoded form, the exchange
// runs as a frame-stepped routine on the shared host object, the whole exchange goes to
// the log, and the caller hears the outcome in a later frame. Nothing here blocks.
//
//   auto c = std::make_shared<JsonController>(Url::General("GetGeneralList"), Param{std::vector<Value>{}});
//   c->Start<GeneralJson>([](std::optional<GeneralJson> reply) { ... }, 0);
//
// A controller must be owned by a std::shared_ptr when it is started: the routine keeps
// it alive until the exchange has been handled.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/routine.h"
#include "engine/net/json.h"
#include "engine/net/web_request.h"
#include "server/json2/param.h"

namespace Ovrix::Json2 {

class JsonThread;
class JsonController;

using RawResult = std::function<void(JsonController&, engine::WebRequest&)>;
template <class T>
using TypedResult = std::function<void(std::optional<T>)>;

// The posted fields as the log shows them, in posting order.
using PostMap = std::vector<std::pair<std::string, std::string>>;

// Raised inside the reply handler when the reply text could not be read, so that the
// routine notes the reader's message in the log entry.
class ReplyReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JsonController : public std::enable_shared_from_this<JsonController> {
 public:
  JsonController() = default;
  JsonController(std::string url, Param param);
  virtual ~JsonController() = default;
  JsonController(const JsonController&) = delete;
  JsonController& operator=(const JsonController&) = delete;

  virtual const std::string& Url() const { return url_; }
  virtual void Url(std::string url) { url_ = std::move(url); }
  const Json2::Param& Param() const { return param_; }
  void Param(Json2::Param param) { param_ = std::move(param); }
  const std::optional<PostMap>& Post() const { return post_; }
  void Post(std::optional<PostMap> post) { post_ = std::move(post); }

  // Built on the first read and kept; none means the request goes out as a GET.
  virtual const std::optional<engine::WebForm>& Form();

  // The host component of every request routine, made on first use ("___JsonThread",
  // kept across scene changes) and made again if it has gone.
  static Json2::JsonThread* JsonThread();

  // Starts the exchange on the host; the callback (may be empty) gets the controller and
  // the finished exchange, also after a transport error. A time limit of 0 means none.
  virtual std::shared_ptr<JsonController> Start(RawResult result, float timeLimit);

  // Starts the exchange and reads the reply text into a T: the callback gets the record,
  // or nothing when the reply is missing or unreadable.
  template <class T>
  std::shared_ptr<JsonController> Start(TypedResult<T> result, float timeLimit) {
    return Start(RawResult(MakeReplyHandler<T>(std::move(result))), timeLimit);
  }

  // The request routine, not yet started.
  virtual engine::Routine Thread(RawResult result, float timeLimit);

  // Builds the log entry of an exchange, writes it (as an error when the note is not
  // empty) and returns it. `www` may be null when the exchange was never made.
  virtual std::string Log(const engine::WebRequest* www, engine::TimePoint start, engine::TimePoint end,
                          const std::string& note);

  struct FormAndPost {
    std::optional<engine::WebForm> form;
    std::optional<PostMap> post;
  };
  virtual FormAndPost DictionaryToWWWForm(const Json2::Param& param);
  virtual void SetFromArray(engine::WebForm& form, const std::string& name, const Value::Array* array);
  virtual std::string ArrayToString(const Value::Array* array);

  template <class T>
  static RawResult MakeReplyHandler(TypedResult<T> result) {
    return [result = std::move(result)](JsonController&, engine::WebRequest& www) {
      if (!result) return;
      std::optional<T> record;
      std::string readError;
      // An empty reply is "no reply" rather than a reader failure.
      if (!www.text().empty()) {
        record = engine::json::ReadRecord<T>(www.text(), &readError);
        if (!record && readError.empty()) readError = "the reply could not be read";
      }
      try {
        result(std::move(record));
      } catch (...) {
        // A fault in the caller's handler must not cost the exchange its log entry.
      }
      if (!readError.empty()) throw ReplyReadError("FromJSON : Failure " + readError);
    };
  }

 private:
  static engine::Routine Run(std::shared_ptr<JsonController> self, RawResult result, float timeLimit);

  std::string url_;
  Json2::Param param_;
  std::optional<PostMap> post_;
  std::optional<engine::WebForm> form_;
  bool formBuilt_ = false;
};

}  // namespace Ovrix::Json2
