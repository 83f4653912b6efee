#include "puzzle/game_scene.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/button_pointer_down.h"
#include "foundation/dialog_kit.h"
#include "puzzle/aim_guide_scene.h"
#include "puzzle/cat_animation.h"
#include "puzzle/change_color_myself_effect.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene_cycle.h"
#include "puzzle/game_scene_items.h"
#include "puzzle/game_scene_turn.h"
#include "puzzle/game_scene_tutorial.h"
#include "puzzle/game_scene_ui.h"
#include "puzzle/shake_camera.h"
#include "puzzle/shoot_bubble.h"

using engine::Color;
using engine::GameObject;
using engine::SpritePtr;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

using GameSceneUi::Art;
using GameSceneUi::kInk;
using GameSceneUi::Ui;
using GameSceneUi::UiImage;
using GameSceneUi::UiText;

namespace {

engine::Ref<GameController> g_controller;

// World layout (board units; the camera shows 7.2 x 12.8 around the origin).
constexpr float kCameraSize = 6.4f;
constexpr float kTemplateX = -2.55f;
constexpr float kTemplateY = 4.0f;
constexpr float kShooterY = -3.9f;
// Cells are drawn a little larger than their pitch so neighbours touch.
constexpr float kCellPictureScale = 1.04f;

const char* const kColourNames[] = {"green", "yellow", "red", "purple", "blue", "lightblue"};

GameObject* Make(const std::string& name, Transform* parent, Vector3 local = {}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().localPosition(local);
  return go;
}

engine::SpriteRenderer* SpriteObj(const std::string& name, Transform* parent, const std::string& art,
                                  Vector3 local, float scale, int order) {
  GameObject* go = Make(name, parent, local);
  go->transform().localScale({scale, scale, 1});
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(Art(art));
  sr->sortingOrder(order);
  return sr;
}

// A hidden template that the board copies.
GameObject* Template(const std::string& name, Transform* parent, const std::string& art, float scale, int order) {
  engine::SpriteRenderer* sr = SpriteObj(name, parent, art, {}, scale, order);
  sr->gameObject().SetActive(false);
  return &sr->gameObject();
}

engine::Button* UiButton(const std::string& name, Transform* parent, const std::string& art, const std::string& label,
                         Vector2 size, Vector2 pos) {
  return SceneBuilding::UiButton(name, parent, GameSceneUi::ArtPath(art), label, size, pos, GameSceneUi::kOutline);
}

// A hidden dialog; its content goes into Content(dialog). An animated one opens and closes
// with the common dialog animation.
GameObject* Dialog(const std::string& name, Transform* canvas, const std::string& title, Vector2 size,
                   bool animated = false) {
  return SceneBuilding::BuildDialog(
             canvas, {.name = name, .size = size, .title = {.text = title}, .animated = animated, .art = GameSceneUi::PlayDialogArt()})
      .root;
}

Transform* Content(GameObject* dialog) { return SceneBuilding::DialogContent(*dialog); }

void Stars(Transform* parent, float y, int lit) {
  for (int i = 0; i < 3; ++i) {
    const float x = (static_cast<float>(i) - 1) * 120;
    const float lift = i == 1 ? 24.0f : 0.0f;
    UiImage("Star" + std::to_string(i + 1), parent, i < lit ? "star_on" : "star_off", {110, 110}, {x, y + lift});
  }
}

// The developer panel: shown only with DebugMode. Two columns of small buttons at the
// bottom right, the stage-number field, and the board peek held from its own button.
void BuildDebugPanel(GameController& gc, Transform* canvas) {
  GameObject* panel = Ui("DebugPanel", canvas, {330, 560}, {185, -330});
  engine::Image* back = panel->AddComponent<engine::Image>();
  back->color(Color(0, 0, 0, 0.45f));
  back->raycastTarget(false);
  Transform* t = &panel->transform();
  UiText("Title", t, "DEBUG", {300, 36}, {0, 255}, 24, Color::white());
  const engine::Ref<GameController> c(&gc);
  struct Entry {
    const char* label;
    std::function<void(GameController&)> run;
  };
  const std::vector<Entry> entries = {
      {"关卡 1/2", [](GameController& g) { g.StageChangeButton(); }},
      {"动画", [](GameController& g) { g.AnimationChangeButton(); }},
      {"无尽", [](GameController& g) { g.EndlessButton(); }},
      {"重置", [](GameController& g) { g.ResetButton(); }},
      {"生命", [](GameController& g) { g.DebugLifeRepair(); }},
      {"钻石+100", [](GameController& g) { g.DebugDiamondPlus(); }},
      {"植物", [](GameController& g) { g.PlantReset(); }},
      {"道具+1", [](GameController& g) { g.DebugItemPlus(); }},
      {"上一关", [](GameController& g) { g.DebugNextStageButton(-1); }},
      {"下一关", [](GameController& g) { g.DebugNextStageButton(1); }},
      {"慢速", [](GameController& g) { g.DebugSlowShot(); }},
      {"跳转", [](GameController& g) { g.DebugStageNumberChange(); }},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const float x = i % 2 == 0 ? -78.0f : 78.0f;
    const float y = 205 - static_cast<float>(i / 2) * 66;
    engine::Button* b = UiButton(std::string("Debug_") + std::to_string(i), t, "button_blue", entries[i].label,
                                 {150, 58}, {x, y});
    b->onClick.push_back([c, run = entries[i].run] {
      if (GameController* g = c.get()) run(*g);
    });
  }
  GameObject* field = Ui("StageField", t, {150, 58}, {-78, -205});
  field->AddComponent<engine::Image>()->color(Color(1, 1, 1, 0.9f));
  auto* input = field->AddComponent<engine::InputField>();
  input->textComponent(UiText("Text", &field->transform(), "", {140, 50}, {0, 0}, 28, kInk));
  gc.debugInputField = input;
  engine::Button* peek = UiButton("StageChackButton", t, "button_orange", "偷看", {150, 58}, {78, -205});
  auto* hold = peek->gameObject().AddComponent<ButtonPointerDown>();
  hold->longPressIntervalSeconds = 0;
  hold->OnPointerDownEvent.push_back([c] {
    if (GameController* g = c.get()) g->StageChackFlgChange(true);
  });
  hold->OnPointerDownUpdateEvent.push_back([c] {
    if (GameController* g = c.get()) g->StageChackUp();
  });
  hold->OnPointerUpUpdateEvent.push_back([c] {
    if (GameController* g = c.get()) g->StageChackDown();
  });
  // While the peek is armed the board behind stays out of reach of presses.
  engine::Image* guard = UiImage("UpChackButtonGarde", canvas, "", {720, 1280}, {0, 0});
  guard->color(Color(0, 0, 0, 0));
  guard->raycastTarget(true);
  guard->gameObject().SetActive(false);
  gc.upChackButtonGarde = &guard->gameObject();
  panel->SetActive(false);
  gc.debugObj = panel;
}

}  // namespace

GameController* GameSceneController() { return g_controller.get(); }

void BuildGameScene() {
  engine::App::AwakeBatch batch;

  // --- camera and backdrop ---
  GameObject* camObj = Make("Main Camera", nullptr, {0, 0, -10});
  camObj->tag("MainCamera");
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographicSize(kCameraSize);
  cam->backgroundColor(Color::FromRGB(0x3a2e6e));
  SpriteObj("Background", nullptr, "background", {0, 0, 5}, 1, -100);
  engine::SpriteRenderer* deadLine = nullptr;
  {
    engine::SpriteRenderer* panel = SpriteObj("BoardPanel", nullptr, "board_panel", {0, 1.1f, 4}, 1, -90);
    panel->drawMode(engine::SpriteDrawMode::Sliced);
    panel->size({5.7f, 7.2f});
    for (float side : {-1.0f, 1.0f}) {
      engine::SpriteRenderer* wall = SpriteObj(side < 0 ? "WallLeft" : "WallRight", nullptr, "wall",
                                               {side * 2.9f, 1.1f, 3}, 1, -80);
      wall->drawMode(engine::SpriteDrawMode::Sliced);
      wall->size({0.24f, 7.4f});
    }
    deadLine = SpriteObj("DeadLine", nullptr, "dead_line", {0, -2.7f, 3}, 1, -70);
  }

  GameObject* controllerObj = Make("GameController", nullptr);
  auto* gc = controllerObj->AddComponent<GameController>();
  g_controller = gc;
  gc->cam = cam;
  // The cycle board fails past the dashed line and warns, in red, three rows above it.
  gc->underLine = &deadLine->transform();
  {
    engine::SpriteRenderer* pinch = SpriteObj("PinchLine", nullptr, "dead_line", {0, -2.7f, 2.9f}, 1, -69);
    pinch->color(Color(1, 0.25f, 0.3f, 1));
    pinch->transform().localScale({1, 2.5f, 1});
    pinch->gameObject().SetActive(false);
    gc->pinchObj = &pinch->gameObject();
  }
  gc->shakeCamera = camObj->AddComponent<ShakeCamera>();

  // --- board: moving parent, cell holder, template cell, ceiling slots ---
  GameObject* moveParent = Make("BoardMove", nullptr);
  GameObject* holder = Make("BubbleParent", &moveParent->transform());
  gc->moveParent = &moveParent->transform();
  {
    GameObject* cell = Make("Bubble", &holder->transform(), {kTemplateX, kTemplateY, 0});
    cell->tag("Bubble");
    cell->layer(GameController::UILayer);
    auto* b = cell->AddComponent<Bubble>();
    auto* col = cell->AddComponent<engine::SphereCollider>();
    col->radius(BoardGrid::RangeX / 2);
    engine::SpriteRenderer* pic = SpriteObj("Picture", &cell->transform(), "bubble_green", {}, kCellPictureScale, 10);
    b->spriteRenderer = pic;
    b->sphereCollider = col;
    // Off until the cell's first landing wobble switches it on.
    b->animator = cell->AddComponent<engine::Animator>();
    b->animator->runtimeAnimatorController(CatAnimation::WobbleController());
    b->animator->enabled(false);
    cell->SetActive(false);
    gc->bubble = b;
    for (int n = 0; n < 11; ++n) {
      GameObject* top = Make("TopBubble" + std::to_string(n), &holder->transform(),
                             {kTemplateX + static_cast<float>(n) * BoardGrid::RangeX, kTemplateY + BoardGrid::RangeY, 0});
      top->tag("TopBubble");
      top->layer(GameController::UILayer);
      top->AddComponent<DummyBubble>()->num = n;
      top->AddComponent<engine::SphereCollider>()->radius(BoardGrid::RangeX / 2);
    }
  }

  // --- pictures by kind (0..24), by hit points, by colour, by size ---
  {
    std::vector<SpritePtr> kinds(Bubble::BubbleTypeCount);
    for (int c = 1; c <= 6; ++c) kinds[static_cast<size_t>(c)] = Art(std::string("bubble_") + kColourNames[c - 1]);
    using BT = Bubble::BubbleType;
    auto set = [&](BT t, const std::string& art) { kinds[static_cast<size_t>(t)] = Art(art); };
    set(BT::Rotate, "rotate_hub");
    set(BT::BreakRound, "gimmick_break_round");
    set(BT::BreakSideAll, "gimmick_break_side");
    set(BT::ChangeColorRound, "gimmick_change_round");
    set(BT::Invisible, "gimmick_invisible");
    set(BT::Unrivaled, "gimmick_unrivaled");
    set(BT::HitBreak, "gimmick_ice_2");
    set(BT::EnduranceAll, "gimmick_crate_2");
    set(BT::EnduranceColor, "cage_1_green");
    set(BT::RotateRight, "gimmick_rotate_right");
    set(BT::RotateLeft, "gimmick_rotate_left");
    set(BT::ChangeColorMyself, "bubble_green");
    set(BT::Infection, "gimmick_infection");
    set(BT::ClearGrowth, "target_growth_green");
    set(BT::Adhesion, "bubble_green");
    set(BT::ClearDrop, "target_drop_1");
    set(BT::ClearColor, "target_colour_green");
    set(BT::Needle, "gimmick_needle");
    kinds[0] = Art("bubble_green");  // an empty slot is hidden; any picture will do
    gc->bubbleSpriteList = kinds;
    gc->bubbleSpriteHitBreakList = {Art("gimmick_ice_1"), Art("gimmick_ice_2")};
    gc->bubbleSpriteAllList = {Art("gimmick_crate_1"), Art("gimmick_crate_2")};
    gc->bubbleSpriteClearDropList = {Art("target_drop_1"), Art("target_drop_2"), Art("target_drop_3")};
    for (const char* n : kColourNames) {
      gc->bubbleSpriteColorHp1List.push_back(Art(std::string("cage_1_") + n));
      gc->bubbleSpriteColorHp2List.push_back(Art(std::string("cage_2_") + n));
      gc->bubbleSpriteClearColorList.push_back(Art(std::string("target_colour_") + n));
      gc->bubbleSpriteClearGrowthList.push_back(Art(std::string("target_growth_") + n));
    }
    gc->clearColorSprite = Art("target_colour_red");
    gc->clearDropSprite = Art("target_drop_1");
    gc->clearRotateSprite = Art("rotate_hub");
    gc->clearGrowthSprite = Art("target_growth_green");
  }

  // --- decorations and effects (hidden templates) ---
  {
    GameObject* fx = Make("Effects", &holder->transform());
    Transform* f = &fx->transform();
    // Drop-target ribbons under the fish, sized per target.
    for (int size = 1; size <= 3; ++size) {
      GameObject* d = Template("ClearDropDeco" + std::to_string(size), f, "drop_ribbon", 0.35f * static_cast<float>(size), 12);
      gc->clearDropGameObjectList.emplace_back(d);
    }
    gc->adhesionMarkNormal = Template("AdhesionMark", f, "gimmick_adhesion", kCellPictureScale, 12);
    {
      // At rest: a ring of turning arrows in the cell's colour and a white sparkle, so a
      // self-changing cell reads apart from a plain one of its colour.
      GameObject* rest = Make("ChangeColorMyselfEffect", f);
      auto* fx = rest->AddComponent<ChangeColorMyselfEffect>();
      fx->effectType = ChangeColorMyselfEffect::EffectType::Normal;
      fx->myImage = SpriteObj("Ring", &rest->transform(), "change_self_ring", {}, kCellPictureScale * 1.06f, 13);
      SpriteObj("Sparkle", &rest->transform(), "sparkle", {0.14f, 0.14f, 0}, 0.8f, 14);
      rest->SetActive(false);
      gc->changeColorMyselfEffectNormal = rest;
      // While changing: the old colour's ball over the cell fades out and the ring's tint
      // blends to the new colour.
      GameObject* change = Make("ChangeColorMyselfEffectChange", f);
      auto* run = change->AddComponent<ChangeColorMyselfEffect>();
      run->effectType = ChangeColorMyselfEffect::EffectType::Change;
      run->ballImage = SpriteObj("Ball", &change->transform(), "bubble_green", {}, kCellPictureScale, 12);
      run->myImage = SpriteObj("Ring", &change->transform(), "change_self_ring", {}, kCellPictureScale * 1.06f, 13);
      change->SetActive(false);
      gc->changeColorMyselfEffectChange = change;
    }
    {
      GameObject* growth = Template("ClearGrowthPicture", f, "target_growth_green", kCellPictureScale, 11);
      gc->clearGrowthSpriteRenderer = growth->GetComponent<engine::SpriteRenderer>();
    }
    {
      GameObject* side = Make("SideDummy", f);
      side->tag("Bubble");
      side->layer(GameController::UILayer);
      side->AddComponent<engine::SphereCollider>()->radius(BoardGrid::RangeX / 2);
      side->SetActive(false);
      gc->sideDummy = side;
    }
    {
      // The hub shows no picture of its own; its effect carries the cat-face centre.
      GameObject* hubFx = Template("RotateNormalEffect", f, "rotate_glow", 1.2f, 8);
      SpriteObj("Hub", &hubFx->transform(), "rotate_hub", {}, 0.95f, 12);
      gc->rotateNormalEffect = hubFx;
    }
    {
      GameObject* ring = Template("RotateThunder", nullptr, "rotate_ring", 1.0f, 7);
      ring->transform().localPosition({0, kTemplateY + BoardGrid::RotateShiftY - 10 * BoardGrid::RangeY, 2});
      gc->rotateThunder = ring;
    }
    const char* idle[GameController::NormalEffectCount] = {
        "gimmick_break_round", "gimmick_break_side", "gimmick_rotate_right", "gimmick_rotate_left",
        "gimmick_infection",   "gimmick_invisible",  "gimmick_unrivaled",    "gimmick_ice_1",
        "gimmick_ice_2",       "gimmick_change_round"};
    for (int i = 0; i < GameController::NormalEffectCount; ++i) {
      gc->normalEffectList.emplace_back(Template(std::string("Idle_") + idle[i], f, idle[i], kCellPictureScale, 11));
    }
    const char* erase[GameController::EraseEffectCount] = {
        "burst_green", "burst_yellow", "burst_red", "burst_purple", "burst_blue", "burst_lightblue",
        "burst_white", "burst_white", "burst_lightblue", "burst_white", "burst_purple", "burst_white",
        "burst_white", "burst_yellow", "burst_yellow"};
    for (int i = 0; i < GameController::EraseEffectCount; ++i) {
      gc->eraseEffectList.emplace_back(Template("Erase" + std::to_string(i), f, erase[i], 0.8f, 20));
    }
    for (int c = 0; c < 6; ++c) {
      gc->eraseEffectEnduranceColorList.emplace_back(
          Template(std::string("EraseCage_") + kColourNames[c], f, std::string("burst_") + kColourNames[c], 0.8f, 20));
      gc->eraseEffectClearColorList.emplace_back(
          Template(std::string("EraseTarget_") + kColourNames[c], f, std::string("burst_") + kColourNames[c], 0.9f, 20));
    }
    gc->invisibleEffect = Template("InvisibleEffect", f, "puff", 0.8f, 20);
    gc->needleEraseEffect = Template("NeedleEraseEffect", f, "burst_needle", 0.8f, 20);
    gc->dropEffect = Template("DropEffect", f, "puff", 0.7f, 20);
    {
      // The idle hint's highlight: a soft glow ring over the cell, pulsing.
      GameObject* glow = Template("GuideEffect", f, "shot_glow", 0.75f, 15);
      auto* glowPicture = glow->GetComponent<engine::SpriteRenderer>();
      glowPicture->color(Color(1, 1, 0.75f, 0.95f));
      // A slow pulse: shown at a lower frame rate it looks the same (each mark is a copy).
      glowPicture->ambient(true);
      auto* a = glow->AddComponent<engine::Animator>();
      a->runtimeAnimatorController(CatAnimation::HintPulseController());
      gc->guideEffect = glow;
    }
  }

  // --- launcher, loaded shot, preview, swap pictures, cats ---
  {
    GameObject* launcher = Make("Launcher", nullptr, {0, kShooterY, 0});
    SpriteObj("Cushion", &launcher->transform(), "launcher", {0, -0.35f, 0}, 1, 30);
    gc->launchPad3 = &SpriteObj("LaunchPad3", &launcher->transform(), "launch_pad3", {0, -0.3f, 0}, 1, 31)->gameObject();
    GameObject* effects = Make("ShootEffect", &launcher->transform());
    gc->shootBubbleEffectParent = effects;
    for (int c = 0; c < 5; ++c) {
      engine::SpriteRenderer* glow = SpriteObj(std::string("Glow_") + kColourNames[c], &effects->transform(), "shot_glow", {}, 1.0f, 32);
      const float rgb[5][3] = {{0.55f, 1, 0.45f}, {1, 0.9f, 0.35f}, {1, 0.5f, 0.55f}, {0.8f, 0.6f, 1}, {0.5f, 0.75f, 1}};
      glow->color(Color(rgb[c][0], rgb[c][1], rgb[c][2], 0.9f));
      glow->gameObject().SetActive(false);
      gc->shootBubbleEffectList.emplace_back(&glow->gameObject());
    }
    GameObject* pivot = Make("ShootPivot", &launcher->transform());
    GameObject* shot = Make("ShootBubble", &pivot->transform());
    auto* sb = shot->AddComponent<ShootBubble>();
    auto* shotCol = shot->AddComponent<engine::SphereCollider>();
    shotCol->radius(BoardGrid::RangeX / 2);
    shotCol->isTrigger(true);
    sb->sphereCollider = shotCol;
    sb->spriteRenderer = SpriteObj("Picture", &shot->transform(), "bubble_red", {}, 1.1f, 34);
    sb->gameController = gc;
    gc->shootBubble = sb;

    GameObject* nextHolder = Make("NextHolder", &launcher->transform(), {1.05f, -0.35f, 0});
    nextHolder->transform().localScale({2, 2, 1});
    SpriteObj("NextBase", &nextHolder->transform(), "shot_glow", {}, 0.45f, 33)->color(Color(1, 1, 1, 0.5f));
    gc->shootBubbleSubSpriteRenderer = SpriteObj("NextBubble", &nextHolder->transform(), "bubble_blue", {}, 0.35f, 34);

    GameObject* swapGroup = Make("ShootChange", &launcher->transform());
    gc->shootChangeDummy1_2 = SpriteObj("Dummy1_2", &swapGroup->transform(), "bubble_red", {1.05f, -0.35f, 0}, 0.75f, 35);
    gc->shootChangeDummy2_1 = SpriteObj("Dummy2_1", &swapGroup->transform(), "bubble_blue", {0, 0, 0}, 1.1f, 35);
    gc->shootChangeDummy1_2->gameObject().SetActive(false);
    gc->shootChangeDummy2_1->gameObject().SetActive(false);
    swapGroup->SetActive(false);

    // The idle hint's ray pivot at the launcher; its direction point rests 66.875 degrees
    // left of straight up, so the 133.75 degree fan opens evenly about the vertical.
    GameObject* hintPivot = Make("GuidePivot", nullptr, {0, kShooterY, 0});
    gc->guideObject1 = hintPivot;
    const float rest = 66.875f * 3.14159265f / 180.0f;
    gc->guideObject2 = Make("GuidePoint", &hintPivot->transform(), {-std::sin(rest), std::cos(rest), 0});
    for (float side : {-1.0f, 1.0f}) {
      // Out of the aim's casts and the shots' way (layer 11), seen only by the hint.
      GameObject* wall = Make(side < 0 ? "GuideSideLeft" : "GuideSideRight", nullptr, {side * 2.91f, 1.0f, 0});
      wall->tag("GuideSide");
      wall->layer(GameController::CycleNotRayLayer);
      auto* box = wall->AddComponent<engine::BoxCollider>();
      box->size({0.2f, 12, 1});
      box->isTrigger(true);
    }
    GameObject* cat1 = CatAnimation::BuildCat("Cat1", nullptr, true, -1.85f, -4.45f, 1.0f, 36);
    gc->cat1MotionAnimator = cat1->AddComponent<engine::Animator>();
    gc->cat1MotionAnimator->runtimeAnimatorController(CatAnimation::Cat1Controller());
    GameObject* cat2 = CatAnimation::BuildCat("Cat2", nullptr, false, 2.15f, -4.6f, 0.9f, 36);
    gc->cat2MotionAnimator = cat2->AddComponent<engine::Animator>();
    gc->cat2MotionAnimator->runtimeAnimatorController(CatAnimation::Cat2Controller());
  }

  // --- the canvas: header, press areas, dialogs ---
  GameObject* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<engine::Canvas>();
  Transform* canvas = &canvasObj->transform();
  const Color white = Color::white();
  {
    GameObject* bar = Ui("TopBar", canvas, {720, 170}, {0, 555});
    bar->AddComponent<engine::Image>()->sprite(Art("header_bar"));
    bar->GetComponent<engine::Image>()->raycastTarget(false);
    Transform* t = &bar->transform();
    UiImage("StagePill", t, "pill", {190, 74}, {-240, 30}, true);
    UiText("StageLabel", t, "关卡", {80, 40}, {-290, 30}, 28, kInk);
    gc->headerStageNumberText = UiText("StageNumber", t, "1", {100, 56}, {-205, 30}, 40, kInk);
    UiImage("TargetPill", t, "pill", {200, 74}, {0, 30}, true);
    gc->clearImage = UiImage("TargetIcon", t, "", {60, 60}, {-55, 30});
    gc->clearImage->preserveAspect(true);
    gc->clearNumText = UiText("TargetNum", t, "0/0", {120, 56}, {25, 30}, 38, kInk);
    UiImage("MovesBadge", t, "moves_badge", {124, 124}, {240, 20});
    UiText("MovesLabel", t, "步数", {100, 30}, {240, 52}, 22, Color::FromRGB(0x8f1f4d));
    gc->movesText = UiText("Moves", t, "0", {110, 60}, {240, 8}, 48, white, true);
    UiText("ScoreLabel", t, "分数", {90, 34}, {-60, -32}, 24, kInk);
    UiText("Score", t, "0", {180, 40}, {40, -32}, 30, kInk);
    // The cycle board has no target: its pill shows the score instead.
    engine::Text* cycleScore = UiText("CycleScore", t, "0", {190, 56}, {0, 30}, 38, kInk);
    gc->cycleScore = cycleScore;
    gc->CycleGameObjOn = {&cycleScore->gameObject()};
    gc->CycleGameObjOff = {&gc->clearImage->gameObject(), &gc->clearNumText->gameObject()};
  }
  {
    engine::Text* banner = UiText("AllDeleteImage", canvas, "全部清除！ +2000", {600, 90}, {0, 120}, 56,
                                  Color::FromRGB(0xffe066), true);
    banner->gameObject().SetActive(false);
    gc->allDeleteImage = &banner->gameObject();
  }
  {
    engine::Image* wall = UiImage("InjectionWallButton", canvas, "", {720, 1020}, {0, -100});
    wall->color(Color(1, 1, 1, 0));
    wall->raycastTarget(true);
    wall->gameObject().SetActive(false);
    gc->injectionWallButton = &wall->gameObject();
    engine::Button* swap = UiButton("ShootChangeButton", canvas, "", "", {150, 150}, {105, -470});
    swap->GetComponent<engine::Image>()->color(Color(1, 1, 1, 0));
    UiImage("SwapIcon", &swap->transform(), "swap_icon", {54, 54}, {52, -46});
    swap->onClick.push_back([c = engine::Ref<GameController>(gc)] {
      if (GameController* g = c.get()) g->ShootChangeButton();
    });
    engine::Image* thisChange = UiImage("ThisColorChange", canvas, "paw_icon", {50, 50}, {0, -330});
    thisChange->gameObject().SetActive(false);
    gc->thisColorChange = &thisChange->gameObject();
  }
  {
    // The header bar over the top of the screen while a pause or a result is up; the
    // scene is rebuilt for every play, so the stage is known here.
    GameObject* header = &UiImage("HeaderObject", canvas, "result_header", {720, 150}, {0, 565})->gameObject();
    SceneBuilding::UiText("StageNumber", &header->transform(), "关卡 " + std::to_string(GameController::StageNumber),
                          {250, 64}, {0, -3}, 40, white, {Color::FromRGB(0x8f1f4d), 3});
    header->SetActive(false);
    gc->headerObject = header;
    gc->plusBallIcon = &UiImage("PlusBallIcon", canvas, "star_on", {60, 60}, {-300, -560})->gameObject();
    BuildDebugPanel(*gc, canvas);
  }

  BuildGameSceneItemButtons(*gc, canvas);
  // The input guard keeps presses off the board and its buttons, never off a dialog: the
  // clear sequence shows it and leaves it up under the clear result.
  {
    engine::Image* guard = UiImage("GuardObject", canvas, "", {720, 1280}, {0, 0});
    guard->color(Color(0, 0, 0, 0));
    guard->raycastTarget(true);
    guard->gameObject().SetActive(false);
    gc->guardObject = &guard->gameObject();
  }

  // Dialogs, in drawing order (later on top).
  BuildStartDialogAndTutorials(*gc, canvas);
  {
    GameObject* pause = Dialog("Pause Dialog (Hide)", canvas, "暂停", {560, 600}, true);
    Transform* t = Content(pause);
    UiButton("ResumeButton", t, "button_green", "继续", {300, 96}, {0, 110});
    UiButton("RetryButton", t, "button_orange", "重新开始", {300, 96}, {0, -10});
    UiButton("StageButton", t, "button_blue", "关卡列表", {300, 96}, {0, -130});
    gc->pauseDialog = pause;
    GameObject* pauseCycle = Dialog("PauseCycleDialog", canvas, "暂停", {560, 480}, true);
    UiButton("ResumeButton", Content(pauseCycle), "button_green", "继续", {300, 96}, {0, 40});
    UiButton("StageButton", Content(pauseCycle), "button_blue", "结束", {300, 96}, {0, -80});
    gc->pauseCycleDialog = pauseCycle;
  }
  {
    GameObject* cont = Dialog("ContinueDialog", canvas, "继续挑战?", {580, 600});
    Transform* t = Content(cont);
    UiImage("Cat", t, "cat_helper", {170, 170}, {0, 100});
    UiText("Text", t, "再给你 5 步!", {480, 60}, {0, -20}, 36, kInk);
    UiButton("ContinueButton", t, "button_green", "继续", {260, 90}, {-130, -170});
    UiButton("GiveUpButton", t, "button_pink", "放弃", {220, 90}, {140, -170});
    gc->continueDialog = cont;
  }
  {
    GameObject* clear = Dialog("ClearDialog", canvas, "过关!", {600, 700});
    Transform* t = Content(clear);
    Stars(t, 170, 3);
    UiText("ScoreLabel", t, "分数", {200, 44}, {0, 40}, 30, kInk);
    UiText("Score", t, "0", {300, 70}, {0, -20}, 52, Color::FromRGB(0xe5487d), true);
    UiButton("NextButton", t, "button_green", "下一关", {260, 90}, {-130, -220});
    UiButton("StageButton", t, "button_blue", "关卡列表", {240, 90}, {140, -220});
    gc->clearDialog = clear;
  }
  {
    GameObject* over = Dialog("GameOverDialog", canvas, "失败了…", {600, 640});
    Transform* t = Content(over);
    UiImage("Cat", t, "cat_helper", {170, 170}, {0, 90});
    UiText("Text", t, "再试一次吧!", {480, 60}, {0, -30}, 34, kInk);
    UiButton("RetryButton", t, "button_orange", "重试", {240, 90}, {-130, -190});
    UiButton("StageButton", t, "button_blue", "关卡列表", {240, 90}, {140, -190});
    gc->gameOverDialog = over;
  }
  BuildGameSceneItemDialogs(*gc, canvas);
  {
    struct Banner { engine::Ref<GameObject>* field; const char* name; const char* text; };
    const Banner banners[] = {{&gc->betweenClearDialog, "BetweenClearDialog", "过关!"},
                              {&gc->betweenContinueDialog, "BetweenContinueDialog", "再来 5 步!"},
                              {&gc->betweenGameOverlearDialog, "BetweenGameOverDialog", "失败了…"}};
    for (const Banner& b : banners) {
      engine::Image* ribbon = UiImage(b.name, canvas, "title_ribbon", {600, 130}, {0, 80}, true);
      UiText("Text", &ribbon->transform(), b.text, {520, 90}, {0, 6}, 52, white, true);
      ribbon->gameObject().SetActive(false);
      *b.field = &ribbon->gameObject();
    }
  }
  {
    const char* logos[] = {"Good!", "Great!", "Excellent!", "Finish!", "Clear!", "Clear!", "Clear!", "Clear!", "Star!"};
    for (const char* l : logos) {
      engine::Text* t = UiText(std::string("Logo_") + l, canvas, l, {600, 120}, {0, 120}, 72, Color::FromRGB(0xffd23f), true);
      t->gameObject().SetActive(false);
      gc->logoEffectList.emplace_back(&t->gameObject());
    }
  }
  // The header bar stands above the dialogs' dimming.
  if (GameObject* header = gc->headerObject.get()) header->transform().SetAsLastSibling();
  gc->particleDialogList = {gc->startDialog, gc->pauseDialog, gc->continueDialog, gc->clearDialog, gc->gameOverDialog};
  BuildAimGuide(*gc);  // aiming, aim guide, flight and landing
  BuildGameSceneTurnParts(*gc);  // score, star gauge, stage end and results
  BuildCyclePots(*gc);
  BuildCycleContinueTexts(*gc);
  BuildCycleResult(*gc, canvas);
}

void BuildMainDemoBoard() {
  BuildGameScene();
  GameController* gc = g_controller.get();
  if (gc == nullptr) return;
  // Renamed as well: the start-up scene's own camera and canvas go by the usual names.
  if (engine::Camera* cam = gc->cam.get()) {
    cam->gameObject().name("DemoBoardCamera");
    cam->gameObject().tag("Untagged");
    cam->gameObject().SetActive(false);
  }
  if (GameObject* guard = gc->guardObject.get()) {
    if (Transform* canvas = guard->transform().parent()) {
      canvas->gameObject().name("DemoBoardCanvas");
      canvas->gameObject().SetActive(false);
    }
  }
}
