// The three items: their unlocks, buttons and buy dialogs, the marks the penetration and
// almighty items put on the loaded shot, the bomb's blast and the colour-change pick.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/save_data.h"
#include "foundation/motion_behaviours.h"
#include "foundation/sound_manager.h"
#include "puzzle/board_items.h"
#include "puzzle/game_controller.h"
#include "puzzle/item_button_anim.h"
#include "puzzle/shoot_bubble.h"
#include "server/diamond_use_history.h"

using BT = Bubble::BubbleType;

namespace {

enum Item { Penetration = 0, Almighty = 1, ColorChange = 2 };

struct ItemRule {
  int price;
  int (*have)();
  void (*setHave)(int);
  const char* recordName;
  int recordType;
};

const ItemRule kItems[] = {
    {GameController::ItemPenetrationPrice, [] { return SaveData::ItemPenetrationHave(); },
     [](int v) { SaveData::ItemPenetrationHave(v); }, "アイテム：貫通", 3},
    {GameController::ItemAlmightyPrice, [] { return SaveData::ItemAlmightyHave(); },
     [](int v) { SaveData::ItemAlmightyHave(v); }, "アイテム：オールマイティ", 2},
    {GameController::ItemColorChangePrice, [] { return SaveData::ItemColorChangeHave(); },
     [](int v) { SaveData::ItemColorChangeHave(v); }, "アイテム：カラーチェンジ", 4},
};

struct ControllerBoard {
  const GameController& gc;
  Bubble* At(int x, int y) const { return gc.CellAt(x, y); }
  int Rows() const { return static_cast<int>(gc.bubbleList.size()); }
  int MapSizeX() const { return gc.mapSizeX; }
};

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// A label is only written when its text differs.
void SetText(const engine::Ref<engine::Text>& t, const std::string& text) {
  if (engine::Text* label = t.get(); label != nullptr && label->text() != text) label->text(text);
}

std::string Times(int n) {
  std::string s = "x";
  s += std::to_string(n);
  return s;
}

void Anim(const engine::Ref<ItemButtonAnim>& a, bool play) {
  ItemButtonAnim* anim = a.get();
  if (anim == nullptr) return;
  if (play) {
    anim->Play();
  } else {
    anim->Stop();
  }
}

// Grey for the cells a colour change cannot pick; a fully transparent picture stays so.
void Tint(Bubble& b, engine::Color c) {
  engine::SpriteRenderer* sr = b.spriteRenderer.get();
  if (sr == nullptr || sr->color().a == 0) return;
  sr->color({c.r, c.g, c.b, sr->color().a});
}

}  // namespace

void GameController::ItemReleaseCheck() {
  const int best = SaveData::BestStageNum();
  Show(penetarationLockObject, BoardItems::ItemLocked(best, StageNumber, penetarationReleaseLevel));
  Show(almightyLockObject, BoardItems::ItemLocked(best, StageNumber, almightyReleaseLevel));
  Show(colorChangeLockObject, BoardItems::ItemLocked(best, StageNumber, colorChangeReleaseLevel));
  engine::Prefs::Save();
}

void GameController::ItemButtonReflesh() {
  const int unlock[] = {penetarationReleaseLevel, almightyReleaseLevel, colorChangeReleaseLevel};
  // The counts live in the save store: while it has not changed they are the ones last read.
  const std::uint64_t store = engine::Prefs::Changes();
  const bool storeSame = itemButtonsShown && store == itemButtonsStore;
  const std::array<int, 6> shown{storeSame ? itemButtonsInputs[0] : kItems[0].have(),
                                 storeSame ? itemButtonsInputs[1] : kItems[1].have(),
                                 storeSame ? itemButtonsInputs[2] : kItems[2].have(),
                                 unlock[0], unlock[1], unlock[2]};
  itemButtonsStore = store;
  // Only this writes the labels and shows the price holders, and the prices are fixed: for
  // the same counts and unlock stages they still stand as they were left.
  if (itemButtonsShown && shown == itemButtonsInputs) return;
  itemButtonsShown = true;
  itemButtonsInputs = shown;
  for (size_t i = 0; i < itemTexts.size(); ++i) {
    const ItemTexts& t = itemTexts[i];
    const int have = shown[i];
    SetText(t.haveText, std::to_string(have));
    SetText(t.priceText, Times(kItems[i].price));
    SetText(t.dialogPriceText, Times(kItems[i].price));
    SetText(t.lockText, std::string("关卡") + std::to_string(unlock[i]));
    if (engine::Text* price = t.priceText.get()) {
      if (engine::Transform* holder = price->transform().parent()) {
        if (holder->gameObject().activeSelf() != (have <= 0)) holder->gameObject().SetActive(have <= 0);
      }
    }
  }
  SetText(plusBallPriceText, Times(PlusBallPrice));
}

void GameController::ItemEffectCheck() {
  const ShootBubble* loaded = shootBubbleTemp.get();
  const bool hidden = shootFlg || EndFlg || ClearFlg || GameOverFlg;
  const bool pen = !hidden && loaded != nullptr && loaded->penetrateFlg;
  const bool alm = !hidden && !pen && loaded != nullptr && loaded->almightyFlg;
  auto set = [](const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.get(); o != nullptr && o->activeSelf() != on) o->SetActive(on);
  };
  set(itemEffectPenetration, pen);
  set(itemEffectAlmighty, alm);
  set(itemEffectNormal, !hidden && !pen && !alm);
  // A button beats while its item marks the loaded shot; a fired shot takes the mark along.
  auto beat = [](const engine::Ref<ItemButtonAnim>& a, bool on) {
    if (ItemButtonAnim* anim = a.get(); anim != nullptr && !on && anim->playing) anim->Stop();
  };
  beat(itemPenetrationBtAnim, loaded != nullptr && loaded->penetrateFlg && !shootFlg);
  beat(itemAlmightyNumBtAnim, loaded != nullptr && loaded->almightyFlg && !shootFlg);
}

namespace {

// The shared steps of the penetration and almighty buttons.
void UseShotItem(GameController& gc, bool penetration) {
  if (gc.itemIncentiveFlg || GameController::EndFlg || GameController::ClearFlg || GameController::GameOverFlg ||
      gc.shootFlg) {
    return;
  }
  const Item item = penetration ? Penetration : Almighty;
  const engine::Ref<engine::GameObject>& dialog = penetration ? gc.itemPenetrationDialog : gc.itemAlmightyDialog;
  const engine::Ref<ItemButtonAnim>& mine = penetration ? gc.itemPenetrationBtAnim : gc.itemAlmightyNumBtAnim;
  const engine::Ref<ItemButtonAnim>& other = penetration ? gc.itemAlmightyNumBtAnim : gc.itemPenetrationBtAnim;
  ShootBubble* shot = gc.shootBubbleTemp.get();
  if (kItems[item].have() <= 0) {
    Show(dialog, true);
  } else if (shot != nullptr) {
    bool& flag = penetration ? shot->penetrateFlg : shot->almightyFlg;
    bool& otherFlag = penetration ? shot->almightyFlg : shot->penetrateFlg;
    if (flag) {
      flag = false;
      shot->SetTrigger(false);
      shot->Initilize(gc.bubbleSpriteList.size() > static_cast<size_t>(gc.itemOriginalShootType) &&
                              gc.itemOriginalShootType >= 0
                          ? gc.bubbleSpriteList[static_cast<size_t>(gc.itemOriginalShootType)]
                          : nullptr,
                      gc.itemOriginalShootType);
      Anim(mine, false);
      SoundManager::PlaySe(penetration ? SoundName::Se::SE_ItemCancel : SoundName::Se::SE_ButtonCancel);
    } else {
      if (otherFlag) {
        otherFlag = false;  // the colour remembered at the first mark stays
      } else {
        gc.itemOriginalShootType = shot->intShootType;
      }
      flag = true;
      shot->SetTrigger(penetration);
      shot->Initilize(penetration ? gc.itemPenetrationSprite : gc.itemAlmightySprite, penetration ? 10 : 11);
      Anim(mine, true);
      Anim(other, false);
      SoundManager::PlaySe(SoundName::Se::SE_ItemSelect);
    }
  }
  Show(penetration ? gc.releasePeParent : gc.releaseAlParent, false);
  gc.GuideReset();
}

}  // namespace

void GameController::ItemUsePenetrateButton() { UseShotItem(*this, true); }
void GameController::ItemUseAlmightyButton() { UseShotItem(*this, false); }

void GameController::FreeAlmightyBall() {
  if (ShootBubble* shot = shootBubbleTemp.get(); shot != nullptr && !shot->almightyFlg) {
    if (shot->penetrateFlg) {
      shot->penetrateFlg = false;
    } else {
      itemOriginalShootType = shot->intShootType;
    }
    shot->almightyFlg = true;
    shot->SetTrigger(false);
    shot->Initilize(itemAlmightySprite, 11);
    Anim(itemAlmightyNumBtAnim, true);
    Anim(itemPenetrationBtAnim, false);
  }
  // The ball is free: the landing takes nothing from the owned almighty items.
  plusOrContinueBallUsing = true;
  itemIncentiveFlg = true;
  Show(otherColorChange1, true);
  Show(otherColorChange2, true);
  Show(thisColorChange, true);
}

void GameController::GreenSkill(int x, int y) {
  ControllerBoard board{*this};
  BoardItems::GreenSkill(board, x, y, [this](int nx, int ny, int width) { DeleteRangeCheck2(nx, ny, width); });
  moStartTime = 1;
  SoundManager::PlaySe(SoundName::Se::SE_ItemPenetration);
}

void GameController::ItemUseColorChangeButton() {
  const ShootBubble* shot = shootBubbleTemp.get();
  if (itemIncentiveFlg || EndFlg || ClearFlg || GameOverFlg || shootFlg || shot == nullptr ||
      shot->penetrateFlg || shot->almightyFlg) {
    return;
  }
  if (SaveData::ItemColorChangeHave() <= 0) {
    Show(itemColorChangeDialog, true);
    return;
  }
  itemColorChangeX = itemColorChangeY = 0;
  SoundManager::PlaySe(SoundName::Se::SE_ItemSelect);
  grayObjectList.clear();
  itemGreyedLooks.clear();
  const int shotColour = shot->intShootType;
  const engine::Color grey{0.45f, 0.45f, 0.45f, 1};
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->noneFlg) continue;
      const int kind = static_cast<int>(b->bubbleType);
      if (kind <= 6 && kind != shotColour) continue;
      Tint(*b, grey);
      // A gimmick's look is drawn by its effects; they are greyed too and get their own
      // colours back when the pick closes.
      for (const engine::Ref<engine::GameObject>* look : {&b->normalEffect1, &b->normalEffect2}) {
        const engine::GameObject* g = look->get();
        if (g == nullptr) continue;
        for (engine::SpriteRenderer* sr : g->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
          const engine::Color c = sr->color();
          if (c.a == 0) continue;
          itemGreyedLooks.emplace_back(sr, c);
          sr->color({c.r * grey.r, c.g * grey.g, c.b * grey.b, c.a});
        }
      }
      const engine::GameObject* temp = b->bubbleType == BT::Rotate       ? clearGrayObject.get()
                                       : b->bubbleType == BT::BreakRound ? clearBreakRoundObject.get()
                                                                         : nullptr;
      if (temp != nullptr) {
        engine::GameObject* copy = engine::Instantiate(temp, temp->transform().parent());
        copy->transform().position(b->transform().position());
        copy->SetActive(true);
        grayObjectList.emplace_back(copy);
      }
    }
  }
  Show(itemColorChangeSelectBack, true);
  Anim(itemColorChangeBtAnim, true);
  if (engine::Image* i = itemColorChangeImage1.get()) i->gameObject().SetActive(false);
  if (engine::Image* i = itemColorChangeImage2.get()) {
    const engine::SpriteRenderer* sr = shot->spriteRenderer.get();
    i->sprite(sr != nullptr ? sr->sprite() : nullptr);
    i->gameObject().SetActive(true);
  }
  Show(itemColorChangeText1, true);
  Show(itemColorChangeText2, false);
  Show(itemIconColorYesButtonGuard, true);
  Show(otherColorChange1, true);
  Show(otherColorChange2, true);
  if (StageType == 1) RotateStageChangeColor(0);
  Show(releaseCCParent, false);
  GuideReset();
  ControllerBoard board{*this};
  BoardItems::FirstPick(board, [this](int x, int y) {
    ItemColorChangeSetButton(x, y);
    return itemColorChangeX == x && itemColorChangeY == y && Shown(itemColorChangeText2);
  });
}

void GameController::ItemColorChangeSetButton(int x, int y) {
  Bubble* cell = CellAt(x, y);
  const ShootBubble* shot = shootBubbleTemp.get();
  if (cell == nullptr || shot == nullptr || !BoardItems::ColorChangePickable(*cell, shot->intShootType)) return;
  itemColorChangeX = x;
  itemColorChangeY = y;
  if (engine::Image* i = itemColorChangeImage1.get()) {
    const engine::SpriteRenderer* sr = cell->spriteRenderer.get();
    i->sprite(sr != nullptr ? sr->sprite() : nullptr);
    i->gameObject().SetActive(true);
  }
  if (engine::Image* i = itemColorChangeImage2.get()) {
    const engine::SpriteRenderer* sr = shot->spriteRenderer.get();
    i->sprite(sr != nullptr ? sr->sprite() : nullptr);
  }
  Show(itemColorChangeText1, false);
  Show(itemColorChangeText2, true);
  Show(itemIconColorYesButtonGuard, false);

  for (auto& r : itemEffectRippleList) {
    if (engine::GameObject* g = r.get()) engine::Destroy(g);
  }
  itemEffectRippleList.clear();
  ControllerBoard board{*this};
  if (const engine::GameObject* temp = itemEffectRipple.get()) {
    BoardItems::ForEachOfKind(board, cell->bubbleType, [&](Bubble& b, int, int) {
      if (b.clearDropSub || b.clearGrowthSub) return;
      engine::GameObject* copy = engine::Instantiate(temp, &b.transform());
      copy->transform().localPosition(engine::Vector3::zero());
      copy->transform().localScale(temp->transform().localScale());
      copy->transform().localRotation(temp->transform().localRotation());
      copy->SetActive(true);
      itemEffectRippleList.emplace_back(copy);
    });
  }
  if (engine::GameObject* marker = itemIconColorChange.get()) {
    marker->transform().SetParent(&cell->transform(), false);
    marker->transform().localPosition({0, 0.2f, 0});
    marker->SetActive(true);
  }
}

namespace {

// Closes the pick: the backdrop, marker, ripples (with their bursts when confirmed) and grey
// overlays go, the board turns again and every cell gets its own colour back.
void ClosePick(GameController& gc, bool confirmed) {
  Show(gc.itemColorChangeSelectBack, false);
  Anim(gc.itemColorChangeBtAnim, false);
  if (engine::GameObject* marker = gc.itemIconColorChange.get()) {
    marker->SetActive(false);
    // Back out from under the cell, which a later turn may destroy.
    if (const engine::GameObject* back = gc.itemColorChangeSelectBack.get()) {
      marker->transform().SetParent(back->transform().parent(), true);
    }
  }
  const engine::GameObject* burst = gc.itemColorChangeEffect.get();
  for (auto& r : gc.itemEffectRippleList) {
    engine::GameObject* g = r.get();
    if (g == nullptr) continue;
    if (confirmed && burst != nullptr) {
      engine::GameObject* copy = engine::Instantiate(burst, burst->transform().parent());
      copy->transform().position(g->transform().position());
      copy->transform().localScale(burst->transform().localScale());
      copy->SetActive(true);
      copy->AddComponent<TimerDestroyObject>()->timer = 0.5f;
    }
    engine::Destroy(g);
  }
  gc.itemEffectRippleList.clear();
  for (auto& g : gc.grayObjectList) {
    if (engine::GameObject* o = g.get()) engine::Destroy(o);
  }
  gc.grayObjectList.clear();
  Show(gc.otherColorChange1, false);
  Show(gc.otherColorChange2, false);
  if (confirmed) Show(gc.thisColorChange, false);
  if (GameController::StageType == 1) gc.RotateStageChangeColor(1);
  for (auto& row : gc.bubbleList) {
    for (auto& ref : row) {
      if (Bubble* b = ref.get(); b != nullptr && !b->noneFlg) Tint(*b, engine::Color::white());
    }
  }
  for (auto& [sr, colour] : gc.itemGreyedLooks) {
    if (engine::SpriteRenderer* r = sr.get()) r->color(colour);
  }
  gc.itemGreyedLooks.clear();
}

}  // namespace

void GameController::ItemColorChangeYesButton() {
  const Bubble* picked = CellAt(itemColorChangeX, itemColorChangeY);
  const ShootBubble* shot = shootBubbleTemp.get();
  if (!Shown(itemColorChangeSelectBack) || picked == nullptr || shot == nullptr ||
      !BoardItems::ColorChangePickable(*picked, shot->intShootType)) {
    return;  // nothing picked yet: the confirm stays guarded
  }
  const BT kind = picked->bubbleType;
  const int colour = shot->intShootType < 7 ? shot->intShootType : itemOriginalShootType;
  const engine::SpritePtr sprite =
      colour >= 0 && static_cast<size_t>(colour) < bubbleSpriteList.size() ? bubbleSpriteList[static_cast<size_t>(colour)]
                                                                           : nullptr;
  ControllerBoard board{*this};
  BoardItems::ForEachOfKind(board, kind, [&](Bubble& b, int x, int y) {
    b.Initilize(sprite, static_cast<BT>(colour), x, y);
  });
  if (SaveData::ItemColorChangeHave() > 0) SaveData::ItemColorChangeHave(SaveData::ItemColorChangeHave() - 1);
  ++sendColorChange;
  ClosePick(*this, true);
  itemIncentiveFlg = false;
  GuideReset();
  SoundManager::PlaySe(SoundName::Se::SE_ItemColorChange);
  if (SaveData::BeginnerQuestItemUse() == 0) SaveData::BeginnerQuestItemUse(1);
  ItemButtonReflesh();
}

void GameController::ItemColorChangeNoButton() {
  if (!Shown(itemColorChangeSelectBack)) return;
  ClosePick(*this, false);
  SoundManager::PlaySe(SoundName::Se::SE_ButtonCancel);
  GuideReset();
}

void GameController::RotateStageChangeColor(int insert) {
  if (StageType != 1) return;
  Bubble* hub = rotateParentBubble.get();
  const Bubble* temp = bubble.get();
  engine::Transform* holder = temp != nullptr ? temp->transform().parent() : nullptr;
  if (hub == nullptr || holder == nullptr) return;
  engine::Transform* to = insert == 1 ? &hub->transform() : holder;
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->bubbleType == BT::Rotate) continue;
      b->transform().SetParent(to, true);
    }
  }
  if (engine::Rigidbody* rb = hub->rigidBody.get()) {
    rb->isKinematic(true);
    rb->isKinematic(false);
  }
}

void GameController::ItemColorChangeTapCheck() {
  if (!Shown(itemColorChangeSelectBack) || shootFlg || EndFlg) return;
  if (!engine::Input::GetMouseButtonDown(0)) return;
  const engine::Vector3 at = BoardPointUnderFinger();
  for (size_t y = 0; y < bubbleList.size(); ++y) {
    for (size_t x = 0; x < bubbleList[y].size(); ++x) {
      const Bubble* b = bubbleList[y][x].get();
      if (b == nullptr || b->noneFlg || !b->gameObject().activeInHierarchy()) continue;
      engine::Vector3 d = b->transform().position() - at;
      d.z = 0;
      if (d.magnitude() <= RangeX / 2) {
        ItemColorChangeSetButton(static_cast<int>(x), static_cast<int>(y));
        return;
      }
    }
  }
}

namespace {

void BuyItem(GameController& gc, Item item) {
  const ItemRule& rule = kItems[item];
  if (SaveData::Diamond() < rule.price) {
    Show(gc.shopDialog, true);
  } else {
    rule.setHave(rule.have() + 1);
    SaveData::Diamond(SaveData::Diamond() - rule.price);
    const engine::Ref<engine::GameObject>& dialog =
        item == Penetration ? gc.itemPenetrationDialog : item == Almighty ? gc.itemAlmightyDialog : gc.itemColorChangeDialog;
    SceneBuilding::CloseDialog(dialog.get());
    if (item == Penetration) gc.ItemUsePenetrateButton();
    if (item == Almighty) gc.ItemUseAlmightyButton();
    if (item == ColorChange) gc.ItemUseColorChangeButton();
    SoundManager::PlaySe(SoundName::Se::SE_ItemBuy);
    Ovrix::DiamondUseHistory::InsertDiamondUse(rule.recordName, rule.recordType, rule.price, SaveData::Diamond(), 0, "");
  }
  gc.ItemButtonReflesh();
}

}  // namespace

void GameController::ItemBuyPenetrate() { BuyItem(*this, Penetration); }
void GameController::ItemBuyAlmighty() { BuyItem(*this, Almighty); }
void GameController::ItemBuyColorChange() { BuyItem(*this, ColorChange); }
