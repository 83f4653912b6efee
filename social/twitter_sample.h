#pragma once
// The library's sample of social posting: logs the user in to the game server, makes a
// TwitterController for the stored user id and drives it from three buttons, with a
// sign-in label, an on-screen log, the status text and the picture.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "server/user.h"
#include "social/twitter_controller.h"

namespace Ovrix::Twitter {

// The busy spinner: a rectangle that turns while the sample waits.
class TwitterLoading final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(TwitterLoading)

  engine::Ref<engine::RectTransform> _loading;

  void On();
  void Off();
  void Update() override;
  void Rotation(engine::RectTransform* rect);
};

class TwitterSample final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(TwitterSample)

  static constexpr const char* kSignedIn = "初期化完了";
  static constexpr const char* kSignInFailed = "初期化失敗";

  // Set by the scene.
  engine::Ref<engine::Text> _initializeText;
  engine::Ref<engine::Text> _log;
  engine::Ref<TwitterLoading> _twitterLoading;
  engine::Ref<engine::InputField> _tweetText;
  engine::Ref<engine::Image> _image;

  User _user;
  std::string _tmp;
  std::shared_ptr<TwitterController> _twitterController;

  void Start() override;
  void Update() override;
  void Initialize();
  void TweetText();
  void TweetImage();
  void Log(const std::string& text);

 private:
  void OnLogin();
  void SpinnerOn();
  void SpinnerOff();
};

// Builds the "TwitterSample" scene.
namespace TwitterSampleScene {
inline constexpr const char* kName = "TwitterSample";  // the build list's name (SceneList::TwitterSample)
void Build();
}  // namespace TwitterSampleScene

}  // namespace Ovrix::Twitter
