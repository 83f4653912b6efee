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
using SceneBuilding::Label;
using SceneBuilding::Picture;
using SceneBuilding::UiObject;

const Color kBrown = Color::FromRGB(0x6B3E26);
const Color kDarkBrown = Color::FromRGB(0x4A2716);

engine::Text* OutlinedLabel(GameObject& go, int size, Color color, const std::string& text) {
  engine::Text* label = Label(go, size, color, text);
  auto* outline = go.AddComponent<engine::Outline>();
  outline->effectColor = kDarkBrown;
  outline->effectDistance = {3, -3};
  return label;
}

engine::Button* MakeButton(Transform& parent, const std::string& name, engine::Vector2 pos, const char* sprite,
                           const std::string& text) {
  GameObject* go = UiObject(name, parent, pos, {188, 96});
  auto* image = go->AddComponent<engine::Image>();
  image->sprite(engine::Sprite::Load(sprite));
  image->type(engine::Image::Type::Sliced);
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic(image);
  button->transition(engine::SelectableTransition::Scale);
  GameObject* caption = UiObject("Text", go->transform(), {0, 4}, {180, 80});
  OutlinedLabel(*caption, 34, Color::white(), text);
  return button;
}

}  // namespace

void Build() {
  Transform& rt = SceneBuilding::CanvasScene(Color::FromRGB(0xFFD9A8), "ui/loading_background");

  GameObject* card = UiObject("Card", rt, {0, -20}, {650, 1000});
  auto* frame = card->AddComponent<engine::Image>();
  frame->sprite(engine::Sprite::Load("ui/dialog_frame"));
  frame->type(engine::Image::Type::Sliced);
  Transform& c = card->transform();

  GameObject* ribbon = UiObject("Ribbon", rt, {0, 480}, {500, 124});
  Picture(*ribbon, "ui/dialog_ribbon");
  GameObject* title = UiObject("Title", ribbon->transform(), {0, 8}, {460, 90});
  OutlinedLabel(*title, 48, Color::white(), "分享给好友");

  GameObject* state = UiObject("InitializeText", c, {0, 380}, {560, 60});
  engine::Text* stateLabel = Label(*state, 34, kBrown, "未初始化");

  GameObject* photoFrame = UiObject("Photo Frame", c, {0, 185}, {330, 300});
  photoFrame->AddComponent<engine::Image>()->color(Color::FromRGB(0xFFF4E2));
  GameObject* photo = UiObject("Image", photoFrame->transform(), {0, 0}, {280, 280});
  engine::Image* image = Picture(*photo, "ui/loading_cat");

  GameObject* inputBox = UiObject("TweetText", c, {0, -20}, {570, 84});
  auto* inputBack = inputBox->AddComponent<engine::Image>();
  inputBack->color(Color::white());
  auto* input = inputBox->AddComponent<engine::InputField>();
  input->characterLimit(140);
  GameObject* inputText = UiObject("Text", inputBox->transform(), {0, 0}, {540, 70});
  engine::Text* shown = Label(*inputText, 28, kDarkBrown);
  shown->alignment(engine::TextAnchor::MiddleLeft);
  input->textComponent(shown);

  engine::Button* initialize = MakeButton(c, "Initialize Button", {-200, -140}, "ui/dialog_button_green", "登录");
  engine::Button* tweetText = MakeButton(c, "TweetText Button", {0, -140}, "ui/dialog_button_orange", "发文字");
  engine::Button* tweetImage = MakeButton(c, "TweetImage Button", {200, -140}, "ui/dialog_button_orange", "发图片");

  GameObject* logBox = UiObject("Log Box", c, {0, -340}, {570, 220});
  logBox->AddComponent<engine::Image>()->color(Color(0.29f, 0.15f, 0.09f, 0.85f));
  logBox->AddComponent<engine::Mask>();
  GameObject* logText = GameObject::Create("Log", &logBox->transform());
  engine::RectTransform::Of(*logText)->Stretch(16, 10, 16, 10);
  engine::Text* log = Label(*logText, 22, Color::FromRGB(0xFFE9C7));
  // The newest lines are kept in view; older ones leave at the top.
  log->alignment(engine::TextAnchor::LowerLeft);

  GameObject* loading = GameObject::Create("TwitterLoading", &rt);
  engine::RectTransform::Of(*loading)->Stretch();
  auto* dim = loading->AddComponent<engine::Image>();
  dim->color(Color(0.08f, 0.05f, 0.12f, 0.45f));
  GameObject* paw = UiObject("Loading", loading->transform(), {0, 0}, {150, 150});
  Picture(*paw, "ui/paw");
  auto* spinner = loading->AddComponent<TwitterLoading>();
  spinner->_loading = engine::RectTransform::Of(*paw);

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
