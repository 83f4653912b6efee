#include "worldmap/diamond_exchange_manager.h"

#include <string>

#include "engine/core/log.h"
#include "foundation/dialog_kit.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"
#include "server/diamond_use_history.h"
#include "worldmap/diamond_text_set.h"
#include "worldmap/purchase_shop_manager.h"

namespace {

// The diamond-use records of the two refills.
constexpr const char* kRecordName[] = {"交换：生命", "交换：门票"};
constexpr int kRecordType[] = {6, 7};

}  // namespace

void DiamondExchangeManager::RemapReferences(const engine::CloneMap& map) {
  map.Remap(dialog);
  map.Remap(changeCheckDialog);
  map.Remap(changeCheckButton);
  map.Remap(resultDialog);
  map.Remap(priceText);
  map.Remap(purchaseShopManager);
}

void DiamondExchangeManager::Start() {
  if (engine::Text* t = priceText.get()) t->text(std::string("x") + std::to_string(price()));
}

void DiamondExchangeManager::ChageCheckOpenButton() {
  if (engine::Button* b = changeCheckButton.get()) {
    engine::Ref<DiamondExchangeManager> self(this);
    b->onClick.clear();
    b->onClick.push_back([self] {
      if (DiamondExchangeManager* m = self.get()) m->DiamondExchange();
    });
  }
  if (engine::GameObject* g = changeCheckDialog.get()) g->SetActive(true);
}

void DiamondExchangeManager::DiamondExchange() {
  const int cost = price();
  if (SaveData::Diamond() < cost) {
    if (PurchaseShopManager* shop = purchaseShopManager.get()) {
      // Over this refill's dialogs, which were built after it.
      shop->transform().SetAsLastSibling();
      shop->gameObject().SetActive(true);
    } else {
      engine::LogError("DiamondExchangeManager: too few diamonds and no shop to open");
    }
    return;
  }
  if (exchangeType == ExchangeType::Life) {
    SaveData::Life(SaveData::Life() + SaveData::LifeMax());
  } else {
    SaveData::Ticket(SaveData::Ticket() + SaveData::TicketMax());
  }
  SaveData::Diamond(SaveData::Diamond() - cost);
  const auto i = static_cast<size_t>(exchangeType);
  Ovrix::DiamondUseHistory::InsertDiamondUse(kRecordName[i], kRecordType[i], cost, SaveData::Diamond(), 0, "");
  SceneBuilding::CloseDialog(dialog.get());
  SceneBuilding::CloseDialog(changeCheckDialog.get());
  if (engine::GameObject* g = resultDialog.get()) g->SetActive(true);
}

DiamondExchangeManager* BuildExchangeDialog(engine::Transform* canvas, DiamondExchangeManager::ExchangeType type,
                                            PurchaseShopManager* shop, EscapeManager* backKey) {
  using engine::Color;
  using SceneBuilding::UiImage;
  using SceneBuilding::UiText;
  const Color ink = Color::FromRGB(0x6b3e26);
  const bool life = type == DiamondExchangeManager::ExchangeType::Life;
  const std::string stock = life ? "Life" : "Ticket";
  const std::string icon = life ? "map/heart" : "map/ticket";
  const std::string what = life ? "生命" : "门票";
  const int cost = DiamondExchangeManager::Price[static_cast<size_t>(type)];
  const SceneBuilding::TextOutline green = {Color::FromRGB(0x1D7D33), 2};
  const SceneBuilding::TextOutline red = {Color::FromRGB(0x8f1f3d), 2};

  const SceneBuilding::Dialog main = SceneBuilding::BuildDialog(
      canvas, {.name = stock + "ExchangeDialog",
               .size = {560, 520},
               .title = {.text = std::string("补充") + what},
               .buttons = {{.name = "ExchangeButton", .label = {.text = "补满"}, .pos = {-130, -180}},
                           {.name = "CancelButton", .sprite = "ui/dialog_button_red", .label = {.text = "取消"},
                            .pos = {130, -180}, .outline = red, .closes = true}},
               .backKey = backKey});
  UiImage("Icon", main.content, icon, {130, 130}, {0, 80});
  UiText("Text", main.content, std::string("用钻石把") + what + "补满吧!", {480, 50}, {0, -20}, 30, ink);
  UiImage("Diamond", main.content, "map/diamond", {56, 56}, {-40, -85});
  engine::Text* priceText = UiText("Price", main.content, "", {120, 50}, {30, -85}, 34, ink);

  const SceneBuilding::Dialog check = SceneBuilding::BuildDialog(
      canvas, {.name = stock + "ExchangeCheckDialog",
               .size = {520, 400},
               .title = {.text = "确认"},
               .buttons = {{.name = "YesButton", .label = {.text = "是"}, .pos = {-120, -120}},
                           {.name = "NoButton", .sprite = "ui/dialog_button_red", .label = {.text = "否"},
                            .pos = {120, -120}, .outline = red, .closes = true}},
               .backKey = backKey});
  UiText("Text", check.content, std::string("用 ") + std::to_string(cost) + std::string(" 颗钻石补满") + what + "?", {460, 60}, {0, 40}, 30, ink);

  const SceneBuilding::Dialog result = SceneBuilding::BuildDialog(
      canvas, {.name = stock + "ExchangeResultDialog",
               .size = {520, 400},
               .title = {.text = "完成"},
               .buttons = {{.name = "OkButton", .label = {.text = "好的"}, .pos = {0, -120}, .outline = green,
                            .closes = true}},
               .backKey = backKey});
  UiImage("Icon", result.content, icon, {110, 110}, {0, 50});
  UiText("Text", result.content, what + "已补满!", {460, 50}, {0, -40}, 32, ink);

  auto* manager = main.root->AddComponent<DiamondExchangeManager>();
  manager->exchangeType = type;
  manager->dialog = main.root;
  manager->changeCheckDialog = check.root;
  manager->changeCheckButton = check.button("YesButton");
  manager->resultDialog = result.root;
  manager->priceText = priceText;
  manager->purchaseShopManager = shop;
  engine::Ref<DiamondExchangeManager> ref(manager);
  if (engine::Button* b = main.button("ExchangeButton")) {
    b->onClick.push_back([ref] {
      if (DiamondExchangeManager* m = ref.get()) m->ChageCheckOpenButton();
    });
  }
  return manager;
}
