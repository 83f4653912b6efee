#include "worldmap/purchase_shop_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "foundation/android_agent.h"
#include "foundation/dialog_kit.h"
#include "foundation/language.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"
#include "worldmap/diamond_text_set.h"

namespace {

using BP = PurchaseShopManager::BillingProductId;

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

void PurchaseShopManager::RemapReferences(const engine::CloneMap& map) {
  map.Remap(purchaseShopButtonOriginal);
  map.Remap(success);
  map.Remap(failure);
  for (auto& b : purchaseShopButtonList) map.Remap(b);
}

void PurchaseShopManager::OnEnable() {
  Show(success, false);
  Show(failure, false);
  if (purchaseShopButtonList.empty()) {
    // The shop's buttons are copies of the template, laid in two columns.
    if (PurchaseShop* temp = purchaseShopButtonOriginal.get()) {
      engine::Transform* parent = temp->transform().parent();
      for (int i = 0; i < buttonCount; ++i) {
        engine::GameObject* copy = engine::Instantiate(&temp->gameObject(), parent);
        copy->name(std::string("PurchaseShopButton") + std::to_string(i));
        const engine::Vector3 at = temp->transform().localPosition();
        copy->transform().localPosition({at.x + static_cast<float>(i % 2) * 290, at.y - static_cast<float>(i / 2) * 230, 0});
        copy->SetActive(true);
        auto* button = copy->GetComponent<PurchaseShop>();
        button->purchaseShopManager = this;
        purchaseShopButtonList.emplace_back(button);
      }
    }
  }
  Fill();
}

void PurchaseShopManager::Fill() {
  for (size_t slot = 0; slot < purchaseShopButtonList.size(); ++slot) {
    PurchaseShop* button = purchaseShopButtonList[slot].get();
    if (button == nullptr) continue;
    int pack = static_cast<int>(slot) % PackCount;
    if (slot == 0 && SaveData::DiamondShopBonus1() == 0) pack = static_cast<int>(BP::diamond_7);
    const auto i = static_cast<size_t>(pack);
    engine::SpritePtr picture = i < spriteList.size() ? spriteList[i] : nullptr;
    button->Initialize(pack, picture, PriceArray[i], GetArray[i], BonusArray[i]);
  }
}

void PurchaseShopManager::Purchase(int) {
  AndroidAgent* agent = AndroidAgent::instance.get();
  if (agent == nullptr) {
    engine::LogError("PurchaseShopManager: no host bridge; the video cannot be shown");
    return;
  }
  engine::Ref<PurchaseShopManager> self(this);
  // The failure callback pays nothing; it is there so that a failed video also forgets
  // the reward, which a later stray answer of the host must not pay.
  agent->setRewardedVideoFun(
      [self] {
        if (PurchaseShopManager* m = self.get()) m->onVideoReward();
      },
      [] { engine::LogInfo("PurchaseShopManager: the video was not completed; nothing is paid"); });
  agent->showRewardedVideo();
}

void PurchaseShopManager::onVideoReward() {
  // Over the pack buttons, which may have been made after it.
  if (engine::GameObject* g = success.get()) g->transform().SetAsLastSibling();
  Show(success, true);
  SaveData::Diamond(SaveData::Diamond() + VideoReward);
  if (!engine::Prefs::Save()) engine::LogError("PurchaseShopManager: the diamonds could not be saved");
  Fill();
}

void PurchaseShop::RemapReferences(const engine::CloneMap& map) {
  map.Remap(purchaseShopManager);
  map.Remap(iamge);
  map.Remap(priceNumText);
  map.Remap(getNumText);
  map.Remap(bonusNumText);
  map.Remap(saleParent);
}

void PurchaseShop::PurchaseButton() {
  if (PurchaseShopManager* m = purchaseShopManager.get()) m->Purchase(static_cast<int>(billingProductId));
}

void PurchaseShop::Initialize(int index, engine::SpritePtr picture, int price, int get, int bonus) {
  billingProductId = static_cast<BP>(index);
  priceNum = price;
  getNum = get;
  bonusNum = bonus;
  if (engine::Image* img = iamge.get()) {
    img->sprite(picture);
    img->gameObject().SetActive(true);
  }
  Show(saleParent, false);
  if (billingProductId == BP::diamond_7 && SaveData::DiamondShopBonus1() == 0) Show(saleParent, true);
  if (engine::Text* t = priceNumText.get()) t->text(std::string("￥") + std::to_string(price));
  if (engine::Text* t = getNumText.get()) t->text(std::string("x") + std::to_string(get));
  if (engine::Text* t = bonusNumText.get()) {
    const bool english = Language::NowLanguage != Language::LANGUAGE::Japanese;
    t->text(std::to_string(bonus) + (english ? " " : "个"));
    if (engine::Transform* holder = t->transform().parent()) holder->gameObject().SetActive(bonus != 0);
  }
}

PurchaseShopManager* BuildShopDialog(engine::Transform* canvas, EscapeManager* backKey) {
  using engine::Color;
  using SceneBuilding::UiImage;
  using SceneBuilding::UiText;
  const Color ink = Color::FromRGB(0x6b3e26);
  const SceneBuilding::Dialog d = SceneBuilding::BuildDialog(
      canvas, {.name = "ShopDialog",
               .size = {640, 1000},
               .title = {.text = "钻石商店"},
               .buttons = {{.name = "CloseButton", .sprite = "ui/dialog_button_red", .label = {.text = "关闭"},
                            .pos = {0, -420}, .outline = {Color::FromRGB(0x8f1f3d), 2}, .closes = true}},
               .backKey = backKey});
  engine::Transform* t = d.content;
  BuildDiamondSet(*t, {0, 390});
  UiText("Note", t, "看视频即可获得 10 颗钻石!", {560, 40}, {0, 320}, 26, ink);

  // The pack button template: a card with the picture, the diamonds, the bonus, the price.
  engine::GameObject* card = SceneBuilding::Ui("PurchaseShopButtonOriginal", t, {270, 215}, {-145, 185});
  engine::Image* back = SceneBuilding::Picture(*card, "map/shop_card");
  back->type(engine::Image::Type::Sliced);
  back->raycastTarget(true);
  auto* button = card->AddComponent<engine::Button>();
  button->targetGraphic(back);
  auto* shop = card->AddComponent<PurchaseShop>();
  engine::Transform* ct = &card->transform();
  shop->iamge = UiImage("Picture", ct, "map/diamond_pack_1", {110, 96}, {0, 40});
  shop->getNumText = UiText("GetNum", ct, "", {200, 40}, {0, -22}, 30, ink);
  engine::GameObject* bonusHolder = &UiImage("BonusBadge", ct, "map/bonus_badge", {110, 46}, {70, 88}, true)->gameObject();
  UiText("Plus", &bonusHolder->transform(), "+", {30, 40}, {-36, 0}, 24, Color::white());
  shop->bonusNumText = UiText("BonusNum", &bonusHolder->transform(), "", {80, 40}, {10, 0}, 24, Color::white());
  UiImage("PricePlate", ct, "ui/dialog_button_green", {210, 60}, {0, -72}, true);
  shop->priceNumText = UiText("PriceNum", ct, "", {200, 44}, {0, -70}, 28, Color::white(), {Color::FromRGB(0x1D7D33), 2});
  engine::GameObject* sale = &UiImage("SaleBadge", ct, "map/sale_badge", {96, 96}, {-100, 80})->gameObject();
  shop->saleParent = sale;
  engine::Ref<PurchaseShop> ref(shop);
  button->onClick.push_back([ref] {
    if (PurchaseShop* s = ref.get()) s->PurchaseButton();
  });
  card->SetActive(false);

  auto* manager = d.root->AddComponent<PurchaseShopManager>();
  manager->purchaseShopButtonOriginal = shop;
  shop->purchaseShopManager = manager;
  for (int pack = 0; pack < PurchaseShopManager::PackCount; ++pack) {
    // Bigger packs show bigger heaps; the first-purchase offer shows the gift box.
    static constexpr const char* kPictures[] = {"map/diamond_pack_1", "map/diamond_pack_1", "map/diamond_pack_2",
                                                "map/diamond_pack_2", "map/diamond_pack_3", "map/diamond_pack_3",
                                                "map/diamond_gift"};
    manager->spriteList.push_back(engine::Sprite::Load(kPictures[pack]));
  }

  // The notice after a paid video, over the packs.
  engine::Image* ok = UiImage("SuccessPanel", t, "ui/dialog_frame", {460, 260}, {0, 0}, true);
  ok->raycastTarget(true);
  UiImage("Diamond", &ok->transform(), "map/diamond", {90, 90}, {0, 50});
  UiText("Text", &ok->transform(), "获得 10 颗钻石!", {420, 50}, {0, -20}, 32, ink);
  engine::Button* okButton = SceneBuilding::UiButton("OkButton", &ok->transform(), "ui/dialog_button_green", "好的",
                                                     {180, 70}, {0, -85}, {Color::FromRGB(0x1D7D33), 2}, 28);
  engine::Ref<engine::GameObject> okRef(&ok->gameObject());
  okButton->onClick.push_back([okRef] {
    if (engine::GameObject* g = okRef.get()) g->SetActive(false);
  });
  manager->success = okRef;
  engine::GameObject* fail = &UiText("FailurePanel", t, "", {10, 10}, {0, 0}, 10, ink)->gameObject();
  fail->SetActive(false);
  manager->failure = fail;
  return manager;
}
