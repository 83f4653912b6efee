#pragma once
// Asynchronous HTTP over libcurl's multi interface. Nothing here blocks: a request is added
// to the client's multi handle by Send(), and the transfers move forward only inside
// HttpClient::Poll(), which the frame loop calls once per frame (HttpPollSystem).
//
//   engine::WebForm form;
//   form.AddField("name", "value");
//   engine::WebRequest request(url, std::move(form));
//   request.Send();
//   ... each frame: if (request.isDone()) { request.error(), request.responseCode(), request.text() }

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/system.h"

namespace engine {

struct HttpSettings {
  // A host that does not accept the connection in this time ends the request as an error.
  long connectTimeoutMs = 10000;
  // A transfer that moves fewer than `stallBytesPerSecond` for this many seconds is dead.
  // curl averages the speed over a few seconds, so a request that sent a body a moment ago
  // may take up to about five seconds longer to be judged stalled.
  long stallTimeoutSeconds = 30;
  long stallBytesPerSecond = 1;
  // A transfer still running this long after it was sent ends as an error, however it
  // trickles. 0: no limit (the default: callers ask for one).
  long totalTimeoutMs = 0;
  long maxRedirects = 5;
  // Transfers beyond this many to one host wait inside curl for a free connection, so a
  // burst of requests does not overrun a small server's accept queue. 0: no limit.
  long maxConnectionsPerHost = 6;
  // Replies above this size are cut off as an error rather than filling memory.
  std::size_t maxReplyBytes = 64u * 1024u * 1024u;
};

// The fields of an application/x-www-form-urlencoded body, kept in the order they were added.
class WebForm final {
 public:
  void AddField(std::string name, std::string value);
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  // name=value pairs joined by "&", each name and value percent-encoded.
  std::string Encode() const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

class HttpClient;

class WebRequest final {
 public:
  // A GET of `url`.
  explicit WebRequest(std::string url, HttpClient* client = nullptr);
  // A POST of the form's fields (an empty form posts an empty body).
  WebRequest(std::string url, WebForm form, HttpClient* client = nullptr);
  // Cancels a transfer still in flight.
  ~WebRequest();
  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Before Send(). A header whose name or value holds a line break is refused and logged.
  bool SetRequestHeader(std::string_view name, std::string_view value);
  // Starts the transfer; a second call is ignored.
  void Send();
  // Ends a transfer in flight as an error ("Request aborted").
  void Abort();

  const std::string& url() const;
  bool isPost() const;
  bool isSent() const;
  bool isDone() const;
  // Empty when the transfer succeeded with a status below 400. For an HTTP error status it
  // is the status line ("HTTP/1.1 500 Internal Server Error"); the reply text stays readable.
  const std::string& error() const;
  // 0 until a status line arrived.
  long responseCode() const;
  const std::string& text() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Owns the multi handle. One per process is the rule (Default()); tests make their own.
class HttpClient final {
 public:
  HttpClient();
  // Requests still in flight end as errors; their WebRequest objects stay usable.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  static HttpClient& Default();

  // Read when a request is sent; later changes apply to later requests.
  HttpSettings& settings() { return settings_; }
  const HttpSettings& settings() const { return settings_; }

  // Moves every transfer forward without waiting and completes the finished ones.
  void Poll();
  std::size_t activeCount() const { return active_.size(); }

 private:
  friend class WebRequest;
  void Start(WebRequest::State& state);
  void Cancel(WebRequest::State& state, std::string_view reason);
  void Complete(WebRequest::State& state, int curlResult);
  void Release(WebRequest::State& state);

  void* multi_ = nullptr;
  HttpSettings settings_;
  std::unordered_set<WebRequest::State*> active_;
};

// Plugs a client's Poll into the frame loop.
class HttpPollSystem final : public System {
 public:
  explicit HttpPollSystem(HttpClient& client = HttpClient::Default()) : client_(client) {}
  const char* Name() const override { return "HTTP"; }
  void OnFrameEnd() override { client_.Poll(); }

 private:
  HttpClient& client_;
};

}  // namespace engine
