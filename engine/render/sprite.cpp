#include "engine/render/sprite.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::atomic<std::uint64_t> g_next_sprite_id{1};

// The value of attribute `name` on the root <svg ...> element, if present.
bool RootAttribute(std::string_view svg, std::string_view name, std::string& out) {
  std::size_t open = svg.find("<svg");
  if (open == std::string_view::npos) return false;
  std::size_t close = svg.find('>', open);
  if (close == std::string_view::npos) return false;
  std::string_view tag = svg.substr(open, close - open);
  std::size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    bool starts = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' ||
                              tag[pos - 1] == '\t' || tag[pos - 1] == '\r');
    std::size_t eq = pos + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (starts && eq < tag.size() && tag[eq] == '=') {
      std::size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        char quote = tag[q];
        std::size_t end = tag.find(quote, q + 1);
        if (end == std::string_view::npos) return false;
        out = std::string(tag.substr(q + 1, end - q - 1));
        return true;
      }
    }
    pos = eq;
  }
  return false;
}

// Leading number of a length such as "120", "120px", "64.5"; units other than px are
// rare in our art and read as pixels.
bool ParseLength(const std::string& text, float& value) {
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && value > 0;
}

bool ParseNumbers(const std::string& text, float* out, int count) {
  std::string t = text;
  for (char& c : t) {
    if (c == ',') c = ' ';
  }
  std::istringstream in(t);
  for (int i = 0; i < count; ++i) {
    if (!(in >> out[i])) return false;
  }
  return true;
}


// One id per distinct SVG text: the raster cache is keyed by it, so a sprite loaded again
// (every scene loads its art anew) finds the rasters of the same picture already made.
std::uint64_t IdForSvg(const std::string& svg) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::uint64_t> ids;
  std::lock_guard lock(mutex);
  auto [it, added] = ids.try_emplace(svg, 0);
  if (added) it->second = g_next_sprite_id++;
  return it->second;
}

}  // namespace

Sprite::Sprite(std::string name, std::string svg, Vector2 size)
    : name_(std::move(name)), svg_(std::move(svg)), pixel_size_(size), id_(IdForSvg(svg_)) {}

bool Sprite::ReadSvgSize(std::string_view svg, Vector2& size) {
  std::string w, h, vb;
  float fw = 0, fh = 0;
  if (RootAttribute(svg, "width", w) && RootAttribute(svg, "height", h) && ParseLength(w, fw) &&
      ParseLength(h, fh)) {
    size = {fw, fh};
    return true;
  }
  float box[4];
  if (RootAttribute(svg, "viewBox", vb) && ParseNumbers(vb, box, 4) && box[2] > 0 && box[3] > 0) {
    size = {box[2], box[3]};
    return true;
  }
  return false;
}

bool Sprite::ReadSvgBorder(std::string_view svg, SpriteBorder& border) {
  std::string text;
  float v[4];
  if (!RootAttribute(svg, "data-border", text) || !ParseNumbers(text, v, 4)) return false;
  for (float f : v) {
    if (f < 0) return false;
  }
  border = {v[0], v[1], v[2], v[3]};
  return true;
}

SpritePtr Sprite::FromSvg(std::string name, std::string svg) {
  Vector2 size;
  if (svg.find("<svg") == std::string::npos || !ReadSvgSize(svg, size)) {
    LogError("Sprite \"" + name + "\": not an SVG with a size (width/height or viewBox)");
    return nullptr;
  }
  SpritePtr s(new Sprite(std::move(name), std::move(svg), size));
  SpriteBorder b;
  if (ReadSvgBorder(s->svg_, b)) s->border_ = b;
  return s;
}

SpritePtr Sprite::Load(std::string_view name) {
  std::string rel = "sprites/" + std::string(name) + ".svg";
  auto path = Assets::FindFile(rel);
  if (!path) {
    LogError("Sprite \"" + std::string(name) + "\": no file " + rel);
    return nullptr;
  }
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) {
    LogError("Sprite \"" + std::string(name) + "\": cannot read " + path->string());
    return nullptr;
  }
  return FromSvg(std::string(name), text.str());
}

}  // namespace engine
