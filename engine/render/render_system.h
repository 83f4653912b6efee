#pragma once
// The drawing part of the frame loop. OnDraw builds the frame's draw list — every camera
// (by depth) with its world drawables (by sorting order, then distance), then every overlay
// (UI canvases, by sorting order) — and hands it to the backend, which presents it.
//
//   app.AddSystem(std::make_unique<engine::RenderSystem>(
//       engine::SdlRenderer::CreateWindow()));            // or a NullRenderer when headless

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/letterbox.h"
#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"

namespace engine {

class Camera;
class GameObject;

// Drawn by a camera (sprite renderers, world text).
class WorldDrawable {
 public:
  virtual ~WorldDrawable() = default;
  virtual int drawOrder() const = 0;
  virtual const GameObject& drawObject() const = 0;
  virtual void DrawWorld(RenderContext& ctx, const Camera& camera) = 0;
};

// Drawn over the cameras (UI canvases).
class OverlayDrawable {
 public:
  virtual ~OverlayDrawable() = default;
  virtual int overlayOrder() const = 0;
  virtual void DrawOverlay(RenderContext& ctx) = 0;
};

class RenderSystem final : public System {
 public:
  explicit RenderSystem(std::unique_ptr<Renderer> renderer);
  ~RenderSystem() override;
  // The running App's render system, or null.
  static RenderSystem* Current();

  const char* Name() const override { return "render"; }
  void OnDraw() override;
  void OnFrameEnd() override;
  void OnShutdown() override;

  // Only with a backend (`hasRenderer`): a system made without one draws nothing.
  Renderer& renderer() { return *renderer_; }
  bool hasRenderer() const { return renderer_ != nullptr; }
  Letterbox letterbox() const;
  SpriteCache& sprites() { return sprites_; }
  TextCache& texts() { return texts_; }

  // Builds the draw list of the current state (without submitting it).
  const DrawList& BuildFrame();
  const DrawList& frame() const { return frame_; }
  // Draws the current state and writes it to a PNG file; false (logged) when the backend
  // has no pixels or the file cannot be written.
  bool SaveScreenshot(const std::string& path);
  // The current state as pixels (null for the null backend).
  SurfacePtr Capture();

  // Starts rasterising a picture that will cover the whole game area (a scene cover, a
  // background) at the window's current size, off the frame loop (SpriteCache::Prefetch).
  void PrefetchFullScreen(const Sprite& sprite);

  Color barColor = Color::black();
  // Lets drawables reuse what they worked out for an earlier frame while its inputs stand
  // (sprite cache slots, screen quads, canvas walk parts). Off builds every list from
  // scratch, which must give the same list.
  bool reuseDrawWork = true;

  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(WorldDrawable* d);
  void Unregister(WorldDrawable* d);
  void Register(OverlayDrawable* o);
  void Unregister(OverlayDrawable* o);
  const std::vector<Camera*>& cameras() const { return cameras_; }

 private:
  std::unique_ptr<Renderer> renderer_;
  SpriteCache sprites_;
  int scene_hook_ = -1;
  TextCache texts_;
  DrawList frame_;
  // While a frame is built, every sprite asks for the letterbox (through its camera, several
  // times); the window cannot change size meanwhile, so it is worked out once per build.
  bool building_ = false;
  Letterbox building_letterbox_;
  std::vector<Camera*> cameras_;
  std::vector<WorldDrawable*> drawables_;
  std::vector<OverlayDrawable*> overlays_;
  // Kept between builds so a frame makes no lists on the heap.
  struct Item {
    WorldDrawable* d;
    int order;
    float distance;
    std::size_t index;  // place in drawables_, which breaks ties
  };
  std::vector<Camera*> sorted_cameras_;
  std::vector<Item> items_;
  std::vector<OverlayDrawable*> sorted_overlays_;
  // The views the cameras gave last frame, each with its stamp (see RenderContext::viewStamp).
  struct View {
    std::uint64_t camera = 0;  // instance id
    std::uint64_t world_stamp = 0;
    Rect pixel_rect;
    float size = 0;
    Letterbox letterbox;
    std::uint64_t stamp = 0;
  };
  std::vector<View> views_, next_views_;
  std::uint64_t ViewStampOf(const Camera& camera, const Rect& pixel_rect, const Letterbox& lb);
  // Where each drawable stands in drawables_: a board shows and hides hundreds of pictures
  // in one turn, and a search of the whole list for each made that quadratic. A drawable
  // that goes leaves an empty place (the order of the rest is kept) until enough gather.
  std::unordered_map<const WorldDrawable*, std::size_t> drawable_at_;
  std::size_t drawable_holes_ = 0;
  void CompactDrawables();
};

}  // namespace engine
