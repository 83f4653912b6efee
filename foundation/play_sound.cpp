#include "foundation/play_sound.h"

#include "foundation/sound_manager.h"

void PlaySound::Play() {
  if (_bgm != SoundName::BgmNone) {
    SoundManager::PlayBgm(_bgm);
  } else if (_se != SoundName::SeNone) {
    SoundManager::PlaySe(_se);
  }
}

void PlaySound::Stop() {
  if (_bgm != SoundName::BgmNone) {
    SoundManager::StopBgm();
  } else if (_se != SoundName::SeNone) {
    SoundManager::StopSe(SoundName::ToString(_se));
  }
}

void PlaySound::OnEnable() {
  if (_onEnable) Play();
}

void PlaySound::OnValidate() {
  if (!_reset) return;
  _bgm = SoundName::BgmNone;
  _se = SoundName::SeNone;
  _onEnable = false;
  _reset = false;
}

void ActiveSeCall::OnEnable() {
  if (_once && called) return;
  SoundManager::PlaySe(_se);
  called = true;
}

void ActiveSeCall::OnValidate() {
  if (!_reset) return;
  _reset = false;
  _once = false;
  _se = SoundName::SeNone;
}

void DelaySeCall::OnEnable() {
  if (_once && called) return;
  StartCoroutine(DelaySEPlay());
  called = true;
}

engine::Routine DelaySeCall::DelaySEPlay() {
  co_await engine::WaitForSeconds(delayTime);
  while (true) {
    SoundManager::PlaySe(_se);
    if (!loop) break;
    co_await engine::WaitForSeconds(loopTime);
  }
  co_await engine::NextFrame();
}

void DelaySeCall::OnValidate() {
  if (!_reset) return;
  _reset = false;
  _once = false;
  _se = SoundName::SeNone;
}

void TapSeCall::OnPointerClick(engine::PointerEventData&) {
  if (_once && called) return;
  SoundManager::PlaySe(_se);
  called = true;
}

void TapSeCall::OnValidate() {
  if (!_reset) return;
  _reset = false;
  _once = false;
  _se = SoundName::SeNone;
}
