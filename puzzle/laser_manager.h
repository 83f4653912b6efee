#pragma once
// The laser styles of the aim guide: one look per shot kind (the five plain colours, the
// almighty shot, the penetration shot), each with its own segment template.

#include <vector>

#include "engine/core/component.h"

class LaserManager final : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(LaserManager)

  // 0-4 the plain colours 1-5, 5 almighty, 6 penetration.
  static constexpr int StyleAlmighty = 5;
  static constexpr int StylePenetration = 6;

  int nowType = 0;
  std::vector<engine::Ref<engine::GameObject>> laserTypes;
  std::vector<engine::Ref<engine::GameObject>> lasers;
  engine::Ref<engine::GameObject> laserParent;

  void Awake() override;
  // Switches to style `type`; false when it is already the current one. A change destroys
  // the segments made in the old style.
  bool ChangeLaserType(int type);
  // The current style's segment template (null when the scene lacks one).
  engine::GameObject* NowSelectLaser() const;
  void SetActive(bool active);
  bool GetActive() const;
};
