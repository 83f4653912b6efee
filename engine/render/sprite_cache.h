#pragma once
// Rasterised sprites, one texture per sprite and pixel size. Entries not used for a while
// are dropped once the cache grows.

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <tuple>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteCache final {
  struct Entry;

 public:
  // What a drawable keeps of its last exact-size lookup, so that the same art drawn at the
  // same size next frame is found without searching the cache. It goes stale by itself
  // when the cache lets go of any entry.
  class Slot {
   private:
    friend class SpriteCache;
    std::uint64_t sprite_ = 0;
    int w_ = 0, h_ = 0;
    std::uint64_t epoch_ = 0;
    Entry* entry_ = nullptr;
  };

  // The sprite drawn at w x h pixels; null when the art cannot be rasterised.
  std::shared_ptr<Texture> Get(Renderer& renderer, const Sprite& sprite, int w, int h);
  // The sprite for a drawn size of w x h pixels: rasterised at exactly that size when it is
  // cached or the frame's budget of new rasters allows (so it is drawn without scaling),
  // else at the nearest larger step of the quantised ladder. `exact` tells which.
  // With a slot, an exact size found or made is remembered there for the next call. The
  // texture stays the cache's: the reference holds until the frame ends (EndFrame, Clear).
  const std::shared_ptr<Texture>& GetForSize(Renderer& renderer, const Sprite& sprite, float w, float h,
                                      bool& exact, Slot* slot = nullptr);
  // New exact-size rasters allowed per frame; the rest of a frame's new sizes (a scale tween
  // on many objects) use the ladder.
  int exactBudget = 8;

  // Starts rasterising the sprite at w x h on a worker thread, so that the frame that first
  // draws it (a full-screen picture costs 15-20 ms) takes the finished pixels instead of
  // making them; a Get of that size before the worker is done waits for it. Nothing for a
  // backend that does not rasterise, or for a size already cached or coming.
  void Prefetch(Renderer& renderer, const Sprite& sprite, int w, int h);

  // Called once a frame: forgets entries unused for `max_age` frames when over `max_entries`,
  // and, when the rasters kept pass `maxBytes`, the least recently used of those not drawn
  // this frame until they fit (a zoomed map leaves a raster per tile and zoom step).
  void EndFrame(std::size_t max_entries = 512, std::int64_t max_age = 600);
  // After a scene change: the end of the next frame (the new scene's first) lets go of every
  // raster that frame did not draw, so the scene left behind does not hold its art on top of
  // the new scene's (on a play board that was half the rasters). Art the two scenes share is
  // drawn in that frame and stays; a later return rasterises the rest again.
  void ReleaseUndrawnAfterNextFrame() { release_undrawn_ = true; }
  std::size_t maxBytes = 16u << 20;
  std::size_t bytes() const { return bytes_; }
  void Clear() {
    epoch_ = NewEpoch();
    entries_.clear();
    bytes_ = 0;
    prefetches_.clear();  // waits for running workers
  }
  std::size_t size() const { return entries_.size(); }
  std::uint64_t rasterizations() const { return rasterizations_; }
  std::size_t prefetching() const { return prefetches_.size(); }

  // Raster sizes move in steps of about 9 % so that a tweened size reuses a few textures
  // instead of making one per frame; always rounded up, so art is never enlarged by more
  // than a step.
  static int QuantizeUp(float pixels);

 private:
  struct Entry {
    std::shared_ptr<Texture> texture;
    std::int64_t last_used = 0;
    bool failed = false;
    std::size_t bytes = 0;
  };
  using Key = std::tuple<std::uint64_t, int, int>;
  using Entries = std::map<Key, Entry>;
  void Forget(Entries::iterator it);
  // The entry for the key, rasterised (or taken from its prefetch) when missing.
  Entries::iterator Find(Renderer& renderer, const Sprite& sprite, const Key& key);
  std::size_t bytes_ = 0;
  Entries entries_;
  // Moves on whenever an entry goes, which is what stales every Slot (map nodes stay put
  // while they live). Unique across caches, so a slot filled by one never fits another.
  static std::uint64_t NewEpoch();
  std::uint64_t epoch_ = NewEpoch();
  std::map<Key, std::future<SurfacePtr>> prefetches_;
  std::int64_t frame_ = 0;
  int budget_used_ = 0;
  bool release_undrawn_ = false;
  std::uint64_t rasterizations_ = 0;
};

// Rasterises SVG text at w x h pixels (ARGB); null with a logged error on failure.
SurfacePtr RasterizeSvg(const std::string& svg, int w, int h, const std::string& name_for_log);

}  // namespace engine
