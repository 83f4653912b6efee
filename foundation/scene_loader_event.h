#pragma once
// What a scene-change effect answers. The loader calls these one step per frame; a bool
// operation returns true once its part of the effect has finished.

class ISceneLoadEvent {
 public:
  virtual ~ISceneLoadEvent() = default;
  // The screen starts covered (first scene of a run).
  virtual void LoadFirst() = 0;
  // The cover is in place but clear.
  virtual void LoadStart() = 0;
  virtual bool LoadEffectOut() = 0;
  virtual bool LoadEffectIdle() = 0;
  virtual bool LoadEffectIn() = 0;
  virtual void LoadEnd() = 0;
};
