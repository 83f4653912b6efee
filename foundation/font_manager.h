#pragma once
// Holds the scene's default and alternative fonts (as the fonts of two holder widgets) and
// the per-widget hook the texts table calls for Chinese text, which changes nothing.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/text_cache.h"
#include "engine/ui/text.h"

class FontManager final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(FontManager)

  // The manager of the current scene; reads as none once its scene has gone.
  static inline engine::Ref<FontManager> Incetanse;

  engine::Ref<engine::Text> fontDefault;
  engine::Ref<engine::Text> fontChange;
  std::vector<engine::Ref<engine::Text>> ChineseTextList;
  std::vector<std::string> ChineseStringList;
  int frameCount = 0;

  void Awake() override;

  // The holder widget's font; the engine's default font (and a logged error) when the
  // scene left the holder unset.
  engine::Font FontDefault() const;
  engine::Font FontChange() const;

  void ChinieseSet(engine::Text* text);
  engine::Text* ChinieseSetProp(engine::Text* text);

 private:
  // Blanks the widget for one frame and puts its text back, so that its glyphs are laid
  // out again.
  engine::Routine ChineseTextRefresh(engine::Ref<engine::Text> text);
};
