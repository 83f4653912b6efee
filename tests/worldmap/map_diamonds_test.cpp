// The map's diamonds: the counter in the header, its plus opening the shop, the lives and
// tickets pluses opening their refills, and the back key closing the shop first.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "foundation/save_data.h"
#include "tests/worldmap/map_fixture.h"
#include "worldmap/diamond_exchange_manager.h"
#include "worldmap/diamond_text_set.h"
#include "worldmap/purchase_shop_manager.h"

namespace {

using engine::GameObject;

class MapDiamonds : public map_fixture::MapTest {
 protected:
  static GameObject* Child(GameObject* root, const std::string& path) {
    engine::Transform* t = root != nullptr ? root->transform().Find(path) : nullptr;
    return t != nullptr ? &t->gameObject() : nullptr;
  }
  static bool Shown(const GameObject* g) { return g != nullptr && g->activeInHierarchy(); }
};

TEST_F(MapDiamonds, PlusButtonsOpenTheShopAndTheRefillsAndTheBackKeyClosesTheShopFirst) {
  SaveData::Diamond(11);
  SaveData::Life(2);
  OpenMap();
  auto* counter = engine::FindObjectOfType<DiamondTextSet>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->uILabel->text(), "11");
  auto* shop = engine::FindObjectOfType<PurchaseShopManager>(true);
  ASSERT_NE(shop, nullptr);

  input().Click(ScreenOf(*Child(&counter->gameObject(), "PlusButton")));
  run->Step(2);
  EXPECT_TRUE(Shown(&shop->gameObject()));
  input().BackKey();
  run->Step(40);
  EXPECT_FALSE(Shown(&shop->gameObject()));
  EXPECT_EQ(ActiveScene(), "StageSelect");

  // The lives' plus opens their refill; ticket refills with 11 diamonds open the shop on top.
  GameObject* lifeSet = GameObject::Find("LifeSet");
  ASSERT_NE(lifeSet, nullptr);
  input().Click(ScreenOf(*Child(lifeSet, "PlusButton")));
  run->Step(2);
  DiamondExchangeManager* lives = nullptr;
  DiamondExchangeManager* tickets = nullptr;
  for (auto* m : engine::FindObjectsOfType<DiamondExchangeManager>(true)) {
    (m->exchangeType == DiamondExchangeManager::ExchangeType::Life ? lives : tickets) = m;
  }
  ASSERT_NE(lives, nullptr);
  ASSERT_NE(tickets, nullptr);
  EXPECT_TRUE(Shown(lives->dialog.get()));
  lives->ChageCheckOpenButton();
  run->Step();
  for (auto& f : std::vector<std::function<void()>>(lives->changeCheckButton->onClick)) f();
  run->Step(40);
  EXPECT_EQ(SaveData::Life(), 2 + SaveData::LifeMax());
  EXPECT_EQ(SaveData::Diamond(), 1);

  tickets->dialog->SetActive(true);
  tickets->ChageCheckOpenButton();
  run->Step();
  for (auto& f : std::vector<std::function<void()>>(tickets->changeCheckButton->onClick)) f();
  run->Step(2);
  EXPECT_TRUE(Shown(&shop->gameObject()));
  input().BackKey();
  run->Step(40);
  EXPECT_FALSE(Shown(&shop->gameObject())) << "the shop, drawn on top, closes first";
  EXPECT_TRUE(Shown(tickets->changeCheckDialog.get()));
}

}  // namespace
