// Play histories, cycle games, diamond use, rewarded videos, feedback, error reports and
// the install referrer: each report becomes one stored row.
#include "devserver/reports.h"

namespace devserver {
namespace {

struct ReportSpec {
  const char* key;  // "Service/Operation"
  const char* table;
  std::vector<Column> columns;
};

const std::vector<ReportSpec>& Specs() {
  static const std::vector<ReportSpec> kSpecs = {
      {"GameHistory/InsertGameNormal",
       "game_normal_history",
       {{"generate_id", "generate_id", Kind::Text},
        {"version", "version", Kind::Int},
        {"level", "level", Kind::Int},
        {"result", "result", Kind::Int},
        {"score", "score", Kind::Int},
        {"star", "star", Kind::Int},
        {"play_count", "play_count", Kind::Int},
        {"play_count_max", "play_count_max", Kind::Int},
        {"play_time", "play_time", Kind::Int},
        {"continue_count", "continue_count", Kind::Int},
        {"plusball_count", "plusball_count", Kind::Int},
        {"item1", "item1", Kind::Int},
        {"item2", "item2", Kind::Int},
        {"item3", "item3", Kind::Int},
        {"debug", "debug", Kind::Int},
        {"sub_int", "sub_int", Kind::Int},
        {"sub_string", "sub_string", Kind::Text},
        {"app_ver", "app_ver", Kind::Text}}},
      {"GameHistory/InsertVideo",
       "video_history",
       {{"generate_id", "generate_id", Kind::Text},
        {"type_name", "type_name", Kind::Text},
        {"type_id", "type_id", Kind::Int},
        {"get_type", "get_type", Kind::Int},
        {"get_num", "get_num", Kind::Int},
        {"play_level", "play_level", Kind::Int},
        {"play_count", "play_count", Kind::Int},
        {"debug", "debug", Kind::Int},
        {"sub_int", "sub_int", Kind::Int},
        {"sub_string", "sub_string", Kind::Text},
        {"app_ver", "app_ver", Kind::Text}}},
      {"CycleHistory/InsertGameCycleAddDiamondPiace",
       "cycle_history",
       {{"generate_id", "generate_id", Kind::Text},
        {"score", "score", Kind::Int},
        {"play_count", "play_count", Kind::Int},
        {"continue_count", "continue_count", Kind::Int},
        {"item1_count", "item1_count", Kind::Int},
        {"item2_count", "item2_count", Kind::Int},
        {"item3_count", "item3_count", Kind::Int},
        {"item4_count", "item4_count", Kind::Int},
        {"item5_count", "item5_count", Kind::Int},
        {"item6_count", "item6_count", Kind::Int},
        {"item7_count", "item7_count", Kind::Int},
        {"debug", "debug", Kind::Int},
        {"app_ver", "app_ver", Kind::Text}}},
      {"DiamondUseHistory/InsertDiamondUse",
       "diamond_use_history",
       {{"generate_id", "generate_id", Kind::Text},
        {"type_name", "type_name", Kind::Text},
        {"type_id", "type_id", Kind::Int},
        {"use_num", "use_num", Kind::Int},
        {"rest_num", "rest_num", Kind::Int},
        {"sub_int", "sub_int", Kind::Int},
        {"sub_string", "sub_string", Kind::Text},
        {"debug", "debug", Kind::Int},
        {"app_ver", "app_ver", Kind::Text}}},
      {"FeedBack/Send",
       "feedback",
       {{"generate_id", "generate_id", Kind::Text},
        {"type", "type", Kind::Int},
        {"comment", "comment", Kind::Text},
        {"app_ver", "app_ver", Kind::Text}}},
      {"History/InsertError",
       "error_history",
       {{"spot", "spot", Kind::Int}, {"userId", "user_id", Kind::Text}, {"error", "error", Kind::Text}}},
      {"Referrer/RegisterUser",
       "referrer_history",
       {{"referrerType", "referrer_type", Kind::Text}, {"generateId", "generate_id", Kind::Text}}},
  };
  return kSpecs;
}

}  // namespace

void AddHistoryServices(HandlerTable& table, Database& db) {
  for (const ReportSpec& spec : Specs()) {
    db.Exec(ReportTableSql(spec.table, spec.columns));
    table[spec.key] = [&spec](Context& ctx) {
      Transaction tx(ctx.db);
      InsertReport(ctx, spec.table, spec.columns);
      if (std::string_view(spec.key) == "Referrer/RegisterUser") {
        // A registered user keeps how the app was installed on the user record too.
        auto st = ctx.db.Prepare("UPDATE users SET referrer_type = ?, update_datetime = ? WHERE generate_id = ?");
        st->Bind(1, ctx.form.Text("referrerType")).Bind(2, ctx.NowText()).Bind(3, ctx.form.Text("generateId"));
        st->Run();
      }
      tx.Commit();
      return Reply{};
    };
  }
}

}  // namespace devserver
