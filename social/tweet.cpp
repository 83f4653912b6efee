#include "social/tweet.h"

#include <exception>
#include <memory>
#include <regex>
#include <stdexcept>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "server/json2/json_controller.h"
#include "server/url.h"
#include "social/signature.h"
#include "social/tweet_thread.h"

namespace Ovrix::Twitter {
namespace {

constexpr const char* kClassName = "Ovrix.Twitter.Tweet";

std::string Now() { return engine::DateText::Format(engine::Clock::Now()); }

void Require(const std::string& value, const char* name) {
  if (value.empty()) throw std::invalid_argument(std::string(name) + " is null or empty");
}

void Deliver(const TweetResult& result, bool success, const engine::WebRequest* reply) {
  if (!result) return;
  try {
    result(success, reply);
  } catch (const std::exception& e) {
    engine::LogError(std::string(kClassName) + ": the result handler failed: " + e.what());
  } catch (...) {
    engine::LogError(std::string(kClassName) + ": the result handler failed");
  }
}

}  // namespace

void FromJson(const engine::json::Json& j, Media::Image& out) {
  engine::json::Read(j, "image_type", out.image_type);
  engine::json::Read(j, "w", out.w);
  engine::json::Read(j, "h", out.h);
}

void FromJson(const engine::json::Json& j, Media& out) {
  engine::json::Read(j, "media_id_string", out.media_id_string);
  engine::json::Read(j, "size", out.size);
  engine::json::Read(j, "expires_after_secs", out.expires_after_secs);
  engine::json::Read(j, "image", out.image);
}

Tweet::Tweet(std::string generateId, std::string consumerKey, std::string consumerSecret, std::string oauthToken,
             std::string oauthTokenSecret)
    : _generateId((Require(generateId, "generateId"), std::move(generateId))),
      _consumerKey((Require(consumerKey, "consumerKey"), std::move(consumerKey))),
      _consumerSecret((Require(consumerSecret, "consumerSecret"), std::move(consumerSecret))),
      _oauthToken((Require(oauthToken, "oauthToken"), std::move(oauthToken))),
      _oauthTokenSecret((Require(oauthTokenSecret, "oauthTokenSecret"), std::move(oauthTokenSecret))) {}

std::size_t Tweet::Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

std::unique_ptr<engine::WebRequest> Tweet::CreateWWW(HttpRequestType httpRequestType, Api api,
                                                     const std::string& consumerKey,
                                                     const std::string& consumerSecret,
                                                     const std::string& oauthToken,
                                                     const std::string& oauthTokenSecret, ParameterMap parameters) {
  const std::string method = MethodText(httpRequestType);
  const std::string url = ApiExtenstions::GetValue(api);
  // The body is taken before signing: the entries the signer adds are for the header only.
  engine::WebForm form;
  for (const auto& [name, value] : parameters) form.AddField(name, value);
  Signature signature;
  std::string header = signature.GetHeaderWithAccessToken(method, url, consumerKey, consumerSecret, oauthToken,
                                                          oauthTokenSecret, parameters);
  auto www = std::make_unique<engine::WebRequest>(url, std::move(form));
  www->SetRequestHeader("Authorization", header);
  return www;
}

void Tweet::Request(HttpRequestType httpRequestType, Api api, ParameterMap parameters, TweetResult result) {
  TweetThread* host = TweetThread::Instance();
  if (host == nullptr) {
    Deliver(result, false, nullptr);
    return;
  }
  host->StartCoroutine(RequestThread(httpRequestType, api, _consumerKey, _consumerSecret, _oauthToken,
                                     _oauthTokenSecret, std::move(parameters), std::move(result)));
}

engine::Routine Tweet::RequestThread(HttpRequestType httpRequestType, Api api, std::string consumerKey,
                                     std::string consumerSecret, std::string oauthToken,
                                     std::string oauthTokenSecret, ParameterMap parameters, TweetResult result) {
  // Only the arguments are used past the first wait: the client may be gone by then.
  std::unique_ptr<engine::WebRequest> www;
  try {
    www = CreateWWW(httpRequestType, api, consumerKey, consumerSecret, oauthToken, oauthTokenSecret,
                    std::move(parameters));
  } catch (const std::exception& e) {
    engine::LogError(std::string(kClassName) + ".RequestThread.3:Failure.\n" + Now() + "\nError:" + e.what());
    Deliver(result, false, nullptr);
    co_return;
  }
  www->Send();
  while (!www->isDone()) co_await engine::NextFrame();

  std::string error = www->error();
  const bool transportFailed = !error.empty();
  if (!transportFailed) {
    static const std::regex kErrorElement("<error>([^&]+)</error>");
    std::smatch match;
    if (std::regex_search(www->text(), match, kErrorElement)) error = match[1].str();
  }
  if (error.empty()) {
    engine::LogInfo(std::string(kClassName) + ".RequestThread.1:Success.\n" + Now() + "\nUrl:" + www->url() +
                    "\nText:" + www->text());
  } else if (!transportFailed) {
    engine::LogError(std::string(kClassName) + ".RequestThread.2:Failure.\n" + Now() + "\nError:" + error);
  } else {
    engine::LogError(std::string(kClassName) + ".RequestThread.3:Failure.\n" + Now() + "\nError:" + error + "\n" +
                     www->text());
  }
  Deliver(result, error.empty(), www.get());
}

void Tweet::StatusUpdate(TweetResult result, std::vector<std::string> parameters) {
  Json2::Value::Array list;
  list.reserve(parameters.size());
  for (auto& p : parameters) list.emplace_back(std::move(p));
  auto controller = std::make_shared<Json2::JsonController>(
      Url::Twitter("StatusUpdate"),
      Json2::Param{std::vector<Json2::Value>{"generateId", _generateId, "accessToken", _oauthToken,
                                             "accessTokenSecret", _oauthTokenSecret, "parameters",
                                             Json2::Value(std::move(list))}});
  controller->Start(
      Json2::RawResult([result = std::move(result)](Json2::JsonController&, engine::WebRequest& www) {
        Deliver(result, www.error().empty(), &www);
      }),
      0);
}

void Tweet::MediaUpload(TweetResult result, const std::vector<std::string>& pairs) {
  ParameterMap map;
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) map.Add(pairs[i], pairs[i + 1]);
  MediaUpload(std::move(map), std::move(result));
}

void Tweet::MediaUpload(ParameterMap parameters, TweetResult result) {
  Request(HttpRequestType::Post, Api::MediaUpload, std::move(parameters), std::move(result));
}

void Tweet::TweetText(const std::string& text, TweetResult result) { _TweetText(text, std::move(result), {}); }

void Tweet::_TweetText(const std::string& text, TweetResult result, std::vector<std::string> parameters) {
  if (text.empty() || Utf16Length(text) > static_cast<std::size_t>(kMaxTextUnits)) {
    engine::LogError(std::string(kClassName) + "._TweetText.1:Failure.\n" + Now() + "\nError:text[" + text +
                     "] is empty or too long.");
    Deliver(result, false, nullptr);
    return;
  }
  std::vector<std::string> status{"status", text};
  for (auto& p : parameters) status.push_back(std::move(p));
  StatusUpdate(std::move(result), std::move(status));
}

void Tweet::TweetImage(const std::string& text, const engine::Bytes& image, TweetResult result) {
  std::shared_ptr<Tweet> keep = weak_from_this().lock();
  Tweet* self = this;
  MediaUpload(
      [keep, self, text, result](bool success, const engine::WebRequest* reply) {
        if (!success || reply == nullptr) {
          Deliver(result, false, reply);
          return;
        }
        std::optional<Media> media = engine::json::ReadRecord<Media>(reply->text());
        // Without a media id the status would go out without its picture and be called a success.
        if (!media || media->media_id_string.empty()) {
          engine::LogError(std::string(kClassName) + ".TweetImage: the upload's answer holds no media id");
          Deliver(result, false, reply);
          return;
        }
        self->_TweetText(text, result, {"media_ids", media->media_id_string});
      },
      std::vector<std::string>{"media_data", engine::Base64Encode(image)});
}

}  // namespace Ovrix::Twitter
