#pragma once
// A scene-change cover made of one full-screen image whose colour's alpha is faded; its
// red, green and blue stay those of the image.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "foundation/scene_loader_event.h"

namespace SceneChangeEffect {

class FadeInOut : public engine::Behaviour, public ISceneLoadEvent {
 public:
  ENGINE_CLONEABLE(FadeInOut)

  // The full-screen image; set on the template.
  engine::Ref<engine::Image> image;
  // Alpha change per step (per frame).
  float speed = 0.001f;
  // The image's colour with the current alpha.
  engine::Color color{1, 1, 1, 0};

  virtual void LoadFirst() override;
  virtual void LoadStart() override;
  virtual bool LoadEffectOut() override;
  virtual bool LoadEffectIdle() override;
  virtual bool LoadEffectIn() override;
  virtual void LoadEnd() override;

  void RemapReferences(const engine::CloneMap& map) override { map.Remap(image); }

  // The template "SceneChangeEffect/FadeInOut".
  static constexpr const char* kPrefabName = "SceneChangeEffect/FadeInOut";
  static void RegisterPrefab();

 private:
  void Show(float alpha);
  bool warned_ = false;
};

}  // namespace SceneChangeEffect
