#include "engine/render/render_system.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"

namespace engine {

namespace {
template <class T>
void Remove(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {
  scene_hook_ = SceneManager::AddSceneLoadedHook(
      [this](const Scene&, LoadSceneMode) { sprites_.ReleaseUndrawnAfterNextFrame(); });
}

RenderSystem::~RenderSystem() {
  SceneManager::RemoveSceneLoadedHook(scene_hook_);
  // Textures before the backend that made them.
  frame_.Clear();
  sprites_.Clear();
  texts_.Clear();
  renderer_.reset();
}

RenderSystem* RenderSystem::Current() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<RenderSystem>();
}

Letterbox RenderSystem::letterbox() const {
  if (building_) return building_letterbox_;
  return Letterbox::Fit(renderer_ ? renderer_->outputSize() : PixelSize{720, 1280});
}

void RenderSystem::Register(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::Unregister(Camera* c) { Remove(cameras_, c); }
void RenderSystem::Register(WorldDrawable* d) {
  if (d == nullptr || !drawable_at_.emplace(d, drawables_.size()).second) return;
  drawables_.push_back(d);
}
void RenderSystem::Unregister(WorldDrawable* d) {
  auto it = drawable_at_.find(d);
  if (it == drawable_at_.end()) return;
  drawables_[it->second] = nullptr;
  drawable_at_.erase(it);
  if (++drawable_holes_ > 64 && drawable_holes_ * 2 > drawables_.size()) CompactDrawables();
}
void RenderSystem::CompactDrawables() {
  std::size_t w = 0;
  for (WorldDrawable* d : drawables_) {
    if (d == nullptr) continue;
    drawable_at_[d] = w;
    drawables_[w++] = d;
  }
  drawables_.resize(w);
  drawable_holes_ = 0;
}
void RenderSystem::Register(OverlayDrawable* o) {
  if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderSystem::Unregister(OverlayDrawable* o) { Remove(overlays_, o); }

namespace {
// Stable by nature and allocation-free; the lists it orders are a handful long.
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    T x = v[i];
    std::size_t j = i;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
  }
}

bool SameLetterbox(const Letterbox& a, const Letterbox& b) {
  return a.scale == b.scale && a.offset_x == b.offset_x && a.offset_y == b.offset_y &&
         a.width == b.width && a.height == b.height && a.output == b.output;
}
}  // namespace

std::uint64_t RenderSystem::ViewStampOf(const Camera& cam, const Rect& pixel_rect, const Letterbox& lb) {
  // Unique across render systems, so a stamp a drawable kept never names another's view.
  static std::uint64_t next_stamp = 1;
  View v;
  v.camera = cam.GetInstanceID();
  v.world_stamp = cam.transform().worldStamp();
  v.pixel_rect = pixel_rect;
  v.size = cam.orthographicSize();
  v.letterbox = lb;
  for (const View& old : views_) {
    if (old.camera == v.camera && old.world_stamp == v.world_stamp && old.pixel_rect == v.pixel_rect &&
        old.size == v.size && SameLetterbox(old.letterbox, v.letterbox)) {
      v.stamp = old.stamp;
      break;
    }
  }
  if (v.stamp == 0) v.stamp = next_stamp++;
  next_views_.push_back(v);
  return v.stamp;
}

const DrawList& RenderSystem::BuildFrame() {
  frame_.Clear();
  if (!renderer_) return frame_;
  frame_.clear = ToRgba8(barColor);
  Letterbox lb = letterbox();
  building_letterbox_ = lb;
  building_ = true;
  struct EndBuild {
    bool& flag;
    ~EndBuild() { flag = false; }
  } end_build{building_};
  RenderContext ctx(*renderer_, frame_, sprites_, texts_, lb);
  ctx.reuse(reuseDrawWork);

  // Each camera's pass below reads every drawable, its object and its transform: chains of
  // reads into memory the last frame's drawing pushed out of the caches. Asked for a level
  // at a time they arrive together instead of one after another.
  for (const WorldDrawable* d : drawables_) {
    if (d != nullptr) __builtin_prefetch(d);
  }
  for (const WorldDrawable* d : drawables_) {
    if (d != nullptr) d->drawObject().Prefetch();
  }
  for (const WorldDrawable* d : drawables_) {
    if (d != nullptr) d->drawObject().transform().PrefetchWorld();
  }

  sorted_cameras_.assign(cameras_.begin(), cameras_.end());
  InsertionSort(sorted_cameras_, [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  next_views_.clear();
  for (Camera* cam : sorted_cameras_) {
    Rect pr = cam->pixelRect();
    IRectPx view{static_cast<int>(std::lround(pr.x)),
                 static_cast<int>(std::lround(lb.FlipY(pr.y + pr.height))),
                 static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
    ctx.PushClip(view);
    if (cam->clearFlags() == CameraClearFlags::SolidColor) {
      ctx.Fill({static_cast<float>(view.x), static_cast<float>(view.y),
                static_cast<float>(view.w), static_cast<float>(view.h)},
               Color{cam->backgroundColor().r, cam->backgroundColor().g,
                     cam->backgroundColor().b, 1});
    }
    ctx.viewStamp(ViewStampOf(*cam, pr, lb));
    items_.clear();
    Vector3 cam_pos = cam->transform().position();
    Vector3 fwd = cam->transform().forward();
    bool comparable = true;
    for (std::size_t i = 0; i < drawables_.size(); ++i) {
      WorldDrawable* d = drawables_[i];
      if (d == nullptr) continue;
      const GameObject& go = d->drawObject();
      if ((cam->cullingMask() & (1u << (go.layer() & 31))) == 0) continue;
      float dist = Vector3::Dot(go.transform().position() - cam_pos, fwd);
      comparable = comparable && !std::isnan(dist);
      items_.push_back({d, d->drawOrder(), dist, i});
    }
    // Lower order first; within an order, farther first; then in the order they came. With
    // the place as the last key an unstable sort gives the stable order without the
    // buffer a stable sort makes; a NaN distance orders nothing, so those go the old way.
    if (comparable) {
      std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.index < b.index;
      });
    } else {
      std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
      });
    }
    for (const Item& it : items_) {
      try {
        it.d->DrawWorld(ctx, *cam);
      } catch (const std::exception& e) {
        LogError(std::string("Render: a drawable failed: ") + e.what());
      }
    }
    ctx.viewStamp(0);
    ctx.PopClip();
  }
  views_.swap(next_views_);

  sorted_overlays_.assign(overlays_.begin(), overlays_.end());
  InsertionSort(sorted_overlays_, [](const OverlayDrawable* a, const OverlayDrawable* b) {
    return a->overlayOrder() < b->overlayOrder();
  });
  for (OverlayDrawable* o : sorted_overlays_) {
    try {
      o->DrawOverlay(ctx);
    } catch (const std::exception& e) {
      LogError(std::string("Render: an overlay failed: ") + e.what());
    }
  }
  return frame_;
}

void RenderSystem::OnDraw() {
  if (!renderer_) return;
  BuildFrame();
  renderer_->Submit(frame_);
  renderer_->Present();
}

void RenderSystem::PrefetchFullScreen(const Sprite& sprite) {
  if (!renderer_) return;
  const Letterbox box = letterbox();
  sprites_.Prefetch(*renderer_, sprite, static_cast<int>(std::lround(box.width)),
                    static_cast<int>(std::lround(box.height)));
}

void RenderSystem::OnFrameEnd() {
  sprites_.EndFrame();
  texts_.EndFrame();
}

void RenderSystem::OnShutdown() {
  frame_.Clear();
}

SurfacePtr RenderSystem::Capture() {
  if (!renderer_ || !renderer_->rasterizes()) return nullptr;
  BuildFrame();
  renderer_->Invalidate();
  renderer_->Submit(frame_);
  return renderer_->ReadPixels();
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  SurfacePtr s = Capture();
  if (!s) {
    LogError("Screenshot: the renderer has no pixels to save");
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  if (IMG_SavePNG(s.get(), path.c_str()) != 0) {
    LogError("Screenshot: cannot write " + path + ": " + IMG_GetError());
    return false;
  }
  LogInfo("Screenshot saved: " + path);
  return true;
}

}  // namespace engine
