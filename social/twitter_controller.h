#pragma once
// The game's entry to social posting for one user of the game server: keeps the four
// credentials in the engine's protected storage, signs in through the proxy and the browser
// when they are missing, and forwards posts to its posting client.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "social/authorize.h"
#include "social/tweet.h"

namespace Ovrix::Twitter {

class TwitterController : public std::enable_shared_from_this<TwitterController> {
 public:
  using Callback = std::function<void(TwitterController&)>;

  static constexpr std::string_view kClassName = "Ovrix.Twitter.TwitterController";
  static std::string KeyOf(std::string_view property) { return std::string(kClassName) + "." + std::string(property); }

  // Makes the posting client at once when the credentials are stored; throws
  // std::invalid_argument ("generateId is null or empty") when they are but the id is empty.
  explicit TwitterController(std::string generateId);
  virtual ~TwitterController() = default;

  std::shared_ptr<Authorize> _authorize;
  std::shared_ptr<Tweet> _tweet;

  virtual const std::string& GenerateId() const { return generateId_; }
  virtual void GenerateId(std::string id) { generateId_ = std::move(id); }
  virtual bool IsInitialize();
  virtual std::string ConsumerKey();
  virtual void ConsumerKey(std::string_view value);
  virtual std::string ConsumerSecret();
  virtual void ConsumerSecret(std::string_view value);
  virtual std::string AccessToken();
  virtual void AccessToken(std::string_view value);
  virtual std::string AccessTokenSecret();
  virtual void AccessTokenSecret(std::string_view value);

  // The cached value when there is one, else the stored one (which then becomes the cache).
  // A value an older version left in plain text in the key-value store is moved into the
  // protected storage and deleted there.
  virtual std::string LoadString(const std::string& key, std::string& cache, std::string_view defaultValue = {});
  // Stores the value (an empty one removes the entry) and makes it the cache.
  virtual void SaveString(const std::string& key, std::string& cache, std::string_view value);
  // Both callbacks get the controller. Must be owned by a std::shared_ptr for a sign-in.
  virtual void Initialize(Callback success, Callback failure);
  virtual void TweetText(const std::string& text, TweetResult result);
  virtual void TweetImage(const std::string& text, const engine::Bytes& image, TweetResult result);
  // Forgets the four credentials, stored and cached, so the next Initialize signs in again.
  void CleanCache();

 protected:
  std::string _consumerKey;
  std::string _consumerSecret;
  std::string _accessToken;
  std::string _accessTokenSecret;

 private:
  void MakeTweet();
  void OnCredentials(std::optional<TwitterJson> reply, const Callback& success, const Callback& failure);

  std::string generateId_;
};

}  // namespace Ovrix::Twitter
