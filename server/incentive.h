#pragma once
// Promotion pop-ups sent by the server, and the judge that picks the one to offer at a
// place in the game ("spot"). The show rules keep four counters per promotion in the
// key-value store, keyed by the promotion's id and spot.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "server/json2/json_base.h"
#include "server/json2/json_controller.h"

namespace Ovrix {

class IncentiveController;
class IncentiveEventBase;

class IncentiveDto {
 public:
  int id = 0;
  int spot = 0;
  bool active = false;
  std::string language;
  int firstView = 0;
  bool last = false;
  int interval = 0;
  int incentiveType = 0;
  int incentiveVolume = 0;
  std::string title, message, textOk, textNg;
  std::string imageName;
  std::string url;
  std::string appVer;
  // Absent: the window is open on that side.
  std::optional<std::string> start, end;

  // The device-language filter: a comma list of language names, "!" in front excluding one.
  bool JudgeLanguage() const;
};
void FromJson(const engine::json::Json& j, IncentiveDto& out);

using IncentiveList = std::vector<std::optional<IncentiveDto>>;

class IncentiveJson : public Json2::JsonBase {
 public:
  // None when the reply has no list; a null entry of the list is kept as an absent entry.
  std::optional<IncentiveList> incentiveList;
};
void FromJson(const engine::json::Json& j, IncentiveJson& out);

class IIncentiveEvent {
 public:
  virtual ~IIncentiveEvent() = default;
  virtual void OnJudge(bool judge, IncentiveController* incentiveController) = 0;
};

class Incentive final {
 public:
  static constexpr std::string_view _key = "Ovrix.Incentive.IncentiveDto.Judge.";

  // An Incentive without a list (it sends nothing).
  Incentive();
  // Fetches the promotion list; the reply is kept sorted by id, highest first, and then
  // handed to `result` (not called when the reply is missing or unreadable).
  explicit Incentive(Json2::TypedResult<IncentiveJson> result);

  static std::shared_ptr<Incentive> DefaultIncentive;
  static void SetDefaultIncentive(Json2::TypedResult<IncentiveJson> result);

  static std::string Url();

  const std::optional<IncentiveList>& IncentiveDtoList() const { return state_->list; }
  void IncentiveDtoList(std::optional<IncentiveList> list) { state_->list = std::move(list); }

  std::shared_ptr<Json2::JsonController> GetIncentiveList(Json2::TypedResult<IncentiveJson> result);

  // No key for an absent promotion.
  static std::optional<std::string> GetKey(const IncentiveDto* dto, std::string_view add);

  // The show rules of one promotion. A start or end text that is no date is logged and the
  // promotion is not offered.
  bool Judge(const IncentiveDto* dto);
  // Picks the promotion for a spot (the first offered one in list order) and tells the
  // listeners the result; absent listeners are dropped from the list first.
  bool Judge(int spot, std::optional<IncentiveDto>& out, std::vector<IIncentiveEvent*>& listeners,
             IncentiveController* controller);
  bool Judge(int spot, std::optional<IncentiveDto>& out, const std::vector<engine::Ref<IncentiveEventBase>>& listeners,
             IncentiveController* controller);
  bool Judge(int spot, std::optional<IncentiveDto>& out);

  static void Last(const IncentiveDto* dto);

  std::string ToStringAll() const;

 private:
  struct State {
    std::optional<IncentiveList> list;
  };
  // Why a judge could not decide; empty when it did.
  struct Verdict {
    bool offered = false;
    std::string error;
  };
  Verdict JudgeRules(const IncentiveDto* dto);

  std::shared_ptr<State> state_;
};

}  // namespace Ovrix
