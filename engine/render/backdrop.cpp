/*
 * Remembers where recent frames changed and keeps copies of the pixels beneath those places, so
 * they can be put back byte for byte. Note feeds a ring of frames whose padded boxes are counted
 * in padded_; Clusters merges these into the regions that WantedRegions offers, and wantedIndex
 * gives the matching command index. To keep pixels, a caller runs Start once and then Add for each
 * region, after which Restore copies areas back. A failed Add, Drop or Reset ends the keeping
 * until the next Start.
 */
#include "engine/render/backdrop.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// An empty `inner` counts as inside anything, so an empty change never breaks steadiness in Note;
// Restore has to reject empty areas itself.
bool Inside(const IRectPx& inner, const IRectPx& outer) {
  return inner.empty() || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                           inner.y + inner.h <= outer.y + outer.h);
}

IRectPx Union(const IRectPx& a, const IRectPx& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds toward minus infinity, where plain division would round toward zero: Down(21) is 16 and
// Down(-5) is -16. Up mirrors it, so Up(21) is 32.
int Down(int v) { return v >= 0 ? v / Backdrop::kGrid * Backdrop::kGrid : -((-v + Backdrop::kGrid - 1) / Backdrop::kGrid * Backdrop::kGrid); }
int Up(int v) { return -Down(-v); }

// `box` grown by the padding, its edges out to the grid.
IRectPx Padded(const IRectPx& box) {
  // With a pad of 8 and a grid of 16, a box from x 20 to 30 grows to 12 to 38 and then snaps to 0
  // to 48. Small movements thus often give the same box, which keeps the clusters valid.
  if (box.empty()) return {};
  const int x0 = Down(box.x - Backdrop::kPad), y0 = Down(box.y - Backdrop::kPad);
  const int x1 = Up(box.x + box.w + Backdrop::kPad), y1 = Up(box.y + box.h + Backdrop::kPad);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The surface's rows from `area`'s top-left, or null when it cannot be read directly.
class Locked {
 public:
  explicit Locked(SDL_Surface* s) : s_(s) {
    if (s_ == nullptr || s_->format == nullptr || s_->format->BytesPerPixel != 4) return;
    if (SDL_MUSTLOCK(s_) && SDL_LockSurface(s_) != 0) return;
    // Set only once the lock has succeeded, so the destructor never unlocks a surface this object
    // did not lock.
    locked_ = SDL_MUSTLOCK(s_);
    pixels_ = static_cast<std::uint8_t*>(s_->pixels);
  }
  ~Locked() {
    if (locked_) SDL_UnlockSurface(s_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  // Valid only when ok(). Rows are stepped by the surface's pitch, which may be larger than its
  // width times 4.
  std::uint8_t* At(int x, int y) const {
    return pixels_ + static_cast<std::ptrdiff_t>(y) * s_->pitch + static_cast<std::ptrdiff_t>(x) * 4;
  }
  bool ok() const { return pixels_ != nullptr; }

 private:
  SDL_Surface* s_;
  bool locked_ = false;
  std::uint8_t* pixels_ = nullptr;
};

}  // namespace

// The test against Clusters() must come before this frame is counted in, or its own boxes would
// make it look steady. A frame without changes counts as inside once an earlier frame is
// remembered.
void Backdrop::Note(std::size_t lowest, const std::vector<IRectPx>& changed) {
  // Inside the regions the frames before this one would have kept: the changes stay put.
  bool inside = seen_count_ > 0;
  if (inside) {
    const std::vector<IRectPx>& clusters = Clusters();
    for (const IRectPx& a : changed) {
      bool in = false;
      for (const IRectPx& c : clusters) in = in || Inside(a, c);
      inside = inside && in;
    }
  }
  steady_ = inside ? steady_ + 1 : 0;
  // Once the ring is full, the slot to be written next holds the oldest frame. Its boxes must be
  // counted out before the slot is overwritten, since Count works them out again from the stored
  // changes.
  Seen& seen = seen_[seen_next_];
  if (seen_count_ == kFrames) Count(seen, -1);  // the oldest frame makes way
  seen.lowest = lowest;
  seen.count = 0;
  if (changed.size() > kAreas) {
    IRectPx all;
    for (const IRectPx& a : changed) all = Union(all, a);
    seen.changed[seen.count++] = all;
  } else {
    for (const IRectPx& a : changed) seen.changed[seen.count++] = a;
  }
  Count(seen, +1);
  seen_next_ = (seen_next_ + 1) % kFrames;
  seen_count_ = std::min(seen_count_ + 1, kFrames);
}

// Clusters go stale only when a box first appears or its last use leaves; a mere change in `times`
// keeps the merged result.
void Backdrop::Count(const Seen& seen, int by) {
  for (std::size_t k = 0; k < seen.count; ++k) {
    const IRectPx box = Padded(seen.changed[k]);
    if (box.empty()) continue;
    auto it = std::find_if(padded_.begin(), padded_.end(), [&](const Counted& c) { return c.box == box; });
    if (it == padded_.end()) {
      if (by < 0) continue;  // not counted in (cannot happen: every frame counted out was counted in)
      padded_.push_back({box, 0});
      it = padded_.end() - 1;
      clusters_hold_ = false;
    }
    it->times += by;
    if (it->times <= 0) {
      padded_.erase(it);
      clusters_hold_ = false;
    }
  }
}

// With no frames remembered this is 0, so no command lies below the index.
std::size_t Backdrop::wantedIndex() const {
  std::size_t lowest = ~std::size_t{0};
  for (std::size_t i = 0; i < seen_count_; ++i) lowest = std::min(lowest, seen_[i].lowest);
  return seen_count_ == 0 ? 0 : lowest;
}

const std::vector<IRectPx>& Backdrop::Clusters() const {
  std::vector<IRectPx>& clusters = clusters_;
  if (clusters_hold_) return clusters;
  clusters.clear();
  auto overlap = [](const IRectPx& a, const IRectPx& b) { return !a.Intersect(b).empty(); };
  // Each box joins every cluster it overlaps, and those what they then overlap, so the
  // clusters stay apart whatever the order of the boxes (and a box seen twice adds nothing):
  // the distinct boxes make the same clusters as every frame's boxes would.
  for (const Counted& counted : padded_) {
    IRectPx box = counted.box;
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < clusters.size(); ++i) {
        if (!overlap(clusters[i], box)) continue;
        // The grown box may now reach clusters already passed over, so the search restarts from
        // the first one after each merge.
        box = Union(box, clusters[i]);
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(i));
        grew = true;
        break;
      }
    }
    clusters.push_back(box);
  }
  clusters_hold_ = true;
  return clusters;
}

void Backdrop::WantedRegions(const IRectPx& screen, std::vector<IRectPx>* regions) const {
  regions->clear();
  for (const IRectPx& c : Clusters()) {
    const IRectPx r = c.Intersect(screen);
    if (!r.empty()) regions->push_back(r);
  }
}

void Backdrop::Reset() {
  seen_count_ = seen_next_ = 0;
  padded_.clear();
  clusters_hold_ = false;
  steady_ = 0;
  kept_ = false;
}

const IRectPx* Backdrop::RegionOf(const IRectPx& area) const {
  if (!kept_) return nullptr;
  for (const IRectPx& r : regions_) {
    if (Inside(area, r)) return &r;
  }
  return nullptr;
}

// Start leaves no regions behind; each Add appends to regions_ and offsets_ together, so one index
// serves both.
void Backdrop::Start(std::size_t index, const Key& key) {
  index_ = index;
  key_ = key;
  regions_.clear();
  offsets_.clear();
  pixels_.clear();
  kept_ = true;
}

// Any failure drops the regions added before it too, as kept_ covers the whole set.
bool Backdrop::Add(SDL_Surface* target, const IRectPx& region) {
  const Locked from(target);
  if (!kept_ || target == nullptr || target != key_.target || region.empty() ||
      !Inside(region, {0, 0, target->w, target->h}) || !from.ok()) {
    kept_ = false;
    return false;
  }
  // Rows are packed without the surface's padding: a region 32 pixels wide takes 128 bytes a row,
  // whatever the pitch.
  const std::size_t row = static_cast<std::size_t>(region.w) * 4;
  const std::size_t at = pixels_.size();
  pixels_.resize(at + row * static_cast<std::size_t>(region.h));
  for (int y = 0; y < region.h; ++y) {
    std::memcpy(pixels_.data() + at + row * static_cast<std::size_t>(y), from.At(region.x, region.y + y), row);
  }
  regions_.push_back(region);
  offsets_.push_back(at);
  return true;
}

// Of the key only the target is compared here; whether the other fields still match is left to the
// caller, through key().
bool Backdrop::Restore(SDL_Surface* target, const IRectPx& area) const {
  const IRectPx* region = RegionOf(area);
  if (region == nullptr || target == nullptr || target != key_.target || area.empty() ||
      !Inside(*region, {0, 0, target->w, target->h})) {
    return false;
  }
  const Locked to(target);
  if (!to.ok()) return false;
  // RegionOf returns a pointer into regions_, so its distance from the start is the index into
  // offsets_.
  const std::size_t base = offsets_[static_cast<std::size_t>(region - regions_.data())];
  const std::size_t row = static_cast<std::size_t>(region->w) * 4;
  const std::size_t n = static_cast<std::size_t>(area.w) * 4;
  const std::size_t dx = static_cast<std::size_t>(area.x - region->x) * 4;
  for (int y = 0; y < area.h; ++y) {
    // For a region at (16, 32), 32 wide, and an area at (20, 33), the first row starts at base +
    // 128 * 1 + 16.
    const std::size_t at = base + row * static_cast<std::size_t>(area.y - region->y + y) + dx;
    std::memcpy(to.At(area.x, area.y + y), pixels_.data() + at, n);
  }
  return true;
}

}  // namespace engine
