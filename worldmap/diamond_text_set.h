#pragma once
// The diamond counters: the animated one of the map's header and the shop (it closes a
// tenth of the gap to the stored count plus one every frame, so a reward rolls up and a
// purchase rolls down), and the plain one that shows the count once when it starts.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"

class DiamondTextSet final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DiamondTextSet)

  enum class ItemType { Diamond = 0 };

  // Set by the scene; when unset, the text of the counter's own object is taken.
  engine::Ref<engine::Text> uILabel;
  ItemType itemType = ItemType::Diamond;
  // The count as shown.
  float nowDiamon = 0;

  void OnEnable() override;
  void Update() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(uILabel); }
};

class DiamondSet final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DiamondSet)

  engine::Ref<engine::Text> diamondNumText;

  void Start() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(diamondNumText); }
};

// The header's diamond counter under `parent` (a UI rectangle), centred at `pos`: a panel
// with the diamond and the animated count, and, when `onPlus` is given, a plus button that
// runs it (the map opens its shop there).
DiamondTextSet* BuildDiamondSet(engine::Transform& parent, engine::Vector2 pos, std::function<void()> onPlus = {});
