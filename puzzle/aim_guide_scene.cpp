#include "puzzle/aim_guide_scene.h"

#include <string>

#include "engine/anim/particle_system.h"
#include "engine/anim/particle_system_renderer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "puzzle/game_controller.h"
#include "puzzle/laser_manager.h"
#include "puzzle/shoot_bubble.h"
#include "puzzle/shoot_line.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;

namespace {

// Shot settings: mass 1 without gravity or drag keeps the launch speed (force 720 over one
// 0.02 s step: 14.4 units a second).
constexpr float kShotMass = 1.0f;
// The first dot sits a little ahead of the shooter, so an aim that meets no wall can cast
// toward it.
constexpr float kFirstDotAhead = 0.55f;
constexpr float kDotScale = 0.3f;
constexpr float kDotRadius = 0.09f;
constexpr float kBeamWidth = 0.16f;

// Colours of the laser styles: the five plain colours, almighty, penetration.
const Color kStyleColours[7] = {Color::FromRGB(0x8cf07a), Color::FromRGB(0xffe45c), Color::FromRGB(0xff7a8a),
                                Color::FromRGB(0xc99bff), Color::FromRGB(0x7ab8ff), Color::FromRGB(0xfff2b0),
                                Color::FromRGB(0xffffff)};
const char* const kTrailArt[7] = {"shot_glow", "shot_glow", "shot_glow", "shot_glow", "shot_glow", "sparkle", "sparkle"};

// The board area's press starts aiming.
class AimPressArea final : public engine::Behaviour, public engine::IPointerDownHandler {
 public:
  ENGINE_TYPE_NAME(AimPressArea)
  engine::Ref<GameController> gc;
  void OnPointerDown(engine::PointerEventData& /*e*/) override {
    if (GameController* g = gc.get()) g->InjectionButton();
  }
};

GameObject* Make(const std::string& name, engine::Transform* parent, Vector3 local = {}) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().localPosition(local);
  return go;
}

engine::SpriteRenderer* Picture(GameObject* go, const std::string& art, int order, Color colour = Color::white()) {
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(engine::Sprite::Load("game/" + art));
  sr->sortingOrder(order);
  sr->color(colour);
  return sr;
}

GameObject* Trail(engine::Transform* parent, int style) {
  GameObject* go = Make("Trail" + std::to_string(style), parent);
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  ps->main.startLifetime = 0.35f;
  ps->main.startSpeed = 0.2f;
  ps->main.startSize = 0.35f;
  ps->main.startColor = kStyleColours[style];
  ps->main.simulationSpace = engine::ParticleSystem::Space::World;
  ps->emission.rateOverTime = 40;
  ps->shape.shape = engine::ParticleSystem::Shape::Circle;
  ps->shape.radius = 0.12f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.end = Color(1, 1, 1, 0);
  auto* r = go->AddComponent<engine::ParticleSystemRenderer>();
  r->sprite(engine::Sprite::Load(std::string("game/") + kTrailArt[style]));
  r->sortingOrder(33);
  go->SetActive(false);
  return go;
}

GameObject* SegmentTemplate(engine::Transform* parent, int style) {
  GameObject* seg = Make("Laser" + std::to_string(style), parent);
  seg->layer(GameController::IgnoreRaycast);
  auto* ps = seg->AddComponent<engine::ParticleSystem>();
  ps->main.startLifetime = 0.5f;
  ps->main.startSpeed = 0.05f;
  ps->main.startSize = 0.12f;
  ps->main.startColor = kStyleColours[style];
  ps->emission.rateOverTime = 30;
  ps->shape.shape = engine::ParticleSystem::Shape::Box;
  ps->shape.scale = {0.05f, 1, 1};
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.end = Color(1, 1, 1, 0);
  auto* r = seg->AddComponent<engine::ParticleSystemRenderer>();
  r->sprite(engine::Sprite::Load("game/sparkle"));
  r->sortingOrder(24);
  GameObject* beam = Make("Beam", &seg->transform());
  engine::SpriteRenderer* sr = Picture(beam, "laser_beam", 23, Color(kStyleColours[style].r, kStyleColours[style].g,
                                                                     kStyleColours[style].b, 0.75f));
  sr->drawMode(engine::SpriteDrawMode::Sliced);
  sr->size({kBeamWidth, 1});
  return seg;
}

}  // namespace

void BuildAimGuide(GameController& gc) {
  ShootBubble* shot = gc.shootBubble.get();
  Bubble* cell = gc.bubble.get();
  if (shot == nullptr || cell == nullptr || shot->transform().parent() == nullptr) {
    engine::LogError("BuildAimGuide: the scene needs the template cell and the shot under its aim pivot");
    return;
  }
  // The flying shot strikes cells on layer 5 only; the aim dots and the shots stay out of
  // the aim casts (layer 2) and never meet falling cells (layers 8 and 11).
  engine::Physics::IgnoreLayerCollision(GameController::IgnoreRaycast, GameController::NotRayLayer);
  engine::Physics::IgnoreLayerCollision(GameController::IgnoreRaycast, GameController::CycleNotRayLayer);

  engine::Transform* pivot = shot->transform().parent();
  engine::Transform* holder = cell->transform().parent();

  // --- the shot: a body without gravity that keeps its speed, and its trails ---
  shot->gameObject().layer(GameController::IgnoreRaycast);
  if (shot->rigidBody.get() == nullptr) {
    auto* rb = shot->gameObject().AddComponent<engine::Rigidbody>();
    rb->useGravity(false);
    rb->mass(kShotMass);
    rb->drag(0);
    rb->angularDrag(0);
    rb->constraints(engine::RigidbodyConstraints::FreezeRotationZ);
    shot->rigidBody = rb;
  }
  shot->shootParticleList.clear();
  for (int style = 0; style < 7; ++style) shot->shootParticleList.emplace_back(Trail(&shot->transform(), style));

  // --- aim dots: their touches need a body; the pivot turns, so it is a kinematic one ---
  if (pivot->gameObject().GetComponent<engine::Rigidbody>() == nullptr) {
    auto* rb = pivot->gameObject().AddComponent<engine::Rigidbody>();
    rb->isKinematic(true);
    rb->useGravity(false);
  }
  {
    GameObject* dot = Make("ShootLine", pivot, {0, kFirstDotAhead, 0});
    dot->layer(GameController::IgnoreRaycast);
    dot->transform().localScale({kDotScale, kDotScale, 1});
    auto* line = dot->AddComponent<ShootLine>();
    line->spriteRenderer = Picture(dot, "bubble_red", 25, Color(1, 1, 1, 0.9f));
    line->spriteRenderer->enabled(false);
    auto* col = dot->AddComponent<engine::SphereCollider>();
    col->radius(kDotRadius / kDotScale);
    col->isTrigger(true);
    dot->SetActive(false);
    gc.shootLineSpriteRenderer = line;
  }

  // --- laser styles and segments ---
  {
    GameObject* lasers = Make("LaserParent", nullptr);
    lasers->layer(GameController::IgnoreRaycast);
    GameObject* managerObj = Make("LaserManager", nullptr);
    auto* lm = managerObj->AddComponent<LaserManager>();
    lm->laserParent = lasers;
    GameObject* templates = Make("LaserTemplates", &managerObj->transform());
    GameObject* styles = Make("LaserTypes", pivot->parent());
    for (int style = 0; style < 7; ++style) {
      lm->lasers.emplace_back(SegmentTemplate(&templates->transform(), style));
      GameObject* s = Make("LaserType" + std::to_string(style), &styles->transform());
      s->SetActive(style == 0);
      lm->laserTypes.emplace_back(s);
    }
    GameObject* line = Make("LaserLine", pivot->parent());
    line->transform().localScale({1.6f, 1.6f, 1});
    Picture(line, "sparkle", 28, Color(1, 1, 1, 0.6f));
    lasers->SetActive(false);
    line->SetActive(false);
    gc.laserManager = lm;
    gc.laserParent = lasers;
    gc.laserLine = line;
    if (gc.laserStartSize.empty()) gc.laserStartSize = {0.14f, 0.12f, 0.1f, 0.09f, 0.08f, 0.07f};
  }

  // --- landing marker, look-ahead point ---
  {
    GameObject* marker = Make("YosokuObj", holder);
    marker->transform().localScale({0.95f, 0.95f, 1});
    Picture(marker, "aim_marker", 15, Color(1, 1, 1, 0.95f));
    marker->SetActive(false);
    gc.yosokuObj = marker;
    gc.dummyShootBubble = Make("DummyShootBubble", nullptr);
  }

  // --- the press on the board area ---
  if (GameObject* area = gc.injectionWallButton.get()) {
    area->AddComponent<AimPressArea>()->gc = &gc;
  }
}
