#pragma once
// Fetches the server's general settings once per run and spreads the rows over the
// features they tune. The start-up waits on GeneralChecked.

#include <optional>

#include "engine/core/component.h"
#include "server/general.h"

class GeneralController final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(GeneralController)

  // True once the reply (or its absence) has been handled; never cleared by the game.
  static inline bool GeneralChecked = false;

  // Sends the fetch and returns at once.
  static void GetGeneral();

  // The reply handler: marks the check done, then applies the rows by id in list order.
  static void OnGeneral(std::optional<Ovrix::GeneralJson> reply);

  // Applies one settings row. False ends the handling of the reply at this row (a row
  // whose values cannot be read).
  static bool ApplySetting(const Ovrix::GeneralDto& row);
};
