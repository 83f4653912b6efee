#pragma once
// Diamonds for a full refill of lives or of tickets. The refill comes on top of the stock
// (3 of 5 lives become 8) and leaves the recovery's use time alone; too few diamonds open
// the shop and change nothing.

#include <array>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class EscapeManager;
class PurchaseShopManager;

class DiamondExchangeManager final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DiamondExchangeManager)

  enum class ExchangeType { Life = 0, Ticket = 1 };
  // Diamonds by exchange type.
  static constexpr std::array<int, 2> Price = {10, 12};

  // Set by the scene.
  ExchangeType exchangeType = ExchangeType::Life;
  engine::Ref<engine::GameObject> dialog, changeCheckDialog;
  engine::Ref<engine::Button> changeCheckButton;
  engine::Ref<engine::GameObject> resultDialog;  // optional
  engine::Ref<engine::Text> priceText;           // optional
  engine::Ref<PurchaseShopManager> purchaseShopManager;

  void Start() override;
  // Bound to the exchange button: arms the confirmation and opens it.
  void ChageCheckOpenButton();
  // Bound by code to the confirmation button.
  void DiamondExchange();

  int price() const { return Price[static_cast<size_t>(exchangeType)]; }

  void RemapReferences(const engine::CloneMap& map) override;
};

// The refill dialog of one stock under `canvas`, hidden, with its confirmation and result
// dialogs; `shop` is opened when diamonds are short. The map sets the returned manager's
// `dialog` as the counter's refill dialog.
DiamondExchangeManager* BuildExchangeDialog(engine::Transform* canvas, DiamondExchangeManager::ExchangeType type,
                                            PurchaseShopManager* shop, EscapeManager* backKey = nullptr);
