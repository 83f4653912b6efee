#include "social/authorize.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "server/json2/json_controller.h"
#include "server/json2/request_log.h"
#include "server/url.h"
#include "social/tweet_thread.h"

namespace Ovrix::Twitter {
namespace {

constexpr const char* kClassName = "Ovrix.Twitter.Authorize";
constexpr float kAccessTokenDelay = 1.0f;

}  // namespace

std::string Authorize::MaskedUrl(const std::string& url) {
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return url;
  const std::size_t fragment = url.find('#', query);
  std::string out = url.substr(0, query + 1);
  const std::string params = url.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
  std::size_t start = 0;
  while (start <= params.size()) {
    std::size_t end = params.find('&', start);
    if (end == std::string::npos) end = params.size();
    const std::string pair = params.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (start > 0) out += '&';
    if (eq == std::string::npos) {
      out += pair;
    } else {
      out.append(pair, 0, eq + 1);
      out.append(Json2::kMaskedValue);
    }
    start = end + 1;
  }
  if (fragment != std::string::npos) {
    out += '#';
    out.append(Json2::kMaskedValue);
  }
  return out;
}

void Authorize::LoadAuthorizeUri(Record result) {
  auto controller = std::make_shared<Json2::JsonController>(Url::Twitter("LoadAuthorizeUri"),
                                                            Json2::Param{std::vector<Json2::Value>{}});
  controller->Start<TwitterJson>(std::move(result), 0);
}

void Authorize::OpenRequestUrl(Callback success, Callback failure) {
  std::shared_ptr<Authorize> self = shared_from_this();
  LoadAuthorizeUri([self, success, failure](std::optional<TwitterJson> record) {
    if (!record) {
      if (failure) failure(*self);
      return;
    }
    self->_requestToken = record->request_token;
    self->OpenRequestUrl(record->AuthorizeUri, success, failure);
  });
}

void Authorize::OpenRequestUrl(const std::string& url, Callback success, Callback /*failure*/) {
  engine::LogInfo(std::string(kClassName) + ".OpenRequestUrl, url:" + MaskedUrl(url));
  engine::Platform::OpenURL(url);
  // The browser is not watched: the credentials are asked for once, a moment after the
  // page has opened, and the proxy holds the answer until the user has decided.
  std::shared_ptr<Authorize> self = shared_from_this();
  TweetThread::DelayExecute(kAccessTokenDelay, [self, success] {
    if (success) success(*self);
  });
}

void Authorize::LoadAccessToken(Record result) {
  engine::LogInfo(std::string(kClassName) + ".LoadAccessToken");
  if (_requestToken.empty()) {
    if (result) result(std::nullopt);
    return;
  }
  auto controller = std::make_shared<Json2::JsonController>(
      Url::Twitter("LoadAccessToken"),
      Json2::Param{std::vector<Json2::Value>{"request_token", _requestToken}});
  controller->Start<TwitterJson>(std::move(result), 0);
}

}  // namespace Ovrix::Twitter
