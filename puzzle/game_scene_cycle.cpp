#include "puzzle/game_scene_cycle.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "puzzle/bubble.h"
#include "puzzle/cycle_pot_animation.h"
#include "puzzle/cycle_reward.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene_ui.h"
#include "puzzle/item_button_anim.h"
#include "puzzle/pot.h"

namespace {

// Five pots side by side between the walls, at the cats' feet, so that the item buttons
// fit under them.
constexpr float kPotY = -5.22f;
// The item buttons on the cycle board: smaller, along the bottom edge under the pots.
constexpr float kCycleItemRowY = -614;
constexpr float kCycleItemScale = 0.7f;
// The cycle's page after the result, under the result dialog.
constexpr float kCyclePageY = -420;
constexpr float kPotPitch = 1.15f;

engine::SpriteRenderer* Picture(const std::string& name, engine::Transform* parent, const std::string& art,
                                engine::Vector3 local, int order) {
  engine::GameObject* go = engine::GameObject::Create(name, parent);
  go->transform().localPosition(local);
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(GameSceneUi::Art(art));
  sr->sortingOrder(order);
  return sr;
}

}  // namespace

void BuildCyclePots(GameController& gc) {
  engine::GameObject* root = engine::GameObject::Create("Pots");
  std::vector<engine::SpritePtr> rewards;
  for (int k = 0; k < 7; ++k) rewards.push_back(GameSceneUi::Art("reward_" + std::to_string(k)));
  const std::vector<engine::SpritePtr> plants = {nullptr, GameSceneUi::Art("plant_1"), GameSceneUi::Art("plant_2")};
  auto* sound = root->AddComponent<PotSoundManager>();
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* potObj = engine::GameObject::Create("Pot" + std::to_string(i), &root->transform());
    potObj->transform().localPosition({(static_cast<float>(i) - 2) * kPotPitch, kPotY, 0});
    // The plant grows out of the pot, behind its rim.
    engine::SpriteRenderer* plant =
        Picture("Plant", &potObj->transform(), "plant_1", {0, CyclePotAnimation::kPlantRestY, 0.1f}, 40);
    Picture("Pot", &potObj->transform(), "pot", {}, 42);
    // The water fills the pot's mouth; the plant grows out of it.
    engine::SpriteRenderer* water = Picture("Water", &potObj->transform(), "pot_water", {0, 0.27f, 0}, 43);
    // The light the reward springs out in, unseen until a get.
    engine::SpriteRenderer* shine =
        Picture("Shine", &potObj->transform(), "pot_get_shine", {0, CyclePotAnimation::kItemRestY, 0}, 44);
    shine->color(engine::Color(1, 1, 1, 0));
    engine::SpriteRenderer* item =
        Picture("Item", &potObj->transform(), "reward_6", {0, CyclePotAnimation::kItemRestY, 0}, 45);
    item->transform().localScale({CyclePotAnimation::kItemRestScale, CyclePotAnimation::kItemRestScale, 1});
    engine::SpriteRenderer* glow = Picture("Effect", &potObj->transform(), "shot_glow", {0, 0.3f, 0.2f}, 39);
    glow->color(engine::Color(1, 0.9f, 0.6f, 0.55f));
    glow->gameObject().SetActive(false);

    auto* pot = potObj->AddComponent<PotManager>();
    pot->num = i;
    pot->gameController = &gc;
    pot->efParent = &glow->gameObject();
    pot->itemSpriteRenderer = item;
    pot->itemSprites = rewards;
    pot->plantRenderer = plant;
    pot->plantSprites = plants;
    auto* shake = potObj->AddComponent<engine::Animator>();
    shake->runtimeAnimatorController(CyclePotAnimation::Shake());
    pot->shakeAnimator = shake;
    auto* simmer = water->gameObject().AddComponent<engine::Animator>();
    simmer->runtimeAnimatorController(CyclePotAnimation::Water());
    pot->waterAnimator = simmer;

    // The catching area spans the pot's mouth; neighbouring areas meet, so a bubble that
    // comes down anywhere between the walls lands in the pot below it.
    engine::GameObject* mouth = engine::GameObject::Create("Mouth", &potObj->transform());
    mouth->transform().localPosition({0, 0.2f, 0});
    auto* box = mouth->AddComponent<engine::BoxCollider>();
    box->size({kPotPitch, 0.5f, 1});
    box->isTrigger(true);
    mouth->AddComponent<PotCollider>()->manager = pot;

    gc.pots.emplace_back(pot);
    sound->pot.emplace_back(pot);
  }
  // The first play's shower: one falling template above each pot.
  if (const Bubble* cell = gc.bubble.get()) {
    engine::GameObject* shower = engine::GameObject::Create("CycleFirstBubbleParent", &root->transform());
    gc.cycleFirstBubbleParent = &shower->transform();
    for (int i = 0; i < 5; ++i) {
      engine::GameObject* t = engine::Instantiate(&cell->gameObject(), &shower->transform());
      t->name("ShowerBubble" + std::to_string(i));
      // Low enough that the last wave lands before the shower ends and points start.
      t->transform().localPosition({(static_cast<float>(i) - 2) * kPotPitch, kPotY + 1.1f, 0});
      t->transform().localScale(cell->transform().localScale());
      t->layer(GameController::NotRayLayer);
      auto* rb = t->AddComponent<engine::Rigidbody>();
      rb->useGravity(true);
      rb->isKinematic(false);
      if (auto* b = t->GetComponent<Bubble>()) {
        b->rigidBody = rb;
        gc.cycleFirstBubbleOriginals.emplace_back(b);
      }
      t->SetActive(false);
    }
  }
  gc.CycleGameObjOn.emplace_back(root);

  if (!GameController::CycleMode) return;
  std::vector<engine::GameObject*> row;
  for (const auto* anim : {&gc.itemPenetrationBtAnim, &gc.itemAlmightyNumBtAnim, &gc.itemColorChangeBtAnim}) {
    if (ItemButtonAnim* a = anim->get()) {
      a->size = kCycleItemScale;
      row.push_back(&a->gameObject());
    }
  }
  for (const auto* veil : {&gc.otherColorChange1, &gc.otherColorChange2}) {
    if (engine::GameObject* v = veil->get()) row.push_back(v);
  }
  for (engine::GameObject* go : row) {
    const engine::Vector3 at = go->transform().localPosition();
    go->transform().localPosition({at.x, kCycleItemRowY, at.z});
    go->transform().localScale({kCycleItemScale, kCycleItemScale, 1});
  }
}

namespace {

// A copy of a text beside it saying `words`, shown only in the cycle mode; the original is
// shown only outside it.
void CycleWording(GameController& gc, engine::Transform* text, const std::string& words) {
  if (text == nullptr || text->gameObject().GetComponent<engine::Text>() == nullptr) {
    engine::LogError("BuildCycleContinueTexts: a continue text is missing; it keeps the stage's words");
    return;
  }
  engine::GameObject* copy = engine::Instantiate(&text->gameObject(), text->parent());
  copy->name("CycleText");
  copy->transform().localPosition(text->localPosition());
  copy->transform().localScale(text->localScale());
  copy->GetComponent<engine::Text>()->text(words);
  gc.CycleGameObjOff.emplace_back(&text->gameObject());
  gc.CycleGameObjOn.emplace_back(copy);
}

}  // namespace

void BuildCycleContinueTexts(GameController& gc) {
  const std::string rows = std::to_string(static_cast<int>(gc.cycleContinueSubLine));
  if (engine::GameObject* offer = gc.continueDialog.get()) {
    engine::Transform* content = SceneBuilding::DialogContent(*offer);
    CycleWording(gc, content != nullptr ? content->Find("Text") : nullptr,
                 "泡泡退后 " + rows + " 行\n再送你一个万能球!");
  }
  if (engine::GameObject* notice = gc.betweenContinueDialog.get()) {
    CycleWording(gc, notice->transform().Find("Text"), "泡泡退后 " + rows + " 行!");
  }
}

namespace {

// The rewards won, one icon and count each, side by side in display order; made when the
// end has listed them.
class CycleResultRowsView final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(CycleResultRowsView)
  engine::Ref<GameController> gc;
  float width = 520;

  void Update() override {
    const GameController* g = gc.get();
    if (g == nullptr || g->cycleResultRows == shown_) return;
    shown_ = g->cycleResultRows;
    for (int i = transform().childCount() - 1; i >= 0; --i) engine::Destroy(&transform().GetChild(i)->gameObject());
    const float cell = width / static_cast<float>(std::max<size_t>(shown_.size(), 1));
    for (size_t i = 0; i < shown_.size(); ++i) {
      const GameController::CycleResultRow& row = shown_[i];
      const int kind = CycleReward::kDisplayKinds[static_cast<size_t>(row.position)];
      const float x = -width / 2 + cell * (static_cast<float>(i) + 0.5f);
      char name[16], count[16];
      std::snprintf(name, sizeof name, "Row%d", row.position);
      std::snprintf(count, sizeof count, "x%d", row.count);
      engine::GameObject* slot = GameSceneUi::Ui(name, &transform(), {cell, 130}, {x, 0});
      const float icon = std::min(cell - 8, 80.0f);
      GameSceneUi::UiImage("Icon", &slot->transform(), "reward_" + std::to_string(kind), {icon, icon}, {0, 18});
      GameSceneUi::UiText("Count", &slot->transform(), count, {cell, 40}, {0, -44}, 28,
                          GameSceneUi::kInk);
    }
  }

 private:
  std::vector<GameController::CycleResultRow> shown_;
};

}  // namespace

void BuildCycleResult(GameController& gc, engine::Transform* canvas) {
  const engine::Ref<GameController> c(&gc);
  const SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "CycleEndDialog", .size = {600, 600}, .pos = {0, 60}, .title = {.text = "挑战结束"},
               .animated = false, .art = GameSceneUi::PlayDialogArt()});
  engine::Transform* t = d.content;
  GameSceneUi::UiImage("Cat", t, "cat_helper", {150, 150}, {0, 175});
  GameSceneUi::UiText("ScoreLabel", t, "本局得分", {300, 40}, {0, 80}, 28, GameSceneUi::kInk);
  engine::Text* score = GameSceneUi::UiText("Score", t, "0", {400, 70}, {0, 30}, 52,
                                            engine::Color::FromRGB(0xe5487d), true);
  score->gameObject().SetActive(false);
  gc.cycleBestScore = score;

  engine::GameObject* rows = GameSceneUi::Ui("Rewards", t, {520, 130}, {0, -80});
  auto* view = rows->AddComponent<CycleResultRowsView>();
  view->gc = c;
  engine::GameObject* nothing = GameSceneUi::Ui("NothingItem", t, {520, 130}, {0, -80});
  GameSceneUi::UiText("Text", &nothing->transform(), "这局没有收获奖励", {500, 50}, {0, 0}, 30, GameSceneUi::kInk);
  nothing->SetActive(false);
  gc.cycleEndNothingItemParent = nothing;

  engine::Button* again = SceneBuilding::UiButton("RetryButton", t, GameSceneUi::ArtPath("button_orange"), "再来一局",
                                                  {240, 90}, {-130, -230}, GameSceneUi::kOutline);
  again->onClick.push_back([c] {
    if (GameController* g = c.get()) g->CycleRetryButton();
  });
  engine::Button* back = SceneBuilding::UiButton("StageButton", t, GameSceneUi::ArtPath("button_blue"), "返回地图",
                                                 {240, 90}, {140, -230}, GameSceneUi::kOutline);
  back->onClick.push_back([c] {
    if (GameController* g = c.get()) g->StageButton();
  });
  d.root->SetActive(false);
  gc.cycleEndDialog = d.root;

  // The cycle's page after the result is read under it, on a backing of its own, over the
  // ended board.
  if (gc.tutorialSecondList.size() > 6) {
    if (engine::GameObject* page = gc.tutorialSecondList[6].get()) {
      page->transform().SetAsLastSibling();
      page->transform().localPosition({0, kCyclePageY, 0});
      engine::Image* backing = GameSceneUi::UiImage("Backing", &page->transform(), "pill", {580, 130}, {0, -50}, true);
      backing->transform().SetAsFirstSibling();
    }
  }
}
