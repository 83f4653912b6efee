#pragma once
// The scene-change cover the game uses: a full-screen canvas above every scene whose group
// alpha rises to full, holds while the next scene loads, and falls back to clear.

#include "engine/core/component.h"
#include "engine/ui/canvas_group.h"
#include "foundation/scene_loader_event.h"

namespace SceneChangeEffect {

class FadeCanvasGroup : public engine::Behaviour, public ISceneLoadEvent {
 public:
  ENGINE_CLONEABLE(FadeCanvasGroup)

  // The group alpha of the full-screen cover; set on the template.
  engine::Ref<engine::CanvasGroup> image;
  // Alpha change per step (per frame).
  float speed = 0.001f;
  // The current alpha.
  float color = 0;

  virtual void LoadFirst() override;
  virtual void LoadStart() override;
  virtual bool LoadEffectOut() override;
  virtual bool LoadEffectIdle() override;
  virtual bool LoadEffectIn() override;
  virtual void LoadEnd() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(image); }

  // The template "SceneChangeEffect/FadeCanvasGroup".
  static constexpr const char* kPrefabName = "SceneChangeEffect/FadeCanvasGroup";
  static void RegisterPrefab();

 private:
  void Show();
  bool warned_ = false;
};

}  // namespace SceneChangeEffect
