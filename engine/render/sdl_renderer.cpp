#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/render/gpu_probe.h"

namespace engine {

namespace {

class SdlTexture final : public Texture {
 public:
  SdlTexture(SDL_Texture* t, int w, int h) : Texture(w, h), texture(t) {}
  ~SdlTexture() override {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
  SDL_Texture* texture;
};

SDL_FRect ToSdl(const FRectPx& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

int SdlRenderer::OnWindowEvent(void* self, SDL_Event* event) {
  // A watch rather than the input pump's job: the window may need a repaint (uncovered,
  // resized) even when the draw list did not change.
  auto* r = static_cast<SdlRenderer*>(self);
  if (event->type == SDL_WINDOWEVENT && r->window_ != nullptr &&
      event->window.windowID == SDL_GetWindowID(r->window_)) {
    switch (event->window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
        r->dirty_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindow(const WindowOptions& options) {
  // Decided before video starts here: the probe runs in a child process.
  const bool accelerated = !options.prefer_software && UseAcceleratedRenderer();
  if (!accelerated) {
    // The software renderer draws into the window surface; without this hint SDL would
    // put that surface on GL again and load the very driver we avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogError(std::string("Renderer: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  IMG_Init(IMG_INIT_PNG);
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->owns_video_ = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (r->window_ == nullptr) {
    LogError(std::string("Renderer: cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(r->window_, 90, 160);
  if (accelerated) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags);
  }
  if (r->renderer_ == nullptr) {
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (r->renderer_ == nullptr) {
    LogError(std::string("Renderer: no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r->renderer_, &info);
  r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  r->name_ = std::string("sdl-") + (info.name != nullptr ? info.name : "?");
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  int fps = options.frames_per_second > 0 ? options.frames_per_second : 60;
  r->frame_interval_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / fps));
  r->next_frame_ = std::chrono::steady_clock::now();
  SDL_AddEventWatch(&SdlRenderer::OnWindowEvent, r.get());
  LogInfo("Renderer: " + r->name_ + (r->vsync_ ? " with vsync" : " with a frame limiter"));
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(PixelSize size) {
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
  if (r->target_ == nullptr) {
    LogError(std::string("Renderer: cannot make an offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (r->renderer_ == nullptr) {
    LogError(std::string("Renderer: no software renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  r->name_ = "sdl-offscreen";
  return r;
}

SdlRenderer::~SdlRenderer() {
  if (window_ != nullptr) SDL_DelEventWatch(&SdlRenderer::OnWindowEvent, this);
  last_.Clear();  // textures go before their renderer
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (target_ != nullptr) SDL_FreeSurface(target_);
  if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlRenderer::outputSize() const {
  int w = 0, h = 0;
  if (renderer_ != nullptr && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return {w, h};
  return {0, 0};
}

std::shared_ptr<Texture> SdlRenderer::CreateTexture(SDL_Surface* surface) {
  if (surface == nullptr || renderer_ == nullptr) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (t == nullptr) {
    LogError(std::string("Renderer: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return std::make_shared<SdlTexture>(t, surface->w, surface->h);
}

void SdlRenderer::Submit(const DrawList& list) {
  drew_this_frame_ = false;
  if (!dirty_ && list.SameDrawingAs(last_)) {
    ++skipped_;
    return;
  }
  Draw(list);
  last_ = list;
  dirty_ = false;
  drew_this_frame_ = true;
  ++drawn_;
}

void SdlRenderer::Draw(const DrawList& list) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
  SDL_RenderClear(renderer_);
  std::vector<SDL_Vertex> verts;
  for (const DrawCommand& c : list.commands) {
    if (c.clipped) {
      if (c.clip.empty()) continue;
      SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
      SDL_RenderSetClipRect(renderer_, &clip);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    switch (c.kind) {
      case DrawCommand::Kind::Fill: {
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_FRect d = ToSdl(c.dst);
        SDL_RenderFillRectF(renderer_, &d);
        break;
      }
      case DrawCommand::Kind::Texture: {
        auto* t = dynamic_cast<const SdlTexture*>(c.texture);
        if (t == nullptr) break;
        SDL_SetTextureColorMod(t->texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t->texture, c.color.a);
        SDL_Rect src{static_cast<int>(c.src.x), static_cast<int>(c.src.y),
                     static_cast<int>(c.src.w + 0.5f), static_cast<int>(c.src.h + 0.5f)};
        SDL_FRect d = ToSdl(c.dst);
        int flip = (c.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_y ? SDL_FLIP_VERTICAL : 0);
        if (c.angle == 0 && flip == 0) {
          SDL_RenderCopyF(renderer_, t->texture, &src, &d);
        } else {
          SDL_FPoint center{c.center_x, c.center_y};
          SDL_RenderCopyExF(renderer_, t->texture, &src, &d, c.angle,
                            c.has_center ? &center : nullptr, static_cast<SDL_RendererFlip>(flip));
        }
        break;
      }
      case DrawCommand::Kind::Triangles: {
        auto* t = dynamic_cast<const SdlTexture*>(c.texture);
        verts.clear();
        SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
        for (std::uint32_t i = 0; i < c.vertex_count; ++i) {
          const DrawVertex& v = list.vertices[c.first_vertex + i];
          verts.push_back(SDL_Vertex{{v.x, v.y}, col, {v.u, v.v}});
        }
        SDL_RenderGeometry(renderer_, t != nullptr ? t->texture : nullptr, verts.data(),
                           static_cast<int>(verts.size()), nullptr, 0);
        break;
      }
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::Present() {
  if (window_ == nullptr) return;  // offscreen: nothing to show, nothing to pace
  if (drew_this_frame_) SDL_RenderPresent(renderer_);
  // The limiter also covers skipped frames and renderers whose vsync is not honoured
  // (software, Xvfb), so an idle screen sleeps most of each frame.
  auto now = std::chrono::steady_clock::now();
  next_frame_ += frame_interval_;
  if (next_frame_ < now - frame_interval_) next_frame_ = now;  // fell far behind: no burst
  last_wait_ = {};
  if (next_frame_ > now) {
    std::this_thread::sleep_for(next_frame_ - now);
    last_wait_ = std::chrono::steady_clock::now() - now;
  }
}

SurfacePtr SdlRenderer::ReadPixels() {
  PixelSize size = outputSize();
  if (size.width <= 0 || size.height <= 0) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    LogError(std::string("Renderer: cannot read the frame: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return SurfacePtr(s);
}

}  // namespace engine
