// Building the board: the map string becomes one cell object per slot, with its kind,
// gimmick values, idle effect and burst effect, the hidden sub-cells of multi-slot targets,
// the wall bodies and, on the rotating board, the hub the whole board turns on.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "puzzle/cell_rules.h"
#include "puzzle/change_color_myself_effect.h"
#include "puzzle/game_controller.h"
#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

using BT = Bubble::BubbleType;

namespace {

int DrawColour(int max) { return engine::Random::Range(1, max); }

// The kind rules name the scene's effect entries by number.
namespace rules = CellRules::detail;
using NEN = GameController::NormalEffectName;
using EEN = GameController::EraseEffectName;
static_assert(rules::kIdleBreakRound == static_cast<int>(NEN::BreakRound));
static_assert(rules::kIdleBreakSideAll == static_cast<int>(NEN::BreakSideAll));
static_assert(rules::kIdleRotateRight == static_cast<int>(NEN::RotateRight));
static_assert(rules::kIdleRotateLeft == static_cast<int>(NEN::RotateLeft));
static_assert(rules::kIdleInfection == static_cast<int>(NEN::Infection));
static_assert(rules::kIdleInvisible == static_cast<int>(NEN::Invisible));
static_assert(rules::kIdleUnrivaled == static_cast<int>(NEN::Unrivaled));
static_assert(rules::kIdleHitBreak1 == static_cast<int>(NEN::HitBreak1));
static_assert(rules::kIdleHitBreak2 == static_cast<int>(NEN::HitBreak2));
static_assert(rules::kIdleChangeColorRound == static_cast<int>(NEN::ChangeColorRound));
static_assert(rules::kBurstBreakRound == static_cast<int>(EEN::BreakRound));
static_assert(rules::kBurstBreakSideAll == static_cast<int>(EEN::BreakSideAll));
static_assert(rules::kBurstHitBreak == static_cast<int>(EEN::HitBreak));
static_assert(rules::kBurstEnduranceAll == static_cast<int>(EEN::EnduranceAll));
static_assert(rules::kBurstInfection == static_cast<int>(EEN::Infection));
static_assert(rules::kBurstChangeColorRound == static_cast<int>(EEN::ChangeColorRound));
static_assert(rules::kBurstUnrivaled == static_cast<int>(EEN::Unrivaled));
static_assert(rules::kBurstAdhention == static_cast<int>(EEN::Adhention));

}  // namespace

engine::SpritePtr GameController::SpriteAt(const std::vector<engine::SpritePtr>& list, int index) const {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    engine::LogError("GameController: no picture at index " + std::to_string(index) + " of a list of " +
                     std::to_string(list.size()));
    return nullptr;
  }
  return list[static_cast<size_t>(index)];
}

engine::GameObject* GameController::ObjectAt(const std::vector<engine::Ref<engine::GameObject>>& list,
                                             int index) const {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

Bubble* GameController::CellAt(int x, int y) const {
  if (y < 0 || y >= static_cast<int>(bubbleList.size())) return nullptr;
  const auto& row = bubbleList[static_cast<size_t>(y)];
  if (x < 0 || x >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<size_t>(x)].get();
}

bool GameController::RangeOnlyCheck(int x, int y, int xMaxS) const {
  return BoardGrid::RangeOnlyCheck(x, y, xMaxS, static_cast<int>(bubbleList.size()));
}

bool GameController::RangeCheck(int x, int y, int xMaxS) const {
  if (!RangeOnlyCheck(x, y, xMaxS)) return false;
  const Bubble* b = CellAt(x, y);
  return b != nullptr && !b->noneFlg;
}

int GameController::CellColour(const Bubble& b) {
  if (b.noneFlg) return 0;
  const int kind = static_cast<int>(b.bubbleType);
  if (kind >= 1 && kind <= 6 && !b.clearDropSub && !b.clearGrowthSub) return kind;
  return b.colorSubType;
}

std::vector<int> GameController::BoardColours() const {
  std::vector<int> out;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      const Bubble* b = ref.get();
      if (b == nullptr) continue;
      const int c = CellColour(*b);
      if (c == 0) continue;
      bool seen = false;
      for (int o : out) seen = seen || o == c;
      if (!seen) out.push_back(c);
    }
  }
  return out;
}

engine::GameObject* GameController::GenerateGameObject(const engine::GameObject* temp, engine::Transform* parent,
                                                       engine::Vector3 position, engine::Vector3 scale) {
  if (temp == nullptr) return nullptr;
  engine::GameObject* copy = engine::Instantiate(temp, parent);
  copy->transform().position(position);
  copy->transform().localScale(scale);
  copy->SetActive(true);
  return copy;
}

void GameController::SetLayerRecursively(engine::GameObject& obj, int layer) {
  obj.layer(layer);
  for (engine::Transform* child : obj.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

namespace {

// A decoration made as the cell's child at its centre with the template's own scale and
// rotation, shown.
engine::GameObject* Decorate(const engine::GameObject* temp, Bubble& cell) {
  if (temp == nullptr) return nullptr;
  engine::GameObject* copy = engine::Instantiate(temp, &cell.transform());
  copy->transform().localPosition(engine::Vector3::zero());
  copy->transform().localScale(temp->transform().localScale());
  copy->transform().localRotation(temp->transform().localRotation());
  copy->SetActive(true);
  return copy;
}

}  // namespace

Bubble::BubbleType GameController::BubbleTypeSet(Bubble& b, std::string_view t, int x, int y) {
  // The cycle rows added later in a game are drawn from more colours as the score climbs.
  const int randomMax = CycleMode ? BoardGrid::CycleRandomColourMax(score) : 6;
  const CellSpec spec = BoardGrid::DecodeToken(t, randomMax, DrawColour);
  b.Initilize(SpriteAt(bubbleSpriteList, static_cast<int>(spec.kind)), spec.kind, x, y);
  if (spec.kind == BT::Rotate) rotateParentBubble = &b;
  return spec.kind;
}

void GameController::GimmickTypeSet(Bubble& b, std::string_view t) {
  CellSpec spec = BoardGrid::DecodeToken(t, 6, DrawColour);
  spec.kind = b.bubbleType;
  BuildCell(spec, b);
}

void GameController::NormalEffectSet(Bubble& b) {
  if (b.noneFlg) return;
  using NE = NormalEffectName;
  const CellRule& rule = CellRules::Of(b.bubbleType);
  if (rule.idleEffect < 0) return;
  // A look that follows the hit points keeps the other look hidden for the change of state.
  const bool byHitPoints = rule.idleEffectHp1 >= 0;
  const NE entry = static_cast<NE>(byHitPoints && b.hitPoint == 1 ? rule.idleEffectHp1 : rule.idleEffect);
  engine::GameObject* made = Decorate(ObjectAt(normalEffectList, static_cast<int>(entry)), b);
  if (made == nullptr) {
    engine::LogError("GameController: no idle effect for " + std::string(Bubble::BubbleTypeName(b.bubbleType)));
    return;
  }
  b.normalEffect1 = made;
  if (byHitPoints) {
    const NE other = static_cast<NE>(static_cast<int>(entry) == rule.idleEffectHp1 ? rule.idleEffect : rule.idleEffectHp1);
    if (engine::GameObject* o = Decorate(ObjectAt(normalEffectList, static_cast<int>(other)), b)) {
      o->SetActive(false);
      b.normalEffect2 = o;
    }
  }
  // The effect carries the gimmick's look.
  if (engine::SpriteRenderer* sr = b.spriteRenderer.get()) sr->enabled(false);
}

void GameController::BuildCell(const CellSpec& spec, Bubble& cell) {
  Bubble* b = &cell;
  if (spec.gimmick) {
    engine::SpritePtr picture;
    switch (spec.picture) {
      case CellPicture::Kind: picture = SpriteAt(bubbleSpriteList, spec.pictureIndex); break;
      case CellPicture::ClearDrop: picture = SpriteAt(bubbleSpriteClearDropList, spec.pictureIndex); break;
      case CellPicture::ClearColor: picture = SpriteAt(bubbleSpriteClearColorList, spec.pictureIndex); break;
      case CellPicture::HitBreak: picture = SpriteAt(bubbleSpriteHitBreakList, spec.pictureIndex); break;
      case CellPicture::EnduranceAll: picture = SpriteAt(bubbleSpriteAllList, spec.pictureIndex); break;
      case CellPicture::ColorHp1: picture = SpriteAt(bubbleSpriteColorHp1List, spec.pictureIndex); break;
      case CellPicture::ColorHp2: picture = SpriteAt(bubbleSpriteColorHp2List, spec.pictureIndex); break;
      case CellPicture::ClearGrowth: picture = SpriteAt(bubbleSpriteClearGrowthList, spec.pictureIndex); break;
      case CellPicture::Hidden: break;
    }
    b->clearDropType = spec.clearDropType;
    b->InitializeGimmick(picture, spec.hitPoint, spec.colorSubType);
  }
  if (spec.clearDropObject) {
    Decorate(ObjectAt(clearDropGameObjectList, spec.clearDropType - 1), *b);
  }
  if (spec.adhesionMark) Decorate(adhesionMarkNormal.get(), *b);
  if (spec.changeColorMyselfEffect) {
    if (engine::GameObject* e = Decorate(changeColorMyselfEffectNormal.get(), *b)) {
      b->changeColorMyselfEffectNormal = e;
      if (auto* fx = e->GetComponent<ChangeColorMyselfEffect>()) {
        const auto c = ChangeColorMyselfEffect::FromColour(spec.colorSubType);
        fx->Initialize(c, c, SpriteAt(bubbleSpriteList, spec.colorSubType), {});
      }
    }
  }
  if (spec.growthRenderer) {
    if (engine::SpriteRenderer* temp = clearGrowthSpriteRenderer.get()) {
      engine::GameObject* g = engine::Instantiate(&temp->gameObject(), &b->transform());
      g->transform().localPosition(engine::Vector3::zero());
      g->transform().localScale(engine::Vector3::one());
      g->transform().localRotation(engine::Quaternion::identity());
      if (auto* sr = g->GetComponent<engine::SpriteRenderer>()) {
        sr->sprite(SpriteAt(bubbleSpriteClearGrowthList, spec.pictureIndex));
      }
      g->SetActive(true);
    }
  }
}

void GameController::ReliefEffectSet(Bubble& b) {
  using EE = EraseEffectName;
  const int kind = static_cast<int>(b.bubbleType);
  engine::GameObject* temp = nullptr;
  auto at = [&](EE e) { return ObjectAt(eraseEffectList, static_cast<int>(e)); };
  const CellRule& rule = CellRules::Of(b.bubbleType);
  switch (rule.burst) {
    case BurstSource::ByKind: temp = ObjectAt(eraseEffectList, kind - 1); break;
    case BurstSource::Entry: temp = ObjectAt(eraseEffectList, rule.burstEntry); break;
    case BurstSource::Invisible: temp = invisibleEffect.get(); break;
    case BurstSource::EnduranceColour: temp = ObjectAt(eraseEffectEnduranceColorList, b.colorSubType - 1); break;
    case BurstSource::ClearColour: temp = ObjectAt(eraseEffectClearColorList, b.colorSubType - 1); break;
    case BurstSource::Almighty: break;
  }
  if (temp == nullptr) temp = at(EE::Almighty);
  if (temp == nullptr) return;
  engine::GameObject* copy = engine::Instantiate(temp, temp->transform().parent());
  copy->SetActive(false);
  b.releifEffectTemp = copy;
  b.releifEffectType = kind;
}

void GameController::MapGenerate() {
  Bubble* temp = bubble.get();
  if (temp == nullptr) {
    engine::LogError("GameController: the scene has no template cell; the board stays empty");
    return;
  }
  engine::Transform* holder = temp->transform().parent();
  const engine::Vector3 base = temp->transform().localPosition();
  const engine::Vector3 scale = temp->transform().localScale();

  std::string map;
  if (CycleMode) {
    map = StageData::CycleResource;
  } else if (StageNumber >= 1 && StageNumber < static_cast<int>(StageData::MapResource.size())) {
    map = StageData::MapResource[static_cast<size_t>(StageNumber)];
  } else {
    engine::LogError("GameController: stage " + std::to_string(StageNumber) + " has no map");
  }
  const int randomMax = CycleMode ? BoardGrid::CycleRandomColourMax(0) : 6;
  layout_ = BoardGrid::Decode(map, CycleMode ? 0 : StageType, randomMax, DrawColour);
  const bool rotating = !CycleMode && StageType != 0;

  mapSizeX = layout_.mapSizeX;
  mapSizeY = layout_.mapSizeY;
  mapData.clear();
  for (auto row : MapString::SplitRows(map)) mapData.emplace_back(row);
  positionCount = layout_.positionCount;
  moveActivePosition = layout_.moveActivePosition;
  clearDropMax = layout_.clearDropMax;
  clearColorMax = layout_.clearColorMax;
  clearRotateMax = layout_.clearRotateMax;
  clearGrowthMax = layout_.clearGrowthMax;
  switch (layout_.targetIcon) {
    case TargetIcon::Color: if (clearImage) clearImage->sprite(clearColorSprite); break;
    case TargetIcon::Drop: if (clearImage) clearImage->sprite(clearDropSprite); break;
    case TargetIcon::Rotate: if (clearImage) clearImage->sprite(clearRotateSprite); break;
    case TargetIcon::Growth: if (clearImage) clearImage->sprite(clearGrowthSprite); break;
    case TargetIcon::None: break;
  }

  bubbleList.assign(layout_.rows.size(), {});
  for (int y = 0; y < mapSizeY; ++y) {
    const auto& specs = layout_.rows[static_cast<size_t>(y)];
    auto& row = bubbleList[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(specs.size()); ++x) {
      const CellSpec& spec = specs[static_cast<size_t>(x)];
      engine::GameObject* go = engine::Instantiate(&temp->gameObject(), holder);
      go->transform().localScale(scale);
      go->transform().localPosition(base + BoardGrid::SlotOffset(x, y, rotating));
      Bubble* b = go->GetComponent<Bubble>();
      b->gameController = this;
      b->Initilize(SpriteAt(bubbleSpriteList, static_cast<int>(spec.kind)), spec.kind, x, y);
      b->levitation = b->levitation || spec.levitation;
      row.emplace_back(b);
      BuildCell(spec, *b);
      if (!spec.none()) {
        go->SetActive(true);
        NormalEffectSet(*b);
        if (spec.kind == BT::Rotate) {
          rotateBubbleX = x;
          rotateBubbleY = y;
          rotateParentBubble = b;
        }
      } else {
        go->SetActive(false);
        b->noneFlg = true;
      }
      // The half-slot gap at the walls of odd rows is closed by a body beside the end cells.
      if (!rotating && y % 2 == 1 && (x == 0 || x == 9)) CloseWallGap(*b, x, scale);
    }
  }

  // Multi-slot targets.
  auto refs = [&](const std::vector<BoardSlot>& slots) {
    std::vector<engine::Ref<Bubble>> out;
    for (const BoardSlot& s : slots) out.emplace_back(CellAt(s.x, s.y));
    return out;
  };
  clearDropBubbleSubList.clear();
  for (const auto& subs : layout_.clearDropBubbleSubList) clearDropBubbleSubList.push_back(refs(subs));
  clearGrowthBubbleList = refs(layout_.clearGrowthBubbleList);
  clearGrowthBubbleSubList.clear();
  for (const auto& ring : layout_.clearGrowthBubbleSubList) clearGrowthBubbleSubList.push_back(refs(ring));
  clearDropIndex = static_cast<int>(clearDropBubbleSubList.size());
  clearGrowthIndex = static_cast<int>(clearGrowthBubbleSubList.size());
  for (int y = 0; y < mapSizeY; ++y) {
    for (int x = 0; x < static_cast<int>(bubbleList[static_cast<size_t>(y)].size()); ++x) {
      const CellSpec& spec = layout_.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      Bubble* b = CellAt(x, y);
      b->clearDropSub = spec.clearDropSub;
      b->clearGrowthSub = spec.clearGrowthSub;
      b->clearDropIndex = spec.clearDropIndex;
      b->clearGrowthIndex = spec.clearGrowthIndex;
      if (spec.transparent) {
        if (engine::SpriteRenderer* sr = b->spriteRenderer.get()) {
          engine::Color c = sr->color();
          c.a = 0;
          sr->color(c);
        }
      }
    }
  }

  if (rotating) {
    Bubble* hub = rotateParentBubble.get();
    if (hub == nullptr) {
      engine::LogError("GameController: the rotating board's map has no centre; the board stays still");
    } else {
      if (engine::GameObject* effect = rotateNormalEffect.get()) {
        engine::GameObject* copy = engine::Instantiate(effect, effect->transform().parent());
        copy->transform().position(hub->transform().position());
        copy->SetActive(true);
        rotateNormalEffect = copy;
      }
      for (auto& row : bubbleList) {
        for (auto& ref : row) {
          Bubble* b = ref.get();
          if (b != nullptr && b != hub) b->transform().SetParent(&hub->transform(), true);
        }
      }
      engine::Rigidbody* rb = hub->gameObject().GetComponent<engine::Rigidbody>();
      if (rb == nullptr) {
        rb = hub->gameObject().AddComponent<engine::Rigidbody>();
        rb->useGravity(false);
        rb->angularDrag(2);
        // It may only spin about the axis through the board.
        rb->constraints(engine::RigidbodyConstraints::FreezePosition |
                        engine::RigidbodyConstraints::FreezeRotationX |
                        engine::RigidbodyConstraints::FreezeRotationY);
      }
      hub->rigidBody = rb;
      rotateVecKeep = hub->transform().position();
      Show(rotateThunder, true);
    }
  }

  // The rotating board has no ceiling: a shot there lands only by striking a cell, so a
  // ceiling slot left solid would stop it short of any landing and freeze the move.
  for (int i = 0; i < holder->childCount(); ++i) {
    engine::GameObject& child = holder->GetChild(i)->gameObject();
    if (child.CompareTag("TopBubble") && child.activeSelf() == rotating) child.SetActive(!rotating);
  }

  int occupied = 0;
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      Bubble* b = ref.get();
      if (b != nullptr && !b->noneFlg) {
        ReliefEffectSet(*b);
        ++occupied;
      }
    }
  }
  // Every cell of the board may fall in one turn; a few more for the shots that join it.
  if (!CycleMode) FallPoolFill(occupied + 16);
}

void GameController::TargetCount() {
  engine::Text* t = clearNumText.get();
  if (t == nullptr) return;
  const std::array<int, 8> counts{clearDropNow, clearDropMax, clearColorNow, clearColorMax,
                                  clearRotateNow, clearRotateMax, clearGrowthNow, clearGrowthMax};
  // Only this writes the label, so it still shows what it was given for the same counts.
  if (t == targetCountLabel && counts == targetCountShown) return;
  const std::string text = BoardGrid::TargetText(clearDropNow, clearDropMax, clearColorNow, clearColorMax,
                                                 clearRotateNow, clearRotateMax, clearGrowthNow, clearGrowthMax);
  targetCountLabel = t;
  targetCountShown = counts;
  if (text.empty()) return;
  if (t->text() != text) t->text(text);
}

void GameController::CloseWallGap(Bubble& b, int x, engine::Vector3 scale) {
  engine::GameObject* go = &b.gameObject();
  if (!go->GetComponent<engine::Rigidbody>()) {
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->useGravity(false);
    rb->isKinematic(true);
    b.rigidBody = rb;
  }
  if (engine::GameObject* dummyTemp = sideDummy.get()) {
    engine::GameObject* d = engine::Instantiate(dummyTemp, &go->transform());
    d->transform().localPosition(engine::Vector3{x == 0 ? -RangeX / scale.x : RangeX / scale.x, 0, 0});
    d->SetActive(true);
  }
}
