#include "social/twitter_sample.h"

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/platform/device_info.h"
#include "server/json2/json_controller.h"
#include "server/platform_info.h"
#include "server/url.h"
#include "social/jpeg_encoder.h"

namespace Ovrix::Twitter {
namespace {

// The user service's reply, as far as the sample reads it.
struct UserReply : Json2::JsonBase {
  std::string generateId;
};
void FromJson(const engine::json::Json& j, UserReply& out) {
  Json2::FromJson(j, static_cast<Json2::JsonBase&>(out));
  if (auto it = j.find("user"); it != j.end() && it->is_object()) engine::json::Read(*it, "generateId", out.generateId);
}

using Answered = std::function<void(std::optional<UserReply>)>;

// The user registration: a new id is stored when the reply brings a non-empty one.
void Register(const User& user, Answered result) {
  auto c = std::make_shared<Json2::JsonController>(
      Url::User("Register"),
      Json2::Param{std::vector<Json2::Value>{"language", PlatformInfo::SystemLanguage(), "appVer",
                                             PlatformInfo::AppVersion(), "model", engine::DeviceInfo::DeviceModel()}});
  c->Start<UserReply>(
      [user, result = std::move(result)](std::optional<UserReply> reply) {
        if (reply && !reply->generateId.empty()) user.GenerateId(reply->generateId);
        if (result) result(std::move(reply));
      },
      0);
}

void Login(const User& user, Answered result) {
  auto c = std::make_shared<Json2::JsonController>(
      Url::User("Login"),
      Json2::Param{std::vector<Json2::Value>{"generateId", user.GenerateId(), "appVer", PlatformInfo::AppVersion(),
                                             "model", engine::DeviceInfo::DeviceModel()}});
  c->Start<UserReply>(std::move(result), 0);
}

std::string Outcome(bool success) { return success ? "Success!!" : "Failure..."; }

}  // namespace

void TwitterLoading::On() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

void TwitterLoading::Off() {
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}

void TwitterLoading::Update() {
  if (engine::RectTransform* rect = _loading.get()) Rotation(rect);
}

void TwitterLoading::Rotation(engine::RectTransform* rect) {
  engine::Transform& t = rect->gameObject().transform();
  engine::Vector3 angles = t.localEulerAngles();
  angles.z -= 2.0f;
  t.localEulerAngles(angles);
}

void TwitterSample::SpinnerOn() {
  if (TwitterLoading* spinner = _twitterLoading.get()) spinner->On();
}

void TwitterSample::SpinnerOff() {
  if (TwitterLoading* spinner = _twitterLoading.get()) spinner->Off();
}

void TwitterSample::Start() {
  SpinnerOn();
  engine::Ref<TwitterSample> self(this);
  // The continuation runs whatever the login answered, also with no answer at all.
  Answered afterLogin = [self](std::optional<UserReply>) {
    if (TwitterSample* s = self.get()) s->OnLogin();
  };
  if (!_user.GenerateId().empty()) {
    Login(_user, afterLogin);
    return;
  }
  User user = _user;
  Register(_user, [user, afterLogin](std::optional<UserReply>) { Login(user, afterLogin); });
}

void TwitterSample::OnLogin() {
  SpinnerOff();
  if (engine::InputField* field = _tweetText.get()) {
    field->text("テスト投稿:" + engine::DateText::Format(engine::Clock::Now()));
  }
  try {
    _twitterController = std::make_shared<TwitterController>(_user.GenerateId());
  } catch (const std::exception& e) {
    engine::LogError(std::string("TwitterSample: no controller: ") + e.what());
    return;
  }
  if (_twitterController->IsInitialize()) {
    if (engine::Text* label = _initializeText.get()) label->text(kSignedIn);
  }
}

void TwitterSample::Update() {
  if (_tmp.empty()) return;
  if (engine::Text* log = _log.get()) log->text(log->text() + _tmp);
  engine::LogInfo(_tmp);
  _tmp.clear();
}

void TwitterSample::Log(const std::string& text) { _tmp = text + "\n" + _tmp; }

void TwitterSample::Initialize() {
  Log("Initialize");
  if (!_twitterController) {
    Log("InitializeFailure");
    return;
  }
  SpinnerOn();
  engine::Ref<TwitterSample> self(this);
  _twitterController->Initialize(
      [self](TwitterController& controller) {
        TwitterSample* s = self.get();
        if (s == nullptr) return;
        s->Log("InitializeSeccess");
        if (controller.IsInitialize()) {
          if (engine::Text* label = s->_initializeText.get()) label->text(kSignedIn);
        }
        s->SpinnerOff();
      },
      [self](TwitterController&) {
        TwitterSample* s = self.get();
        if (s == nullptr) return;
        s->Log("InitializeFailure");
        if (engine::Text* label = s->_initializeText.get()) label->text(kSignInFailed);
        s->SpinnerOff();
      });
}

void TwitterSample::TweetText() {
  Log("TweetText");
  if (!_twitterController) {
    Log("TweetText:" + Outcome(false));
    return;
  }
  SpinnerOn();
  engine::Ref<TwitterSample> self(this);
  const std::string text = _tweetText ? _tweetText->text() : std::string();
  _twitterController->TweetText(text, [self](bool success, const engine::WebRequest*) {
    if (TwitterSample* s = self.get()) {
      s->Log("TweetText:" + Outcome(success));
      s->SpinnerOff();
    }
  });
}

void TwitterSample::TweetImage() {
  Log("TweetImage");
  if (!_twitterController) {
    Log("TweetImage:" + Outcome(false));
    return;
  }
  SpinnerOn();
  std::optional<engine::Bytes> jpeg = JpegEncoder::Screenshot();
  if (!jpeg) {
    Log("TweetImage:" + Outcome(false));
    SpinnerOff();
    return;
  }
  engine::LogInfo("TwitterSample: the screen as a JPEG file of " + std::to_string(jpeg->size()) + " bytes");
  engine::Ref<TwitterSample> self(this);
  const std::string text = _tweetText ? _tweetText->text() : std::string();
  _twitterController->TweetImage(text, *jpeg, [self](bool success, const engine::WebRequest*) {
    if (TwitterSample* s = self.get()) {
      s->Log("TweetImage:" + Outcome(success));
      s->SpinnerOff();
    }
  });
}

}  // namespace Ovrix::Twitter
