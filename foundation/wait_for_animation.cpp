#include "foundation/wait_for_animation.h"

WaitForAnimation::WaitForAnimation(engine::Animator* animator, int layerNo)
    : m_animator(animator), m_layerNo(layerNo) {
  if (animator != nullptr) m_lastStateHash = animator->GetCurrentAnimatorStateInfo(layerNo).fullPathHash;
}

void WaitForAnimation::Init(engine::Animator* animator, int layerNo, int stateHash) {
  m_animator = animator;
  m_layerNo = layerNo;
  m_lastStateHash = stateHash;
}

bool WaitForAnimation::keepWaiting() {
  engine::Animator* animator = m_animator.get();
  // An animator that is gone will never finish its state: the wait is over.
  if (animator == nullptr) return false;
  const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(m_layerNo);
  if (info.fullPathHash != m_lastStateHash) return false;
  return info.normalizedTime < 1.0f;
}
