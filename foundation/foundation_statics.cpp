// The foundation's statics back to their start values (GameStatics::ResetAll).

#include "foundation/escape_manager.h"
#include "foundation/exit_dialog.h"
#include "foundation/font_manager.h"
#include "foundation/game_statics.h"
#include "foundation/language.h"
#include "foundation/localization.h"
#include "foundation/main_manager.h"
#include "foundation/scene_loader.h"
#include "foundation/sound_manager.h"
#include "foundation/ticket_stock.h"

namespace {

[[maybe_unused]] const bool kRegistered = GameStatics::Register("foundation", [] {
  MainManagerBase::_instance.reset();
  MainManager::Instance.reset();
  SceneLoader::sceneLoaderThread.reset();
  FontManager::Incetanse.reset();
  EscapeManager::instance.reset();
  SoundManager::NowBgmName.clear();
  SoundManager::_instance.reset();
  // The sound pool stays: its clips are the same for every run.
  Language::NowLanguage = Language::LANGUAGE::Japanese;
  Localization::Use(nullptr);
  ExitDialog::ServerUrlButtonUse = 0;
  ExitDialog::ServerButtonTitleString.clear();
  ExitDialog::ServerButtonTitleStringEN.clear();
  ExitDialog::ServerButtonUrlString.clear();
  CyclePaymentFlags::useTicket = false;
  CyclePaymentFlags::notTicketLife = false;
});

}  // namespace
