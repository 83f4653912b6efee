#pragma once
// For scene tests: after each frame's draw, builds that frame's list twice more — reusing
// what the last reusing build kept, and from scratch — and counts the frames where the two
// differ. The frame loop's own draw builds from scratch meanwhile, so each reusing build
// has a whole frame of changes (updates, animators, physics, destroys) to notice.
//
//   auto& check = engine::testing::DrawReuseCheck::Add(run->app());
//   ... play ...
//   EXPECT_EQ(check.mismatches(), 0) << "first at frame " << check.firstMismatch();

#include <memory>

#include "engine/core/app.h"
#include "engine/core/system.h"
#include "engine/render/render_system.h"

namespace engine::testing {

class DrawReuseCheck final : public System {
 public:
  // Added after the app's render system, so it runs after that draw in each frame.
  static DrawReuseCheck& Add(App& app) {
    auto check = std::make_unique<DrawReuseCheck>(*app.GetSystem<RenderSystem>());
    DrawReuseCheck& ref = *check;
    app.AddSystem(std::move(check));
    return ref;
  }

  // The render system may go first when the app shuts down: it is touched only in OnDraw.
  explicit DrawReuseCheck(RenderSystem& render) : render_(render) { render_.reuseDrawWork = false; }
  const char* Name() const override { return "draw reuse check"; }

  void OnDraw() override {
    render_.reuseDrawWork = true;
    const DrawList reused = render_.BuildFrame();
    render_.reuseDrawWork = false;
    const DrawList& fresh = render_.BuildFrame();
    ++frames_;
    commands_ += static_cast<long>(fresh.commands.size());
    if (!reused.SameDrawingAs(fresh)) {
      ++mismatches_;
      if (first_mismatch_ == 0) first_mismatch_ = frames_;
    }
  }

  long frames() const { return frames_; }
  long commands() const { return commands_; }
  long mismatches() const { return mismatches_; }
  // 1-based; 0 when there was none.
  long firstMismatch() const { return first_mismatch_; }

 private:
  RenderSystem& render_;
  long frames_ = 0, commands_ = 0, mismatches_ = 0, first_mismatch_ = 0;
};

}  // namespace engine::testing
