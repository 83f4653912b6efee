#pragma once
// The SDL2 backend. Two forms:
//  - a window (450x800 by default, resizable), hardware renderer when there is one and the
//    software renderer otherwise; 60 frames a second, paced by vsync and a frame limiter;
//  - an offscreen software surface of a fixed size (tests, benchmarks, screenshots without
//    any video driver).

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_pacer.h"
#include "engine/render/renderer.h"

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
  static std::unique_ptr<SdlRenderer> CreateOffscreen(PixelSize size);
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
  // Draws what an opaque picture over the whole screen hides too, as drawing used to (a
  // reference picture for the tests).
  void drawHidden(bool on) { draw_hidden_ = on; }
  // Turned and mirrored copies drawn by SDL's own software path, as they used to be (the
  // reference the benchmarks and tests hold ours against).
  void sdlTurnedCopies(bool on) { sdl_turned_ = on; }
  // Copies drawn from their whole picture, transparent parts included, as they used to be
  // (the reference for the tests); by default the software path draws only a picture's ink.
  void wholeCopies(bool on) { whole_copies_ = on; }
  // How long the last Present slept to hold the frame rate (the idle part of a frame).
  std::chrono::steady_clock::duration lastWait() const { return last_wait_; }

 private:
  SdlRenderer() = default;
  void Draw(const DrawList& list);
  // Draws only the part of `list` that differs from the last list, when that part is small
  // and the pixels come out exactly as a whole draw would make them; false otherwise.
  bool DrawChanges(const DrawList& list);
  void DrawOne(const DrawCommand& c, const DrawList& list);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen form
  bool owns_video_ = false;
  bool vsync_ = false;
  bool dirty_ = true;
  bool keeps_pixels_ = false;
  bool draw_hidden_ = false;  // software: the target holds the last frame when drawing starts
  bool sdl_turned_ = false;
  bool whole_copies_ = false;
  PixelSize last_size_{};
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };
  std::vector<Area> changed_areas_;  // where the last Submit drew
  bool drew_this_frame_ = false;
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
  static int OnWindowEvent(void* self, SDL_Event* event);
};

}  // namespace engine
