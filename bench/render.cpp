// A busy frame on the software renderer: 600 sprites and 60 texts, built and drawn into an
// offscreen 720x1280 surface each iteration. The sprites move every frame so nothing can be
// skipped as unchanged.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/soft_blit.h"
#include "engine/render/soft_copy.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace {

using namespace engine;

// A w x h picture with a transparent rim `clear` px wide and a varied, mostly opaque inside
// (`seed` shifts the pattern), as a texture of `renderer`.
std::shared_ptr<Texture> Picture(SdlRenderer& renderer, int w, int h, int clear, int seed) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const bool edge = x < clear || y < clear || x >= w - clear || y >= h - clear;
      const Uint32 a = edge ? 0u : static_cast<Uint32>(160 + (x + y + seed) % 96);
      row[x] = a << 24 | static_cast<Uint32>((x * 3 + seed) % 256) << 16 | static_cast<Uint32>((y * 5) % 256) << 8 | 0x80u;
    }
  }
  auto t = renderer.CreateTexture(s);
  SDL_FreeSurface(s);
  return t;
}

// The timed frames of a partial-redraw benchmark: each built, submitted and flushed, `frame`
// counting on; then the counters they share.
template <class Build>
void RunPartialFrames(benchmark::State& state, SdlRenderer& renderer, Build& build, int& frame) {
  for (auto _ : state) {
    renderer.Submit(build());
    SDL_RenderFlush(renderer.sdlRenderer());
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["partial"] = static_cast<double>(renderer.partialFrames());
  state.counters["over_backdrop"] = static_cast<double>(renderer.backdropAreas());
  state.counters["repainted_px"] = static_cast<double>(renderer.repaintedPixels());
}

void BM_Frame600Sprites60Texts(benchmark::State& state) {
  App app;
  auto renderer = SdlRenderer::CreateOffscreen({720, 1280});
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  app.AddSystem(std::make_unique<RenderSystem>(std::move(renderer)));
  RenderSystem* rs = app.GetSystem<RenderSystem>();

  GameObject* cam = GameObject::Create("Camera");
  cam->transform().position({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize(6.4f);
  const char* art[] = {"demo/bubble", "demo/cat", "demo/panel", "demo/button"};
  std::vector<SpritePtr> sprites;
  for (const char* a : art) sprites.push_back(Sprite::Load(a));
  std::vector<Transform*> moving;
  for (int i = 0; i < 600; ++i) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform().position({-3.3f + (i % 20) * 0.35f, -6 + (i / 20) * 0.4f, 0});
    go->transform().localScale({0.45f, 0.45f, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite(sprites[static_cast<std::size_t>(i) % sprites.size()]);
    sr->sortingOrder(i % 3);
    moving.push_back(&go->transform());
  }
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("T", &root->transform());
    RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {320, 40},
                                {-180.0f + (i % 2) * 360, -600.0f + (i / 2) * 40});
    auto* t = go->AddComponent<Text>();
    std::string label = i % 2 == 0 ? std::string("关卡 ") : std::string("Score ");
    label += std::to_string(i % 2 == 0 ? i : i * 1234);
    t->text(label);
    t->fontSize(26);
  }
  rs->OnDraw();  // warm the caches: rasters are made once
  float phase = 0;
  for (auto _ : state) {
    phase += 0.01f;
    for (std::size_t i = 0; i < moving.size(); ++i) {
      Vector3 p = moving[i]->localPosition();
      p.x += (i % 2 == 0 ? 0.002f : -0.002f);
      moving[i]->localPosition(p);
    }
    rs->OnDraw();
  }
  state.counters["sprites"] = 600;
  state.counters["texts"] = 60;
}
BENCHMARK(BM_Frame600Sprites60Texts)->Unit(benchmark::kMillisecond);

// A waiting screen on the software renderer: a full-screen panel, 200 still sprites and one
// cat that moves a little every frame (as the play board's cats do). Arg 1 lets the backend
// redraw only what changed; arg 0 forces a whole draw every frame, as drawing used to; arg 2
// is arg 1 with 1:1 copies and fills drawn by SDL's blitters instead of ours.
void BM_SoftwareFrameOneCatMoves(benchmark::State& state) {
  App app;
  auto renderer = SdlRenderer::CreateOffscreen({720, 1280});
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  SdlRenderer* sdl = renderer.get();
  app.AddSystem(std::make_unique<RenderSystem>(std::move(renderer)));
  RenderSystem* rs = app.GetSystem<RenderSystem>();
  GameObject* cam = GameObject::Create("Camera");
  cam->transform().position({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize(6.4f);
  GameObject* panel = GameObject::Create("Panel");
  panel->transform().localScale({7.2f / 2.0f, 12.8f / 2.0f, 1});
  panel->AddComponent<SpriteRenderer>()->sprite(Sprite::Load("demo/panel"));
  SpritePtr bubble = Sprite::Load("demo/bubble");
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("Bubble");
    go->transform().position({-3.3f + (i % 20) * 0.35f, -2 + (i / 20) * 0.4f, 0});
    go->transform().localScale({0.45f, 0.45f, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite(bubble);
    sr->sortingOrder(1);
  }
  GameObject* cat = GameObject::Create("Cat");
  cat->transform().position({-2.5f, -5, 0});
  auto* catSprite = cat->AddComponent<SpriteRenderer>();
  catSprite->sprite(Sprite::Load("demo/cat"));
  catSprite->sortingOrder(2);
  rs->OnDraw();  // warm the caches
  const bool partial = state.range(0) >= 1;
  sdl->sdlBlends(state.range(0) == 2);
  int frame = 0;
  for (auto _ : state) {
    cat->transform().localPosition({-2.5f + 0.02f * static_cast<float>(frame++ % 10), -5, 0});
    if (!partial) sdl->Invalidate();
    rs->OnDraw();
  }
  state.counters["partial_frames"] = static_cast<double>(sdl->partialFrames());
}
BENCHMARK(BM_SoftwareFrameOneCatMoves)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One turned cat part (100 x 103, a rounded shape with see-through corners, -6 degrees,
// filtered) drawn into a 450 x 800 software surface, as the play board's cats are each frame.
// Arg 0: SDL_RenderCopyExF on SDL's software renderer (with the flush that runs it); arg 1:
// our blit into the same surface; arg 2: our blit of a part whose rim fades out over its
// outer 20 pixels (see-through texels take the longer way). Items: pixels of the part.
void BM_TurnedCatPart(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, 100, 103, 32, SDL_PIXELFORMAT_ABGR8888);
  const bool soft = state.range(0) == 2;
  for (int y = 0; y < part->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(part->pixels) + y * part->pitch);
    for (int x = 0; x < part->w; ++x) {
      const int dx = x - 50, dy = y - 51;
      const int d2 = dx * dx + dy * dy;
      Uint32 a = d2 < 50 * 50 ? 255u : 0u;
      if (soft && d2 > 30 * 30) a = static_cast<Uint32>(std::max(0.0, 255 * (50 - std::sqrt(d2)) / 20));
      row[x] = a == 0 ? 0u : a << 24 | static_cast<Uint32>(x * 2) << 16 | static_cast<Uint32>(y * 2) << 8 | 0x60u;
    }
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTextureFromSurface(renderer, part) : nullptr;
  if (texture == nullptr) {
    state.SkipWithError("no software renderer");
  } else if (state.range(0) == 0) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const SDL_Rect src{0, 0, 100, 103};
    const SDL_FRect dst{120.4f, 600.7f, 100, 103};
    for (auto _ : state) {
      SDL_RenderCopyExF(renderer, texture, &src, &dst, -6.0, nullptr, SDL_FLIP_NONE);
      SDL_RenderFlush(renderer);
    }
  } else {
    SoftImage image{part->pixels, part->pitch, part->w, part->h, {}};
    LayoutOf(part->format->format, &image.layout);
    TurnedCopy copy;
    copy.src_w = 100;
    copy.src_h = 103;
    copy.dst_x = 120;
    copy.dst_y = 600;
    copy.dst_w = 100;
    copy.dst_h = 103;
    copy.angle = -6;
    copy.center_x = 50;
    copy.center_y = 51.5f;
    for (auto _ : state) {
      BlitTurned(image, copy, target, {0, 0, 450, 800});
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * part->w * part->h);
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(part);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_TurnedCatPart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One cat part (100 x 103, a round shape with a soft edge and see-through corners) copied 1:1
// into a 450 x 800 surface laid out as the window's under X, as the board's still cats are
// redrawn under each changed area. Arg 0: 0 SDL_RenderCopy on SDL's software renderer (with
// the flush that runs it), 1 our blend into the same surface. Arg 1: 0 no mod, 1 a colour
// and alpha mod (a fading, tinted copy).
void BM_PlainCatPart(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, 100, 103, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < part->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(part->pixels) + y * part->pitch);
    for (int x = 0; x < part->w; ++x) {
      const int dx = x - 50, dy = y - 51, r2 = dx * dx + dy * dy;
      const Uint32 a = r2 < 46 * 46 ? 255u : r2 < 50 * 50 ? static_cast<Uint32>((50 * 50 - r2) * 255 / (50 * 50 - 46 * 46)) : 0u;
      row[x] = a << 24 | static_cast<Uint32>(x * 2) << 16 | static_cast<Uint32>(y * 2) << 8 | 0x60u;
    }
  }
  const Rgba8 mod = state.range(1) != 0 ? Rgba8{230, 200, 180, 160} : Rgba8{};
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, part->format->format, SDL_TEXTUREACCESS_STREAMING, part->w, part->h) : nullptr;
  if (texture == nullptr) {
    state.SkipWithError("no software renderer");
  } else if (state.range(0) == 0) {
    SDL_UpdateTexture(texture, nullptr, part->pixels, part->pitch);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    const SDL_Rect src{0, 0, 100, 103}, dst{120, 600, 100, 103};
    for (auto _ : state) {
      SDL_RenderCopy(renderer, texture, &src, &dst);
      SDL_RenderFlush(renderer);
    }
  } else {
    SoftImage image{part->pixels, part->pitch, part->w, part->h, {}};
    LayoutOf(part->format->format, &image.layout);
    for (auto _ : state) {
      BlendPlain(image, {0, 0, 100, 103, 120, 600, mod}, target, {0, 0, 450, 800});
      benchmark::ClobberMemory();
    }
  }
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(part);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_PlainCatPart)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A see-through dim panel (120 x 200, alpha 160) blended over a 450 x 800 surface laid out as
// the window's under X, as the tutorial's panels are over each changed area. Arg 0:
// SDL_RenderFillRect on SDL's software renderer (with the flush that runs it); arg 1: ours,
// eight pixels at a time where the processor can; arg 2: ours, four at a time.
void BM_DimFill(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (renderer == nullptr) {
    state.SkipWithError("no software renderer");
  } else if (state.range(0) == 0) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
    const SDL_Rect rect{100, 300, 120, 200};
    for (auto _ : state) {
      SDL_RenderFillRect(renderer, &rect);
      SDL_RenderFlush(renderer);
    }
  } else {
    BlendWithoutAvx2(state.range(0) == 2);
    for (auto _ : state) {
      FillPlain({100, 300, 120, 200}, {0, 0, 0, 160}, true, target, {0, 0, 450, 800});
      benchmark::ClobberMemory();
    }
    BlendWithoutAvx2(false);
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_DimFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The board frame as the play board draws it, into a 450 x 800 software surface: a 9-slice
// panel (a 350 x 250 picture, 25-pixel edges, its centre 300 x 200 -> 306 x 400) and two side
// rails (15 x 110 -> 15 x 447), with a glow over it whose picture changes size every frame
// (41 <-> 42 pixels square, a new texture each time), as the hint glow pulses. Arg 0: the
// scaled copies left to SDL (each stretched again, and every redraw widened to them); arg 1:
// drawn 1:1 from kept stretched pictures; arg 2: arg 1 without the kept pixels under the glow.
void BM_GlowOverScaledPanel(benchmark::State& state) {
  auto renderer = SdlRenderer::CreateOffscreen({450, 800});
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  renderer->sdlScaledCopies(state.range(0) == 0);
  renderer->keepBackdrop(state.range(0) != 2);
  auto picture = [&](int w, int h, int clear) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < w; ++x) {
        const bool edge = x < clear || y < clear || x >= w - clear || y >= h - clear;
        row[x] = edge ? 0u : 0xE0000000u | static_cast<Uint32>(x % 256) << 16 | static_cast<Uint32>(y % 256) << 8 | 0x80u;
      }
    }
    auto t = renderer->CreateTexture(s);
    SDL_FreeSurface(s);
    return t;
  };
  std::shared_ptr<Texture> panel = picture(350, 250, 3), rail = picture(15, 125, 1);
  SDL_Surface* glow[2] = {SDL_CreateRGBSurfaceWithFormat(0, 41, 41, 32, SDL_PIXELFORMAT_ARGB8888),
                          SDL_CreateRGBSurfaceWithFormat(0, 42, 42, 32, SDL_PIXELFORMAT_ARGB8888)};
  for (SDL_Surface* g : glow) SDL_FillRect(g, nullptr, 0x80FF4040u);
  auto copy = [](DrawList& list, const std::shared_ptr<Texture>& t, FRectPx src, FRectPx dst) {
    DrawCommand c;
    c.texture = t.get();
    c.texture_id = t->id();
    c.src = src;
    c.dst = dst;
    list.commands.push_back(c);
    list.textures.push_back(t);
  };
  int frame = 0;
  auto build = [&] {
    DrawList list;
    const float x = 47.5f, y = 150, w = 306, h = 400, e = 25;
    const float sx[3] = {0, e, 325}, sw[3] = {e, 300, e}, dx[3] = {x, x + e, x + e + w}, dw[3] = {e, w, e};
    const float sy[3] = {0, e, 225}, sh[3] = {e, 200, e}, dy[3] = {y, y + e, y + e + h}, dh[3] = {e, h, e};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) copy(list, panel, {sx[i], sy[j], sw[i], sh[j]}, {dx[i], dy[j], dw[i], dh[j]});
    }
    copy(list, rail, {0, 0, 15, 110}, {x - 15, y + 4.5f, 15, 447});
    copy(list, rail, {0, 0, 15, 110}, {x + 2 * e + w, y + 4.5f, 15, 447});
    std::shared_ptr<Texture> g = renderer->CreateTexture(glow[frame % 2]);
    copy(list, g, {0, 0, static_cast<float>(g->width()), static_cast<float>(g->height())}, {200.5f, 300.25f, static_cast<float>(g->width()), static_cast<float>(g->height())});
    return list;
  };
  for (int i = 0; i < 3; ++i, ++frame) renderer->Submit(build());  // the pictures are kept by now
  for (auto _ : state) {
    renderer->Submit(build());
    ++frame;
  }
  state.counters["partial"] = static_cast<double>(renderer->partialFrames());
  state.counters["repainted_px"] = static_cast<double>(renderer->repaintedPixels());
  for (SDL_Surface* g : glow) SDL_FreeSurface(g);
}
BENCHMARK(BM_GlowOverScaledPanel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The panel's centre (300 x 200 of a 350 x 250 picture, drawn at 306 x 400, half see-through)
// redrawn in a 450 x 800 software surface: a see-through fill over it changes colour every
// frame, so each partial redraw repaints the panel's box. Arg 0: the copy left to SDL (its
// stretch made again each time); arg 1: drawn from the kept stretched picture; arg 2: the
// fill alone, to take off the others.
void BM_ScaledPanelCopy(benchmark::State& state) {
  auto renderer = SdlRenderer::CreateOffscreen({450, 800});
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  renderer->sdlScaledCopies(state.range(0) == 0);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 350, 250, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0x80FFC080u);
  std::shared_ptr<Texture> panel = renderer->CreateTexture(s);
  SDL_FreeSurface(s);
  DrawList list;
  if (state.range(0) != 2) {
    DrawCommand c;
    c.texture = panel.get();
    c.texture_id = panel->id();
    c.src = {25, 25, 300, 200};
    c.dst = {72.5f, 175, 306, 400};
    list.commands.push_back(c);
    list.textures.push_back(panel);
  }
  DrawCommand veil;
  veil.kind = DrawCommand::Kind::Fill;
  veil.dst = {72, 175, 307, 400};
  list.commands.push_back(veil);
  std::uint8_t alpha = 0;
  for (auto _ : state) {
    list.commands.back().color = {40, 40, 90, static_cast<std::uint8_t>(alpha++ % 4)};
    renderer->Submit(list);
    SDL_RenderFlush(renderer->sdlRenderer());
  }
  state.counters["partial"] = static_cast<double>(renderer->partialFrames());
}
BENCHMARK(BM_ScaledPanelCopy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The idle play board's redraw, into a 450 x 800 software surface laid out as the window's
// under X: a still stack (a full-screen backdrop picture, the board panel as a 9-slice, the
// hill, two rails, 120 bubbles) under two cats, one each side, whose two turned parts each
// sway a little every frame. Arg 0: each changed area drawn from the clear colour up; arg 1:
// the still stack's pixels kept and copied back under the cats. Items: frames.
void BM_CatsOverAStillBoard(benchmark::State& state) {
  auto renderer = SdlRenderer::CreateOffscreen({450, 800}, SDL_PIXELFORMAT_RGB888);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  renderer->keepBackdrop(state.range(0) == 1);
  auto picture = [&](int w, int h, int clear, int seed) { return Picture(*renderer, w, h, clear, seed); };
  std::shared_ptr<Texture> back = picture(450, 800, 0, 1), panel = picture(350, 250, 3, 2), rail = picture(15, 125, 1, 3),
                           hill = picture(450, 160, 6, 4), bubble = picture(40, 40, 4, 5), body = picture(84, 72, 5, 6),
                           head = picture(62, 56, 4, 7);
  auto copy = [](DrawList& list, const std::shared_ptr<Texture>& t, FRectPx src, FRectPx dst, float angle = 0) {
    DrawCommand c;
    c.texture = t.get();
    c.texture_id = t->id();
    c.src = src.w > 0 ? src : FRectPx{0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    c.dst = dst;
    c.angle = angle;
    list.commands.push_back(c);
    list.textures.push_back(t);
  };
  int frame = 0;
  auto build = [&] {
    DrawList list;
    copy(list, back, {}, {0, 0, 450, 800});
    const float x = 47.5f, y = 100, w = 306, h = 440, e = 25;
    const float sx[3] = {0, e, 325}, sw[3] = {e, 300, e}, dx[3] = {x, x + e, x + e + w}, dw[3] = {e, w, e};
    const float sy[3] = {0, e, 225}, sh[3] = {e, 200, e}, dy[3] = {y, y + e, y + e + h}, dh[3] = {e, h, e};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) copy(list, panel, {sx[i], sy[j], sw[i], sh[j]}, {dx[i], dy[j], dw[i], dh[j]});
    }
    copy(list, rail, {0, 0, 15, 110}, {x - 15, y + 4.5f, 15, 447});
    copy(list, rail, {0, 0, 15, 110}, {x + 2 * e + w, y + 4.5f, 15, 447});
    copy(list, hill, {}, {0, 600, 450, 160});
    for (int i = 0; i < 120; ++i) copy(list, bubble, {}, {60.0f + (i % 9) * 36, 130.0f + (i / 9) * 32, 40, 40});
    const float sway = static_cast<float>(frame % 8) * 0.5f;
    for (const float cx : {80.0f, 308.0f}) {
      copy(list, body, {}, {cx, 650, 84, 72}, -2 + sway);
      copy(list, head, {}, {cx + 11, 632, 62, 56}, 3 - sway);
    }
    return list;
  };
  for (int i = 0; i < 8; ++i, ++frame) renderer->Submit(build());  // settled by now
  RunPartialFrames(state, *renderer, build, frame);
  state.counters["backdrop_bytes"] = static_cast<double>(renderer->backdrop().bytes());
}
BENCHMARK(BM_CatsOverAStillBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Stage 1's idle board as the tutorial leaves it, into a 450 x 800 software surface laid out
// as the window's under X: a still stack (a full-screen picture, 120 bubbles) under a hint
// glow over 16 bubbles in a zig-zag column two cells wide (one 42 x 42 picture, see-through,
// its size pulsing every frame, drawn from kept stretched pictures), two cats of four turned
// parts each swaying a little, and over everything the tutorial's dim, four fills round a
// hole. Arg 0: each changed area drawn from the clear colour up; arg 1: over the kept pixels
// of the still stack; arg 2: arg 1 with each area drawn whole, not cut into bands round the
// glows. Items: frames.
void BM_GlowColumnUnderADimFill(benchmark::State& state) {
  auto renderer = SdlRenderer::CreateOffscreen({450, 800}, SDL_PIXELFORMAT_RGB888);
  if (!renderer) {
    state.SkipWithError("no software renderer");
    return;
  }
  renderer->keepBackdrop(state.range(0) != 0);
  renderer->cutAreas(state.range(0) != 2);
  auto picture = [&](int w, int h, int clear, int seed) { return Picture(*renderer, w, h, clear, seed); };
  std::shared_ptr<Texture> back = picture(450, 800, 0, 1), bubble = picture(40, 40, 4, 5), glow = picture(42, 42, 2, 9),
                           body = picture(40, 34, 4, 6), head = picture(44, 40, 4, 7), tail = picture(20, 32, 3, 8),
                           paw = picture(18, 14, 2, 10);
  auto copy = [](DrawList& list, const std::shared_ptr<Texture>& t, FRectPx dst, float angle = 0, Rgba8 color = {}) {
    DrawCommand c;
    c.texture = t.get();
    c.texture_id = t->id();
    c.src = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
    c.dst = dst;
    c.angle = angle;
    c.color = color;
    c.ambient = angle != 0 || color.a != 255;
    list.commands.push_back(c);
    list.textures.push_back(t);
  };
  auto fill = [](DrawList& list, FRectPx dst) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    c.dst = dst;
    c.color = {20, 10, 36, 168};
    list.commands.push_back(c);
  };
  int frame = 0;
  auto build = [&] {
    DrawList list;
    copy(list, back, {0, 0, 450, 800});
    for (int i = 0; i < 120; ++i) copy(list, bubble, {45.0f + (i % 9) * 36, 150.0f + (i / 9) * 31, 40, 40});
    // The column: eight rows 28 pixels apart, two glows a row 32 apart, the pair stepping
    // 16 pixels left for four rows and back.
    const float size = 44 + 3 * std::sin(static_cast<float>(frame) * 0.35f);
    const float left[8] = {240, 225, 209, 193, 177, 193, 209, 225};
    for (int r = 0; r < 8; ++r) {
      for (const float dx : {0.0f, 32.0f}) {
        const float cx = left[r] + dx, cy = 178.5f + 28.1f * static_cast<float>(r);
        copy(list, glow, {cx - size / 2, cy - size / 2, size, size}, 0, {255, 255, 191, 242});
      }
    }
    const float sway = static_cast<float>(frame % 8) * 0.5f;
    for (const float cx : {80.0f, 312.0f}) {
      copy(list, tail, {cx + 44, cx < 100 ? 672.0f : 686.0f, 20, 32}, 4 - sway);
      copy(list, body, {cx + 8, cx < 100 ? 666.0f : 680.0f, 40, 34}, -2 + sway);
      copy(list, paw, {cx + 18, cx < 100 ? 690.0f : 704.0f, 18, 14}, 1 + sway);
      copy(list, head, {cx + 6, cx < 100 ? 632.0f : 646.0f, 44, 40}, 3 - sway);
    }
    fill(list, {0, 0, 450, 531});
    fill(list, {0, 681, 450, 119});
    fill(list, {0, 531, 150, 150});
    fill(list, {300, 531, 150, 150});
    return list;
  };
  for (int i = 0; i < 24; ++i, ++frame) renderer->Submit(build());  // settled, the stretches kept
  RunPartialFrames(state, *renderer, build, frame);
  state.counters["areas"] = static_cast<double>(renderer->repaintedAreas());
}
BENCHMARK(BM_GlowColumnUnderADimFill)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// An idle screen in a real window (run under Xvfb or a desktop): 600 frames, about 10 s at
// 60 frames a second. CPU time over real time is the idle cost of one core.
void BM_IdleWindow600Frames(benchmark::State& state) {
  App app;
  auto window = SdlRenderer::CreateWindow();
  if (!window) {
    state.SkipWithError("no window (set DISPLAY, e.g. under xvfb-run)");
    return;
  }
  app.AddSystem(std::make_unique<InputSystem>(std::make_unique<SdlInputSource>()));
  app.AddSystem(std::make_unique<UiSystem>());
  app.AddSystem(std::make_unique<RenderSystem>(std::move(window)));
  GameObject* cam = GameObject::Create("Camera");
  cam->transform().position({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize(6.4f);
  SpritePtr bubble = Sprite::Load("demo/bubble");
  for (int i = 0; i < 40; ++i) {
    GameObject* go = GameObject::Create("Bubble");
    go->transform().position({-3 + (i % 8) * 0.85f, 1 + (i / 8) * 0.85f, 0});
    go->transform().localScale({0.6f, 0.6f, 1});
    go->AddComponent<SpriteRenderer>()->sprite(bubble);
  }
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<Canvas>();
  GameObject* b = GameObject::Create("Button", &root->transform());
  RectTransform::Of(*b)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 120}, {0, -300});
  auto* img = b->AddComponent<Image>();
  img->sprite(Sprite::Load("demo/button"));
  img->type(Image::Type::Sliced);
  b->AddComponent<Button>();
  GameObject* t = GameObject::Create("Title", &root->transform());
  RectTransform::Of(*t)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 100}, {0, 500});
  auto* title = t->AddComponent<Text>();
  title->text("关卡 1");
  title->fontSize(64);
  title->alignment(TextAnchor::MiddleCenter);
  for (auto _ : state) {
    for (int frame = 0; frame < 600 && !app.quitRequested(); ++frame) app.Step(1.0f / 60.0f);
  }
  auto& r = dynamic_cast<SdlRenderer&>(app.GetSystem<RenderSystem>()->renderer());
  state.counters["drawn_frames"] = static_cast<double>(r.drawnFrames());
  state.counters["skipped_frames"] = static_cast<double>(r.skippedFrames());
}
BENCHMARK(BM_IdleWindow600Frames)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
