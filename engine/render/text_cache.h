#pragma once
// Text rasterised with SDL2_ttf, cached by content and style. Glyphs are drawn white so that
// colour and alpha are applied when drawing: a colour or fade tween costs no new raster.
// An outline is a second white texture (the glyphs grown by the outline width), drawn
// under the body in the outline colour; a shadow is the body drawn offset.
//
// Text is always taken literally: no markup of any kind is interpreted.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct Font {
  std::string path;
  int index = 0;
  bool operator==(const Font&) const = default;
  auto operator<=>(const Font&) const = default;
  // WenQuanYi Micro Hei: covers Chinese, Japanese kana and Latin.
  static Font Default();
};

struct TextKey {
  std::string text;
  Font font = Font::Default();
  int pixel_size = 32;
  int wrap_width = 0;   // pixels; 0 = no wrapping
  int align = 0;        // 0 left, 1 centre, 2 right (lines inside the block)
  float line_spacing = 1;
  int outline = 0;      // pixels
  // Whether this key describes a text drawn so, compared field by field: a drawable that
  // made a key afresh each frame to compare would copy its text and font every frame.
  bool Describes(const std::string& t, const Font& f, int size, int wrap, int al, float spacing,
                 int outline_px) const {
    return pixel_size == size && wrap_width == wrap && align == al && line_spacing == spacing &&
           outline == outline_px && text == t && font == f;
  }
  bool operator==(const TextKey&) const = default;
  auto operator<=>(const TextKey&) const = default;
};

struct TextRaster {
  std::shared_ptr<Texture> body;
  std::shared_ptr<Texture> outline;  // null without outline
  int width = 0, height = 0;         // pixels, outline padding included
  int padding = 0;                   // outline pixels on each side
  std::vector<int> line_widths;      // pixels, without padding
  int line_height = 0;               // pixels from one line to the next
};

class TextCache final {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The raster for `key`; the same shared entry for an unchanged key. A font that cannot be
  // opened gives an empty raster (and one logged error).
  std::shared_ptr<const TextRaster> Get(Renderer& renderer, const TextKey& key);
  void EndFrame(std::size_t max_entries = 256, std::int64_t max_age = 300);
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  // How many times text was laid out and rasterised (cache misses).
  std::uint64_t renders() const { return renders_; }

  // Splits text into lines that fit `width` pixels (0 = only at line feeds), breaking
  // between words and between CJK characters; a word wider than the line is split.
  static std::vector<std::string> WrapLines(TTF_Font* font, const std::string& text, int width);
  // The font set to a pixel size (and outline); null when it cannot be opened. Each font
  // file is opened once and re-sized on demand (a face per size costs about 300 KB of glyph
  // cache and hinting tables, and the game's texts use dozens of sizes), so the handle holds
  // this size only until the next call for the same file.
  TTF_Font* OpenFont(const Font& font, int pixel_size, int outline);

 private:
  std::shared_ptr<TextRaster> Render(Renderer& renderer, const TextKey& key);
  struct Entry {
    std::shared_ptr<const TextRaster> raster;
    std::int64_t last_used = 0;
  };
  std::map<TextKey, Entry> entries_;
  struct OpenFace {
    TTF_Font* font = nullptr;
    int pixel_size = 0;
    int outline = 0;
  };
  std::map<Font, OpenFace> fonts_;
  struct MappedFile {
    void* data = nullptr;  // null when the file could not be mapped
    std::size_t size = 0;
  };
  const MappedFile& MapFont(const std::string& path);
  std::map<std::string, MappedFile> files_;
  std::map<Font, bool> reported_;
  std::int64_t frame_ = 0;
  std::uint64_t renders_ = 0;
  bool ttf_ok_ = false;
};

// Number of code points of UTF-8 text (invalid bytes count one each).
std::size_t Utf8Length(const std::string& text);

}  // namespace engine
