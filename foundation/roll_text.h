#pragma once
// A number that counts up on screen: whenever the object becomes active it reads its
// text as the target, shows 0 and climbs linearly to the target over `rollTime` seconds.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class RollText final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(RollText)

  bool isRunning = true;
  float rollTime = 3;
  engine::Ref<engine::Text> text;
  float textNum = 0;
  float nowNum = 0;
  engine::Ref<engine::GameObject> skipButton;

  bool IsRunning() const { return isRunning; }
  int TextNum() const;
  void Initialze();
  void Skip();

  // A whole number in the "N0" form: digits grouped by thousands with ",".
  static std::string FormatN0(long long value);

  void OnEnable() override;
  void Update() override;
  void OnValidate();

 private:
  // False after a text that was not a whole number: nothing counts and the skip button is
  // left as it was.
  bool counting_ = true;
};
