#include "puzzle/game_scene_turn.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/motion_behaviours.h"
#include "puzzle/finish_bubble.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene_ui.h"
#include "puzzle/shoot_bubble.h"
#include "puzzle/star_get_animation.h"

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

using GameSceneUi::Art;
using GameSceneUi::kInk;
using GameSceneUi::Ui;
using GameSceneUi::UiImage;
using GameSceneUi::UiText;

namespace {

const Color kGold = Color::FromRGB(0xffd23f);

// Paths are from a dialog's content (its frame).
template <class T>
T* Child(const engine::Ref<GameObject>& root, const std::string& path) {
  GameObject* r = root.get();
  if (r == nullptr) return nullptr;
  Transform* t = SceneBuilding::DialogContent(*r)->Find(path);
  return t != nullptr ? t->gameObject().GetComponent<T>() : nullptr;
}

GameObject* ChildObject(const engine::Ref<GameObject>& root, const std::string& path) {
  GameObject* r = root.get();
  Transform* t = r != nullptr ? SceneBuilding::DialogContent(*r)->Find(path) : nullptr;
  return t != nullptr ? &t->gameObject() : nullptr;
}

void Bind(GameObject* button, engine::Ref<GameController> gc, void (GameController::*action)()) {
  if (button == nullptr) return;
  if (auto* b = button->GetComponent<engine::Button>()) {
    b->onClick.push_back([gc, action] {
      if (GameController* g = gc.get()) (g->*action)();
    });
  }
}

// A world sprite template kept hidden.
GameObject* SpriteTemplate(const std::string& name, Transform* parent, const std::string& art, Vector3 local,
                           float scale, int order) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().localPosition(local);
  go->transform().localScale({scale, scale, 1});
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(Art(art));
  sr->sortingOrder(order);
  go->SetActive(false);
  return go;
}

// A "100" / "500" popup in the world that removes itself.
GameObject* PointPopup(const std::string& text, Color colour) {
  GameObject* go = GameObject::Create("Point" + text);
  auto* tm = go->AddComponent<engine::TextMesh>();
  tm->text(text);
  // A line 0.36 units high (36 pixels in the default window) reads at a glance and stays
  // about a cell wide; the outline is in world units as well.
  tm->fontSize(40);
  tm->characterSize(0.09f);
  tm->anchor(engine::TextAnchor::MiddleCenter);
  tm->color(colour);
  tm->outlineWidth(0.03f);
  tm->outlineColor(Color::FromRGB(0x5a2a0a));
  tm->sortingOrder(60);
  go->AddComponent<TimerDestroyObject>()->timer = 0.6f;
  go->SetActive(false);
  return go;
}

}  // namespace

void BuildGameSceneTurnParts(GameController& gc) {
  engine::Ref<GameController> ref(&gc);
  GameObject* canvasObj = GameObject::Find("Canvas");
  Transform* canvas = canvasObj != nullptr ? &canvasObj->transform() : nullptr;

  // Falling copies leave the scrolling board for a holder that stays put.
  gc.noneMoveObjectParent = &GameObject::Create("NoneMoveObjectParent")->transform();

  // Bursts shown once hide themselves again.
  for (auto* list : {&gc.eraseEffectList, &gc.eraseEffectEnduranceColorList, &gc.eraseEffectClearColorList}) {
    for (auto& e : *list) {
      if (GameObject* g = e.get()) g->AddComponent<TimerActiveFalseObject>()->timer = 0.4f;
    }
  }
  if (GameObject* d = gc.dropEffect.get()) d->AddComponent<TimerActiveFalseObject>()->timer = 0.4f;
  if (GameObject* d = gc.invisibleEffect.get()) d->AddComponent<TimerActiveFalseObject>()->timer = 0.4f;

  // The banners and logos play once and go.
  for (const auto& logo : gc.logoEffectList) {
    if (GameObject* g = logo.get()) g->AddComponent<TimerActiveFalseObject>()->timer = 1.2f;
  }
  if (GameObject* banner = gc.betweenClearDialog.get()) banner->AddComponent<TimerActiveFalseObject>()->timer = 1.5f;
  if (GameObject* banner = gc.betweenGameOverlearDialog.get()) {
    banner->AddComponent<TimerActiveFalseObject>()->timer = 1.4f;
  }

  // The growth's mark on a cell, and the puff where a marked cell turns hidden.
  // The mark covers the whole cell: a player must see which cell the target takes next turn.
  gc.growthObject = SpriteTemplate("GrowthMark", nullptr, "growth_mark", {}, 1.0f, 15);
  gc.growthEraseObject = SpriteTemplate("GrowthEraseEffect", nullptr, "puff", {}, 0.8f, 40);
  if (GameObject* g = gc.growthEraseObject.get()) g->AddComponent<TimerDestroyObject>()->timer = 0.5f;

  gc.pointObject100 = PointPopup("100", Color::white());
  gc.pointObject500 = PointPopup("500", kGold);
  for (int size = 1; size <= 3; ++size) {
    GameObject* erase = SpriteTemplate("ClearDropErase" + std::to_string(size), nullptr, "sparkle", {}, 0.6f * static_cast<float>(size), 40);
    erase->AddComponent<TimerDestroyObject>()->timer = 0.5f;
    gc.clearDropEraseList.emplace_back(erase);
    GameObject* fly = SpriteTemplate("ClearDropEffect" + std::to_string(size), nullptr, "target_drop_" + std::to_string(size), {}, 0.5f, 41);
    fly->AddComponent<TimerDestroyObject>()->timer = 0.8f;
    gc.clearDropEffectList.emplace_back(fly);
  }

  // Finish bubbles and their sparkles leave the launcher upward.
  {
    GameObject* holder = GameObject::Create("FinishHolder");
    holder->transform().localPosition({0, -3.9f, 0});
    GameObject* fb = SpriteTemplate("FinishBubble", &holder->transform(), "bubble_yellow", {}, 0.55f, 50);
    auto* f = fb->AddComponent<FinishBubble>();
    f->uiSprite = fb->GetComponent<engine::SpriteRenderer>();
    f->rigidBody = fb->AddComponent<engine::Rigidbody>();
    gc.finishBubble = f;
    GameObject* fe = SpriteTemplate("FinishEffect", &holder->transform(), "sparkle", {}, 0.5f, 51);
    auto* e = fe->AddComponent<FinishBubble>();
    e->effect = true;
    e->uiSprite = fe->GetComponent<engine::SpriteRenderer>();
    e->rigidBody = fe->AddComponent<engine::Rigidbody>();
    gc.finishEffect = e;
    GameObject* wall = SpriteTemplate("FinishWallEffect", nullptr, "rotate_glow", {0, -3.6f, 2}, 1.6f, -60);
    wall->GetComponent<engine::SpriteRenderer>()->color(Color(1, 0.9f, 0.5f, 0.7f));
    gc.finishWallEffect = wall;
  }
  if (const ShootBubble* shot = gc.shootBubble.get()) {
    if (Transform* pivot = shot->transform().parent()) gc.shooterHolder = &pivot->gameObject();
  }

  if (canvas == nullptr) return;

  // --- header: score and star gauge ---
  GameObject* bar = canvas->Find("TopBar") != nullptr ? &canvas->Find("TopBar")->gameObject() : nullptr;
  if (bar != nullptr) {
    Transform* t = &bar->transform();
    if (Transform* s = t->Find("Score")) gc.scoreText = s->gameObject().GetComponent<engine::Text>();
    if (Transform* l = t->Find("ScoreLabel")) l->gameObject().SetActive(false);
    if (gc.scoreText) {
      engine::RectTransform::Of(gc.scoreText->gameObject())->anchoredPosition({-170, -45});
      gc.scoreText->alignment(engine::TextAnchor::MiddleLeft);
    }
    GameObject* gauge = Ui("StarGauge", t, {243, 26}, {30, -45});
    Transform* g = &gauge->transform();
    UiImage("Back", g, "pill", {251, 32}, {0, 0}, true)->color(Color(0.45f, 0.3f, 0.2f, 0.5f));
    const Color fills[3] = {Color::FromRGB(0x8fd14f), Color::FromRGB(0x4fb3e8), Color::FromRGB(0xf06fa5)};
    engine::Image* images[3];
    for (int i = 0; i < 3; ++i) {
      images[i] = UiImage("Fill" + std::to_string(i + 1), g, "pill", {243, 22}, {0, 0});
      images[i]->type(engine::Image::Type::Filled);
      images[i]->fillMethod(engine::Image::FillMethod::Horizontal);
      images[i]->color(i == 0 ? fills[i] : Color(fills[i].r, fills[i].g, fills[i].b, 0));
    }
    gc.starGaugeImage = images[0];
    gc.starGauge2Image = images[1];
    gc.starGauge3Image = images[2];
    // The marker's x is set from the left end of the gauge.
    GameObject* left = Ui("GaugeLeft", g, {0, 0}, {-121.5f, 0});
    gc.starGaugeStar2 = &UiImage("Star2Marker", &left->transform(), "star_off", {30, 30}, {0, 0})->gameObject();
    gc.starGaugeStar1Get = &UiImage("Star1Get", g, "star_on", {34, 34}, {-150, 0})->gameObject();
    gc.starGaugeStar2Get = &UiImage("Star2Get", &gc.starGaugeStar2->transform(), "star_on", {30, 30}, {0, 0})->gameObject();
    gc.starGaugeStar3Get = &UiImage("Star3Get", g, "star_on", {38, 38}, {140, 0})->gameObject();
    UiImage("Star3Off", g, "star_off", {38, 38}, {140, 0})->transform().SetAsFirstSibling();
    gc.starGaugeMaxEffect = &UiImage("MaxEffect", g, "sparkle", {60, 60}, {140, 0})->gameObject();
    gc.starGaugeMaxEffect->SetActive(false);
    engine::Image* fly = UiImage("StarGetAnim", g, "star_on", {40, 40}, {-121.5f, 0});
    gc.starGetAnim = fly->gameObject().AddComponent<StarGetAnimation>();
    fly->gameObject().SetActive(false);
  }

  // --- moves left at the clear, combo ---
  if (gc.movesText) {
    engine::Text* moves = gc.movesText.get();
    Transform* parent = moves->transform().parent();
    gc.finishMovesText = UiText("FinishMoves", parent, "0", {110, 60}, {240, 8}, 48, kGold, true);
    gc.finishMovesText->gameObject().SetActive(false);
  }
  {
    GameObject* combo = Ui("Combo", canvas, {300, 90}, {-200, 300});
    gc.comboText = UiText("Num", &combo->transform(), "0", {120, 80}, {-60, 0}, 56, kGold, true);
    UiText("Label", &combo->transform(), "连击", {140, 60}, {60, 0}, 40, Color::white(), true);
    combo->SetActive(false);
    gc.comboObject = combo;
  }

  // --- the clear result ---
  if (GameObject* clear = gc.clearDialog.get()) {
    Transform* t = SceneBuilding::DialogContent(*clear);
    engine::GameObject* stars[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
      Transform* slot = t->Find("Star" + std::to_string(i + 1));
      if (slot == nullptr) continue;
      if (auto* img = slot->gameObject().GetComponent<engine::Image>()) img->sprite(Art("star_off"));
      stars[i] = &UiImage("Lit", slot, "star_on", {110, 110}, {0, 0})->gameObject();
    }
    gc.clearStar1 = stars[0];
    gc.clearStar2 = stars[1];
    gc.clearStar3 = stars[2];
    gc.clearScoreText = Child<engine::Text>(gc.clearDialog, "Score");
    gc.clearStageNumberText = UiText("StageNumber", t, "关卡 1", {300, 50}, {0, 280}, 30, Color::white(), true);
    UiText("BestLabel", t, "最高分", {160, 40}, {-90, -90}, 26, kInk);
    gc.clearBestScoreText = UiText("BestScore", t, "0", {200, 40}, {70, -90}, 30, kInk);
    gc.resultNextButton = ChildObject(gc.clearDialog, "NextButton");
    Bind(ChildObject(gc.clearDialog, "NextButton"), ref, &GameController::NextButton);
    Bind(ChildObject(gc.clearDialog, "StageButton"), ref, &GameController::StageButton);
    GameObject* guide = &UiImage("TutorialNextGuide", t, "paw_icon", {70, 70}, {-130, -300})->gameObject();
    guide->SetActive(false);
    gc.tutorialNextGuide = guide;
  }
  {
    GameObject* last = Ui("FinalStageDialog", canvas, {560, 150}, {0, -420});
    UiImage("Ribbon", &last->transform(), "title_ribbon", {560, 150}, {0, 0}, true);
    UiText("Text", &last->transform(), "恭喜! 你已通关最后一关!", {500, 80}, {0, 6}, 34, Color::white(), true);
    last->SetActive(false);
    gc.finalStageDialog = last;
  }

  // --- the failure result ---
  if (GameObject* over = gc.gameOverDialog.get()) {
    Transform* t = SceneBuilding::DialogContent(*over);
    gc.gameOverConditionText = Child<engine::Text>(gc.gameOverDialog, "Text");
    gc.gameOverStageNumberText = UiText("StageNumber", t, "关卡 1", {300, 50}, {0, 250}, 30, Color::white(), true);
    gc.gameOverConditionNumText = UiText("ConditionNum", t, "0/0", {200, 50}, {0, -90}, 36, kInk);
    Bind(ChildObject(gc.gameOverDialog, "RetryButton"), ref, &GameController::RetryButton);
    Bind(ChildObject(gc.gameOverDialog, "StageButton"), ref, &GameController::StageButton);
  }
  Bind(ChildObject(gc.pauseDialog, "ResumeButton"), ref, &GameController::ResumeButton);
  Bind(ChildObject(gc.pauseDialog, "RetryButton"), ref, &GameController::RetryButton);
  Bind(ChildObject(gc.pauseDialog, "StageButton"), ref, &GameController::StageButton);
  // Giving up the continue offer leads to the failure result.
  Bind(ChildObject(gc.continueDialog, "GiveUpButton"), ref, &GameController::ContinueNoButton);
  {
    GameObject* noLife = Ui("NoLifeDialog", canvas, {560, 200}, {0, 0});
    UiImage("Frame", &noLife->transform(), "dialog_frame", {560, 200}, {0, 0}, true);
    UiText("Text", &noLife->transform(), "生命不足", {480, 80}, {0, 0}, 40, kInk);
    noLife->SetActive(false);
    gc.noLifeDialog = noLife;
  }
}
