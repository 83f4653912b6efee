#pragma once
// The SDL2 backend. Two forms:
//  - a window (450x800 by default, resizable), hardware renderer when there is one and the
//    software renderer otherwise; 60 frames a second, paced by vsync and a frame limiter;
//  - an offscreen software surface of a fixed size (tests, benchmarks, screenshots without
//    any video driver).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL_rect.h>

#include "engine/core/frame_pacer.h"
#include "engine/render/backdrop.h"
#include "engine/render/renderer.h"
#include "engine/render/stretch_cache.h"
#include "engine/render/window_input.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_Vertex;

namespace engine {

struct WindowOptions {
  std::string title = "Purrvale";
  int width = 450;
  int height = 800;
  bool resizable = true;
  bool vsync = true;
  bool prefer_software = false;
  int frames_per_second = 60;
};

class SdlRenderer final : public Renderer {
 public:
  // Null (with a logged error) when SDL cannot open a window or a renderer.
  static std::unique_ptr<SdlRenderer> CreateWindow(const WindowOptions& options = {});
  // `format`: the surface's SDL pixel format (0: ARGB8888).
  static std::unique_ptr<SdlRenderer> CreateOffscreen(PixelSize size, std::uint32_t format = 0);
  ~SdlRenderer() override;

  const char* Name() const override { return name_.c_str(); }
  PixelSize outputSize() const override;
  bool rasterizes() const override { return true; }
  std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) override;
  void Submit(const DrawList& list) override;
  void Present() override;
  void Invalidate() override { dirty_ = true; }
  SurfacePtr ReadPixels() override;
  std::uint64_t drawnFrames() const override { return drawn_; }

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  bool vsyncActive() const { return vsync_; }
  // Frames whose drawing was skipped because nothing changed.
  std::uint64_t skippedFrames() const { return skipped_; }
  // Frames drawn again only where they changed (software renderers keep the last frame's
  // pixels, so a cat blinking in a corner repaints that corner, not the screen).
  std::uint64_t partialFrames() const { return partial_; }
  // The last Submit drew again only where it changed, and every command that changed there
  // (the last list's at its place and the new one) is ambient. A whole draw, a forced
  // repaint and a skipped Submit are not.
  bool drewOnlyAmbient() const { return drew_this_frame_ && ambient_only_; }
  // The pixels the last drawn frame repainted (the whole screen after a whole draw).
  long long repaintedPixels() const {
    long long n = 0;
    for (const Area& a : changed_areas_) n += static_cast<long long>(a.w) * a.h;
    return n;
  }
  // The rectangles the last drawn frame repainted, which Present sends on (one after a
  // whole draw).
  std::size_t repaintedAreas() const { return changed_areas_.size(); }
  // Draws what an opaque picture over the whole screen hides too, as drawing used to (a
  // reference picture for the tests).
  void drawHidden(bool on) { draw_hidden_ = on; }
  // Turned and mirrored copies drawn by SDL's own software path, as they used to be (the
  // reference the benchmarks and tests hold ours against).
  void sdlTurnedCopies(bool on) { sdl_turned_ = on; }
  // 1:1 copies and fills drawn by SDL's own blitters, as they used to be (the reference ours
  // are held against).
  void sdlBlends(bool on) { sdl_blends_ = on; }
  // Copies drawn from their whole picture, transparent parts included, as they used to be
  // (the reference for the tests); by default the software path draws only a picture's ink.
  void wholeCopies(bool on) { whole_copies_ = on; }
  // Scaled copies stretched by SDL at every copy, as they used to be (the reference the
  // tests and benchmarks hold the kept stretched pictures against).
  void sdlScaledCopies(bool on) { sdl_scaled_ = on; }
  const StretchCache& stretchCache() const { return stretch_; }
  // Partial redraws copy back the kept pixels of the still commands under what keeps
  // changing instead of drawing them again (on by default; off draws every area from the
  // clear colour up, the reference the tests and benchmarks hold it against).
  void keepBackdrop(bool on) {
    use_backdrop_ = on;
    if (!on) backdrop_.Reset();
  }
  const Backdrop& backdrop() const { return backdrop_; }
  // Changed areas whose changes overlap only a little are cut across into bands that cover
  // about the changes' union (on by default; off draws each area's bounding box, as it used
  // to be, the reference the tests and benchmarks hold the bands against).
  void cutAreas(bool on) { cut_areas_ = on; }
  // Areas drawn over the backdrop, and the times it was kept (taken again).
  std::uint64_t backdropAreas() const { return backdrop_frames_; }
  std::uint64_t backdropKeeps() const { return backdrop_keeps_; }
  // While `busy` answers true, the loop wakes every frame even on a still screen: for work
  // that moves only when a frame polls it (transfers in flight).
  void keepEveryFrameWhile(std::function<bool()> busy) { busy_ = std::move(busy); }
  // How long the last Present slept to hold the frame rate (the idle part of a frame).
  std::chrono::steady_clock::duration lastWait() const { return last_wait_; }
  // The window system's connection is watched by the frame's sleep (X11).
  bool watchesInput() const { return input_.fd >= 0; }
  // The last Present's sleep waited on the connection to its end and nothing came.
  bool inputQuiet() const { return input_quiet_; }
  // Events read but not yet taken: in Xlib's queue or SDL's.
  bool inputQueued() const { return InputQueued(input_); }

 private:
  SdlRenderer() = default;
  void Draw(const DrawList& list);
  // Draws only the part of `list` that differs from the last list, when that part is small
  // and the pixels come out exactly as a whole draw would make them; false otherwise.
  bool DrawChanges(const DrawList& list);
  void DrawOne(const DrawCommand& c, const DrawList& list);
  // The surface the software path draws into: the offscreen one, or the window's.
  SDL_Surface* DrawTarget() const;
  // A scaled copy drawn 1:1 from its kept stretched picture; false when SDL must draw it.
  bool DrawStretched(const DrawCommand& c);
  // True when DrawStretched draws the copy (1:1, so it clips exactly) on such a target.
  bool StretchesExactly(const DrawCommand& c, int target_w, int target_h) const;
  // The kept stretched pictures, when scaled copies are drawn from them (else null).
  const StretchCache* Stretches() const { return keeps_pixels_ && !sdl_scaled_ ? &stretch_ : nullptr; }
  // The switches above that change how a command is drawn, as bits (the backdrop's pixels
  // hold only for the ones they were drawn with).
  unsigned DrawingWays() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen form
  bool owns_video_ = false;
  bool vsync_ = false;
  bool dirty_ = true;
  bool keeps_pixels_ = false;
  bool draw_hidden_ = false;  // software: the target holds the last frame when drawing starts
  bool sdl_turned_ = false;
  bool sdl_blends_ = false;
  bool whole_copies_ = false;
  bool sdl_scaled_ = false;
  StretchCache stretch_;
  Backdrop backdrop_;
  bool use_backdrop_ = true;
  bool cut_areas_ = true;
  bool repaint_next_ = false;  // the next Submit draws everything
  std::uint64_t backdrop_frames_ = 0, backdrop_keeps_ = 0;
  bool in_part_ = false;  // DrawChanges is drawing
  // Ids of textures gone that had stretched pictures made of them (freed at the next draw).
  std::shared_ptr<std::vector<std::uint64_t>> gone_ = std::make_shared<std::vector<std::uint64_t>>();
  PixelSize last_size_{};
  using Area = SDL_Rect;
  std::vector<Area> changed_areas_;  // where the last Submit drew
  bool drew_this_frame_ = false;
  bool ambient_only_ = false;  // the partial draw of this frame changed only ambient commands
  std::string name_ = "sdl";
  DrawList last_;
  std::vector<SDL_Vertex> verts_;  // DrawOne's triangles, kept between calls
  // DrawChanges' lists, kept between frames so a frame makes none on the heap, with the
  // boxes of the last list it saw (most commands of a frame are the last frame's again).
  struct ChangeLists;
  std::unique_ptr<ChangeLists> changes_;
  std::uint64_t drawn_ = 0, skipped_ = 0, partial_ = 0;
  FramePacer pacer_;
  std::chrono::steady_clock::duration last_wait_{};
  // Where the window's input arrives: a still screen waits on it instead of waking every
  // frame (where it cannot be had, the loop wakes every frame).
  WindowInput input_;
  bool input_quiet_ = false;
  std::function<bool()> busy_;
  static int OnWindowEvent(void* self, SDL_Event* event);
};

}  // namespace engine
