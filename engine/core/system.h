#pragma once
// Engine parts (input, physics, animation, drawing, audio, HTTP) plug into the frame loop
// as Systems. The App calls them in the order of the frame (see app.h); systems of one
// phase run in the order they were added.

namespace engine {

class System {
 public:
  virtual ~System() = default;
  virtual const char* Name() const = 0;
  // Input phase: pump events.
  virtual void OnFrameStart() {}
  // Around each fixed step: push transforms, simulate, deliver contact events.
  virtual void OnBeforeFixedStep() {}
  virtual void OnFixedStep(float /*dt*/) {}
  virtual void OnAfterFixedStep() {}
  // After Update and the routines, before LateUpdate.
  virtual void OnAnimate(float /*dt*/) {}
  virtual void OnDraw() {}
  // After end-of-frame routines (HTTP polling lives here).
  virtual void OnFrameEnd() {}
  // Before the objects of a scene are destroyed by a scene change.
  virtual void OnSceneUnloading() {}
  // When the App shuts down.
  virtual void OnShutdown() {}
};

}  // namespace engine
