/*
 * Holds the content and style of one world text, plus the raster last drawn from them. The setters
 * just store a value; the next DrawWorld compares the fields with key_ and fetches a new raster if
 * they differ. OnEnable and OnDisable register and unregister the object with the RenderSystem,
 * which sees it through the WorldDrawable overrides.
 */
#pragma once
// Text in the world, drawn by cameras like a sprite. A line of fontSize F at characterSize
// C is F x C / 10 world units high. The text is taken literally (no markup).

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_system.h"
#include "engine/render/text_anchor.h"
#include "engine/render/text_cache.h"

namespace engine {

// The order matters: DrawWorld casts the value to int for TextKey::align, where 0 is left, 1
// centre and 2 right.
enum class TextAlignment { Left, Center, Right };

class TextMesh final : public Behaviour, public WorldDrawable {
 public:
  ENGINE_CLONEABLE(TextMesh)
  TextMesh() = default;
  TextMesh(const TextMesh& o);
  ~TextMesh() override;

  const std::string& text() const { return text_; }
  void text(std::string t) { text_ = std::move(t); }
  int fontSize() const { return font_size_; }
  // Zero and negative sizes become 1.
  void fontSize(int s) { font_size_ = s > 0 ? s : 1; }
  float characterSize() const { return character_size_; }
  void characterSize(float s) { character_size_ = s; }
  float lineSpacing() const { return line_spacing_; }
  void lineSpacing(float s) { line_spacing_ = s; }
  TextAnchor anchor() const { return anchor_; }
  void anchor(TextAnchor a) { anchor_ = a; }
  TextAlignment alignment() const { return alignment_; }
  void alignment(TextAlignment a) { alignment_ = a; }
  Color color() const { return color_; }
  // Colour is not part of TextKey, so changing it keeps the raster; the same holds for the anchor
  // and the outline colour.
  void color(Color c) { color_ = c; }
  const Font& font() const { return font_; }
  void font(Font f) { font_ = std::move(f); }
  int sortingOrder() const { return sorting_order_; }
  void sortingOrder(int o) { sorting_order_ = o; }
  // Outline width in world units (0: none) and its colour.
  float outlineWidth() const { return outline_width_; }
  void outlineWidth(float w) { outline_width_ = w; }
  Color outlineColor() const { return outline_color_; }
  void outlineColor(Color c) { outline_color_ = c; }

  void OnEnable() override;
  void OnDisable() override;

  int drawOrder() const override { return sorting_order_; }
  const GameObject& drawObject() const override { return gameObject(); }
  void DrawWorld(RenderContext& ctx, const Camera& camera) override;

 private:
  std::string text_;
  int font_size_ = 32;
  float character_size_ = 0.1f;
  float line_spacing_ = 1;
  TextAnchor anchor_ = TextAnchor::MiddleCenter;
  TextAlignment alignment_ = TextAlignment::Center;
  Color color_ = Color::white();
  Font font_ = Font::Default();
  int sorting_order_ = 0;
  float outline_width_ = 0;
  Color outline_color_ = Color::black();
  // True once OnEnable has found a RenderSystem; the destructor unregisters only then.
  bool registered_ = false;
  // Describes what raster_ shows, so the two are replaced together.
  TextKey key_;
  std::shared_ptr<const TextRaster> raster_;
};

}  // namespace engine
