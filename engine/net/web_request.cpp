#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/log.h"
#include "engine/net/encoding.h"

namespace engine {

struct WebRequest::State {
  std::string url;
  bool post = false;
  std::string body;
  std::vector<std::string> headers;

  HttpClient* client = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::size_t maxReplyBytes = 0;
  bool replyTooLarge = false;

  bool sent = false;
  bool done = false;
  std::string error;
  long status = 0;
  std::string statusLine;
  std::string text;
};

namespace {

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasLineBreak(std::string_view s) {
  return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos ||
         s.find('\0') != std::string_view::npos;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<WebRequest::State*>(user);
  const std::size_t bytes = size * count;
  if (state->text.size() + bytes > state->maxReplyBytes) {
    state->replyTooLarge = true;
    return 0;  // makes curl end the transfer with CURLE_WRITE_ERROR
  }
  state->text.append(data, bytes);
  return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<WebRequest::State*>(user);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  // Each response (also after a redirect or a 100 Continue) begins with its status line;
  // the last one is the one that counts.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
      line.remove_suffix(1);
    state->statusLine.assign(line);
  }
  return bytes;
}

}  // namespace

// ---- WebForm ----

void WebForm::AddField(std::string name, std::string value) {
  fields_.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields_) {
    if (!out.empty()) out += '&';
    out += PercentEncode(name);
    out += '=';
    out += PercentEncode(value);
  }
  return out;
}

// ---- WebRequest ----

WebRequest::WebRequest(std::string url, HttpClient* client) : state_(std::make_unique<State>()) {
  state_->url = std::move(url);
  state_->client = client ? client : &HttpClient::Default();
}

WebRequest::WebRequest(std::string url, WebForm form, HttpClient* client)
    : WebRequest(std::move(url), client) {
  state_->post = true;
  state_->body = form.Encode();
}

WebRequest::~WebRequest() { Abort(); }

WebRequest::WebRequest(WebRequest&&) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    Abort();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (!state_ || state_->sent) {
    LogWarning("WebRequest: a header can only be set before the request is sent");
    return false;
  }
  // A line break would let the value start a header (or a request) of its own.
  if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
      name.find(':') != std::string_view::npos) {
    LogError("WebRequest: refused a malformed request header");
    return false;
  }
  std::string line(name);
  line += value.empty() ? ";" : ": ";  // "Name;" is curl's form of a header with an empty value
  line += value;
  state_->headers.push_back(std::move(line));
  return true;
}

void WebRequest::Send() {
  if (!state_) return;
  if (state_->sent) {
    LogWarning("WebRequest: Send called twice; the second call is ignored");
    return;
  }
  state_->sent = true;
  if (state_->client) {
    state_->client->Start(*state_);
  } else {
    state_->done = true;
    state_->error = "HTTP client is gone";
  }
}

void WebRequest::Abort() {
  if (state_ && state_->client && state_->easy) state_->client->Cancel(*state_, "Request aborted");
}

static const std::string kEmpty;

const std::string& WebRequest::url() const { return state_ ? state_->url : kEmpty; }
bool WebRequest::isPost() const { return state_ && state_->post; }
bool WebRequest::isSent() const { return state_ && state_->sent; }
bool WebRequest::isDone() const { return state_ && state_->done; }
const std::string& WebRequest::error() const { return state_ ? state_->error : kEmpty; }
long WebRequest::responseCode() const { return state_ ? state_->status : 0; }
const std::string& WebRequest::text() const { return state_ ? state_->text : kEmpty; }

// ---- HttpClient ----

HttpClient::HttpClient() {
  InitCurlOnce();
  multi_ = curl_multi_init();
  if (!multi_) LogError("HttpClient: curl_multi_init failed; every request will fail");
}

HttpClient::~HttpClient() {
  // Copy: Cancel erases from the set.
  const std::vector<WebRequest::State*> pending(active_.begin(), active_.end());
  for (WebRequest::State* state : pending) Cancel(*state, "HTTP client shut down");
  for (WebRequest::State* state : pending) state->client = nullptr;
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

HttpClient& HttpClient::Default() {
  static HttpClient client;
  return client;
}

void HttpClient::Start(WebRequest::State& state) {
  auto fail = [&state](std::string message) {
    state.done = true;
    state.error = std::move(message);
    LogError("WebRequest: " + state.error + " (" + state.url + ")");
  };
  if (!multi_) return fail("HTTP client is not available");
  CURL* easy = curl_easy_init();
  if (!easy) return fail("cannot create the transfer");
  state.easy = easy;
  state.maxReplyBytes = settings_.maxReplyBytes;

  curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings_.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, settings_.stallBytesPerSecond);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings_.stallTimeoutSeconds);
  if (settings_.totalTimeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  if (state.post) {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state.body.c_str());
  }
  // No "Expect: 100-continue" round trip for large forms.
  state.headerList = curl_slist_append(state.headerList, "Expect:");
  for (const std::string& header : state.headers)
    state.headerList = curl_slist_append(state.headerList, header.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headerList);

  curl_multi_setopt(Multi(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
  if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
    Release(state);
    return fail("cannot start the transfer");
  }
  active_.insert(&state);
}

void HttpClient::Poll() {
  if (!multi_ || active_.empty()) return;
  int running = 0;
  const CURLMcode code = curl_multi_perform(Multi(multi_), &running);
  if (code != CURLM_OK) LogError(std::string("HttpClient: ") + curl_multi_strerror(code));
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequest::State* state = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
    if (state && active_.contains(state)) Complete(*state, message->data.result);
  }
}

void HttpClient::Complete(WebRequest::State& state, int curlResult) {
  const auto result = static_cast<CURLcode>(curlResult);
  curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &state.status);
  if (result != CURLE_OK) {
    if (state.replyTooLarge) {
      state.error = "reply too large";
    } else {
      state.error = curl_easy_strerror(result);
      if (state.errorBuffer[0] != '\0') {
        state.error += ": ";
        state.error += state.errorBuffer;
      }
    }
  } else if (state.status >= 400) {
    state.error = state.statusLine.empty() ? "HTTP error " + std::to_string(state.status)
                                           : state.statusLine;
  }
  Release(state);
  state.done = true;
}

void HttpClient::Cancel(WebRequest::State& state, std::string_view reason) {
  if (!state.easy) return;
  Release(state);
  state.done = true;
  state.error.assign(reason);
}

void HttpClient::Release(WebRequest::State& state) {
  if (state.easy) {
    if (multi_) curl_multi_remove_handle(Multi(multi_), state.easy);
    curl_easy_cleanup(state.easy);
    state.easy = nullptr;
  }
  if (state.headerList) {
    curl_slist_free_all(state.headerList);
    state.headerList = nullptr;
  }
  active_.erase(&state);
}

}  // namespace engine
