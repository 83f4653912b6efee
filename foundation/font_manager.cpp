#include "foundation/font_manager.h"

#include "engine/core/log.h"

void FontManager::Awake() { Incetanse = this; }

engine::Font FontManager::FontDefault() const {
  if (const engine::Text* t = fontDefault.get()) return t->font();
  engine::LogError("FontManager: fontDefault is not set");
  return engine::Font::Default();
}

engine::Font FontManager::FontChange() const {
  if (const engine::Text* t = fontChange.get()) return t->font();
  engine::LogError("FontManager: fontChange is not set");
  return engine::Font::Default();
}

void FontManager::ChinieseSet(engine::Text* /*text*/) {}

engine::Text* FontManager::ChinieseSetProp(engine::Text* text) { return text; }

engine::Routine FontManager::ChineseTextRefresh(engine::Ref<engine::Text> text) {
  co_await engine::WaitForEndOfFrame();
  std::string kept;
  if (engine::Text* t = text.get()) {
    kept = t->text();
    t->text("\u3000");
  }
  co_await engine::WaitForEndOfFrame();
  if (engine::Text* t = text.get()) t->text(kept);
}
