#pragma once
// The pixels under the part of a frame that keeps changing, kept between partial redraws.
//
// On a still board only a few things move (the cats' rest pose, a hint glow), and they lie
// high in the draw list; a partial redraw still repainted each changed area from the clear
// colour up through the panel, the hill, the rails and the bubbles under them. The backdrop
// keeps what the commands below the lowest one that has been changing drew over regions
// around the recent changes. A redraw then copies those bytes back into each area (no
// blending, so nothing can round differently) and draws only the commands from that index
// up.
//
// The renderer decides when the kept pixels hold (the commands under the index unchanged,
// the same target, clear colour and ways of drawing); this keeps the pixels and the recent
// frames that choose the index and the regions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Surface;

namespace engine {

class Backdrop {
 public:
  // What the kept pixels were drawn with; pixels drawn with anything else are not theirs.
  struct Key {
    const SDL_Surface* target = nullptr;
    std::uint32_t format = 0;
    int width = 0, height = 0;
    Rgba8 clear;
    std::size_t first = 0;  // the first command drawn at all (what an opaque cover leaves)
    unsigned ways = 0;      // the renderer's switches for how copies and fills are drawn
    bool operator==(const Key&) const = default;
  };

  // Frames remembered: a change low in the list keeps the index down this long, and the
  // regions cover the changes of this many frames.
  static constexpr std::size_t kFrames = 64;
  // The changed areas of a frame it remembers (a frame with more is remembered as one box).
  static constexpr std::size_t kAreas = 8;
  // A region is a cluster of changes grown by this much, its edges on multiples of kGrid.
  static constexpr int kPad = 8, kGrid = 16;
  // Frames in a row whose changes fell inside the recent regions before one is kept: while
  // changes wander (a shot crossing the board), keeping one would be wasted work.
  static constexpr int kSteadyFrames = 3;

  // A partial redraw's changes: the lowest command index that differs from the last list
  // and the changed areas (before they grow for commands drawn only whole).
  void Note(std::size_t lowest, const std::vector<IRectPx>& changed);
  // The lowest index changed over the recent frames (hysteresis: a one-off change low in the
  // list keeps it down for a while, then it rises again).
  std::size_t wantedIndex() const;
  // The recent changes, padded and rounded, those that overlap merged, within `screen` (two
  // cats on either side of the board and a hint glow above them stay apart).
  void WantedRegions(const IRectPx& screen, std::vector<IRectPx>* regions) const;
  // The recent frames' changes stayed inside the regions of the frames before them.
  bool steady() const { return steady_ >= kSteadyFrames; }
  // Forgets the recent frames and the pixels (a whole draw: a new scene, a resize).
  void Reset();

  bool kept() const { return kept_; }
  std::size_t index() const { return index_; }
  const std::vector<IRectPx>& regions() const { return regions_; }
  // The region holding `area`, or null.
  const IRectPx* RegionOf(const IRectPx& area) const;
  const Key& key() const { return key_; }
  // Starts keeping the pixels of the commands under `index`, region by region (Add).
  void Start(std::size_t index, const Key& key);
  // Takes `region`'s pixels from `target` (everything queued on it drawn). False, and nothing
  // is kept, when the target is not 32 bits a pixel or the region is not on it.
  bool Add(SDL_Surface* target, const IRectPx& region);
  // Puts the kept pixels of `area` back into `target`; false (nothing copied) when `area` is
  // not inside a region or the target is not the one they were taken from.
  bool Restore(SDL_Surface* target, const IRectPx& area) const;
  // The pixels no longer hold (their buffer stays, for the next ones).
  void Drop() { kept_ = false; }
  std::size_t bytes() const { return pixels_.capacity(); }

 private:
  struct Seen {
    std::size_t lowest = 0;
    std::array<IRectPx, kAreas> changed{};
    std::size_t count = 0;
  };
  // The recent frames' changes, padded and merged (kept, so that a frame allocates nothing).
  // Worked out again only when a padded box comes or goes: a still board's changes fall
  // into the same few grid boxes frame after frame.
  const std::vector<IRectPx>& Clusters() const;
  // Counts the padded boxes of `seen` in (+1) or out (-1) of `padded_`.
  void Count(const Seen& seen, int by);
  mutable std::vector<IRectPx> clusters_;
  mutable bool clusters_hold_ = false;
  // The distinct padded boxes of the remembered frames, each with the times it is among them.
  struct Counted {
    IRectPx box;
    int times = 0;
  };
  std::vector<Counted> padded_;
  std::array<Seen, kFrames> seen_{};
  std::size_t seen_count_ = 0, seen_next_ = 0;
  int steady_ = 0;
  bool kept_ = false;
  std::size_t index_ = 0;
  std::vector<IRectPx> regions_;
  std::vector<std::size_t> offsets_;  // where each region's rows start in pixels_
  Key key_;
  std::vector<std::uint8_t> pixels_;  // the regions' rows, 4 bytes a pixel, packed
};

}  // namespace engine
