#pragma once
// Turned and mirrored texture copies drawn straight into a software surface.
//
// SDL's software renderer makes a scaled copy, a turned copy and masks of the whole picture
// for every turned or mirrored copy, before it clips; for a cat's turned ear that is most of a
// frame's drawing. This draws the same copy in one pass over the destination pixels that the
// clip lets through: each pixel is mapped back onto the picture and sampled bilinearly.
//
// Every pixel comes out the same whatever the clip, so a redraw of part of the screen matches
// a whole one.

#include <cstdint>

#include "engine/render/renderer.h"

struct SDL_Surface;

namespace engine {

// Where the channels of a 32-bit pixel sit (bit shifts); `a` is -1 when there is no alpha.
struct PixelLayout {
  int r = 16, g = 8, b = 0, a = 24;
};

// A packed 32-bit format's layout; false for any other format.
bool LayoutOf(std::uint32_t sdl_format, PixelLayout* layout);

// The pixels of a picture with an alpha channel, read only.
struct SoftImage {
  const void* pixels = nullptr;
  int pitch = 0;  // bytes
  int width = 0, height = 0;
  PixelLayout layout;
};

// One copy as SDL_RenderCopyEx defines it: `src` of the picture stretched over `dst`, mirrored
// within `dst`, then turned `angle` degrees clockwise about `center` (from dst's corner).
struct TurnedCopy {
  int src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  int dst_x = 0, dst_y = 0, dst_w = 0, dst_h = 0;
  double angle = 0;
  float center_x = 0, center_y = 0;
  bool flip_x = false, flip_y = false;
  Rgba8 color;  // multiplies the picture, alpha included
  // Where the picture has ink (picture pixels), when known: pixels whose samples reach only
  // wholly transparent texels change nothing and are not visited.
  bool has_ink = false;
  IRectPx ink;
};

// The target pixels the copy can change, with a pixel or two to spare: the turned rectangle
// with its fading edge, or with `has_ink` the part of it whose samples reach the ink. Empty
// when it changes nothing.
IRectPx TurnedReach(const TurnedCopy& copy, int image_width, int image_height);

// Blends the copy (straight alpha: dst = src * a + dst * (1 - a)) into `target` within `clip`
// (target pixels). Edges fade over a pixel rather than step. A source rectangle reaching past
// the picture is cut to it, as SDL does. False, with nothing drawn, when the target is not
// a packed 32-bit surface or a size passes 16384 pixels (the caller draws it another way).
bool BlitTurned(const SoftImage& image, const TurnedCopy& copy, SDL_Surface* target, const IRectPx& clip);

// Where the processor can, BlitTurned works four pixels at a time, else two; the pixels are
// the same either way. False keeps it to two (the tests hold both against each other).
// Returns what was allowed before.
bool FourPixelsAtATime(bool allowed);

}  // namespace engine
