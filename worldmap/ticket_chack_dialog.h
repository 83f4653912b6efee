#pragma once
// The cost chooser of a cycle game: decides whether the next game is paid with a ticket,
// with two lives, or cannot be paid, keeps the decision in CycleStageDialog's flags and
// shows the matching cost icon.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"

class TicketChackDialog final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TicketChackDialog)

  // Set by the scene: [0] the dialog shown when a ticket pays, [1] when lives pay.
  std::array<engine::Ref<engine::GameObject>, 2> openDialog;
  std::vector<engine::Ref<engine::Image>> useIcon;
  // [0] the ticket picture, [1] the life picture.
  std::vector<engine::SpritePtr> useItemSprites;

  void UseTicketSet();
  // Bound to the chooser's button.
  void HasTicketSelectDialog();

  void RemapReferences(const engine::CloneMap& map) override {
    for (auto& d : openDialog) map.Remap(d);
    for (auto& i : useIcon) map.Remap(i);
  }

 private:
  void ShowIcons(size_t sprite);
};

// The chooser's cost badge under `parent` at `pos`: a round badge holding the cost icon,
// pressable. The two dialogs it opens are left to the scene (openDialog).
TicketChackDialog* BuildTicketChackDialog(engine::Transform& parent, engine::Vector2 pos);
