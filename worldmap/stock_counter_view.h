#pragma once
// The shared look of the lives and tickets counters.

#include <string>

#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace StockCounterView {

struct Parts {
  engine::GameObject* root = nullptr;
  engine::Text* count = nullptr;
  engine::Text* rest = nullptr;
  engine::Button* plus = nullptr;
};

// A panel 230 × 76 centred at `pos` with the `icon` sprite at its left end, the count on
// the icon, the countdown in the panel and a plus button at its right end.
Parts Build(const std::string& name, engine::Transform& parent, engine::Vector2 pos, const std::string& icon,
            engine::Vector2 iconSize);

}  // namespace StockCounterView
