// "User" (registration and login) and "UserData" (progress reports, login bonus).
#include <optional>

#include "devserver/crypto.h"
#include "devserver/reports.h"

namespace devserver {
namespace {

std::string DatePart(const std::string& dateTime) {
  // "yyyy/MM/dd HH:mm:ss" -> that day at 00:00:00, the form the client reads for dates.
  return dateTime.size() >= 10 ? dateTime.substr(0, 10) + " 00:00:00" : dateTime;
}

std::optional<Json> LoadUser(Database& db, std::string_view generateId) {
  auto st = db.Prepare(
      "SELECT id, generate_id, public_id, language, name, referrer_type, insert_datetime, "
      "update_datetime, app_ver, model FROM users WHERE generate_id = ?");
  st->Bind(1, generateId);
  if (!st->Step()) return std::nullopt;
  Json u;
  u["id"] = st->Int(0);
  u["generateId"] = st->Text(1);
  u["publicId"] = st->Text(2);
  u["language"] = st->Text(3);
  u["name"] = st->Text(4);
  u["referrerType"] = st->Text(5);
  u["insertDateTime"] = st->Text(6);
  u["insertDate"] = DatePart(st->Text(6));
  u["updateDateTime"] = st->Text(7);
  u["updateDate"] = DatePart(st->Text(7));
  u["appVer"] = st->Text(8);
  u["model"] = st->Text(9);
  return u;
}

Reply Register(Context& ctx) {
  const std::string& language = ctx.form.Text("language");
  const std::string& appVer = ctx.form.Text("appVer");
  const std::string& model = ctx.form.Text("model");
  std::string generateId = RandomHex(16);
  std::string publicId = RandomHex(6);
  std::string now = ctx.NowText();
  auto st = ctx.db.Prepare(
      "INSERT INTO users (generate_id, public_id, language, app_ver, model, insert_datetime, "
      "update_datetime) VALUES (?, ?, ?, ?, ?, ?, ?)");
  st->Bind(1, generateId).Bind(2, publicId).Bind(3, language).Bind(4, appVer).Bind(5, model);
  st->Bind(6, now).Bind(7, now);
  st->Run();
  Reply r;
  r.members["user"] = *LoadUser(ctx.db, generateId);
  return r;
}

Reply Login(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  const std::string& appVer = ctx.form.Text("appVer");
  const std::string& model = ctx.form.Text("model");
  auto st = ctx.db.Prepare("UPDATE users SET app_ver = ?, model = ?, update_datetime = ? WHERE generate_id = ?");
  st->Bind(1, appVer).Bind(2, model).Bind(3, ctx.NowText()).Bind(4, generateId);
  st->Run();
  Reply r;
  auto user = LoadUser(ctx.db, generateId);
  if (!user) {
    r.eof = false;
    r.error = "unknown generateId";
    r.members["user"] = nullptr;
    return r;
  }
  r.members["user"] = *user;
  return r;
}

// Fields of the four progress reports, in posting order.
const std::vector<Column>& ProgressColumns() {
  static const std::vector<Column> kColumns = {
      {"generate_id", "generate_id", Kind::Text}, {"name", "name", Kind::Text},
      {"diamond", "diamond", Kind::Int},          {"ticket", "ticket", Kind::Int},
      {"item1", "item1", Kind::Int},              {"item2", "item2", Kind::Int},
      {"item3", "item3", Kind::Int},              {"cycle_count", "cycle_count", Kind::Int},
      {"totle_star", "totle_star", Kind::Int},    {"progress", "progress", Kind::Int},
      {"star_rate", "star_rate", Kind::Text},     {"world_star", "world_star", Kind::Text},
  };
  return kColumns;
}

std::vector<Column> ColumnsFor(std::string_view operation) {
  if (operation == "LoginGetSend") {
    return {{"generate_id", "generate_id", Kind::Text}, {"diamond", "diamond", Kind::Int}};
  }
  std::vector<Column> c = ProgressColumns();
  if (operation == "SendAddLogin" || operation == "SendAddOutProgress") {
    c.push_back({"total_login_count", "total_login_count", Kind::Int});
  }
  if (operation == "SendAddOutProgress") c.push_back({"out_progress", "out_progress", Kind::Int});
  return c;
}

// The answer's user record; for a refused login bonus the same record without its id,
// which is how the client tells "not today" from "granted".
Reply UserDataReply(Context& ctx, const std::string& generateId, bool withId) {
  Reply r;
  auto user = LoadUser(ctx.db, generateId);
  if (!user) {
    r.eof = false;
    r.error = "unknown generate_id: the report was stored, but no user is registered under it";
    Json empty;
    empty["id"] = 0;
    empty["generateId"] = "";
    r.members["user"] = empty;
    return r;
  }
  if (!withId) (*user)["generateId"] = "";
  r.members["user"] = *user;
  return r;
}

Handler UserDataHandler(std::string operation) {
  return [operation](Context& ctx) {
    std::vector<Column> columns = ColumnsFor(operation);
    const std::string& generateId = ctx.form.Text("generate_id");
    // Validate every field before anything is written.
    for (const Column& c : columns) {
      if (c.kind == Kind::Int) {
        (void)ctx.form.Int(c.field);
      } else {
        (void)ctx.form.Text(c.field);
      }
    }
    Transaction tx(ctx.db);
    bool registered = UserRowId(ctx.db, generateId) != 0;
    bool bonus = false;
    if (registered && operation == "SendAddLogin") {
      // One login bonus per user and local day.
      auto st = ctx.db.Prepare(
          "UPDATE users SET login_bonus_date = ? WHERE generate_id = ? AND login_bonus_date <> ?");
      std::string today = DayStartText(ctx.now);
      st->Bind(1, today).Bind(2, generateId).Bind(3, today);
      st->Run();
      bonus = ctx.db.Changes() > 0;
    }
    if (registered && operation != "LoginGetSend") {
      auto st = ctx.db.Prepare("UPDATE users SET name = ?, update_datetime = ? WHERE generate_id = ?");
      st->Bind(1, ctx.form.Text("name")).Bind(2, ctx.NowText()).Bind(3, generateId);
      st->Run();
    }
    InsertReport(ctx, "user_data_reports", columns,
                 {{"operation", operation}, {"login_bonus", static_cast<int64_t>(bonus ? 1 : 0)}});
    tx.Commit();
    Reply r = UserDataReply(ctx, generateId, operation != "SendAddLogin" || bonus);
    if (registered && operation == "SendAddLogin" && !bonus) r.error = "login bonus already received today";
    return r;
  };
}

}  // namespace

int64_t UserRowId(Database& db, std::string_view generateId) {
  if (generateId.empty()) return 0;
  auto st = db.Prepare("SELECT id FROM users WHERE generate_id = ?");
  st->Bind(1, generateId);
  return st->Step() ? st->Int(0) : 0;
}

void AddUserServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "generate_id TEXT NOT NULL UNIQUE, public_id TEXT NOT NULL UNIQUE, language TEXT NOT NULL, "
      "name TEXT NOT NULL DEFAULT '', referrer_type TEXT NOT NULL DEFAULT '', app_ver TEXT NOT NULL, "
      "model TEXT NOT NULL, insert_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL, "
      "login_bonus_date TEXT NOT NULL DEFAULT '')");
  db.Exec(
      "CREATE TABLE IF NOT EXISTS user_data_reports (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "operation TEXT NOT NULL, generate_id TEXT NOT NULL, name TEXT, diamond INTEGER, ticket INTEGER, "
      "item1 INTEGER, item2 INTEGER, item3 INTEGER, cycle_count INTEGER, totle_star INTEGER, "
      "progress INTEGER, star_rate TEXT, world_star TEXT, total_login_count INTEGER, "
      "out_progress INTEGER, login_bonus INTEGER NOT NULL DEFAULT 0, insert_datetime TEXT NOT NULL)");
  table["User/Register"] = Register;
  table["User/Login"] = Login;
  for (const char* op : {"Send", "SendAddLogin", "SendAddOutProgress", "LoginGetSend"}) {
    table[std::string("UserData/") + op] = UserDataHandler(op);
  }
}

}  // namespace devserver
