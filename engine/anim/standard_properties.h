#pragma once
// Registers the animatable colours and alphas of the engine's drawing and UI components:
//   SpriteRenderer, TextMesh, Image, Text: color.r / color.g / color.b / color.a
//   CanvasGroup: alpha
// Safe to call more than once; the animation system calls it when it is made.

namespace engine {

void RegisterStandardAnimatedProperties();

}  // namespace engine
