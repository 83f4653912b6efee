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

  std::vector<Camera*> cams = cameras_;
  std::stable_sort(cams.begin(), cams.end(),
                   [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  struct Item {
    WorldDrawable* d;
    int order;
    float distance;
  };
  std::vector<Item> items;
  for (Camera* cam : cams) {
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
    items.clear();
    Vector3 cam_pos = cam->transform().position();
    Vector3 fwd = cam->transform().forward();
    for (WorldDrawable* d : drawables_) {
      if (d == nullptr) continue;
      const GameObject& go = d->drawObject();
      if ((cam->cullingMask() & (1u << (go.layer() & 31))) == 0) continue;
      float dist = Vector3::Dot(go.transform().position() - cam_pos, fwd);
      items.push_back({d, d->drawOrder(), dist});
    }
    // Lower order first; within an order, farther first.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      return a.distance > b.distance;
    });
    for (const Item& it : items) {
      try {
        it.d->DrawWorld(ctx, *cam);
      } catch (const std::exception& e) {
        LogError(std::string("Render: a drawable failed: ") + e.what());
      }
    }
    ctx.PopClip();
  }

  std::vector<OverlayDrawable*> ovs = overlays_;
  std::stable_sort(ovs.begin(), ovs.end(), [](const OverlayDrawable* a, const OverlayDrawable* b) {
    return a->overlayOrder() < b->overlayOrder();
  });
  for (OverlayDrawable* o : ovs) {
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
