// The server client's statics back to their start values (GameStatics::ResetAll).

#include "foundation/game_statics.h"
#include "server/incentive.h"
#include "server/url.h"

namespace {

[[maybe_unused]] const bool kRegistered = GameStatics::Register("server", [] {
  Ovrix::Url::Unload();
  Ovrix::Incentive::DefaultIncentive.reset();
});

}  // namespace
