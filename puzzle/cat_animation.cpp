#include "puzzle/cat_animation.h"

#include <string>
#include <utility>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "puzzle/clip_building.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace CatAnimation {
namespace {

using ClipBuilding::Clip;
using ClipBuilding::Curve;
using ClipBuilding::Key;

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::ConditionMode;
using engine::Ease;
using engine::WrapMode;

// The part pictures share the whole cat's 200 x 205 canvas drawn 160 px wide, so one
// canvas unit is 0.008 world units and every part sits at the cat's centre.
constexpr float kCanvasUnit = 0.008f;
constexpr float kCanvasCentreX = 100, kCanvasCentreY = 102.5f;


void Rot(AnimationClip& c, const char* path, std::initializer_list<Key> keys) {
  c.SetCurve(path, "Transform", "localEulerAngles.z", Curve(keys));
}
void PosY(AnimationClip& c, const char* path, std::initializer_list<Key> keys) {
  c.SetCurve(path, "Transform", "localPosition.y", Curve(keys));
}
void ScaleXY(AnimationClip& c, const char* path, std::initializer_list<Key> x, std::initializer_list<Key> y) {
  c.SetCurve(path, "Transform", "localScale.x", Curve(x));
  c.SetCurve(path, "Transform", "localScale.y", Curve(y));
}

// Rest pose values of the pivots (see BuildCat), so each clip starts and ends there.
constexpr float kHeadY = -(118 - kCanvasCentreY) * kCanvasUnit;
constexpr float kBodyY = -(196 - kCanvasCentreY) * kCanvasUnit;
constexpr float kPawY = -(132 - kCanvasCentreY) * kCanvasUnit;

// Breathing, a slow tail sway and a little head bob; shared by both cats' rest.
std::shared_ptr<AnimationClip> RestClip(const char* name, float period) {
  auto c = Clip(name, period, WrapMode::Loop);
  const float h = period / 2;
  ScaleXY(*c, "Body", {{0, 1}, {h, 1.015f}, {period, 1}}, {{0, 1}, {h, 1.035f}, {period, 1}});
  PosY(*c, "Head", {{0, kHeadY}, {h, kHeadY + 0.025f}, {period, kHeadY}});
  Rot(*c, "Head", {{0, 0}, {h / 2, 2.5f}, {h + h / 2, -2.5f}, {period, 0}});
  Rot(*c, "Tail", {{0, 0}, {h, 14}, {period, 0}});
  Rot(*c, "Paw", {{0, 0}, {period, 0}});
  return c;
}

std::shared_ptr<AnimatorController> Finish(std::shared_ptr<AnimatorController> ctrl) {
  return ClipBuilding::Finish(std::move(ctrl), "CatAnimation");
}

void Go(engine::AnimatorState& from, std::string_view to, int code) {
  engine::AnimatorTransition t;
  t.destination = std::string(to);
  t.conditions.push_back({"Motion", ConditionMode::Equals, static_cast<float>(code)});
  from.transitions.push_back(std::move(t));
}

std::shared_ptr<AnimatorController> MakeCat1() {
  auto ctrl = std::make_shared<AnimatorController>("Cat1Motion");
  ctrl->AddParameter("Motion", AnimatorParameterType::Int, 0);
  ctrl->AddLayer("Base Layer");

  auto aim = Clip("Cat1Aim", 1.2f, WrapMode::Loop);
  // Crouched with the paw raised behind the shot, tail up and twitching.
  ScaleXY(*aim, "Body", {{0, 1.03f}, {0.6f, 1.05f}, {1.2f, 1.03f}}, {{0, 0.95f}, {0.6f, 0.93f}, {1.2f, 0.95f}});
  PosY(*aim, "Head", {{0, kHeadY - 0.05f}, {1.2f, kHeadY - 0.05f}});
  Rot(*aim, "Head", {{0, -8}, {0.6f, -10}, {1.2f, -8}});
  Rot(*aim, "Paw", {{0, 150}, {0.6f, 158}, {1.2f, 150}});
  Rot(*aim, "Tail", {{0, 24}, {0.3f, 30}, {0.6f, 24}, {0.9f, 30}, {1.2f, 24}});

  auto thr = Clip("Cat1Throw", 0.45f, WrapMode::Once);
  // The paw swings over and forward, the body stretches up, then settles.
  ScaleXY(*thr, "Body", {{0, 1.03f}, {0.12f, 0.96f}, {0.45f, 1}}, {{0, 0.95f}, {0.12f, 1.08f}, {0.45f, 1}});
  PosY(*thr, "Head", {{0, kHeadY - 0.05f}, {0.12f, kHeadY + 0.06f}, {0.45f, kHeadY}});
  Rot(*thr, "Head", {{0, -8}, {0.12f, -14}, {0.45f, 0}});
  Rot(*thr, "Paw", {{0, 150}, {0.08f, 178}, {0.2f, 70}, {0.45f, 0}});
  Rot(*thr, "Tail", {{0, 24}, {0.2f, -10}, {0.45f, 0}});

  auto fin = Clip("Cat1Finish", 0.6f, WrapMode::Loop);
  // Hops on the spot with the paw waving: the cheer at a clear.
  PosY(*fin, "Body", {{0, kBodyY}, {0.3f, kBodyY + 0.18f}, {0.6f, kBodyY}});
  ScaleXY(*fin, "Body", {{0, 1.04f}, {0.3f, 0.98f}, {0.6f, 1.04f}}, {{0, 0.94f}, {0.3f, 1.04f}, {0.6f, 0.94f}});
  PosY(*fin, "Head", {{0, kHeadY}, {0.3f, kHeadY + 0.2f}, {0.6f, kHeadY}});
  Rot(*fin, "Head", {{0, 6}, {0.3f, -6}, {0.6f, 6}});
  PosY(*fin, "Paw", {{0, kPawY}, {0.3f, kPawY + 0.19f}, {0.6f, kPawY}});
  Rot(*fin, "Paw", {{0, 150}, {0.15f, 110}, {0.3f, 150}, {0.45f, 110}, {0.6f, 150}});
  Rot(*fin, "Tail", {{0, 30}, {0.3f, -10}, {0.6f, 30}});

  auto& normal = ctrl->AddState(0, std::string(kCat1Normal), RestClip("Cat1Normal", 2.4f));
  Go(normal, kCat1Aim, 1);
  Go(normal, kCat1Aim, 6);  // a throw asked for from rest goes by the aim
  Go(normal, kCat1Finish, 7);
  auto& aimState = ctrl->AddState(0, std::string(kCat1Aim), aim);
  Go(aimState, kCat1Throw, 2);
  Go(aimState, kCat1Normal, 4);
  auto& throwState = ctrl->AddState(0, std::string(kCat1Throw), thr);
  Go(throwState, kCat1Normal, 3);
  Go(throwState, kCat1Aim, 5);
  ctrl->AddState(0, std::string(kCat1Finish), fin);
  ctrl->layers()[0].defaultState = std::string(kCat1Normal);
  return Finish(ctrl);
}

std::shared_ptr<AnimatorController> MakeCat2() {
  auto ctrl = std::make_shared<AnimatorController>("Cat2Motion");
  ctrl->AddParameter("Motion", AnimatorParameterType::Int, 0);
  ctrl->AddLayer("Base Layer");
  auto shuffle = Clip("Cat2Shuffle", 0.5f, WrapMode::Once);
  // Leans toward the launcher and pushes the next bubble over with its paw.
  Rot(*shuffle, "Body", {{0, 0}, {0.18f, 6}, {0.5f, 0}});
  Rot(*shuffle, "Head", {{0, 0}, {0.18f, 12}, {0.5f, 0}});
  PosY(*shuffle, "Head", {{0, kHeadY}, {0.18f, kHeadY - 0.04f}, {0.5f, kHeadY}});
  Rot(*shuffle, "Paw", {{0, 0}, {0.15f, -95}, {0.3f, -70}, {0.5f, 0}});
  Rot(*shuffle, "Tail", {{0, 0}, {0.25f, -20}, {0.5f, 0}});
  auto& normal = ctrl->AddState(0, std::string(kCat2Normal), RestClip("Cat2Normal", 2.9f));
  Go(normal, kCat2Shuffle, 1);
  auto& sh = ctrl->AddState(0, std::string(kCat2Shuffle), shuffle);
  Go(sh, kCat2Normal, 2);
  ctrl->layers()[0].defaultState = std::string(kCat2Normal);
  return Finish(ctrl);
}

std::shared_ptr<AnimatorController> MakeWobble() {
  auto ctrl = std::make_shared<AnimatorController>("BubbleWobble");
  ctrl->AddLayer("Base Layer");
  auto clip = Clip("BubbleWobble", 0.4f, WrapMode::Once);
  // The cell picture's rest scale is 1.04 (drawn a little over its pitch).
  clip->SetCurve("Picture", "Transform", "localScale.x",
                 Curve({{0, 1.04f}, {0.08f, 1.16f}, {0.2f, 0.96f}, {0.3f, 1.07f}, {0.4f, 1.04f}}));
  clip->SetCurve("Picture", "Transform", "localScale.y",
                 Curve({{0, 1.04f}, {0.08f, 0.94f}, {0.2f, 1.12f}, {0.3f, 1.0f}, {0.4f, 1.04f}}));
  ctrl->AddState(0, std::string(kWobble), clip);
  return Finish(ctrl);
}

std::shared_ptr<AnimatorController> MakeHintPulse() {
  auto ctrl = std::make_shared<AnimatorController>("GuidePulse");
  ctrl->AddLayer("Base Layer");
  auto clip = Clip("GuidePulse", 0.9f, WrapMode::Loop);
  ScaleXY(*clip, "", {{0, 0.7f}, {0.45f, 0.85f}, {0.9f, 0.7f}}, {{0, 0.7f}, {0.45f, 0.85f}, {0.9f, 0.7f}});
  ctrl->AddState(0, "Pulse", clip);
  return Finish(ctrl);
}

// A part pivots about (px, py) of the canvas: the pivot object stands there and its picture
// is set back by the same amount, so turning the pivot turns the part about that point.
void Part(engine::Transform& root, const std::string& cat, const char* part, float px, float py, int order) {
  const float lx = (px - kCanvasCentreX) * kCanvasUnit;
  const float ly = -(py - kCanvasCentreY) * kCanvasUnit;
  engine::GameObject* pivot = engine::GameObject::Create(part, &root);
  pivot->transform().localPosition({lx, ly, 0});
  engine::GameObject* pic = engine::GameObject::Create("Picture", &pivot->transform());
  pic->transform().localPosition({-lx, -ly, 0});
  auto* sr = pic->AddComponent<engine::SpriteRenderer>();
  std::string lower(part);
  for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  sr->sprite(engine::Sprite::Load("game/cat_" + cat + "_" + lower));
  sr->sortingOrder(order);
  // At rest a cat only breathes and sways, well under a pixel a frame: that alone may be
  // shown at a lower frame rate. Its quick moves come with the shot, which keeps every frame.
  sr->ambient(true);
}

}  // namespace

std::shared_ptr<const AnimatorController> Cat1Controller() {
  static const std::shared_ptr<const AnimatorController> c = MakeCat1();
  return c;
}
std::shared_ptr<const AnimatorController> Cat2Controller() {
  static const std::shared_ptr<const AnimatorController> c = MakeCat2();
  return c;
}
std::shared_ptr<const AnimatorController> HintPulseController() {
  static const std::shared_ptr<const AnimatorController> c = MakeHintPulse();
  return c;
}
std::shared_ptr<const AnimatorController> WobbleController() {
  static const std::shared_ptr<const AnimatorController> c = MakeWobble();
  return c;
}

engine::GameObject* BuildCat(const char* name, engine::Transform* parent, bool shooter, float x, float y,
                             float scale, int sortingOrder) {
  engine::GameObject* root = engine::GameObject::Create(name, parent);
  root->transform().localPosition({x, y, 0});
  root->transform().localScale({scale, scale, 1});
  const std::string cat = shooter ? "shooter" : "helper";
  // The helper's pictures are mirrored, so its pivots are too.
  auto mx = [shooter](float px) { return shooter ? px : 200 - px; };
  engine::Transform& t = root->transform();
  Part(t, cat, "Tail", mx(150), 170, sortingOrder);
  Part(t, cat, "Body", 100, 196, sortingOrder + 1);
  Part(t, cat, "Head", 100, 118, sortingOrder + 3);
  Part(t, cat, "Paw", mx(136), 132, sortingOrder + 2);
  return root;
}

}  // namespace CatAnimation
