#pragma once
// The component that judges the promotions of its spot against the shared Incentive, and
// the base of listeners that want to hear each result.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "server/incentive.h"

namespace Ovrix {

class IncentiveEventBase : public engine::Behaviour, public IIncentiveEvent {
 public:
  void OnJudge(bool judge, Ovrix::IncentiveController* incentiveController) override;
  engine::Ref<Ovrix::IncentiveController> IncentiveController() const { return incentiveController_; }
  // Marks the promotion that the controller last chose as taken.
  virtual void Last();

 private:
  engine::Ref<Ovrix::IncentiveController> incentiveController_;
};

class IncentiveController : public engine::Behaviour {
 public:
  ENGINE_TYPE_NAME(IncentiveController)

  // Set from the scene.
  int _spot = 0;
  bool _onEnable = false;
  std::vector<engine::Ref<IncentiveEventBase>> _incentiveEventList;

  const std::shared_ptr<Ovrix::Incentive>& Incentive() const { return _incentive; }
  const std::optional<Ovrix::IncentiveDto>& IncentiveDto() const { return _incentiveDto; }

  // False while the shared Incentive has no list (and then nothing else happens).
  bool Judge();
  void Last();
  void OpenUrl();

  void OnEnable() override;

 private:
  std::shared_ptr<Ovrix::Incentive> _incentive;
  std::optional<Ovrix::IncentiveDto> _incentiveDto;
};

}  // namespace Ovrix
