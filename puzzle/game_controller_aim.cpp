// Aiming: the press, the turn of the aim pivot, arming and the release; the aim guide's dot
// chains, laser segments and the casts that predict where the shot will land.

#include <cmath>

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/sound_manager.h"
#include "foundation/transform_extensions.h"
#include "puzzle/game_controller.h"
#include "puzzle/laser_manager.h"
#include "puzzle/shoot_bubble.h"
#include "puzzle/shoot_line.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Chains of equal length matter because ShootLineCheckSub pairs dot i of one chain with dot i of
// the next. At a pitch of 0.4 the last of 120 dots lies 119 * 0.4 = 47.6 local units beyond the
// first.
constexpr int kDotsPerChain = 120;
constexpr float kDotPitch = 0.4f;
// The aim casts are thin: they find the first cell the shot's centre line runs into.
constexpr float kAimCastRadius = 0.06f;
// Upper bound on the path legs that are drawn and cast. Folds past the third still raise
// nowLaserLineCount, but their segments are hidden again before the casts.
constexpr int kPredictionLegs = 3;

int AimCastMask() {
  return ~((1 << GameController::IgnoreRaycast) | (1 << GameController::NotRayLayer) |
           (1 << GameController::CycleNotRayLayer));
}

// The shot's parent is what turns, not the shot itself. Null when no shot is set or it has no
// parent, so TapCheck tests it before turning.
engine::Transform* AimPivot(const GameController& gc) {
  const ShootBubble* shot = gc.shootBubble.get();
  return shot != nullptr ? shot->transform().parent() : nullptr;
}

Vector3 ShooterPosition(const GameController& gc) {
  const ShootBubble* shot = gc.shootBubble.get();
  return shot != nullptr ? shot->transform().position() : Vector3{};
}

// k counts from 1, so segment k sits at refLaserList[k - 1]. Missing segments are cloned from the
// selected laser until k exist; with no laser or no parent the call gives up and draws nothing.
void SetSegment(GameController& gc, int k, Vector3 start, Vector3 end) {
  while (static_cast<int>(gc.refLaserList.size()) < k) {
    LaserManager* lm = gc.laserManager.get();
    engine::GameObject* temp = lm != nullptr ? lm->NowSelectLaser() : nullptr;
    engine::GameObject* parent = gc.laserParent.get();
    if (temp == nullptr || parent == nullptr) return;
    engine::GameObject* made = engine::Instantiate(temp, &parent->transform());
    gc.refLaserList.emplace_back(made);
  }
  engine::GameObject* seg = gc.refLaserList[static_cast<size_t>(k - 1)].get();
  if (seg == nullptr) {
    // Destroyed under us (a style change in the same frame): make it again.
    gc.refLaserList.erase(gc.refLaserList.begin() + (k - 1), gc.refLaserList.end());
    SetSegment(gc, k, start, end);
    return;
  }
  const float length = Vector3::Distance(start, end);
  if (auto* ps = seg->GetComponent<engine::ParticleSystem>()) {
    // The segment points along its up axis, so the emitter is stretched along it.
    ps->shape.scale.y = length;
    ps->shape.scale.z = length;
    // Moving the centre by half the length makes the shape run from the segment's origin to its
    // end: length 4 puts the centre at 2 and covers 0 to 4. The beam picture below is placed the
    // same way.
    ps->shape.position = {0, length / 2, 0};
    if (k - 1 < static_cast<int>(gc.laserStartSize.size())) {
      ps->main.startSize = gc.laserStartSize[static_cast<size_t>(k - 1)];
    }
  }
  if (engine::Transform* beam = seg->transform().Find("Beam")) {
    beam->localPosition({0, length / 2, 0});
    if (auto* sr = beam->gameObject().GetComponent<engine::SpriteRenderer>()) {
      // The floor of 0.01 keeps the picture's height above zero when start and end coincide.
      sr->size({sr->size().x, std::max(length, 0.01f)});
    }
  }
  // Move first, then turn: the direction to the end point has to be taken from the segment's new
  // place. SegmentStart also relies on this position being the start of the leg.
  seg->transform().position(start);
  TransformExtensions::LookAt2D(seg->transform(), end, Vector2::up());
  if (!seg->activeSelf()) seg->SetActive(true);
}

// index counts from 0 while SetSegment counts from 1, so SetSegment(j + 1) followed by
// HideSegmentsFrom(j + 1) keeps the segment just set and hides those after it.
void HideSegmentsFrom(GameController& gc, int index) {
  for (size_t i = static_cast<size_t>(std::max(index, 0)); i < gc.refLaserList.size(); ++i) {
    engine::GameObject* seg = gc.refLaserList[i].get();
    if (seg != nullptr && seg->activeSelf()) seg->SetActive(false);
  }
}

Vector3 SegmentStart(const GameController& gc, int j) {
  if (j < 0 || j >= static_cast<int>(gc.refLaserList.size())) return gc.refOldPoint;
  const engine::GameObject* seg = gc.refLaserList[static_cast<size_t>(j)].get();
  return seg != nullptr ? seg->transform().position() : gc.refOldPoint;
}

}  // namespace

Vector3 GameController::BoardPointUnderFinger() const {
  const Vector3 screen = engine::Input::mousePosition();
  const engine::Camera* c = cam.get();
  if (c == nullptr) return screen;
  // The 7 is the depth in front of the camera at which the point is taken; z is then flattened to
  // 0 so it can be compared with board positions. Without a camera the raw screen position is
  // returned instead.
  Vector3 p = c->ScreenToWorldPoint({screen.x, screen.y, 7});
  p.z = 0;
  return p;
}

// Offsets are counted from the template bubble, with rows going down. In CycleMode cycleAddLine is
// taken off the height only, while the sideways shift still follows the parity of y: with
// cycleAddLine 2, slot (1, 3) lies one row down yet keeps the odd row's shift.
Vector3 GameController::SlotLocalPosition(int x, int y) const {
  const Bubble* temp = bubble.get();
  const Vector3 base = temp != nullptr ? temp->transform().localPosition() : Vector3{};
  const float row = CycleMode ? static_cast<float>(y - cycleAddLine) : static_cast<float>(y);
  return base + Vector3{static_cast<float>(x) * RangeX + (y % 2 != 0 ? BoardGrid::OddRowShift : 0.0f), -row * RangeY, 0};
}

void GameController::InjectionButton() {
  if (Shown(itemColorChangeSelectBack) || moves == 0 || shootChangeTimer > 0 || shootChangeFlg || shootFlg) return;
  // downPos stays fixed for the whole aim. TapCheck compares it with the shooter's height to tell
  // a pull back from a direct aim, while mousePos follows the finger.
  downPos = BoardPointUnderFinger();
  mousePos = downPos;
  tapFlg = true;
  Show(tutorialTradeObject, false);
  Cat1MotionSet(Cat1Motion::Aim);
}

// Drops the aim once the finger leaves the collider's box. Clearing tapFlg is enough to cancel,
// since the release branch in TapCheck needs it and so neither fires nor changes the motion.
void GameController::TapReset() {
  const Vector3 p = BoardPointUnderFinger();
  const engine::BoxCollider* box = stage1FirstCollider.get();
  if (box == nullptr) return;
  const engine::Transform& t = box->transform();
  const Vector3 centre = t.TransformPoint(box->center());
  const Vector3 scale = t.lossyScale();
  // Half extents in world units; fabs keeps them positive under a mirrored scale. The comparison
  // below is strict, so a finger exactly on the edge counts as outside.
  const float hx = std::fabs(box->size().x * scale.x) / 2;
  const float hy = std::fabs(box->size().y * scale.y) / 2;
  const bool inside = p.x > centre.x - hx && p.x < centre.x + hx && p.y > centre.y - hy && p.y < centre.y + hy;
  if (!inside) tapFlg = false;
}

// Follows the finger while it is held and settles the shot on release. Aiming comes first, so a
// release is judged by the finger's place in this same call. While unarmed the pivot keeps its
// last angle.
void GameController::TapCheck() {
  engine::Transform* pivot = AimPivot(*this);
  if (tapFlg && !shootFlg && pivot != nullptr) {
    // Only the aim reads the finger's place, so it is worked out only while aiming.
    mousePos = BoardPointUnderFinger();
    const float shooterY = ShooterPosition(*this).y;
    const bool pullBack = AimPath::PullBack(downPos.y, shooterY);
    const bool armed = AimPath::Armed(pullBack, mousePos.y, shooterY);
    if (armed) {
      TransformExtensions::LookAt2D(*pivot, mousePos, Vector2::up());
      // Pulling back aims the opposite way, like a slingshot.
      if (pullBack) pivot->Rotate(Vector3::forward(), 180.0f);
    }
    shootCheck = armed;
  }
  if (engine::Input::GetMouseButtonUp(0) && tapFlg) {
    // Held in a local because the motion chosen after Shoot() must match this decision, whatever
    // Shoot() does to the flags. The swap timer has to be below zero; exactly 0 does not fire.
    const bool fires = !shootFlg && shootCheck && shootChangeTimer < 0 && !shootChangeFlg;
    if (fires) Shoot();
    tapFlg = false;
    Cat1MotionSet(fires ? Cat1Motion::Throw : Cat1Motion::Normal);
    for (const auto& ref : shootLineSpriteRendererList) {
      if (ShootLine* dot = ref.get()) {
        dot->Show(false);
        // ShootLineCheckSub keeps a dot hidden while its timer is 0 or more, so the next aim's
        // dots wait until this has run out.
        dot->timer = 0.03f;
      }
    }
  }
}

void GameController::ShootLineGenerate() {
  ShootLine* temp = shootLineSpriteRenderer.get();
  if (temp == nullptr) {
    engine::LogError("GameController: the scene has no aim dot template; the aim guide is not drawn");
    return;
  }
  engine::Transform& tt = temp->transform();
  std::vector<engine::Ref<ShootLine>>* chains[] = {&shootLineDummy4List, &shootLineDummy3List, &shootLineDummy2List,
                                                   &shootLineDummy1List, &shootLineDummyList,
                                                   &shootLineSpriteRendererList};
  for (auto* chain : chains) {
    chain->clear();
    const bool visible = chain == &shootLineSpriteRendererList;
    for (int i = 0; i < kDotsPerChain; ++i) {
      engine::GameObject* copy = engine::Instantiate(&temp->gameObject(), tt.parent());
      copy->transform().localScale(tt.localScale());
      copy->transform().localRotation(tt.localRotation());
      copy->transform().localPosition(tt.localPosition() + Vector3{0, static_cast<float>(i) * kDotPitch, 0});
      copy->SetActive(visible);
      ShootLine* dot = copy->GetComponent<ShootLine>();
      if (visible && dot != nullptr) dot->Show(false);
      // A copy without a ShootLine is still entered as null, so indices keep matching across the
      // chains.
      chain->emplace_back(dot);
    }
  }
}

// Folds the straight dot chain at the walls, laying a laser segment per leg, then casts along the
// legs to find the landing slot. Without a press it only hides the marker if the laser is hidden,
// and leaves the last prediction as it was.
void GameController::ShootLineCheck() {
  if (!Shown(laserParent)) Show(yosokuObj, false);
  if (!tapFlg) return;
  Show(yosokuObj, false);
  refOldPoint = ShooterPosition(*this);
  nowLaserLineCount = 0;

  const ShootBubble* loaded = shootBubbleTemp.get();
  int style = 0;
  if (loaded != nullptr) {
    if (loaded->penetrateFlg) style = LaserManager::StylePenetration;
    else if (loaded->almightyFlg) style = LaserManager::StyleAlmighty;
    else style = loaded->intShootType - 1;
  }
  // Penetration outranks almighty, and ordinary types map to intShootType - 1, so type 1 selects
  // style 0. After a change the list is emptied so that SetSegment clones the newly selected
  // laser.
  if (LaserManager* lm = laserManager.get(); lm != nullptr && lm->ChangeLaserType(style)) refLaserList.clear();

  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (const Bubble* b = ref.get()) {
        // Casts ignore disabled colliders, so a bubble left disabled would be passed over by the
        // prediction below.
        if (engine::SphereCollider* c = b->sphereCollider.get(); c != nullptr && !c->enabled()) c->enabled(true);
      }
    }
  }

  // Each pass reads the chain the previous pass wrote, so the order must stay from
  // shootLineDummy4List down to the drawn chain. A pass records at most one side wall contact,
  // giving up to five in a row. refOldPoint and nowLaserLineCount carry over from pass to pass.
  ShootLineCheckSub(shootLineDummy3List, &shootLineDummy4List, false);
  ShootLineCheckSub(shootLineDummy2List, &shootLineDummy3List, false);
  ShootLineCheckSub(shootLineDummy1List, &shootLineDummy2List, false);
  ShootLineCheckSub(shootLineDummyList, &shootLineDummy1List, false);
  ShootLineCheckSub(shootLineSpriteRendererList, &shootLineDummyList, true);

  // --- prediction casts ---
  yosokuPos = Vector2Int(-1, -1);
  yosokuBubble = nullptr;
  const Vector3 shooter = ShooterPosition(*this);
  // An aim that meets no wall never moves the restart point off the shooter.
  const bool noWall = Vector3::Distance(refOldPoint, shooter) < 1e-5f;
  // Clears segments left from an earlier aim with more legs, and those past the cast limit. Hidden
  // segments keep their positions, so with four legs the third can still aim at the start of the
  // fourth.
  HideSegmentsFrom(*this, std::min(nowLaserLineCount, kPredictionLegs));
  const int legs = std::min(nowLaserLineCount, kPredictionLegs);
  for (int j = 0; j < legs; ++j) {
    const Vector3 start = SegmentStart(*this, j);
    Vector3 aim;
    if (noWall) {
      const ShootLine* first = shootLineSpriteRendererList.empty() ? nullptr : shootLineSpriteRendererList[0].get();
      aim = first != nullptr ? first->transform().position() : start + AimPivot(*this)->up();
    } else {
      // Only the direction comes from aim; the cast runs on without limit. The last leg has no
      // following segment, so it points at the restart point left by the last wall contact.
      aim = j + 1 < nowLaserLineCount ? SegmentStart(*this, j + 1) : refOldPoint;
    }
    Vector3 dir = aim - start;
    dir.z = 0;
    if (dir.magnitude() < 1e-5f) continue;
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(start, kAimCastRadius, dir.normalized(), hit, engine::Physics::kInfinity,
                                    AimCastMask())) {
      engine::GameObject& go = hit.transform()->gameObject();
      bool found = false;
      if (go.CompareTag("Bubble")) {
        // A wall dummy beside an odd row's end cell belongs to that cell.
        if (const Bubble* b = go.GetComponentInParent<Bubble>()) {
          // yosokuPos is the slot where the shot should settle, yosokuBubblePos the cell it
          // strikes. GetNearXY also stores its answer in generateX and generateY.
          yosokuPos = GetNearXY(hit.point(), b->PositionX, b->PositionY);
          yosokuBubble = &b->gameObject();
          yosokuBubblePos = Vector2Int(b->PositionX, b->PositionY);
          found = true;
        }
      } else if (StageType == 0 && go.CompareTag("TopBubble")) {
        if (const DummyBubble* d = go.GetComponent<DummyBubble>()) {
          yosokuPos = GetNearXY(hit.point(), d->num, 0);
          yosokuBubble = &go;
          yosokuBubblePos = Vector2Int(d->num, 0);
          found = true;
        }
      }
      if (found) {
        Vector3 markerAt = start;
        if (engine::GameObject* marker = yosokuObj.get()) {
          const Bubble* temp = bubble.get();
          // The marker must share the bubbles' parent because SlotLocalPosition gives coordinates
          // in that space. Where StageType is not 0 and the cell exists, its world position is
          // used instead.
          if (temp != nullptr) marker->transform().SetParent(temp->transform().parent(), false);
          const Bubble* predicted = CellAt(yosokuPos.x, yosokuPos.y);
          if (StageType != 0 && predicted != nullptr) {
            marker->transform().position(predicted->transform().position());
          } else {
            marker->transform().localPosition(SlotLocalPosition(yosokuPos.x, yosokuPos.y));
          }
          marker->SetActive(true);
          markerAt = marker->transform().position();
        }
        // Levelling z keeps depth out of the segment's length. The leg is then redrawn to stop at
        // the marker, and later legs are hidden because the path ends here.
        markerAt.z = start.z;
        SetSegment(*this, j + 1, start, markerAt);
        HideSegmentsFrom(*this, j + 1);
        break;
      }
    }
    if (StageType != 0 && aim.y >= 3.9f) {
      // A leg reaching the top is checked where it crosses ReflectPositionY. Crossing at x = 2.8
      // is beyond 2.65, so prediction stops with just the first segment showing; at x = 2.0 the
      // next leg is tried.
      const Vector2 cross = AimPath::CrossY(start.xy(), aim.xy(), ReflectPositionY);
      if (cross.x < -2.65f || cross.x > 2.65f) {
        HideSegmentsFrom(*this, 1);
        break;
      }
    }
  }
  if (!Shown(laserParent)) Show(yosokuObj, false);
}

// Writes into list the positions of list2 folded back at the walls. The first dot past a side wall
// closes the current segment at the contact point and moves refOldPoint to where the next leg
// begins. Dots must be visited in order, as later steps read dots already placed in this pass.
void GameController::ShootLineCheckSub(std::vector<engine::Ref<ShootLine>>& list,
                                       const std::vector<engine::Ref<ShootLine>>* list2, bool check) {
  if (list2 == nullptr) return;
  refFlg = false;
  refFlgRot = false;
  refPos = Vector3::zero();
  const bool rotating = StageType != 0;
  const Vector3 shooter = ShooterPosition(*this);
  const ShootBubble* loaded = shootBubbleTemp.get();
  const engine::SpriteRenderer* loadedPicture = loaded != nullptr ? loaded->spriteRenderer.get() : nullptr;
  const size_t n = std::min(list.size(), list2->size());
  auto srcAt = [&](size_t i) -> Vector3 {
    const ShootLine* s = (*list2)[i].get();
    return s != nullptr ? s->transform().position() : Vector3{};
  };
  auto dotAt = [&](size_t i) -> Vector3 {
    const ShootLine* d = list[i].get();
    return d != nullptr ? d->transform().position() : Vector3{};
  };
  for (size_t i = 0; i < n; ++i) {
    ShootLine* dot = list[i].get();
    if (dot == nullptr) continue;
    const Vector3 src = srcAt(i);
    const float u = src.x;
    const float v = src.y;
    Vector3 p = src;
    p.x = AimPath::MirrorX(u);
    dot->transform().position(p);

    if (!refFlg && (u > ReflectPositionX || u < -ReflectPositionX)) {
      refFlg = true;
      Vector2 contact;
      if (rotating && v > ReflectPositionY) {
        contact = AimPath::CrossY(refOldPoint.xy(), {u, v}, AimPath::ContactY);
      } else {
        contact = AimPath::CrossX(refOldPoint.xy(), {u, v}, u > 0 ? AimPath::ContactX : -AimPath::ContactX);
      }
      refPos = Vector3{contact.x, contact.y, refOldPoint.z};
      ++nowLaserLineCount;
      SetSegment(*this, nowLaserLineCount, refOldPoint, refPos);
      // The next leg starts on the same line but at RestartX rather than at the contact itself.
      // Moving refOldPoint here is also what tells ShootLineCheck that a wall was met.
      const Vector2 restart =
          AimPath::CrossX(refOldPoint.xy(), refPos.xy(), refPos.x > 0 ? AimPath::RestartX : -AimPath::RestartX);
      refOldPoint = Vector3{restart.x, restart.y, refOldPoint.z};
    }

    if (rotating) {
      if (v > ReflectPositionY || v < -ReflectPositionY) {
        p.y = AimPath::MirrorY(v);
        dot->transform().position(p);
      }
      const bool above = v > ReflectPositionY;
      // Detects a path that is already descending by comparing neighbouring source dots; i >= 2 is
      // needed because dot i - 2 is read below.
      const bool turningDown = !above && i >= 2 && srcAt(i - 1).y > v;
      if (refFlg && !refFlgRot && i >= 1 && (above || turningDown)) {
        Vector2 a = refOldPoint.xy();
        bool restarted = false;
        if (refOldPoint.y >= ReflectPositionY) {
          a = AimPath::CrossY(shooter.xy(), {u, v}, AimPath::TopRestartY);
          restarted = true;
        }
        const Vector2 toward = dotAt(turningDown ? i - 2 : i - 1).xy();
        const Vector2 b = restarted ? AimPath::CrossX(a, toward, a.x > 0 ? ReflectPositionX : -ReflectPositionX)
                                    : AimPath::CrossY(a, toward, ReflectPositionY);
        // A crossing outside the side walls adds no segment and leaves refFlgRot clear, so a later
        // dot of this pass may try again.
        if (b.x >= -ReflectPositionX && b.x <= ReflectPositionX) {
          refFlgRot = true;
          ++nowLaserLineCount;
          const Vector3 a3{a.x, a.y, refOldPoint.z};
          const Vector3 b3{b.x, b.y, refOldPoint.z};
          SetSegment(*this, nowLaserLineCount, a3, b3);
          refOldPoint = b3;
        }
      }
    }

    if (check) {
      if (dot->timer >= 0) {
        dot->Show(false);
      } else {
        const bool last = i + 1 == list.size();
        const ShootLine* before = i > 0 ? list[i - 1].get() : nullptr;
        const bool beforeHidden = before != nullptr && !before->Shown();
        // Depends on the dot before having been handled already: the first dot after a hidden one
        // gets Hit() instead of a plain Show(true), as does the chain's last dot.
        if (last || beforeHidden) {
          dot->Hit();
        } else {
          dot->Show(true);
        }
      }
      if (engine::SpriteRenderer* sr = dot->spriteRenderer.get(); sr != nullptr && loadedPicture != nullptr) {
        if (sr->sprite() != loadedPicture->sprite()) sr->sprite(loadedPicture->sprite());
      }
    }
  }
  // With no wall met, one straight segment runs to the last source dot, cut at ReflectPositionY if
  // it goes higher. Setting the count to 1 stops later passes from repeating this, and refOldPoint
  // is left alone so that noWall holds.
  if (nowLaserLineCount == 0 && n > 0) {
    refPos = srcAt(n - 1);
    if (refPos.y > ReflectPositionY) {
      const Vector2 cut = AimPath::CrossY(refOldPoint.xy(), refPos.xy(), ReflectPositionY);
      refPos = Vector3{cut.x, cut.y, refPos.z};
    }
    refPos.z = refOldPoint.z;
    nowLaserLineCount = 1;
    SetSegment(*this, 1, refOldPoint, refPos);
  }
}

void GameController::LaserCheck() {
  const bool on = tapFlg && shootCheck && !shootFlg && !EndFlg;
  // Only this shows or hides the two, so they still stand as they were last set.
  if (laserShown != (on ? 1 : 0)) {
    Show(laserParent, on);
    Show(laserLine, on);
    laserShown = on ? 1 : 0;
  }
  if (on) {
    // The flag makes the sound start once per aim rather than on each call, and lets the stop go
    // out only if it was started.
    if (!seBeamPlayed) {
      SoundManager::PlaySe(SoundName::Se::SE_Beam);
      seBeamPlayed = true;
    }
  } else {
    if (seBeamPlayed) SoundManager::StopSe("SE_Beam");
    seBeamPlayed = false;
  }
}

// Picks the slot a shot striking cell (xT, yT) will take. A hit in the last row uses the side rule
// and the row below: with 10 rows, yT = 9 gives row 10. Higher up, the empty slot nearest the hit
// wins. A missing cell counts as not hit on its right side.
Vector2Int GameController::GetNearXY(Vector3 hit, int xT, int yT) {
  const Bubble* struck = CellAt(xT, yT);
  const float centreX = struck != nullptr ? struck->transform().position().x : hit.x;
  const int column = AimPath::SideRuleColumn(hit.x > centreX, xT, yT, mapSizeX);
  const int rows = static_cast<int>(bubbleList.size());
  Vector2Int result(column, yT + 1);
  if (yT < rows - 1) {
    std::vector<std::vector<AimPath::SlotView>> grid(bubbleList.size());
    for (size_t y = 0; y < bubbleList.size(); ++y) {
      grid[y].reserve(bubbleList[y].size());
      for (const auto& ref : bubbleList[y]) {
        const Bubble* b = ref.get();
        // Missing bubbles still get an entry, so the x and y that NearestEmpty returns remain
        // valid board indices.
        grid[y].push_back(b != nullptr ? AimPath::SlotView{b->transform().position().xy(), b->noneFlg}
                                       : AimPath::SlotView{});
      }
    }
    if (const auto slot = AimPath::NearestEmpty(grid, hit.xy())) {
      result = Vector2Int(slot->x, slot->y);
    } else {
      // A board without an empty slot: the shot will hang below the last row, so predict
      // the slot of a new row there rather than an occupied cell.
      result = Vector2Int(NearestColumnOfNewRow(hit), rows);
    }
  }
  generateX = result.x;
  generateY = result.y;
  return result;
}

bool GameController::YosokuDistanceChack() const {
  const ShootBubble* s = shootBubbleTemp.get();
  const Bubble* temp = bubble.get();
  if (s == nullptr || temp == nullptr) return false;
  const engine::Transform* holder = temp->transform().parent();
  const Vector3 local = SlotLocalPosition(yosokuPos.x, yosokuPos.y);
  const Vector3 centre = holder != nullptr ? holder->TransformPoint(local) : local;
  Vector3 d = s->transform().position() - centre;
  d.z = 0;
  return d.magnitude() < 0.4f;
}
