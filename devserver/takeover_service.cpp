// "Takeover": the save transfer. A record holds a snapshot under a transfer ID (its name)
// and a password. The record key handed to the device is random; the server keeps only
// its digest and a salted PBKDF2 hash of the password, and answers neither back.
#include <optional>

#include "devserver/api.h"
#include "devserver/crypto.h"

namespace devserver {
namespace {

constexpr const char* kDbName = "purrvale";

struct Record {
  int64_t id = 0;
  std::string generateId;
  std::string name;
  PasswordHash password;
  std::string data;
  std::string insertDateTime;
  std::string updateDateTime;
};

std::string DatePart(const std::string& dateTime) {
  return dateTime.size() >= 10 ? dateTime.substr(0, 10) + " 00:00:00" : dateTime;
}

constexpr const char* kSelect =
    "SELECT id, generate_id, name, password_salt, password_hash, iterations, data, insert_datetime, "
    "update_datetime FROM takeovers ";

std::optional<Record> Read(Statement& st) {
  if (!st.Step()) return std::nullopt;
  return Record{st.Int(0),
                st.Text(1),
                st.Text(2),
                PasswordHash{st.Blob(3), st.Blob(4), static_cast<int>(st.Int(5))},
                st.Text(6),
                st.Text(7),
                st.Text(8)};
}

std::optional<Record> ByUid(Database& db, std::string_view uid) {
  if (uid.empty()) return std::nullopt;
  auto st = db.Prepare(std::string(kSelect) + "WHERE uid_hash = ?");
  st->Bind(1, Sha256Hex(uid));
  return Read(*st);
}

std::optional<Record> ByName(Database& db, std::string_view name) {
  auto st = db.Prepare(std::string(kSelect) + "WHERE name = ?");
  st->Bind(1, name);
  return Read(*st);
}

// The password member stays out on purpose: the client never needs it back.
Json Dto(Database& db, const Record& r, const std::string& uid) {
  Json d;
  d["id"] = r.id;
  d["uid"] = uid;
  d["user_id"] = UserRowId(db, r.generateId);
  d["db_name"] = kDbName;
  d["name"] = r.name;
  d["data"] = r.data;
  d["updateDate"] = DatePart(r.updateDateTime);
  d["updateDateTime"] = r.updateDateTime;
  d["insertDate"] = DatePart(r.insertDateTime);
  d["insertDateTime"] = r.insertDateTime;
  return d;
}

struct Outcome {
  bool eof = false;
  std::string error;
  Json takeover = nullptr;
  bool exists = false;
  bool isUid = false;
  bool isPassword = false;
};

Reply Answer(const Outcome& o) {
  Reply r;
  r.eof = o.eof;
  r.error = o.error;
  r.members["takeover"] = o.takeover;
  r.members["exists"] = o.exists;
  r.members["isUid"] = o.isUid;
  r.members["isPassword"] = o.isPassword;
  return r;
}

Reply Refused(std::string error, bool isUid, bool exists = false, bool isPassword = false) {
  Outcome o;
  o.error = std::move(error);
  o.isUid = isUid;
  o.exists = exists;
  o.isPassword = isPassword;
  return Answer(o);
}

// A snapshot that another device cannot read would only be found out after its save was wiped.
void RequireSnapshot(const std::string& data) {
  Json parsed = Json::parse(data, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) throw BadRequest("field \"data\" is not a JSON object");
}

Reply Found(Database& db, const Record& r, const std::string& uid) {
  Outcome o;
  o.eof = true;
  o.takeover = Dto(db, r, uid);
  o.exists = true;
  o.isUid = true;
  o.isPassword = true;
  return Answer(o);
}

Reply LoadFromUid(Context& ctx) {
  const std::string& uid = ctx.form.Text("uid");
  auto r = ByUid(ctx.db, uid);
  if (!r) return Refused("unknown uid", false);
  Reply reply = Found(ctx.db, *r, uid);
  reply.members["isPassword"] = false;  // no password was checked
  return reply;
}

Reply InsertData(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  const std::string& name = ctx.form.Text("name");
  const std::string& password = ctx.form.Text("password");
  const std::string& data = ctx.form.Text("data");
  RequireSnapshot(data);
  if (name.empty()) return Refused("name is empty", false);
  if (password.empty()) return Refused("password is empty", false);
  if (ByName(ctx.db, name)) return Refused("name is already taken", false, true);
  std::string uid = RandomHex(16);
  PasswordHash h = HashPassword(password, ctx.config.passwordHashIterations);
  std::string now = ctx.NowText();
  auto st = ctx.db.Prepare(
      "INSERT INTO takeovers (uid_hash, generate_id, name, password_salt, password_hash, iterations, data, "
      "insert_datetime, update_datetime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  st->Bind(1, Sha256Hex(uid)).Bind(2, generateId).Bind(3, name).BindBlob(4, h.salt).BindBlob(5, h.hash);
  st->Bind(6, static_cast<int64_t>(h.iterations)).Bind(7, data).Bind(8, now).Bind(9, now);
  st->Run();
  Reply reply = Found(ctx.db, *ByName(ctx.db, name), uid);
  reply.members["exists"] = false;  // the name was free
  return reply;
}

Reply LoadFromNameAndPassword(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  const std::string& name = ctx.form.Text("name");
  const std::string& password = ctx.form.Text("password");
  auto r = ByName(ctx.db, name);
  if (!r || !VerifyPassword(password, r->password)) {
    return Refused("name and password do not match", false, r.has_value());
  }
  // The save moves: the receiving device gets a new key, and the old one stops being known,
  // so the sending device is reset at its next check instead of playing on with a copy.
  std::string uid = RandomHex(16);
  auto st = ctx.db.Prepare("UPDATE takeovers SET uid_hash = ?, generate_id = ?, update_datetime = ? WHERE id = ?");
  st->Bind(1, Sha256Hex(uid)).Bind(2, generateId).Bind(3, ctx.NowText()).Bind(4, r->id);
  st->Run();
  return Found(ctx.db, *ByName(ctx.db, name), uid);
}

Reply CheckName(Context& ctx) {
  Outcome o;
  o.eof = true;
  o.exists = ByName(ctx.db, ctx.form.Text("name")).has_value();
  return Answer(o);
}

Reply CheckPassword(Context& ctx) {
  const std::string& uid = ctx.form.Text("uid");
  const std::string& password = ctx.form.Text("password");
  auto r = ByUid(ctx.db, uid);
  if (!r) return Refused("unknown uid", false);
  Outcome o;
  o.eof = true;
  o.exists = true;
  o.isUid = true;
  o.isPassword = VerifyPassword(password, r->password);
  return Answer(o);
}

Reply UpdateData(Context& ctx) {
  const std::string& uid = ctx.form.Text("uid");
  const std::string& name = ctx.form.Text("name");
  const std::string& data = ctx.form.Text("data");
  RequireSnapshot(data);
  auto r = ByUid(ctx.db, uid);
  if (!r) return Refused("unknown uid", false);
  if (r->name != name) return Refused("name does not belong to this uid", true, true);
  auto st = ctx.db.Prepare("UPDATE takeovers SET data = ?, update_datetime = ? WHERE id = ?");
  st->Bind(1, data).Bind(2, ctx.NowText()).Bind(3, r->id);
  st->Run();
  Reply reply = Found(ctx.db, *ByUid(ctx.db, uid), uid);
  reply.members["isPassword"] = false;
  return reply;
}

// The common guard of the two changes: a known key, its own name and its password.
std::optional<Reply> Authorise(Context& ctx, const char* nameField, std::optional<Record>& r) {
  const std::string& uid = ctx.form.Text("uid");
  const std::string& name = ctx.form.Text(nameField);
  const std::string& password = ctx.form.Text("password");
  r = ByUid(ctx.db, uid);
  if (!r) return Refused("unknown uid", false);
  if (r->name != name) return Refused("name does not belong to this uid", true, true);
  if (!VerifyPassword(password, r->password)) return Refused("password does not match", true, true);
  return std::nullopt;
}

Reply UpdateName(Context& ctx) {
  const std::string& newName = ctx.form.Text("newName");
  std::optional<Record> r;
  if (auto refused = Authorise(ctx, "name", r)) return *refused;
  if (newName.empty()) return Refused("newName is empty", true, false, true);
  if (newName != r->name && ByName(ctx.db, newName)) return Refused("newName is already taken", true, true, true);
  auto st = ctx.db.Prepare("UPDATE takeovers SET name = ?, update_datetime = ? WHERE id = ?");
  st->Bind(1, newName).Bind(2, ctx.NowText()).Bind(3, r->id);
  st->Run();
  return Found(ctx.db, *ByName(ctx.db, newName), ctx.form.Text("uid"));
}

Reply UpdatePassword(Context& ctx) {
  const std::string& newPassword = ctx.form.Text("newPassword");
  std::optional<Record> r;
  if (auto refused = Authorise(ctx, "Name", r)) return *refused;
  if (newPassword.empty()) return Refused("newPassword is empty", true, true, true);
  PasswordHash h = HashPassword(newPassword, ctx.config.passwordHashIterations);
  auto st = ctx.db.Prepare(
      "UPDATE takeovers SET password_salt = ?, password_hash = ?, iterations = ?, update_datetime = ? WHERE id = ?");
  st->BindBlob(1, h.salt).BindBlob(2, h.hash).Bind(3, static_cast<int64_t>(h.iterations));
  st->Bind(4, ctx.NowText()).Bind(5, r->id);
  st->Run();
  return Found(ctx.db, *ByName(ctx.db, r->name), ctx.form.Text("uid"));
}

}  // namespace

void AddTakeoverServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS takeovers (id INTEGER PRIMARY KEY AUTOINCREMENT, uid_hash TEXT NOT NULL UNIQUE, "
      "generate_id TEXT NOT NULL, name TEXT NOT NULL UNIQUE, password_salt BLOB NOT NULL, "
      "password_hash BLOB NOT NULL, iterations INTEGER NOT NULL, data TEXT NOT NULL, "
      "insert_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL)");
  table["Takeover/LoadFromUid"] = LoadFromUid;
  table["Takeover/InsertData"] = InsertData;
  table["Takeover/LoadFromNameAndPassword"] = LoadFromNameAndPassword;
  table["Takeover/CheckName"] = CheckName;
  table["Takeover/CheckPassword"] = CheckPassword;
  table["Takeover/UpdateData"] = UpdateData;
  table["Takeover/UpdateName"] = UpdateName;
  table["Takeover/UpdatePassword"] = UpdatePassword;
}

}  // namespace devserver
