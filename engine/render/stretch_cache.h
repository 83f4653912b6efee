#pragma once
// Stretched pictures for the software renderer's scaled copies, kept between frames.
//
// SDL's software path draws a blended (or colour- or alpha-modded) scaled copy by
// stretching the source rectangle into a new surface of the destination size and blending
// that 1:1, every time: a board frame drawn as a 9-slice panel costs a stretch of every
// slice, with large allocations, on every frame it is touched. Kept here, the stretched
// picture is made once (by SDL's own stretch, so the pixels are the same) and every later
// copy is a plain 1:1 copy of it: it clips exactly, and its ink cuts it.
//
// A picture is kept only once its key has been asked for twice in partial redraws: an animated scale (a popup
// zooming in) asks for a new size every frame, and those are stretched into one reused
// scratch picture instead (a large one is made for its copy and freed after it, as SDL's
// own temporary is, so that it holds no memory between frames). Bounded in bytes, least recently used out (never one used in
// the current frame), pictures unused for a while freed, and a dead texture's freed with it
// (the renderer also frees them all at a whole draw).

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// The source rectangle (integer picture pixels) stretched to a whole-pixel size.
struct StretchKey {
  std::uint64_t texture_id = 0;
  int src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  int w = 0, h = 0;
  bool operator==(const StretchKey&) const = default;
};

// A stretched picture: `texture` is w x h (or larger, for the scratch one: its top-left
// w x h then); `ink` the box of pixels that are not wholly transparent, in its pixels.
struct Stretched {
  SDL_Texture* texture = nullptr;
  int ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
  bool has_ink_box = false;  // false: not worked out (the scratch), take the whole picture
};

class StretchCache {
 public:
  // `budget_bytes`: the most the kept pictures hold; `idle_frames`: frames a picture may go
  // unused before it is freed.
  explicit StretchCache(std::size_t budget_bytes = 2u << 20, std::uint64_t idle_frames = 600);
  ~StretchCache();
  StretchCache(const StretchCache&) = delete;
  StretchCache& operator=(const StretchCache&) = delete;

  // The picture for `key`, from `source` (a lockable, streaming 32-bit texture of the same
  // renderer, blended); made now when not kept. `may_keep`: the copy is part of a partial
  // redraw, where a kept picture saves a whole stretch for a small area (a whole draw costs
  // SDL's stretch either way, and keeping what a scene change draws only raises the peak).
  // Null when it cannot be made. The pointer holds until the next call.
  const Stretched* Get(SDL_Renderer* renderer, SDL_Texture* source, const StretchKey& key, bool may_keep = true);
  // After the copy of what Get returned was queued: a large picture made for that copy only
  // goes now (SDL draws what is queued of it first), as SDL's own temporary would.
  void Drawn();
  // The kept picture for `key`, or null; changes nothing (bounds are worked out with it).
  const Stretched* Peek(const StretchKey& key) const;

  // A new frame begins: pictures unused for too long go (the scratch one after at most 30
  // frames).
  void NextFrame();
  // Frees every picture made from the texture.
  void Forget(std::uint64_t texture_id);
  // Frees everything (before the renderer goes).
  void Clear();

  std::size_t bytes() const { return bytes_; }
  std::size_t pictures() const { return entries_.size(); }
  std::uint64_t made() const { return made_; }          // stretches into kept pictures
  std::uint64_t scratched() const { return scratched_; }  // stretches into the scratch one

 private:
  struct Entry {
    StretchKey key;
    Stretched picture;
    std::size_t bytes = 0;
    std::uint64_t last_frame = 0;
    std::uint64_t last_use = 0;
  };
  bool MakeRoom(std::size_t bytes);
  void Drop(std::size_t index);

  std::size_t budget_;
  std::uint64_t idle_frames_;
  std::vector<Entry> entries_;
  std::size_t bytes_ = 0;
  std::uint64_t frame_ = 1, use_ = 0;
  std::uint64_t made_ = 0, scratched_ = 0;
  // Keys asked for once, most recent last: asked for again, they are kept.
  std::vector<StretchKey> seen_;
  Stretched scratch_;
  SDL_Texture* once_ = nullptr;  // a large picture for one copy, freed by Drawn
  Stretched scratch_once_;
  std::uint32_t scratch_format_ = 0;
  int scratch_w_ = 0, scratch_h_ = 0;
  std::uint64_t scratch_frame_ = 0;
};

}  // namespace engine
