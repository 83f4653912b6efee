#pragma once
// The diamond shop. It lists packs with prices, but nothing is sold: every button asks the
// host for a rewarded video, and each completed video pays `VideoReward` diamonds whatever
// pack the button shows. Slot 0 holds the first-purchase offer while it has not been taken.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class EscapeManager;
class PurchaseShop;

class PurchaseShopManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(PurchaseShopManager)

  enum class BillingProductId { diamond_1 = 0, diamond_2, diamond_3, diamond_4, diamond_5, diamond_6, diamond_7 };
  static constexpr int PackCount = 7;
  // By pack: the price in yen, the diamonds and the bonus shown (labels only).
  static constexpr std::array<int, PackCount> PriceArray = {240, 480, 960, 2400, 4800, 9800, 240};
  static constexpr std::array<int, PackCount> GetArray = {20, 42, 88, 240, 500, 1050, 40};
  static constexpr std::array<int, PackCount> BonusArray = {0, 2, 8, 40, 100, 233, 0};
  // What one completed video pays.
  static constexpr int VideoReward = 10;

  // Set by the scene.
  engine::Ref<PurchaseShop> purchaseShopButtonOriginal;
  std::vector<engine::SpritePtr> spriteList;  // by pack
  engine::Ref<engine::GameObject> success, failure;
  // The number of buttons made from the template when the list is empty on opening.
  int buttonCount = 6;

  // The buttons in slot order (slot 0 is the first-purchase place).
  std::vector<engine::Ref<PurchaseShop>> purchaseShopButtonList;

  void OnEnable() override;
  // Starts a rewarded video; which button asked plays no part.
  void Purchase(int bpID);
  // The host's reward for a completed video.
  void onVideoReward();
  // Shows each slot's pack on its button.
  void Fill();

  void RemapReferences(const engine::CloneMap& map) override;
};

class PurchaseShop final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(PurchaseShop)

  // Set by the scene.
  engine::Ref<PurchaseShopManager> purchaseShopManager;
  PurchaseShopManager::BillingProductId billingProductId = PurchaseShopManager::BillingProductId::diamond_1;
  engine::Ref<engine::Image> iamge;
  engine::Ref<engine::Text> priceNumText, getNumText, bonusNumText;
  engine::Ref<engine::GameObject> saleParent;

  // The pack's values as last shown.
  int priceNum = 0, getNum = 0, bonusNum = 0;

  // Bound to the button.
  void PurchaseButton();
  void Initialize(int index, engine::SpritePtr picture, int priceNum, int getNum, int bonusNum);

  void RemapReferences(const engine::CloneMap& map) override;
};

// The shop dialog under `canvas`, hidden: a diamond counter, six pack buttons, the panel
// shown after a paid video and a close button. With `backKey`, the back key closes it.
PurchaseShopManager* BuildShopDialog(engine::Transform* canvas, EscapeManager* backKey = nullptr);
