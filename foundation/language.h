#pragma once
// The language slot in use. Slot 0 ("Japanese") is the one the game always selects; the
// settings' language switch only stores the player's choice.

#include <string>

#include "engine/core/component.h"

class Language final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(Language)

  // The member's name text is the column name of the "Localization" texts.
  enum class LANGUAGE : int {
    Japanese = 0,
    English = 1,
  };

  static inline LANGUAGE NowLanguage = LANGUAGE::Japanese;

  // Selects slot 0 and refills every registered text and image from its column.
  static void SetLanguage();
};

// "Japanese" or "English"; the empty text for a value that is no member.
std::string ToString(Language::LANGUAGE language);
