// Diamonds: the counters, the refill of lives and tickets for diamonds, and the shop whose
// buttons pay for completed rewarded videos.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/testing/runner.h"
#include "engine/ui/button.h"
#include "foundation/android_agent.h"
#include "foundation/main_scene.h"
#include "foundation/save_data.h"
#include "foundation/scene_building.h"
#include "tests/server/test_server.h"
#include "worldmap/diamond_exchange_manager.h"
#include "worldmap/diamond_text_set.h"
#include "worldmap/life_set.h"
#include "worldmap/purchase_shop_manager.h"

namespace {

using BP = PurchaseShopManager::BillingProductId;
using Type = DiamondExchangeManager::ExchangeType;

// A map-like canvas holding the counter, the shop and both refills, with a host bridge
// that answers only when the test plays the host.
class DiamondScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner's own store and data folder stand before the test writes its save.
    run = std::make_unique<engine::testing::Runner>();
    bridge = std::make_shared<engine::FakeHostBridge>();
    engine::Platform::SetBridge(bridge);
  }
  void TearDown() override {
    run.reset();
    engine::Platform::SetBridge(nullptr);
  }

  void Open() {
    run->SetScenes({{"Main", [this] {
                       engine::Transform* canvas = SceneBuilding::CanvasScene(engine::Color::white(), "ui/loading_background");
                       engine::GameObject::Create("AndroidAgent")->AddComponent<AndroidAgent>();
                       counter = BuildDiamondSet(*canvas, {200, 560});
                       lifeSet = BuildLifeSet(*canvas, {-200, 560});
                       shop = BuildShopDialog(canvas);
                       lives = BuildExchangeDialog(canvas, Type::Life, shop);
                       tickets = BuildExchangeDialog(canvas, Type::Ticket, shop);
                     }}});
    run->LoadScene(0);
    run->Step();
  }
  static bool Shown(const engine::GameObject* g) { return g != nullptr && g->activeInHierarchy(); }
  // Presses the refill's button and then the confirmation's.
  void Exchange(DiamondExchangeManager* m) {
    m->dialog->SetActive(true);
    run->Step();
    m->ChageCheckOpenButton();
    run->Step();
    ASSERT_TRUE(Shown(m->changeCheckDialog.get()));
    for (auto& f : std::vector<std::function<void()>>(m->changeCheckButton->onClick)) f();
    run->Step(40);
  }
  void OpenShop() {
    shop->gameObject().SetActive(true);
    run->Step();
  }

  std::shared_ptr<engine::FakeHostBridge> bridge;
  std::unique_ptr<engine::testing::Runner> run;
  DiamondTextSet* counter = nullptr;
  LifeSet* lifeSet = nullptr;
  PurchaseShopManager* shop = nullptr;
  DiamondExchangeManager* lives = nullptr;
  DiamondExchangeManager* tickets = nullptr;
};

TEST_F(DiamondScene, AnimatedCounterClosesATenthOfTheGapPlusOneEachFrameBothWays) {
  SaveData::Diamond(0);
  Open();
  EXPECT_EQ(counter->uILabel->text(), "0");
  SaveData::Diamond(10);
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    run->Step();
    shown.push_back(counter->uILabel->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "3", "5", "6", "8", "9", "10", "10"}));
  SaveData::Diamond(0);  // an item bought
  run->Step();
  EXPECT_EQ(counter->uILabel->text(), "8");
  ASSERT_TRUE(run->StepUntil(20, [&] { return counter->uILabel->text() == "0"; }));
  run->Step();
  EXPECT_EQ(counter->uILabel->text(), "0");
}

TEST_F(DiamondScene, PlainCounterShowsTheCountOnceWhenItStarts) {
  SaveData::Diamond(7);
  Open();
  engine::GameObject* go = engine::GameObject::Create("Plain", &counter->transform());
  auto* set = go->AddComponent<DiamondSet>();
  set->diamondNumText = go->AddComponent<engine::Text>();
  run->Step();
  EXPECT_EQ(set->diamondNumText->text(), "7");
  SaveData::Diamond(9);
  run->Step();
  EXPECT_EQ(set->diamondNumText->text(), "7");
}

struct ExchangeCase {
  const char* name;
  Type type;
  int diamonds, life, ticket;
  int diamondsAfter, lifeAfter, ticketAfter;
  bool shopOpens;
};

class Exchanges : public DiamondScene, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(Exchanges, RefillOnTopOfTheStockOrOpenTheShopAndChangeNothing) {
  const ExchangeCase& c = GetParam();
  client_test::RecordingServer server;
  client_test::UrlTable table(server.Base());
  SaveData::Diamond(c.diamonds);
  SaveData::Life(c.life);
  SaveData::LifeMax(5);
  SaveData::Ticket(c.ticket);
  SaveData::TicketMax(5);
  SaveData::LifeUseTime("2026/12/01 09:00:00");
  Open();
  DiamondExchangeManager* m = c.type == Type::Life ? lives : tickets;
  Exchange(m);
  EXPECT_EQ(m->priceText->text(), std::string("x") + std::to_string(m->price()));
  EXPECT_EQ(SaveData::Diamond(), c.diamondsAfter);
  EXPECT_EQ(SaveData::Life(), c.lifeAfter);
  EXPECT_EQ(SaveData::Ticket(), c.ticketAfter);
  EXPECT_EQ(SaveData::LifeUseTime(), "2026/12/01 09:00:00");
  EXPECT_EQ(Shown(&shop->gameObject()), c.shopOpens);
  EXPECT_EQ(Shown(m->dialog.get()), c.shopOpens);
  EXPECT_EQ(Shown(m->resultDialog.get()), !c.shopOpens);
  if (c.shopOpens) {
    // The shop is drawn over the refill's dialogs it was opened from.
    const auto& kids = shop->transform().parent()->children();
    auto at = [&](const engine::Transform* t) { return std::find(kids.begin(), kids.end(), t) - kids.begin(); };
    EXPECT_GT(at(&shop->transform()), at(&m->changeCheckDialog->transform()));
    run->Step(10);
    EXPECT_EQ(server.Count(), 0u);
    return;
  }
  ASSERT_TRUE(client_test::StepUntilDone(*run, [&] { return server.Count() >= 1; }));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/DiamondUseHistory/InsertDiamondUse");
  std::map<std::string, std::string> f(requests[0].fields.begin(), requests[0].fields.end());
  EXPECT_EQ(f["use_num"], std::to_string(m->price()));
  EXPECT_EQ(f["rest_num"], std::to_string(c.diamondsAfter));
  if (c.type == Type::Life) {
    run->Step();
    EXPECT_EQ(lifeSet->lifeRestTimeText->text(), "已满");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Exchanges,
    ::testing::Values(ExchangeCase{"LivesForTenFromTwo", Type::Life, 10, 2, 5, 0, 7, 5, false},
                      ExchangeCase{"LivesShortByOne", Type::Life, 9, 2, 5, 9, 2, 5, true},
                      ExchangeCase{"TicketsForTwelve", Type::Ticket, 15, 5, 3, 3, 5, 8, false},
                      ExchangeCase{"TicketsWithElevenOpenTheShop", Type::Ticket, 11, 5, 3, 11, 5, 3, true},
                      ExchangeCase{"NegativeDiamondsNeverPay", Type::Life, -4, 1, 5, -4, 1, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiamondScene, SlotZeroOffersTheFirstPurchaseWithItsBadgeUntilTaken) {
  SaveData::DiamondShopBonus1(0);
  Open();
  OpenShop();
  ASSERT_EQ(shop->purchaseShopButtonList.size(), 6u);
  const PurchaseShop* first = shop->purchaseShopButtonList[0].get();
  EXPECT_EQ(first->billingProductId, BP::diamond_7);
  EXPECT_TRUE(Shown(first->saleParent.get()));
  EXPECT_EQ(first->priceNumText->text(), "￥240");
  EXPECT_EQ(first->getNumText->text(), "x40");
  EXPECT_FALSE(Shown(&first->bonusNumText->gameObject())) << "a bonus of 0 hides its badge";
  for (size_t slot = 1; slot < 6; ++slot) {
    const PurchaseShop* b = shop->purchaseShopButtonList[slot].get();
    EXPECT_EQ(static_cast<size_t>(b->billingProductId), slot);
    EXPECT_FALSE(Shown(b->saleParent.get())) << slot;
    EXPECT_EQ(b->getNumText->text(), std::string("x") + std::to_string(PurchaseShopManager::GetArray[slot]));
    EXPECT_EQ(b->bonusNumText->text(), std::to_string(PurchaseShopManager::BonusArray[slot]) + "个");
    EXPECT_TRUE(Shown(&b->bonusNumText->gameObject())) << slot;
  }
  // Once the offer is taken (only a restore writes it), slot 0 is the plain first pack.
  shop->gameObject().SetActive(false);
  SaveData::DiamondShopBonus1(1);
  OpenShop();
  EXPECT_EQ(shop->purchaseShopButtonList[0]->billingProductId, BP::diamond_1);
  EXPECT_FALSE(Shown(shop->purchaseShopButtonList[0]->saleParent.get()));
  EXPECT_EQ(shop->purchaseShopButtonList[0]->getNumText->text(), "x20");
}

TEST_F(DiamondScene, EveryCompletedVideoPaysExactlyTenWhateverThePack) {
  SaveData::Diamond(3);
  Open();
  OpenShop();
  int expected = 3;
  for (size_t slot = 0; slot < shop->purchaseShopButtonList.size(); ++slot) {
    shop->purchaseShopButtonList[slot]->PurchaseButton();
    EXPECT_EQ(bridge->CountOf("showRewardedVideo"), static_cast<int>(slot) + 1);
    EXPECT_EQ(SaveData::Diamond(), expected) << "nothing is paid before the host answers";
    bridge->SendMessage(engine::HostBridge::kAgentReceiver, "onCallRewardedVideo");
    expected += 10;
    EXPECT_EQ(SaveData::Diamond(), expected) << "slot " << slot;
    EXPECT_TRUE(Shown(shop->success.get()));
  }
  // A second answer for the same video pays nothing more.
  bridge->SendMessage(engine::HostBridge::kAgentReceiver, "onCallRewardedVideo");
  EXPECT_EQ(SaveData::Diamond(), expected);
}

TEST_F(DiamondScene, AVideoThatFailsOrClosesEarlyPaysNothingAndTheShopStaysOpen) {
  SaveData::Diamond(5);
  Open();
  OpenShop();
  for (const char* answer : {"onFailRewardedVideo", "onCloseRewardedVideo"}) {
    shop->purchaseShopButtonList[2]->PurchaseButton();
    bridge->SendMessage(engine::HostBridge::kAgentReceiver, answer);
    EXPECT_EQ(SaveData::Diamond(), 5) << answer;
    EXPECT_FALSE(Shown(shop->success.get())) << answer;
    EXPECT_TRUE(Shown(&shop->gameObject())) << answer;
  }
  // After a failure, a stray completion answer does not pay the failed video.
  shop->purchaseShopButtonList[1]->PurchaseButton();
  bridge->SendMessage(engine::HostBridge::kAgentReceiver, "onFailRewardedVideo");
  bridge->SendMessage(engine::HostBridge::kAgentReceiver, "onCallRewardedVideo");
  EXPECT_EQ(SaveData::Diamond(), 5);
}

TEST_F(DiamondScene, TheDesktopStandInCompletesAVideoAtOnce) {
  engine::Platform::SetBridge(nullptr);
  SaveData::Diamond(0);
  Open();
  OpenShop();
  shop->purchaseShopButtonList[4]->PurchaseButton();
  EXPECT_EQ(SaveData::Diamond(), 10);
}

}  // namespace

namespace {

// The shop's videos go through the host agent, which the start-up scene makes for all later
// scenes.
TEST(HostAgent, TheStartUpSceneMakesTheAgentThatOutlivesItsScene) {
  engine::testing::Runner run;
  run.SetScenes({{"Main", [] { MainScene::Build(); }}, {"Other", [] {}}});
  run.LoadScene(0);
  run.Step();
  ASSERT_TRUE(AndroidAgent::instance);
  run.LoadScene(1);
  run.Step(2);
  EXPECT_TRUE(AndroidAgent::instance);
}

}  // namespace
