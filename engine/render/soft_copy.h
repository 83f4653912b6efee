#pragma once
// 1:1 blended copies drawn straight into a software surface, byte for byte as SDL's own
// software blitters draw them.
//
// SDL picks one of several blitters for a blended copy, by the formats and by whether a
// colour or alpha mod is set, and each rounds its own way; a frame drawn partly by SDL and
// partly by us must not show where one stops. Each rule in soft_copy.cpp was fitted to the
// output of the SDL 2 we build with (2.26) over every alpha value, and the tests hold it byte
// for byte against the SDL they run with (an SDL that rounds differently fails them); what
// the rules do not cover (other formats, other blend modes) stays with SDL.

#include "engine/render/soft_blit.h"

struct SDL_Surface;

namespace engine {

// A picture's rectangle copied without scaling, its corner at (dst_x, dst_y), multiplied by
// `color` (colour mod and alpha mod) and blended over the target (straight alpha).
struct PlainCopy {
  int src_x = 0, src_y = 0, w = 0, h = 0;
  int dst_x = 0, dst_y = 0;
  Rgba8 color;
};

// True when BlendPlain draws from a picture laid out as `image` into `target`.
bool BlendsPlain(const PixelLayout& image, const SDL_Surface* target);

// Blends the copy into `target` within `clip` (target pixels), as SDL_RenderCopy with
// SDL_BLENDMODE_BLEND would on a software renderer drawing into that surface. The source
// rectangle is cut to the picture and the destination moves with it, as SDL's blit does.
// False, with nothing drawn, when BlendsPlain is false (the caller lets SDL draw it).
bool BlendPlain(const SoftImage& image, const PlainCopy& copy, SDL_Surface* target, const IRectPx& clip);

// Blends four pixels at a time (SSE2) even where the processor has AVX2, for eight (for the
// tests, which hold both against SDL).
void BlendWithoutAvx2(bool off);

// True when FillPlain draws into `target`.
bool FillsPlain(const SDL_Surface* target);

// Fills `rect` (target pixels) with `color` within `clip`, as SDL_RenderFillRect draws it on a
// software renderer drawing into `target`: blended (SDL_BLENDMODE_BLEND) or, with `blend`
// false, replacing what was there (SDL_BLENDMODE_NONE). False, with nothing drawn, when
// FillsPlain is false.
bool FillPlain(const IRectPx& rect, Rgba8 color, bool blend, SDL_Surface* target, const IRectPx& clip);

}  // namespace engine
