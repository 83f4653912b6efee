#include "foundation/adjust_aspect.h"

#include "engine/core/log.h"
#include "engine/render/screen.h"

namespace Ovrix {

engine::Rect AdjustAspect::Viewport(float sw, float sh, float W, float H) {
  // Degenerate sizes would divide by zero; the whole screen is the only sensible answer.
  if (sw <= 0 || sh <= 0 || W <= 0 || H <= 0) return {0, 0, 1, 1};
  const float rT = W > H ? H / W : W / H;
  const float rS = sw > sh ? sh / sw : sw / sh;
  float vw = 1, vh = 1;
  const float pillar_w = ((sh / H) * W) / sw;
  const float letter_h = ((sw / W) * H) / sh;
  if (rT > rS) {
    if (sw > sh) {
      vw = pillar_w;
    } else {
      vh = letter_h;
    }
  } else if (W > H) {
    vh = letter_h;
  } else if (W < H) {
    vw = pillar_w;
  }
  return {(1 - vw) / 2, (1 - vh) / 2, vw, vh};
}

void AdjustAspect::Adjust(engine::Camera* camera, float w, float h) {
  if (camera == nullptr) {
    engine::LogError("cameraが設定されていません。");
    return;
  }
  camera->rect(Viewport(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()), w, h));
}

void AdjustAspect::Adjust(engine::Camera* camera) { Adjust(camera, Width, Height); }

void AdjustAspect::Adjust(engine::GameObject* object, float w, float h) {
  if (object == nullptr) {
    engine::LogError("cameraが設定されていません。");
    return;
  }
  engine::Camera* camera = object->GetComponent<engine::Camera>();
  if (camera == nullptr) {
    engine::LogError("AdjustAspect: the object \"" + object->name() + "\" carries no camera");
    return;
  }
  Adjust(camera, w, h);
}

void AdjustAspect::Adjust(engine::GameObject* object) { Adjust(object, Width, Height); }

void AdjustAspect::Fit() {
  if (!target) target = GetComponent<engine::Camera>();
  Adjust(target.get(), width, height);
}

void AdjustAspect::OnEnable() { Fit(); }
void AdjustAspect::OnValidate() { Fit(); }

}  // namespace Ovrix
