// "Account": named accounts with a password, each belonging to a user id. Passwords are
// kept only as salted PBKDF2 hashes and never appear in an answer.
#include <algorithm>
#include <cctype>
#include <optional>

#include "devserver/api.h"
#include "devserver/crypto.h"

namespace devserver {
namespace {

struct AccountRow {
  int64_t id = 0;
  std::string generateId;
  std::string name;
  PasswordHash password;
};

// The client's own rule: ASCII letters and digits. An empty password guards nothing.
bool UsablePassword(std::string_view p) {
  return !p.empty() && std::all_of(p.begin(), p.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::optional<AccountRow> Find(Database& db, std::string_view name) {
  auto st = db.Prepare(
      "SELECT id, generate_id, name, password_salt, password_hash, iterations FROM accounts WHERE name = ?");
  st->Bind(1, name);
  if (!st->Step()) return std::nullopt;
  return AccountRow{st->Int(0), st->Text(1), st->Text(2),
                    PasswordHash{st->Blob(3), st->Blob(4), static_cast<int>(st->Int(5))}};
}

Json Dto(Database& db, const AccountRow& a) {
  Json d;
  d["id"] = a.id;
  d["userId"] = UserRowId(db, a.generateId);
  d["name"] = a.name;
  return d;
}

Reply Answer(bool eof, std::string error, const Json& account, bool login, bool exists) {
  Reply r;
  r.eof = eof;
  r.error = std::move(error);
  r.members["account"] = account;
  r.members["login"] = login;
  r.members["exists"] = exists;
  return r;
}

// Checks name and password; on success `row` holds the account.
std::optional<Reply> Authenticate(Context& ctx, std::optional<AccountRow>& row) {
  row = Find(ctx.db, ctx.form.Text("name"));
  const std::string& password = ctx.form.Text("password");
  if (!row) return Answer(false, "name and password do not match", nullptr, false, false);
  if (!VerifyPassword(password, row->password)) {
    return Answer(false, "name and password do not match", nullptr, false, true);
  }
  return std::nullopt;
}

void StorePassword(Context& ctx, int64_t id, std::string_view password) {
  PasswordHash h = HashPassword(password, ctx.config.passwordHashIterations);
  auto st = ctx.db.Prepare(
      "UPDATE accounts SET password_salt = ?, password_hash = ?, iterations = ?, update_datetime = ? WHERE id = ?");
  st->BindBlob(1, h.salt).BindBlob(2, h.hash).Bind(3, static_cast<int64_t>(h.iterations));
  st->Bind(4, ctx.NowText()).Bind(5, id);
  st->Run();
}

Reply SignUp(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  const std::string& name = ctx.form.Text("name");
  const std::string& password = ctx.form.Text("password");
  if (name.empty()) return Answer(false, "name is empty", nullptr, false, false);
  if (!UsablePassword(password)) {
    return Answer(false, "password must be ASCII letters and digits", nullptr, false, false);
  }
  if (Find(ctx.db, name)) return Answer(false, "name is already taken", nullptr, false, true);
  PasswordHash h = HashPassword(password, ctx.config.passwordHashIterations);
  auto st = ctx.db.Prepare(
      "INSERT INTO accounts (generate_id, name, password_salt, password_hash, iterations, insert_datetime, "
      "update_datetime) VALUES (?, ?, ?, ?, ?, ?, ?)");
  st->Bind(1, generateId).Bind(2, name).BindBlob(3, h.salt).BindBlob(4, h.hash);
  st->Bind(5, static_cast<int64_t>(h.iterations)).Bind(6, ctx.NowText()).Bind(7, ctx.NowText());
  st->Run();
  return Answer(true, "", Dto(ctx.db, *Find(ctx.db, name)), true, false);
}

Reply Login(Context& ctx) {
  (void)ctx.form.Text("generateId");
  std::optional<AccountRow> row;
  if (auto refused = Authenticate(ctx, row)) return *refused;
  return Answer(true, "", Dto(ctx.db, *row), true, true);
}

Reply GetAccount(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  auto row = Find(ctx.db, ctx.form.Text("name"));
  if (!row) return Answer(false, "no such account", nullptr, false, false);
  // Only the owner learns more than that the name is taken.
  if (row->generateId != generateId) return Answer(false, "account belongs to another user", nullptr, false, true);
  return Answer(true, "", Dto(ctx.db, *row), false, true);
}

Reply ChangeName(Context& ctx) {
  (void)ctx.form.Text("generateId");
  const std::string& newName = ctx.form.Text("newName");
  std::optional<AccountRow> row;
  if (auto refused = Authenticate(ctx, row)) return *refused;
  if (newName.empty()) return Answer(false, "newName is empty", Dto(ctx.db, *row), true, false);
  if (newName != row->name && Find(ctx.db, newName)) {
    return Answer(false, "newName is already taken", Dto(ctx.db, *row), true, true);
  }
  auto st = ctx.db.Prepare("UPDATE accounts SET name = ?, update_datetime = ? WHERE id = ?");
  st->Bind(1, newName).Bind(2, ctx.NowText()).Bind(3, row->id);
  st->Run();
  row->name = newName;
  return Answer(true, "", Dto(ctx.db, *row), true, false);
}

Reply ChangePassword(Context& ctx) {
  (void)ctx.form.Text("generateId");
  const std::string& newPassword = ctx.form.Text("newPassword");
  std::optional<AccountRow> row;
  if (auto refused = Authenticate(ctx, row)) return *refused;
  if (!UsablePassword(newPassword)) {
    return Answer(false, "newPassword must be ASCII letters and digits", Dto(ctx.db, *row), true, true);
  }
  StorePassword(ctx, row->id, newPassword);
  return Answer(true, "", Dto(ctx.db, *row), true, true);
}

}  // namespace

void AddAccountServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, generate_id TEXT NOT NULL, "
      "name TEXT NOT NULL UNIQUE, password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, "
      "iterations INTEGER NOT NULL, insert_datetime TEXT NOT NULL, update_datetime TEXT NOT NULL)");
  table["Account/SignUp"] = SignUp;
  table["Account/Login"] = Login;
  table["Account/GetAccount"] = GetAccount;
  table["Account/ChangeName"] = ChangeName;
  table["Account/ChangePassword"] = ChangePassword;
}

}  // namespace devserver
