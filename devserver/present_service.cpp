// "Present": presents come from the settings file; a user receives each one once.
#include <set>

#include "devserver/api.h"

namespace devserver {
namespace {

Json Dto(const PresentConfig& p) {
  Json d;
  d["id"] = p.id;
  d["itemId"] = p.itemId;
  d["count"] = p.count;
  d["title"] = p.title;
  d["description"] = p.description;
  d["start"] = p.start;
  d["end"] = p.end;
  return d;
}

bool InWindow(const PresentConfig& p, engine::TimePoint now) {
  auto start = engine::DateText::Parse(p.start);
  if (!start || now < *start) return false;
  if (p.end.empty()) return true;
  auto end = engine::DateText::Parse(p.end);
  return end && now <= *end;
}

std::set<int> Received(Database& db, const std::string& generateId) {
  std::set<int> ids;
  auto st = db.Prepare("SELECT present_id FROM present_receipts WHERE generate_id = ?");
  st->Bind(1, generateId);
  while (st->Step()) ids.insert(static_cast<int>(st->Int(0)));
  return ids;
}

Reply NoUser() {
  Reply r;
  r.eof = false;
  r.error = "generateId is empty";
  return r;
}

Reply List(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  Json list = Json::array();
  if (generateId.empty()) {
    Reply r = NoUser();
    r.members["presentList"] = list;
    return r;
  }
  std::set<int> received = Received(ctx.db, generateId);
  for (const PresentConfig& p : ctx.config.presents) {
    if (InWindow(p, ctx.now) && received.count(p.id) == 0) list.push_back(Dto(p));
  }
  Reply r;
  r.members["presentList"] = list;
  return r;
}

Reply History(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  Json list = Json::array();
  if (generateId.empty()) {
    Reply r = NoUser();
    r.members["presentList"] = list;
    return r;
  }
  auto st = ctx.db.Prepare(
      "SELECT present_id FROM present_receipts WHERE generate_id = ? ORDER BY insert_datetime DESC, id DESC");
  st->Bind(1, generateId);
  while (st->Step()) {
    int id = static_cast<int>(st->Int(0));
    for (const PresentConfig& p : ctx.config.presents) {
      if (p.id == id) list.push_back(Dto(p));
    }
  }
  Reply r;
  r.members["presentList"] = list;
  return r;
}

Reply Receive(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  std::vector<std::string> posted = ctx.form.All("presentId");
  if (posted.empty()) throw BadRequest("missing field \"presentId\"");
  std::vector<int> ids;
  for (const std::string& v : posted) {
    auto id = ParseInt32(v);
    if (!id) throw BadRequest("field \"presentId\" is not a 32-bit integer");
    ids.push_back(*id);
  }
  if (generateId.empty()) return NoUser();

  // All or nothing: a request naming one present that cannot be given gives none.
  std::set<int> received = Received(ctx.db, generateId);
  std::set<int> seen;
  for (int id : ids) {
    const PresentConfig* found = nullptr;
    for (const PresentConfig& p : ctx.config.presents) {
      if (p.id == id) found = &p;
    }
    Reply r;
    r.eof = false;
    if (found == nullptr || !InWindow(*found, ctx.now)) {
      r.error = "present " + std::to_string(id) + " is not offered";
      return r;
    }
    if (received.count(id) != 0 || !seen.insert(id).second) {
      r.error = "present " + std::to_string(id) + " was already received";
      return r;
    }
  }
  Transaction tx(ctx.db);
  for (int id : ids) {
    auto st = ctx.db.Prepare(
        "INSERT INTO present_receipts (generate_id, present_id, insert_datetime) VALUES (?, ?, ?)");
    st->Bind(1, generateId).Bind(2, static_cast<int64_t>(id)).Bind(3, ctx.NowText());
    st->Run();
  }
  tx.Commit();
  return Reply{};
}

}  // namespace

void AddPresentServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS present_receipts (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "generate_id TEXT NOT NULL, present_id INTEGER NOT NULL, insert_datetime TEXT NOT NULL, "
      "UNIQUE (generate_id, present_id))");
  table["Present/LoadPresentList"] = List;
  table["Present/LoadPresentHistoryList"] = History;
  table["Present/GetPresent"] = Receive;
}

}  // namespace devserver
