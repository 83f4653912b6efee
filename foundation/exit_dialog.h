#pragma once
// The title's quit dialog: a quit button and, beside it, an optional link button whose
// titles and addresses come from the server's general settings. When the stored lists
// offer several links, one is drawn at random at each opening.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ExitDialog final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ExitDialog)

  static int ServerUrlButtonUse;
  static std::string ServerButtonTitleString;
  static std::string ServerButtonTitleStringEN;
  static std::string ServerButtonUrlString;

  static constexpr float SideNormalPosition = 90;
  static constexpr float SideUsePosition = 130;
  static constexpr float SideNormalSize = 145;
  static constexpr float SideUseSize = 115;

  engine::Ref<engine::Text> buttonText;
  engine::Ref<engine::GameObject> urlButton;
  engine::Ref<engine::Image> leftButton;
  engine::Ref<engine::Image> rightButton;

  // The stored link settings, as the server's general settings left them.
  struct StoredLinks {
    int use = 0;
    std::string titles;
    std::string titlesEN;
    std::string urls;
    static StoredLinks Read();
  };

  // Splits a stored list at every "●"; an empty text gives no items, empty items stay.
  static std::vector<std::string> SplitItems(std::string_view text);
  // A title item with each backslash-n sequence made a line break.
  static std::string CleanTitle(std::string_view item);
  // An address item without stray line ends (see the source).
  static std::string CleanUrl(std::string_view item);
  // Steps 1 to 3 of an opening: copies the stored values and, when the three lists match,
  // draws one link. True when a link was picked.
  static bool PickLink(const StoredLinks& stored);
  // Which language slot is shown (0 or English); a seam until the texts part is in place.
  static int (*languageSlot)();

  // Bound to the link button: opens the picked address in the browser.
  void UrlButtonOpen();
  // Bound to the quit button.
  void GameEscape();

  void OnEnable() override;
};
