// The report services: each lists its fields in the server's order and sends them.
#include <memory>

#include "engine/core/log.h"
#include "server/cycle_history.h"
#include "server/diamond_use_history.h"
#include "server/feed_back.h"
#include "server/game_history.h"
#include "server/history.h"
#include "server/url.h"
#include "stagedata/stage_data.h"

namespace Ovrix {

using Json2::Param;
using Json2::Value;

void GameHistory::InsertGameNormal(int level, int result, int score, int star, int play_count, int play_count_max,
                                   int play_time, int continue_count, int plusball_count, int item1, int item2,
                                   int item3, int sub_int, const std::string& sub_string, SuccessCallback success,
                                   FailureCallback failure) {
  Param param = std::vector<Value>{
      "generate_id", report::UserId(),  "version",        StageData::StageVersion,
      "level",       level,             "result",         result,
      "score",       score,             "star",           star,
      "play_count",  play_count,        "play_count_max", play_count_max,
      "play_time",   play_time,         "continue_count", continue_count,
      "plusball_count", plusball_count, "item1",          item1,
      "item2",       item2,             "item3",          item3,
      "debug",       report::DebugFlag(), "sub_int",      sub_int,
      "sub_string",  sub_string,        "app_ver",        report::AppVersion()};
  report::SendWithCallbacks(Url::GameHistory("InsertGameNormal"), std::move(param), std::move(success),
                            std::move(failure), "InsertGameNormal");
}

void GameHistory::InsertVideo(const std::string& type_name, int type_id, int get_type, int get_num, int play_level,
                              int play_count, int sub_int, const std::string& sub_string, SuccessCallback success,
                              FailureCallback failure) {
  Param param = std::vector<Value>{
      "generate_id", report::UserId(), "type_name",  type_name,  "type_id", type_id,
      "get_type",    get_type,         "get_num",    get_num,    "play_level", play_level,
      "play_count",  play_count,       "debug",      report::DebugFlag(),
      "sub_int",     sub_int,          "sub_string", sub_string, "app_ver", report::AppVersion()};
  report::SendWithCallbacks(Url::GameHistory("InsertVideo"), std::move(param), std::move(success),
                            std::move(failure), "InsertVideo");
}

void CycleHistory::InsertGameCycle(int score, int play_count, int continue_count, int item1_count, int item2_count,
                                   int item3_count, int item4_count, int item5_count, int item6_count,
                                   int item7_count, SuccessCallback success, FailureCallback failure) {
  Param param = std::vector<Value>{
      "generate_id", report::UserId(), "score",       score,       "play_count",  play_count,
      "continue_count", continue_count, "item1_count", item1_count, "item2_count", item2_count,
      "item3_count", item3_count,      "item4_count", item4_count, "item5_count", item5_count,
      "item6_count", item6_count,      "item7_count", item7_count, "debug",       report::DebugFlag(),
      "app_ver",     report::AppVersion()};
  // The operation's name on the server is spelled so.
  report::SendWithCallbacks(Url::CycleHistory("InsertGameCycleAddDiamondPiace"), std::move(param),
                            std::move(success), std::move(failure), "InsertGameCycle");
}

void DiamondUseHistory::InsertDiamondUse(const std::string& type_name, int type_id, int use_num, int rest_num,
                                         int sub_int, const std::string& sub_string, SuccessCallback success,
                                         FailureCallback failure) {
  Param param = std::vector<Value>{
      "generate_id", report::UserId(), "type_name", type_name, "type_id",    type_id,
      "use_num",     use_num,          "rest_num",  rest_num,  "sub_int",    sub_int,
      "sub_string",  sub_string,       "debug",     report::DebugFlag(), "app_ver", report::AppVersion()};
  report::SendWithCallbacks(Url::DiamondUseHistory("InsertDiamondUse"), std::move(param), std::move(success),
                            std::move(failure), "InsertDiamondUse");
}

void FeedBack::Send(const std::string& generate_id, int type, const std::string& comment,
                    const std::string& app_ver) {
  // One handler for every comment, made on the first one.
  static const Json2::TypedResult<Json2::JsonBase> handler = [](std::optional<Json2::JsonBase> reply) {
    if (!reply) engine::LogError("Send : 通信失敗");
  };
  Param param = std::vector<Value>{"generate_id", generate_id, "type", type, "comment", comment, "app_ver", app_ver};
  auto controller = std::make_shared<Json2::JsonController>(Url::FeedBack("Send"), std::move(param));
  controller->Start<Json2::JsonBase>(handler, 0);
}

void History::InsertError(int spot, const std::string& userId, const std::string& error,
                          std::function<void(std::optional<Json2::JsonBase>)> result) {
  Param param = std::vector<Value>{"spot", spot, "userId", userId, "error", error};
  auto controller = std::make_shared<Json2::JsonController>(Url::History("InsertError"), std::move(param));
  controller->Start<Json2::JsonBase>(std::move(result), 0);
}

}  // namespace Ovrix
