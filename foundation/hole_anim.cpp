#include "foundation/hole_anim.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

float HoleMaterial::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

HoleMaterial::Vector4 HoleMaterial::GetVector(std::string_view name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4{} : it->second;
}

bool HoleMaterial::HasProperty(std::string_view name) const {
  return floats_.find(name) != floats_.end() || vectors_.find(name) != vectors_.end();
}

HoleMaterial* HoleMaterial::Of(engine::Image& image) {
  if (auto* m = image.GetComponent<HoleMaterial>()) return m;
  return image.gameObject().AddComponent<HoleMaterial>();
}

HoleMaterial* HoleAnim::Material() const {
  engine::Image* img = image.get();
  return img == nullptr ? nullptr : HoleMaterial::Of(*img);
}

void HoleAnim::Start() {
  timer = 0;
  m_TextureSize = {1, 1};
  if (engine::RectTransform* r = rect.get()) {
    const engine::Vector2 size = r->size();
    // The hole stays round on a rectangle that is not square.
    if (size.x > size.y && size.x > 0) {
      m_TextureSize = {1, size.y / size.x};
    } else if (size.y > size.x && size.y > 0) {
      m_TextureSize = {size.x / size.y, 1};
    }
  } else {
    engine::LogWarning("HoleAnim: rect is not set on " + gameObject().name() + "; its size counts as square");
  }
  const float smaller = std::min(m_Center.x, m_Center.y);
  m_Size = smaller > 0 ? 0.5f / smaller : 1.0f;

  HoleMaterial* material = Material();
  if (material == nullptr) {
    engine::LogWarning("HoleAnim: image is not set on " + gameObject().name() + "; no spotlight is drawn");
    return;
  }
  material->SetFloat("_Size", m_Size);
  material->SetVector("_Center", {m_Center.x, m_Center.y, 0, 0});
  material->SetVector("_TextureSize", {m_TextureSize.x, m_TextureSize.y, 0, 0});
  material->SetFloat("_AnimTime", 0);
}

void HoleAnim::Update() {
  if (timer >= m_Time) return;
  timer = std::min(timer + engine::Time::deltaTime(), m_Time);
  // m_Time > timer >= 0 here, so the division is safe.
  const float anim = std::min(timer / m_Time, m_MinSize);
  if (HoleMaterial* material = Material()) material->SetFloat("_AnimTime", anim);
  if (timer >= m_Time) {
    if (engine::GameObject* a = arrow.get()) a->SetActive(true);
  }
}

void HoleAnim::RemapReferences(const engine::CloneMap& map) {
  map.Remap(image);
  map.Remap(rect);
  map.Remap(arrow);
}
