#pragma once
// The headless backend: keeps a window size and the last frame's draw list, draws nothing.

#include "engine/render/renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(PixelSize size = {720, 1280}) : size_(size) {}
  const char* Name() const override { return "null"; }
  PixelSize outputSize() const override { return size_; }
  void Resize(PixelSize size) { size_ = size; }
  bool rasterizes() const override { return false; }
  std::shared_ptr<Texture> CreateTexture(SDL_Surface* surface) override;
  void Submit(const DrawList& list) override;
  void Present() override { ++presents_; }
  SurfacePtr ReadPixels() override { return nullptr; }
  std::uint64_t drawnFrames() const override { return frames_; }

  const DrawList& lastFrame() const { return last_; }
  std::uint64_t presents() const { return presents_; }

 private:
  PixelSize size_;
  DrawList last_;
  std::uint64_t frames_ = 0, presents_ = 0;
};

}  // namespace engine
