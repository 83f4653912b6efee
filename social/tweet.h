#pragma once
// Posts a status text, or an image with a status text, for one user of the game server.
// Statuses go through the game server's social-posting proxy; images are uploaded straight
// to the social network's media endpoint, signed with OAuth 1.0a, and their media id then
// travels with the status.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/net/encoding.h"
#include "engine/net/json.h"
#include "engine/net/web_request.h"
#include "social/api_extenstions.h"
#include "social/parameter_map.h"

namespace Ovrix::Twitter {

// The outcome of a post: success, and the finished exchange (none when nothing was sent).
using TweetResult = std::function<void(bool success, const engine::WebRequest* reply)>;

class Media {
 public:
  class Image {
   public:
    std::string image_type;
    int w = 0;
    int h = 0;
  };
  std::string media_id_string;
  int size = 0;
  int expires_after_secs = 0;
  Media::Image image;
};
void FromJson(const engine::json::Json& j, Media::Image& out);
void FromJson(const engine::json::Json& j, Media& out);

// Owned by a std::shared_ptr where possible: an image post keeps its client alive until the
// status has gone out. A client owned otherwise must outlive its posts.
class Tweet : public std::enable_shared_from_this<Tweet> {
 public:
  static constexpr int kMaxTextUnits = 140;

  // Every argument must be non-empty; the first empty one throws std::invalid_argument
  // ("generateId is null or empty", ...).
  Tweet(std::string generateId, std::string consumerKey, std::string consumerSecret, std::string oauthToken,
        std::string oauthTokenSecret);
  virtual ~Tweet() = default;

  // The exchange of a direct API request, signed, not yet sent.
  virtual std::unique_ptr<engine::WebRequest> CreateWWW(HttpRequestType httpRequestType, Api api,
                                                        const std::string& consumerKey,
                                                        const std::string& consumerSecret,
                                                        const std::string& oauthToken,
                                                        const std::string& oauthTokenSecret,
                                                        ParameterMap parameters);
  virtual void Request(HttpRequestType httpRequestType, Api api, ParameterMap parameters, TweetResult result);
  virtual engine::Routine RequestThread(HttpRequestType httpRequestType, Api api, std::string consumerKey,
                                        std::string consumerSecret, std::string oauthToken,
                                        std::string oauthTokenSecret, ParameterMap parameters, TweetResult result);
  virtual void StatusUpdate(TweetResult result, std::vector<std::string> parameters);
  // Name, value, name, value...; an unpaired last element is ignored. A repeated name
  // throws DuplicateParameterError before anything is sent.
  virtual void MediaUpload(TweetResult result, const std::vector<std::string>& pairs);
  virtual void MediaUpload(ParameterMap parameters, TweetResult result);
  virtual void TweetText(const std::string& text, TweetResult result);
  virtual void _TweetText(const std::string& text, TweetResult result, std::vector<std::string> parameters);
  // `image`: the bytes of an encoded image file.
  virtual void TweetImage(const std::string& text, const engine::Bytes& image, TweetResult result);

  // The text's length in UTF-16 code units (a character outside the BMP counts two).
  static std::size_t Utf16Length(std::string_view utf8);

 protected:
  const std::string _generateId;
  const std::string _consumerKey;
  const std::string _consumerSecret;
  const std::string _oauthToken;
  const std::string _oauthTokenSecret;
};

}  // namespace Ovrix::Twitter
