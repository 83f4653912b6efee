#pragma once
// An on-screen frame-rate readout in the top-left corner, refreshed twice a second. It
// survives scene changes, and it sizes itself by the screen's longer side so it reads the
// same on any phone.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

class UniFPSCounter final : public engine::Behaviour, public engine::OverlayDrawable {
 public:
  ENGINE_CLONEABLE(UniFPSCounter)

  struct TextStyle {
    int fontSize = 0;
    engine::Color textColor = engine::Color::white();
  };

  int screenLongSide = 0;
  engine::IRectPx boxRect;  // output pixels, top-left origin
  TextStyle style;
  int frameCount = 0;
  float elapsedTime = 0;
  double frameRate = 0;

  ~UniFPSCounter() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Above every canvas.
  int overlayOrder() const override { return 1 << 30; }
  void DrawOverlay(engine::RenderContext& ctx) override;

  // The readout: a space, the rate in its shortest form ("60", "59.5") and "fps".
  std::string Label() const;
  // frames / seconds in single precision, to one decimal, halves away from zero.
  static double Rate(int frames, float seconds);

 private:
  void UpdateSize();
};
