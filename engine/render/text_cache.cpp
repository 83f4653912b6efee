/*
 * Lays out text with SDL_ttf and keeps the finished rasters between frames. Get answers from the
 * stored entries or calls Render, which opens the face, wraps the text, measures the lines and
 * draws a body layer and, if asked for, an outline layer. Faces are shared by all sizes and
 * outlines of a font and read from mapped files, so a face's settings are those of the last
 * OpenFont call. EndFrame advances the frame counter by which entries age.
 */
#include "engine/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {

// Byte length of the UTF-8 sequence starting at text[i] (1 for invalid bytes).
std::size_t SeqLen(const std::string& text, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 0xE4 is 1110 0100, so shifting by 4 leaves 14 and
  // the length is 3. A sequence cut short or with a bad continuation byte counts as 1, so loops
  // over the text always move on and never read past its end.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// n must come from SeqLen at the same index. The mask strips the length bits from the lead byte:
// for E4 BD A0, n is 3 and the mask 0x0F, leaving 4, then 0x13D, then 0x4F60.
std::uint32_t Decode(const std::string& text, std::size_t i, std::size_t n) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (n == 1) return c;
  std::uint32_t cp = c & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return cp;
}

// CJK ideographs, kana, full-width forms and CJK punctuation may break on either side.
bool BreaksAnywhere(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

int Width(TTF_Font* font, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  // Text that cannot be measured counts as zero wide, so wrapping treats it as fitting.
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::size_t Utf8Length(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += SeqLen(text, i)) ++n;
  return n;
}

Font Font::Default() { return {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0}; }

TextCache::TextCache() {
  ttf_ok_ = TTF_Init() == 0;  // reference counted by SDL_ttf
  if (!ttf_ok_) LogError(std::string("Text: cannot start SDL_ttf: ") + TTF_GetError());
}

// Faces must be closed while SDL_ttf is still running, so TTF_Quit comes last, and only if the
// matching TTF_Init succeeded.
TextCache::~TextCache() {
  entries_.clear();
  for (auto& [k, face] : fonts_) {
    if (face.font != nullptr) TTF_CloseFont(face.font);
  }
  fonts_.clear();
  // After the fonts that read from them.
  for (auto& [path, file] : files_) {
    if (file.data != nullptr) munmap(file.data, file.size);
  }
  if (ttf_ok_) TTF_Quit();
}

// A failed mapping is stored too, with null data, so the file is tried once and OpenFont falls
// back to opening by path.
const TextCache::MappedFile& TextCache::MapFont(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second;
  MappedFile file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      file.data = p;
      file.size = static_cast<std::size_t>(st.st_size);
    }
  }
  // The mapping outlives its descriptor, so nothing stays open.
  if (fd >= 0) close(fd);
  return files_.emplace(path, file).first->second;
}

// Returns the one shared face set to this size and outline. A later call for the same font changes
// the face behind pointers already handed out, so finish measuring and drawing before asking for
// another setting.
TTF_Font* TextCache::OpenFont(const Font& font, int pixel_size, int outline) {
  if (!ttf_ok_) return nullptr;
  auto it = fonts_.find(font);
  if (it == fonts_.end()) {
    OpenFace face;
    // The face reads its glyphs from the file as it needs them (again after every re-size):
    // mapped, those reads are memory, not a seek and a read each (a title's labels took a
    // frame's time).
    const MappedFile& file = MapFont(font.path);
    // SDL takes the memory length as an int, so a larger file is opened by path instead.
    if (file.data != nullptr && file.size <= static_cast<std::size_t>(INT32_MAX)) {
      if (SDL_RWops* rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size))) {
        // The 1 makes SDL_ttf close the stream along with the font; the mapped bytes still belong
        // to files_.
        face.font = TTF_OpenFontIndexRW(rw, 1, pixel_size, font.index);
      }
    } else {
      face.font = TTF_OpenFontIndex(font.path.c_str(), pixel_size, font.index);
    }
    if (face.font == nullptr) {
      if (!reported_[font]) {
        LogError("Text: cannot open the font " + font.path + ": " + TTF_GetError());
        reported_[font] = true;
      }
    } else {
      TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
      face.pixel_size = pixel_size;
    }
    // A face that failed to open is stored as null, so later calls return at once without touching
    // the file again.
    it = fonts_.emplace(font, face).first;
  }
  OpenFace& face = it->second;
  if (face.font == nullptr) return nullptr;
  // Each change empties the face's glyph cache, so only a change is passed on.
  if (face.pixel_size != pixel_size) {
    // On failure the recorded size stays as it was, so the next call tries again.
    if (TTF_SetFontSize(face.font, pixel_size) != 0) {
      LogError("Text: cannot size the font " + font.path + ": " + TTF_GetError());
      return nullptr;
    }
    face.pixel_size = pixel_size;
  }
  if (face.outline != outline) {
    TTF_SetFontOutline(face.font, outline);
    face.outline = outline;
  }
  return face.font;
}

// Fills lines greedily, paragraph by paragraph. There is always at least one line, even for empty
// text, and "a\n" gives two, the second empty. A width of 0 or less turns wrapping off.
std::vector<std::string> TextCache::WrapLines(TTF_Font* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string para;
  auto flush_paragraph = [&](const std::string& p) {
    if (width <= 0 || font == nullptr) {
      lines.push_back(p);
      return;
    }
    // Units: a CJK character, or a word with the spaces after it.
    std::vector<std::string> units;
    for (std::size_t i = 0; i < p.size();) {
      std::size_t n = SeqLen(p, i);
      std::uint32_t cp = Decode(p, i, n);
      if (BreaksAnywhere(cp)) {
        units.push_back(p.substr(i, n));
        i += n;
        continue;
      }
      std::size_t j = i;
      while (j < p.size() && p[j] != ' ') {
        std::size_t m = SeqLen(p, j);
        if (BreaksAnywhere(Decode(p, j, m))) break;
        j += m;
      }
      while (j < p.size() && p[j] == ' ') ++j;
      if (j == i) j = i + n;
      units.push_back(p.substr(i, j - i));
      i = j;
    }
    std::string line;
    for (const std::string& u : units) {
      // Measured without trailing spaces, so a space at the end never forces a break, but it stays
      // in the line in case another word follows. With width 50, "aaa" and "bbb" 30 each and a
      // space of 5, the sum 65 is too wide and "bbb" starts a new line.
      if (Width(font, TrimRight(line + u)) <= width) {
        line += u;
        continue;
      }
      if (!line.empty()) {
        lines.push_back(TrimRight(line));
        line.clear();
      }
      if (Width(font, TrimRight(u)) <= width) {
        line = u;
        continue;
      }
      // A word longer than the line: split it by characters.
      for (std::size_t i = 0; i < u.size();) {
        std::size_t n = SeqLen(u, i);
        std::string next = line + u.substr(i, n);
        // A single character wider than the limit still gets its own line, so the split always
        // ends. The last piece stays in line and the next unit may join it.
        if (!line.empty() && Width(font, TrimRight(next)) > width) {
          lines.push_back(TrimRight(line));
          line = u.substr(i, n);
        } else {
          line = next;
        }
        i += n;
      }
    }
    lines.push_back(TrimRight(line));
  };
  for (char c : text) {
    if (c == '\n') {
      flush_paragraph(para);
      para.clear();
    } else if (c != '\r') {
      para += c;
    }
  }
  flush_paragraph(para);
  return lines;
}

// Empty rasters from a missing font or empty text are stored like others, so they are not rendered
// again while kept. Ownership is shared, so a raster stays valid for its holders after EndFrame
// drops the entry.
std::shared_ptr<const TextRaster> TextCache::Get(Renderer& renderer, const TextKey& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.last_used = frame_;
    return it->second.raster;
  }
  ++renders_;
  Entry e{Render(renderer, key), frame_};
  auto raster = e.raster;
  entries_.emplace(key, std::move(e));
  return raster;
}

std::shared_ptr<TextRaster> TextCache::Render(Renderer& renderer, const TextKey& key) {
  auto out = std::make_shared<TextRaster>();
  int px = std::clamp(key.pixel_size, 1, 512);
  int outline = std::clamp(key.outline, 0, px / 2 + 1);
  TTF_Font* font = OpenFont(key.font, px, 0);
  if (font == nullptr || key.text.empty()) return out;
  // The outline takes room on both sides: width 200 with outline 3 wraps at 194. The floor of 1
  // matters because 0 would mean no wrapping.
  int wrap = key.wrap_width > 0 ? std::max(1, key.wrap_width - 2 * outline) : 0;
  std::vector<std::string> lines = WrapLines(font, key.text, wrap);
  out->padding = outline;
  out->line_height = std::max(1, static_cast<int>(TTF_FontLineSkip(font) * key.line_spacing + 0.5f));
  int maxw = 0;
  for (const std::string& l : lines) {
    int w = Width(font, l);
    out->line_widths.push_back(w);
    maxw = std::max(maxw, w);
  }
  int lh = TTF_FontHeight(font);
  out->width = maxw + 2 * outline;
  // The last line takes the font's full height instead of a line step: 3 lines of step 24, font
  // height 22 and outline 2 give 48 + 22 + 4 = 74.
  out->height = out->line_height * static_cast<int>(lines.size() - 1) + lh + 2 * outline;
  // The layout figures are complete by now, so a renderer that draws no pixels still gets the true
  // size and line widths.
  if (!renderer.rasterizes()) {
    out->body = renderer.CreateSizedTexture(out->width, out->height);
    return out;
  }
  // Both layers have the same full size, so the outline lines up with the body when drawn at the
  // same place.
  auto make_layer = [&](TTF_Font* f, int grow) -> std::shared_ptr<Texture> {
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, out->width),
                                                      std::max(1, out->height), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (dst == nullptr) return nullptr;
    // Transparent white, so blending white glyphs leaves no dark fringe.
    SDL_FillRect(dst, nullptr, SDL_MapRGBA(dst->format, 255, 255, 255, 0));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      SDL_Surface* g = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
      if (g == nullptr) continue;
      // align is 0, 1 or 2 for left, centre and right: a 60 wide line in 100 shifts by 0, 20 or
      // 40. Outlined glyphs come out larger by grow on each side, so they start that much further
      // left and up; with outline 2, a centred body is at 22 and its outline at 20.
      int x = outline + (maxw - out->line_widths[i]) * key.align / 2 - grow;
      int y = outline + out->line_height * static_cast<int>(i) - grow;
      SDL_Rect at{x, y, g->w, g->h};
      SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(g, nullptr, dst, &at);
      SDL_FreeSurface(g);
    }
    auto tex = renderer.CreateTexture(dst);
    SDL_FreeSurface(dst);
    return tex;
  };
  out->body = make_layer(font, 0);
  // The outline is the same face grown: set only after the body is drawn and measured.
  if (outline > 0) {
    // This switches the shared face, so font is outlined from here on too; the next Render resets
    // it by asking for outline 0.
    if (TTF_Font* ofont = OpenFont(key.font, px, outline)) out->outline = make_layer(ofont, outline);
  }
  return out;
}

// Nothing goes while the count is within max_entries, however old. Above it only entries past
// max_age go, so the count may stay higher: at frame 100 with max_age 60, one last used at 39 is
// dropped and one at 40 stays.
void TextCache::EndFrame(std::size_t max_entries, std::int64_t max_age) {
  ++frame_;
  if (entries_.size() <= max_entries) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.last_used > max_age) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
