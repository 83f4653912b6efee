#include "puzzle/game_scene_items.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/scene_building.h"
#include "puzzle/boost_retry.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene_ui.h"
#include "puzzle/item_button_anim.h"
#include "puzzle/shop_dialog_seam.h"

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

using Action = void (GameController::*)();

void OnClick(engine::Button* b, GameController& gc, Action action) {
  if (b == nullptr) return;
  engine::Ref<GameController> ref(&gc);
  b->onClick.push_back([ref, action] {
    if (GameController* g = ref.get()) (g->*action)();
  });
}

engine::Button* MakeButton(GameObject& go, engine::Image* graphic) {
  graphic->raycastTarget(true);
  auto* b = go.AddComponent<engine::Button>();
  b->targetGraphic(graphic);
  return b;
}

// The diamond and a price beside it; returns the price label.
engine::Text* PriceRow(Transform* parent, Vector2 pos, int fontSize = 34) {
  SceneBuilding::UiImage("Diamond", parent, "map/diamond", {52, 52}, {pos.x - 40, pos.y});
  return UiText("Price", parent, "x0", {110, 50}, {pos.x + 30, pos.y}, fontSize, kInk);
}

engine::SpriteRenderer* WorldTemplate(const std::string& name, Transform* parent, const std::string& art, float scale,
                                      int order, Color colour = Color::white()) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().localScale({scale, scale, 1});
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  sr->sprite(Art(art));
  sr->sortingOrder(order);
  sr->color(colour);
  go->SetActive(false);
  return sr;
}

struct ItemLook {
  const char* key;
  const char* icon;
  const char* title;
  const char* text;
  float x;
  Action use, buy;
};

const ItemLook kLooks[3] = {
    {"Penetration", "item_penetration", "炸弹球", "炸掉落点周围两圈的泡泡!", -170, &GameController::ItemUsePenetrateButton,
     &GameController::ItemBuyPenetrate},
    {"Almighty", "item_almighty", "万能球", "和任何颜色一起消除!", 0, &GameController::ItemUseAlmightyButton,
     &GameController::ItemBuyAlmighty},
    {"ColorChange", "item_color_change", "变色", "把一种颜色全部变成发射球的颜色!", 190,
     &GameController::ItemUseColorChangeButton, &GameController::ItemBuyColorChange},
};

constexpr float kItemRowY = -588;

void BuildItemButtons(GameController& gc, Transform* canvas) {
  engine::Ref<ItemButtonAnim>* anims[3] = {&gc.itemPenetrationBtAnim, &gc.itemAlmightyNumBtAnim, &gc.itemColorChangeBtAnim};
  engine::Ref<GameObject>* locks[3] = {&gc.penetarationLockObject, &gc.almightyLockObject, &gc.colorChangeLockObject};
  engine::Ref<GameObject>* pointers[3] = {&gc.releasePeParent, &gc.releaseAlParent, &gc.releaseCCParent};
  for (size_t i = 0; i < 3; ++i) {
    const ItemLook& look = kLooks[i];
    GameController::ItemTexts& texts = gc.itemTexts[i];
    engine::Image* back = UiImage(std::string("ItemButton") + look.key, canvas, "item_button", {108, 108}, {look.x, kItemRowY});
    GameObject& go = back->gameObject();
    OnClick(MakeButton(go, back), gc, look.use);
    *anims[i] = go.AddComponent<ItemButtonAnim>();
    Transform* t = &go.transform();
    UiImage("Icon", t, look.icon, {78, 78}, {0, 6});
    engine::Image* badge = UiImage("HaveBadge", t, "count_badge", {46, 46}, {38, 36});
    texts.haveText = UiText("Have", &badge->transform(), "0", {50, 40}, {0, 1}, 26, Color::white(), true);
    engine::Image* holder = UiImage("PriceHolder", t, "price_pill", {104, 38}, {0, -36}, true);
    SceneBuilding::UiImage("Diamond", &holder->transform(), "map/diamond", {34, 34}, {-34, 0});
    texts.priceText = UiText("Price", &holder->transform(), "x0", {80, 36}, {14, 0}, 26, Color::white(), true);
    // Closed: a padlock over the button that takes its presses.
    engine::Image* lock = UiImage("Lock", t, "item_lock", {108, 108}, {0, 0});
    lock->raycastTarget(true);
    texts.lockText = UiText("Stage", &lock->transform(), "", {110, 32}, {0, -34}, 22, Color::white(), true);
    lock->gameObject().SetActive(false);
    *locks[i] = &lock->gameObject();
    GameObject* pointer = &UiImage("NewPointer", t, "paw_icon", {48, 48}, {-44, 46})->gameObject();
    pointer->SetActive(false);
    *pointers[i] = pointer;
  }
  // While a free ball is loaded or a colour pick is open, the other items rest under a veil.
  engine::Image* veilLeft = UiImage("OtherColorChange1", canvas, "item_veil", {108, 108}, {kLooks[0].x, kItemRowY});
  engine::Image* veilRight = UiImage("OtherColorChange2", canvas, "item_veil", {108, 108}, {kLooks[1].x, kItemRowY});
  for (engine::Image* v : {veilLeft, veilRight}) {
    v->raycastTarget(true);
    v->gameObject().SetActive(false);
  }
  gc.otherColorChange1 = &veilLeft->gameObject();
  gc.otherColorChange2 = &veilRight->gameObject();
}

void BuildBuyDialogs(GameController& gc, Transform* canvas) {
  engine::Ref<GameObject>* dialogs[3] = {&gc.itemPenetrationDialog, &gc.itemAlmightyDialog, &gc.itemColorChangeDialog};
  for (size_t i = 0; i < 3; ++i) {
    const ItemLook& look = kLooks[i];
    SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
        canvas,
        {.name = std::string("Item") + look.key + "Dialog",
         .size = {560, 520},
         .title = {.text = look.title},
         .buttons = {{.name = "BuyButton", .sprite = GameSceneUi::ArtPath("button_green"), .label = {.text = "购买"},
                      .size = {220, 90}, .pos = {-120, -180}, .outline = GameSceneUi::kOutline},
                     {.name = "CancelButton", .sprite = GameSceneUi::ArtPath("button_pink"), .label = {.text = "取消"},
                      .size = {220, 90}, .pos = {120, -180}, .outline = GameSceneUi::kOutline, .closes = true}},
         .animated = true,
         .art = GameSceneUi::PlayDialogArt()});
    UiImage("Icon", d.content, look.icon, {130, 130}, {0, 85});
    UiText("Text", d.content, look.text, {500, 60}, {0, -15}, 28, kInk);
    gc.itemTexts[i].dialogPriceText = PriceRow(d.content, {0, -85});
    OnClick(d.button("BuyButton"), gc, look.buy);
    *dialogs[i] = d.root;
  }
}

void BuildColorChangePick(GameController& gc, Transform* canvas) {
  engine::Image* back = UiImage("ItemColorChangeSelectBack", canvas, "pick_panel", {700, 300}, {0, -478}, true);
  back->raycastTarget(true);
  Transform* t = &back->transform();
  gc.itemColorChangeText1 =
      &UiText("PickText", t, "点一个泡泡, 选要改变的颜色", {640, 50}, {0, 100}, 30, Color::white(), true)->gameObject();
  gc.itemColorChangeText2 =
      &UiText("ConfirmText", t, "把这个颜色全部变成…", {640, 50}, {0, 100}, 30, Color::white(), true)->gameObject();
  gc.itemColorChangeImage1 = UiImage("PickedColour", t, "", {86, 86}, {-110, 20});
  UiImage("Arrow", t, "arrow_right", {70, 50}, {0, 20});
  gc.itemColorChangeImage2 = UiImage("NewColour", t, "", {86, 86}, {110, 20});
  for (engine::Image* i : {gc.itemColorChangeImage1.get(), gc.itemColorChangeImage2.get()}) i->preserveAspect(true);
  engine::Button* yes = SceneBuilding::UiButton("YesButton", t, GameSceneUi::ArtPath("button_green"), "变色!", {220, 84},
                                                {-125, -90}, GameSceneUi::kOutline);
  OnClick(yes, gc, &GameController::ItemColorChangeYesButton);
  engine::Image* guard = UiImage("YesGuard", t, "item_veil", {220, 84}, {-125, -90});
  guard->raycastTarget(true);
  gc.itemIconColorYesButtonGuard = &guard->gameObject();
  engine::Button* no = SceneBuilding::UiButton("NoButton", t, GameSceneUi::ArtPath("button_pink"), "取消", {220, 84},
                                               {125, -90}, GameSceneUi::kOutline);
  OnClick(no, gc, &GameController::ItemColorChangeNoButton);
  back->gameObject().SetActive(false);
  gc.itemColorChangeSelectBack = &back->gameObject();

  // The world pieces over the board: the marker above the picked cell, the ripples on the
  // cells of the picked colour, the burst of each recoloured cell and the grey covers.
  Transform* holder = gc.bubble ? gc.bubble->transform().parent() : nullptr;
  gc.itemIconColorChange = &WorldTemplate("ItemIconColorChange", holder, "pick_marker", 0.9f, 40)->gameObject();
  gc.itemEffectRipple = &WorldTemplate("ItemEffectRipple", holder, "color_ripple", 1.15f, 12)->gameObject();
  gc.itemColorChangeEffect = &WorldTemplate("ItemColorChangeEffect", holder, "burst_white", 0.9f, 20)->gameObject();
  gc.clearGrayObject =
      &WorldTemplate("ClearGrayObject", holder, "gray_cover", 2.4f, 13, Color(1, 1, 1, 0.8f))->gameObject();
  gc.clearBreakRoundObject =
      &WorldTemplate("ClearBreakRoundObject", holder, "gray_cover", 1.05f, 13, Color(1, 1, 1, 0.8f))->gameObject();
}

void BuildShotLooks(GameController& gc) {
  gc.itemPenetrationSprite = Art("bubble_bomb");
  gc.itemAlmightySprite = Art("bubble_almighty");
  Transform* launcher = gc.shootBubbleEffectParent ? gc.shootBubbleEffectParent->transform().parent() : nullptr;
  GameObject* normal = GameObject::Create("ItemEffectNormal", launcher);
  gc.itemEffectNormal = normal;
  gc.itemEffectPenetration =
      &WorldTemplate("ItemEffectPenetration", launcher, "shot_glow", 1.25f, 32, Color(1, 0.55f, 0.2f, 0.95f))->gameObject();
  gc.itemEffectAlmighty =
      &WorldTemplate("ItemEffectAlmighty", launcher, "shot_glow", 1.25f, 32, Color(1, 0.95f, 0.6f, 0.95f))->gameObject();
}

void BuildPlusBall(GameController& gc, Transform* canvas) {
  if (GameObject* icon = gc.plusBallIcon.get()) {
    if (auto* img = icon->GetComponent<engine::Image>()) {
      img->sprite(Art("plus_ball"));
      OnClick(MakeButton(*icon, img), gc, &GameController::PlusBallDialogOpenButton);
    }
  }
  SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "PlusBallDialog",
               .size = {560, 520},
               .title = {.text = "再来5步"},
               .buttons = {{.name = "BuyButton", .sprite = GameSceneUi::ArtPath("button_green"), .label = {.text = "购买"},
                            .size = {220, 90}, .pos = {-120, -180}, .outline = GameSceneUi::kOutline},
                           {.name = "CancelButton", .sprite = GameSceneUi::ArtPath("button_pink"),
                            .label = {.text = "取消"}, .size = {220, 90}, .pos = {120, -180},
                            .outline = GameSceneUi::kOutline, .closes = true}},
               .animated = true,
               .art = GameSceneUi::PlayDialogArt()});
  UiImage("Icon", d.content, "plus_ball", {130, 130}, {0, 85});
  UiText("Text", d.content, "步数 +5, 还送一个万能球!", {500, 60}, {0, -15}, 30, kInk);
  gc.plusBallPriceText = PriceRow(d.content, {0, -85});
  OnClick(d.button("BuyButton"), gc, &GameController::PlusBallYesButton);
  gc.plusBallDialog = d.root;
}

void BuildShop(GameController& gc, Transform* canvas) {
  if (const ShopDialogBuilder& build = ShopDialogBuilderInUse()) {
    gc.shopDialog = build(canvas);
    if (gc.shopDialog) return;
  }
  SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "ShopDialog",
               .size = {560, 420},
               .title = {.text = "钻石不足"},
               .buttons = {{.name = "OkButton", .sprite = GameSceneUi::ArtPath("button_green"), .label = {.text = "好的"},
                            .size = {220, 90}, .pos = {0, -130}, .outline = GameSceneUi::kOutline, .closes = true}},
               .animated = true,
               .art = GameSceneUi::PlayDialogArt()});
  SceneBuilding::UiImage("Diamond", d.content, "map/diamond", {110, 110}, {0, 50});
  UiText("Text", d.content, "去地图的商店看看吧!", {480, 50}, {0, -40}, 30, kInk);
  gc.shopDialog = d.root;
}

void BuildContinueParts(GameController& gc) {
  GameObject* cont = gc.continueDialog.get();
  if (cont == nullptr) return;
  Transform* t = SceneBuilding::DialogContent(*cont);
  gc.continuePriceText = PriceRow(t, {0, -85});
  if (Transform* text = t->Find("Text")) {
    if (auto* label = text->gameObject().GetComponent<engine::Text>()) label->text("再给你 5 步和一个万能球!");
  }
  if (Transform* yes = t->Find("ContinueButton")) OnClick(yes->gameObject().GetComponent<engine::Button>(), gc, &GameController::ContinueYesButton);
}

void BuildBoostOffers(GameController& gc) {
  struct Place {
    engine::Ref<GameObject>* dialog;
    engine::Ref<BoostRetry>* offer;
    float y;
  };
  const Place places[] = {{&gc.clearDialog, &gc.boostRetryClear, -300}, {&gc.gameOverDialog, &gc.boostRetryGameOver, -268}};
  for (const Place& p : places) {
    GameObject* dialog = p.dialog->get();
    if (dialog == nullptr) continue;
    engine::Button* b = SceneBuilding::UiButton("BoostRetry", SceneBuilding::DialogContent(*dialog),
                                                GameSceneUi::ArtPath("button_orange"), "", {440, 72}, {0, p.y},
                                                GameSceneUi::kOutline, 28);
    UiImage("Video", &b->transform(), "video_icon", {54, 54}, {-170, 0});
    UiText("Text", &b->transform(), "看视频, +1步重新挑战", {340, 50}, {25, 2}, 28, Color::white(), true);
    OnClick(b, gc, &GameController::BoostRetryButton);
    auto* offer = b->gameObject().AddComponent<BoostRetry>();
    offer->gameController = &gc;
    b->gameObject().SetActive(false);
    *p.offer = offer;
  }
}

}  // namespace

void BuildGameSceneItemButtons(GameController& gc, Transform* canvas) {
  BuildItemButtons(gc, canvas);
  BuildShotLooks(gc);
  BuildColorChangePick(gc, canvas);
}

void BuildGameSceneItemDialogs(GameController& gc, Transform* canvas) {
  BuildBuyDialogs(gc, canvas);
  BuildPlusBall(gc, canvas);
  BuildContinueParts(gc);
  BuildBoostOffers(gc);
  BuildShop(gc, canvas);
}
