#pragma once
// Small components that let scene objects play sounds by their settings alone.
// OnValidate is what an edit of the settings runs: with `_reset` set it clears them.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/event_system.h"
#include "foundation/sound_name.h"

// Music or an effect, on demand (Play / Stop, bound to scene events) or when enabled.
class PlaySound final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(PlaySound)

  SoundName::Bgm _bgm = SoundName::BgmNone;
  SoundName::Se _se = SoundName::SeNone;
  bool _onEnable = false;
  bool _reset = false;

  void Play();
  void Stop();
  void OnEnable() override;
  void OnValidate();
};

// An effect whenever the object is enabled (only the first time with `_once`).
class ActiveSeCall final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ActiveSeCall)

  SoundName::Se _se = SoundName::Se::SE_ButtonNormal;
  bool _reset = false;
  bool _once = false;
  bool called = false;

  void OnEnable() override;
  void OnValidate();
};

// An effect `delayTime` seconds after the object is enabled, then every `loopTime`
// seconds while `loop` is set.
class DelaySeCall final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DelaySeCall)

  SoundName::Se _se = SoundName::Se::SE_ButtonNormal;
  bool _reset = false;
  bool _once = false;
  bool called = false;
  float delayTime = 1;
  float loopTime = 2;
  bool loop = false;

  void OnEnable() override;
  void OnValidate();

 private:
  engine::Routine DelaySEPlay();
};

// An effect on each tap on the object.
class TapSeCall final : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(TapSeCall)
  TapSeCall() = default;
  TapSeCall(const TapSeCall& o)
      : IEventSystemHandler(), Behaviour(o), IPointerClickHandler(),
        _se(o._se), _reset(o._reset), _once(o._once), called(o.called) {}

  SoundName::Se _se = SoundName::Se::SE_ButtonNormal;
  bool _reset = false;
  bool _once = false;
  bool called = false;

  void OnPointerClick(engine::PointerEventData& e) override;
  void OnValidate();
};
