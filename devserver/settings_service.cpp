// "General" (numbered setting rows) and "Incentive" (promotions), both from the settings file.
#include <algorithm>

#include "devserver/api.h"

namespace devserver {

void AddSettingsServices(HandlerTable& table, Database&) {
  table["General/GetGeneralList"] = [](Context& ctx) {
    Reply r;
    r.members["generalList"] = ctx.config.general;
    return r;
  };
  table["Incentive/GetIncentiveList"] = [](Context& ctx) {
    Json list = ctx.config.incentives;
    // The client holds the list highest id first; send it that way already.
    std::stable_sort(list.begin(), list.end(),
                     [](const Json& a, const Json& b) { return a["id"].get<int>() > b["id"].get<int>(); });
    Reply r;
    r.members["incentiveList"] = list;
    return r;
  };
}

}  // namespace devserver
