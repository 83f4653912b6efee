#pragma once
// The drawing backend interface. A frame is built as a DrawList (plain data) and handed to
// the backend in one piece: the backend can compare it with the last frame and skip the
// work when nothing changed, which keeps an idle screen cheap, and tests can read exactly
// what would be drawn.
//
// Coordinates in a DrawList are output pixels of the window, origin top-left, y down.

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Surface;

namespace engine {

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct FRectPx {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FRectPx&) const = default;
};

struct IRectPx {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const IRectPx&) const = default;
  bool empty() const { return w <= 0 || h <= 0; }
  IRectPx Intersect(const IRectPx& o) const;
};

struct Rgba8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba8&) const = default;
};

// A texture made by one backend. The null backend's textures only keep their size.
class Texture {
 public:
  Texture(int w, int h);
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  int width() const { return width_; }
  int height() const { return height_; }
  // Never reused within a run; draw lists compare textures by it.
  std::uint64_t id() const { return id_; }

 private:
  int width_, height_;
  std::uint64_t id_;
};

struct DrawVertex {
  float x = 0, y = 0;  // output pixels
  float u = 0, v = 0;  // 0..1 texture coordinates
  bool operator==(const DrawVertex&) const = default;
};

struct DrawCommand {
  enum class Kind : std::uint8_t { Texture, Fill, Triangles };
  Kind kind = Kind::Texture;
  std::uint64_t texture_id = 0;   // 0 for fills
  const Texture* texture = nullptr;
  FRectPx src;                    // texture pixels (Texture)
  FRectPx dst;                    // output pixels (Texture, Fill)
  float angle = 0;                // degrees clockwise on screen
  bool has_center = false;        // rotate about (center_x, center_y) from dst's corner,
  float center_x = 0, center_y = 0;  // else about the dst centre
  bool flip_x = false, flip_y = false;
  // Drawn by an ambient drawable (slow idle motion): a frame whose only changes are such
  // commands may be shown at a lower frame rate.
  bool ambient = false;
  Rgba8 color;                    // multiplies the texture
  bool clipped = false;
  IRectPx clip;
  std::uint32_t first_vertex = 0, vertex_count = 0;  // Triangles: into DrawList::vertices

  bool operator==(const DrawCommand& o) const {
    return kind == o.kind && texture_id == o.texture_id && src == o.src && dst == o.dst &&
           angle == o.angle && has_center == o.has_center &&
           center_x == o.center_x && center_y == o.center_y && flip_x == o.flip_x && flip_y == o.flip_y &&
           ambient == o.ambient && color == o.color &&
           clipped == o.clipped && (!clipped || clip == o.clip) &&
           first_vertex == o.first_vertex && vertex_count == o.vertex_count;
  }
};

struct DrawList {
  Rgba8 clear{0, 0, 0, 255};
  std::vector<DrawCommand> commands;
  std::vector<DrawVertex> vertices;
  // Keeps every texture of the list alive until the list is replaced.
  std::vector<std::shared_ptr<Texture>> textures;

  void Clear() {
    commands.clear();
    vertices.clear();
    textures.clear();
  }
  bool SameDrawingAs(const DrawList& o) const {
    return clear == o.clear && commands == o.commands && vertices == o.vertices;
  }
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual const char* Name() const = 0;
  // The drawable size in pixels (follows window resizes).
  virtual PixelSize outputSize() const = 0;
  // False for the null backend: nothing is rasterised, textures carry sizes only.
  virtual bool rasterizes() const = 0;
  // Makes a texture from a 32-bit ARGB surface (the surface stays the caller's).
  virtual std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) = 0;
  // A texture of a size with no pixels (the null backend's form of every texture).
  virtual std::shared_ptr<Texture> CreateSizedTexture(int w, int h);
  // Draws the list into the back buffer. May skip the work when `list` draws the same as
  // the last list and the window needs no repaint.
  virtual void Submit(const DrawList& list) = 0;
  // Shows the back buffer and paces the frame.
  virtual void Present() = 0;
  // Forces the next Submit to draw even when unchanged (screenshots).
  virtual void Invalidate() {}
  // The back buffer as an ARGB8888 surface, or null when the backend has no pixels.
  virtual SurfacePtr ReadPixels() = 0;
  // Count of Submits that really drew (for tests and diagnostics).
  virtual std::uint64_t drawnFrames() const = 0;
};

}  // namespace engine
