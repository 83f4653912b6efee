// "Ranking": the cycle mode's weekly best scores. A week starts on Monday 00:00 local time;
// each user has one entry per week holding the best score posted in it.
#include "devserver/api.h"

namespace devserver {
namespace {

std::string DatePart(const std::string& dateTime) {
  return dateTime.size() >= 10 ? dateTime.substr(0, 10) + " 00:00:00" : dateTime;
}

// This week's list, best first; an equal score ranks the one who reached it first higher.
// Other players' user ids are not handed out: the id is all a client needs to act as that user.
Json WeekList(Context& ctx, std::string_view asker, int* askerRank) {
  auto st = ctx.db.Prepare(
      "SELECT id, generate_id, user_name, score, insert_datetime, update_datetime FROM ranking "
      "WHERE week_start = ? ORDER BY score DESC, score_datetime ASC, id ASC LIMIT ?");
  st->Bind(1, WeekStartText(ctx.now)).Bind(2, static_cast<int64_t>(ctx.config.rankingListMax));
  Json list = Json::array();
  int rank = 0;
  while (st->Step()) {
    ++rank;
    std::string id = st->Text(1);
    bool own = !asker.empty() && id == asker;
    if (own && askerRank != nullptr) *askerRank = rank;
    Json e;
    e["id"] = st->Int(0);
    e["generate_id"] = own ? id : "";
    e["user_name"] = st->Text(2);
    e["score"] = st->Int(3);
    e["insert_date"] = DatePart(st->Text(4));
    e["insert_datetime"] = st->Text(4);
    e["update_date"] = DatePart(st->Text(5));
    e["update_datetime"] = st->Text(5);
    list.push_back(std::move(e));
  }
  return list;
}

Reply ListReply(Context& ctx, std::string_view asker) {
  int rank = 0;
  Reply r;
  r.members["rankingList"] = WeekList(ctx, asker, &rank);
  r.members["result"] = rank;
  return r;
}

Reply Insert(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generate_id");
  const std::string& userName = ctx.form.Text("user_name");
  int score = ctx.form.Int("score");
  std::string now = ctx.NowText();
  std::string week = WeekStartText(ctx.now);
  Transaction tx(ctx.db);
  auto find = ctx.db.Prepare("SELECT id, score FROM ranking WHERE week_start = ? AND generate_id = ?");
  find->Bind(1, week).Bind(2, generateId);
  if (find->Step()) {
    int64_t id = find->Int(0);
    bool better = score > find->Int(1);
    auto up = ctx.db.Prepare(
        better ? "UPDATE ranking SET user_name = ?, update_datetime = ?, score = ?, score_datetime = ? WHERE id = ?"
               : "UPDATE ranking SET user_name = ?, update_datetime = ? WHERE id = ?");
    up->Bind(1, userName).Bind(2, now);
    if (better) {
      up->Bind(3, static_cast<int64_t>(score)).Bind(4, now).Bind(5, id);
    } else {
      up->Bind(3, id);
    }
    up->Run();
  } else {
    auto ins = ctx.db.Prepare(
        "INSERT INTO ranking (week_start, generate_id, user_name, score, score_datetime, insert_datetime, "
        "update_datetime) VALUES (?, ?, ?, ?, ?, ?, ?)");
    ins->Bind(1, week).Bind(2, generateId).Bind(3, userName).Bind(4, static_cast<int64_t>(score));
    ins->Bind(5, now).Bind(6, now).Bind(7, now);
    ins->Run();
  }
  tx.Commit();
  return ListReply(ctx, generateId);
}

Reply Rename(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generate_id");
  const std::string& userName = ctx.form.Text("userName");
  // The nickname belongs to the player, so every week's entry follows it.
  auto st = ctx.db.Prepare("UPDATE ranking SET user_name = ?, update_datetime = ? WHERE generate_id = ?");
  st->Bind(1, userName).Bind(2, ctx.NowText()).Bind(3, generateId);
  st->Run();
  bool changed = ctx.db.Changes() > 0;
  Reply r = ListReply(ctx, generateId);
  if (!changed) {
    r.eof = false;
    r.error = "no ranking entry for this generate_id";
  }
  return r;
}

}  // namespace

void AddRankingServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS ranking (id INTEGER PRIMARY KEY AUTOINCREMENT, week_start TEXT NOT NULL, "
      "generate_id TEXT NOT NULL, user_name TEXT NOT NULL, score INTEGER NOT NULL, "
      "score_datetime TEXT NOT NULL, insert_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, "
      "UNIQUE (week_start, generate_id))");
  table["Ranking/GetRankingList"] = [](Context& ctx) { return ListReply(ctx, ""); };
  table["Ranking/InsertRankingList"] = Insert;
  table["Ranking/UpDateRankingNameList"] = Rename;
}

}  // namespace devserver
