// The "TwitterSample" scene: a card with the sign-in state, the picture that the picture
// post sends, the status text, three buttons and a small log, over the loading background.
#include <string>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/scene_building.h"
#include "social/twitter_sample.h"

namespace Ovrix::Twitter::TwitterSampleScene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using SceneBuilding::TextOutline;

const Color kBrown = Color::FromRGB(0x6B3E26);
const Color kDarkBrown = Color::FromRGB(0x4A2716);
const TextOutline kOutline{kDarkBrown, 3};

}  // namespace

void Build() {
  Transform* rt = SceneBuilding::CanvasScene(Color::FromRGB(0xFFD9A8), "ui/loading_background");

  engine::Image* frame = SceneBuilding::UiImage("Card", rt, "ui/dialog_frame", {650, 1000}, {0, -20}, true);
  Transform* c = &frame->gameObject().transform();

  engine::Image* ribbon = SceneBuilding::UiImage("Ribbon", rt, "ui/dialog_ribbon", {500, 124}, {0, 480});
  SceneBuilding::UiText("Title", &ribbon->gameObject().transform(), "分享给好友", {460, 90}, {0, 8}, 48,
                        Color::white(), kOutline);

  engine::Text* stateLabel = SceneBuilding::UiText("InitializeText", c, "未初始化", {560, 60}, {0, 380}, 34, kBrown);

  engine::Image* photoFrame = SceneBuilding::UiImage("Photo Frame", c, "", {330, 300}, {0, 185});
  photoFrame->color(Color::FromRGB(0xFFF4E2));
  engine::Image* image =
      SceneBuilding::UiImage("Image", &photoFrame->gameObject().transform(), "ui/loading_cat", {280, 280}, {0, 0});

  GameObject* inputBox = SceneBuilding::Ui("TweetText", c, {570, 84}, {0, -20});
  inputBox->AddComponent<engine::Image>()->color(Color::white());
  auto* input = inputBox->AddComponent<engine::InputField>();
  input->characterLimit(140);
  engine::Text* shown =
      SceneBuilding::UiText("Text", &inputBox->transform(), "", {540, 70}, {0, 0}, 28, kDarkBrown);
  shown->alignment(engine::TextAnchor::MiddleLeft);
  input->textComponent(shown);

  engine::Button* initialize = SceneBuilding::UiButton("Initialize Button", c, "ui/dialog_button_green", "登录",
                                                       {188, 96}, {-200, -140}, kOutline);
  engine::Button* tweetText = SceneBuilding::UiButton("TweetText Button", c, "ui/dialog_button_orange", "发文字",
                                                      {188, 96}, {0, -140}, kOutline);
  engine::Button* tweetImage = SceneBuilding::UiButton("TweetImage Button", c, "ui/dialog_button_orange", "发图片",
                                                       {188, 96}, {200, -140}, kOutline);

  engine::Image* logBox = SceneBuilding::UiImage("Log Box", c, "", {570, 220}, {0, -340});
  logBox->color(Color(0.29f, 0.15f, 0.09f, 0.85f));
  logBox->gameObject().AddComponent<engine::Mask>();
  GameObject* logText = GameObject::Create("Log", &logBox->gameObject().transform());
  engine::RectTransform::Of(*logText)->Stretch(16, 10, 16, 10);
  engine::Text* log = SceneBuilding::Label(*logText, "", 22, Color::FromRGB(0xFFE9C7));
  // The newest lines are kept in view; older ones leave at the top.
  log->alignment(engine::TextAnchor::LowerLeft);

  GameObject* loading = SceneBuilding::UiStretched("TwitterLoading", rt);
  loading->AddComponent<engine::Image>()->color(Color(0.08f, 0.05f, 0.12f, 0.45f));
  engine::Image* paw = SceneBuilding::UiImage("Loading", &loading->transform(), "ui/paw", {150, 150}, {0, 0});
  auto* spinner = loading->AddComponent<TwitterLoading>();
  spinner->_loading = engine::RectTransform::Of(paw->gameObject());

  GameObject* sampleObject = GameObject::Create("TwitterSample");
  auto* sample = sampleObject->AddComponent<TwitterSample>();
  sample->_initializeText = stateLabel;
  sample->_log = log;
  sample->_twitterLoading = spinner;
  sample->_tweetText = input;
  sample->_image = image;
  engine::Ref<TwitterSample> ref(sample);
  initialize->onClick.push_back([ref] {
    if (TwitterSample* s = ref.get()) s->Initialize();
  });
  tweetText->onClick.push_back([ref] {
    if (TwitterSample* s = ref.get()) s->TweetText();
  });
  tweetImage->onClick.push_back([ref] {
    if (TwitterSample* s = ref.get()) s->TweetImage();
  });
}

}  // namespace Ovrix::Twitter::TwitterSampleScene
