#pragma once
// An orthographic camera looking down its forward axis (+z by default). It shows
// orthographicSize world units above and below its centre; its viewport rect is a part of
// the letterboxed game area (0..1, origin bottom-left).
//
// Screen points are output pixels with the origin at the bottom-left of the window, y up;
// the z of a screen point is the distance in front of the camera.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/ray.h"

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera final : public Behaviour {
 public:
  ENGINE_CLONEABLE(Camera)
  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;

  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();

  float orthographicSize() const { return orthographic_size_; }
  void orthographicSize(float s) { orthographic_size_ = s; }
  bool orthographic() const { return true; }
  Rect rect() const { return rect_; }
  void rect(Rect r) { rect_ = r; }
  Color backgroundColor() const { return background_; }
  void backgroundColor(Color c) { background_ = c; }
  float depth() const { return depth_; }
  void depth(float d) { depth_ = d; }
  CameraClearFlags clearFlags() const { return clear_flags_; }
  void clearFlags(CameraClearFlags f) { clear_flags_ = f; }
  std::uint32_t cullingMask() const { return culling_mask_; }
  void cullingMask(std::uint32_t m) { culling_mask_ = m; }

  // The viewport in screen pixels.
  Rect pixelRect() const;
  float aspect() const;
  // Screen pixels per world unit.
  float pixelsPerUnit() const;

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float orthographic_size_ = 5;
  Rect rect_{0, 0, 1, 1};
  Color background_{0.19f, 0.30f, 0.47f, 1};
  float depth_ = 0;
  CameraClearFlags clear_flags_ = CameraClearFlags::SolidColor;
  std::uint32_t culling_mask_ = 0xFFFFFFFFu;
  bool registered_ = false;
};

}  // namespace engine
