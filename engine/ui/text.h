#pragma once
// A UI text: SDL2_ttf with a CJK font, wrapped to the rectangle's width, placed by one of
// nine anchors, coloured at draw time. Laid out and rasterised only when the text or its
// layout changes; an unchanged text costs nothing. The text is drawn exactly as given —
// angle brackets and the like are never read as markup.
//
// Outline and Shadow components on the same object add an outline and a drop shadow.

#include <memory>
#include <string>

#include "engine/render/text_anchor.h"
#include "engine/render/text_cache.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };

class Text final : public Graphic {
 public:
  ENGINE_CLONEABLE(Text)
  Text() = default;
  Text(const Text& o);

  const std::string& text() const { return text_; }
  void text(std::string t) { text_ = std::move(t); }
  const Font& font() const { return font_; }
  void font(Font f) { font_ = std::move(f); }
  int fontSize() const { return font_size_; }
  void fontSize(int s) { font_size_ = s < 1 ? 1 : s; }
  TextAnchor alignment() const { return alignment_; }
  void alignment(TextAnchor a) { alignment_ = a; }
  float lineSpacing() const { return line_spacing_; }
  void lineSpacing(float s) { line_spacing_ = s; }
  HorizontalWrapMode horizontalOverflow() const { return wrap_; }
  void horizontalOverflow(HorizontalWrapMode w) { wrap_ = w; }

  // The laid-out size in UI units (width at this rectangle's wrap).
  float preferredWidth();
  float preferredHeight();

  // A caret after the last character (input fields).
  void showCaret(bool on) { caret_ = on; }

  void DrawUi(RenderContext& ctx, const UiNode& node) override;

 private:
  std::string text_;
  Font font_ = Font::Default();
  int font_size_ = 28;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float line_spacing_ = 1;
  HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
  bool caret_ = false;
  TextKey key_;
  std::shared_ptr<const TextRaster> raster_;
  float raster_units_ = 1;  // raster pixels per UI unit of the current raster
};

class Outline final : public Behaviour {
 public:
  ENGINE_CLONEABLE(Outline)
  Color effectColor{0, 0, 0, 1};
  Vector2 effectDistance{2, -2};  // UI units; the outline is |x| wide
};

class Shadow final : public Behaviour {
 public:
  ENGINE_CLONEABLE(Shadow)
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{2, -2};  // UI units, y up
};

}  // namespace engine
