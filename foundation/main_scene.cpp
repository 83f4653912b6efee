#include "foundation/main_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/android_agent.h"
#include "foundation/demo_board.h"
#include "foundation/font_manager.h"
#include "foundation/localization.h"
#include "foundation/main_manager.h"
#include "foundation/save_failure_notice.h"
#include "foundation/scene_building.h"
#include "foundation/scene_change.h"
#include "foundation/sound_manager.h"
#include "foundation/uni_fps_counter.h"

namespace MainScene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Text;
using engine::Transform;
using SceneBuilding::CanvasScene;
using SceneBuilding::Label;
using SceneBuilding::OverlayCanvas;
using SceneBuilding::Picture;
using SceneBuilding::Ui;

constexpr Color kBrown = Color::FromRGB(0x6B3E26);
constexpr Color kDeepBrown = Color::FromRGB(0x4A2716);
constexpr Color kCream = Color::FromRGB(0xFFF8EE);

// Sits above every scene canvas but under the scene-change cover.
constexpr int kOverlayOrder = 20000;

Text* LocalizedLabel(GameObject& go, const std::string& key, int size, Color color) {
  Text* t = Label(go, "", size, color);
  auto* loc = go.AddComponent<LocalizationUGUI>();
  loc->text = t;
  loc->key = key;
  return t;
}

}  // namespace

void Build() {
  // First, so that its objects lie under the loading screen's and it finds its own canvas.
  BuildDemoBoard();
  // The clips synthesise on a worker thread while the gauge climbs; the title's music is
  // the first to need them.
  SoundManager::PrepareSoundPool();
  // Likewise the cover of the change to the title: a full-screen picture is the slowest
  // raster there is, and the frame that first draws it would stall. The loading screen's own
  // background too: the demo board spends the first frame's budget of exact rasters, so
  // without this the background is drawn from a larger raster at first and made again at its
  // exact size two frames later, a 20 ms frame under the gauge.
  constexpr const char* kLoadingBackground = "ui/loading_background";
  if (engine::RenderSystem* render = engine::RenderSystem::Current()) {
    if (engine::SpritePtr back = engine::Sprite::Load(kLoadingBackground)) render->PrefetchFullScreen(*back);
    if (engine::SpritePtr cover = engine::Sprite::Load(SceneChange::kCoverSprite)) render->PrefetchFullScreen(*cover);
  }
  Transform* rt = CanvasScene(Color::FromRGB(0xFFE2BD), kLoadingBackground);

  GameObject* logo = Ui("Logo", rt, {680, 160}, {0, 420});
  Label(*logo, "Purrvale", 120, Color::FromRGB(0xFF8A3D));
  auto* outline = logo->AddComponent<engine::Outline>();
  outline->effectColor = kDeepBrown;
  outline->effectDistance = {6, -6};
  auto* shadow = logo->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0.29f, 0.15f, 0.09f, 0.35f);
  shadow->effectDistance = {0, -12};

  GameObject* subtitle = Ui("Subtitle", rt, {640, 70}, {0, 305});
  LocalizedLabel(*subtitle, "loading_subtitle", 44, kBrown);

  GameObject* cat = Ui("Cat", rt, {420, 420}, {0, 10});
  Picture(*cat, "ui/loading_cat");

  GameObject* status = Ui("LoadingText", rt, {600, 60}, {0, -255});
  LocalizedLabel(*status, "loading_now", 36, kBrown);

  GameObject* frame = Ui("GaugeFrame", rt, {580, 72}, {0, -340});
  Image* frame_img = Picture(*frame, "ui/gauge_frame");
  frame_img->type(Image::Type::Sliced);

  GameObject* gauge = Ui("Gauge", rt, {544, 40}, {0, -340});
  Image* gauge_img = Picture(*gauge, "ui/gauge_fill");
  gauge_img->type(Image::Type::Filled);
  gauge_img->fillMethod(Image::FillMethod::Horizontal);
  gauge_img->fillOrigin(Image::Left);
  gauge_img->fillAmount(0);

  GameObject* progress = Ui("ProgressText", rt, {300, 70}, {0, -420});
  Text* progress_text = Label(*progress, "0%", 46, kCream);
  auto* progress_outline = progress->AddComponent<engine::Outline>();
  progress_outline->effectColor = kBrown;
  progress_outline->effectDistance = {3, -3};

  GameObject* tip = Ui("Tip", rt, {640, 90}, {0, -560});
  LocalizedLabel(*tip, "loading_tip", 28, kDeepBrown);

  // The font holders: their fonts are the scene's fonts; they draw nothing.
  GameObject* fonts = GameObject::Create("FontManager", rt);
  auto* font_manager = fonts->AddComponent<FontManager>();
  GameObject* font_default = Ui("FontDefault", &fonts->transform(), {10, 10}, {0, 0});
  font_manager->fontDefault = Label(*font_default, "", 10, Color::clear());
  GameObject* font_change = Ui("FontChange", &fonts->transform(), {10, 10}, {0, 0});
  font_manager->fontChange = Label(*font_change, "", 10, Color::clear());
  font_default->SetActive(false);
  font_change->SetActive(false);

  // The host bridge's agent: it survives every scene change, so the shop's rewarded videos
  // and the advertisements of later scenes reach the host.
  GameObject::Create("AndroidAgent")->AddComponent<AndroidAgent>();

  // The manager and what travels with it across scene changes.
  GameObject* manager_go = GameObject::Create("MainManager");
  auto* manager = manager_go->AddComponent<MainManager>();
  manager->_progressText = progress_text;
  manager->_progressGaugeImage = gauge_img;

  GameObject* overlay = OverlayCanvas("LoadingObject", &manager_go->transform(), kOverlayOrder);
  GameObject* dim = GameObject::Create("Dim", &overlay->transform());
  RectTransform::Of(*dim)->Stretch();
  dim->AddComponent<Image>()->color(Color(0.16f, 0.08f, 0.04f, 0.55f));
  GameObject* paw = Ui("Paw", &overlay->transform(), {140, 140}, {0, 40});
  Picture(*paw, "ui/paw");
  GameObject* overlay_text = Ui("Text", &overlay->transform(), {600, 60}, {0, -80});
  LocalizedLabel(*overlay_text, "loading_now", 38, kCream);
  overlay->SetActive(false);
  manager->loadingObject = overlay;

  // Travels with the manager, so a save that fails in any later scene is told.
  GameObject* notice = GameObject::Create("SaveFailureNotice", &manager_go->transform());
  notice->AddComponent<SaveFailureNotice>();

  // The frame-rate readout draws itself above every canvas; it is shown only in debug mode.
  GameObject* fps = GameObject::Create("FPS", &manager_go->transform());
  fps->AddComponent<UniFPSCounter>();
  manager->fps = fps;
}

}  // namespace MainScene
