#include "social/twitter_controller.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/platform/protected_storage.h"
#include "engine/store/key_value_store.h"

namespace Ovrix::Twitter {
namespace {

const std::string& ConsumerKeyKey() {
  static const std::string key = TwitterController::KeyOf("ConsumerKey");
  return key;
}
const std::string& ConsumerSecretKey() {
  static const std::string key = TwitterController::KeyOf("ConsumerSecret");
  return key;
}
const std::string& AccessTokenKey() {
  static const std::string key = TwitterController::KeyOf("AccessToken");
  return key;
}
const std::string& AccessTokenSecretKey() {
  static const std::string key = TwitterController::KeyOf("AccessTokenSecret");
  return key;
}

// Removes a plain-text copy from the key-value store and writes the store's file at once,
// so the value is not left on disk until the next save.
void DeleteLegacy(const std::string& key) {
  if (!engine::Prefs::HasKey(key)) return;
  engine::Prefs::DeleteKey(key);
  engine::Prefs::Save();
}

}  // namespace

TwitterController::TwitterController(std::string generateId) : generateId_(std::move(generateId)) {
  if (IsInitialize()) MakeTweet();
}

bool TwitterController::IsInitialize() {
  return !ConsumerKey().empty() && !ConsumerSecret().empty() && !AccessToken().empty() &&
         !AccessTokenSecret().empty();
}

std::string TwitterController::ConsumerKey() { return LoadString(ConsumerKeyKey(), _consumerKey); }
void TwitterController::ConsumerKey(std::string_view value) { SaveString(ConsumerKeyKey(), _consumerKey, value); }
std::string TwitterController::ConsumerSecret() { return LoadString(ConsumerSecretKey(), _consumerSecret); }
void TwitterController::ConsumerSecret(std::string_view value) {
  SaveString(ConsumerSecretKey(), _consumerSecret, value);
}
std::string TwitterController::AccessToken() { return LoadString(AccessTokenKey(), _accessToken); }
void TwitterController::AccessToken(std::string_view value) { SaveString(AccessTokenKey(), _accessToken, value); }
std::string TwitterController::AccessTokenSecret() {
  return LoadString(AccessTokenSecretKey(), _accessTokenSecret);
}
void TwitterController::AccessTokenSecret(std::string_view value) {
  SaveString(AccessTokenSecretKey(), _accessTokenSecret, value);
}

std::string TwitterController::LoadString(const std::string& key, std::string& cache, std::string_view defaultValue) {
  if (!cache.empty()) return cache;
  engine::ProtectedStorage storage;
  std::optional<std::string> stored = storage.Get(key);
  if (engine::Prefs::HasKey(key)) {
    // An older version kept the credentials in the key-value store's file in plain text.
    std::string legacy = engine::Prefs::GetString(key, "");
    if (!stored && !legacy.empty()) {
      if (storage.Set(key, legacy)) {
        stored = legacy;
      } else {
        // Kept where it is rather than lost; it is moved on a later read.
        engine::LogError(std::string(kClassName) + ": " + key + " could not be moved into protected storage");
        cache = legacy;
        return cache;
      }
    }
    DeleteLegacy(key);
  }
  cache = stored ? *stored : std::string(defaultValue);
  return cache;
}

void TwitterController::SaveString(const std::string& key, std::string& cache, std::string_view value) {
  engine::ProtectedStorage storage;
  bool ok = value.empty() ? storage.Delete(key) : storage.Set(key, value);
  if (!ok) engine::LogError(std::string(kClassName) + ": " + key + " could not be written to protected storage");
  DeleteLegacy(key);
  cache = std::string(value);
}

void TwitterController::MakeTweet() {
  _tweet = std::make_shared<Tweet>(generateId_, ConsumerKey(), ConsumerSecret(), AccessToken(), AccessTokenSecret());
}

void TwitterController::Initialize(Callback success, Callback failure) {
  if (IsInitialize()) {
    MakeTweet();
    if (success) success(*this);
    return;
  }
  std::shared_ptr<TwitterController> self = shared_from_this();
  auto authorize = std::make_shared<Authorize>();
  _authorize = authorize;
  authorize->OpenRequestUrl(
      [self, success, failure](Authorize& signIn) {
        signIn.LoadAccessToken([self, success, failure](std::optional<TwitterJson> reply) {
          self->OnCredentials(std::move(reply), success, failure);
        });
      },
      [self, failure](Authorize&) {
        if (failure) failure(*self);
      });
}

void TwitterController::OnCredentials(std::optional<TwitterJson> reply, const Callback& success,
                                      const Callback& failure) {
  if (!reply) {
    engine::LogError(std::string(kClassName) + ".Initialize: no credentials came back");
    if (failure) failure(*this);
    return;
  }
  // A reply that lacks a credential cannot make a posting client; storing it would only
  // leave a half sign-in behind, and the caller must hear of the failure.
  if (reply->consumerKey.empty() || reply->consumerSecret.empty() || reply->access_token.empty() ||
      reply->access_token_secret.empty()) {
    engine::LogError(std::string(kClassName) + ".Initialize: the credentials reply has an empty field");
    if (failure) failure(*this);
    return;
  }
  ConsumerKey(reply->consumerKey);
  ConsumerSecret(reply->consumerSecret);
  AccessToken(reply->access_token);
  AccessTokenSecret(reply->access_token_secret);
  try {
    MakeTweet();
  } catch (const std::exception& e) {
    engine::LogError(std::string(kClassName) + ".Initialize: " + e.what());
    if (failure) failure(*this);
    return;
  }
  if (success) success(*this);
}

void TwitterController::TweetText(const std::string& text, TweetResult result) {
  if (!_tweet) {
    engine::LogError(std::string(kClassName) + ".TweetText: not signed in");
    if (result) result(false, nullptr);
    return;
  }
  _tweet->TweetText(text, std::move(result));
}

void TwitterController::TweetImage(const std::string& text, const engine::Bytes& image, TweetResult result) {
  if (!_tweet) {
    engine::LogError(std::string(kClassName) + ".TweetImage: not signed in");
    if (result) result(false, nullptr);
    return;
  }
  _tweet->TweetImage(text, image, std::move(result));
}

void TwitterController::CleanCache() {
  ConsumerKey("");
  ConsumerSecret("");
  AccessToken("");
  AccessTokenSecret("");
}

}  // namespace Ovrix::Twitter
