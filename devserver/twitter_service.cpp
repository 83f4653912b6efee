// "TwitterAndroid": the social-posting proxy. This server has no way out to the social
// network, so it hands out stand-in tokens, checks them like real ones, and keeps posted
// statuses in its own table instead of posting them.
#include <optional>

#include "devserver/api.h"
#include "devserver/crypto.h"

namespace devserver {
namespace {

constexpr const char* kNoNetwork = "local server: no outside network, nothing reaches the social network";

Json Credentials() {
  Json m;
  m["AuthorizeUri"] = "";
  m["request_token"] = "";
  m["access_token"] = "";
  m["access_token_secret"] = "";
  m["consumerKey"] = "";
  m["consumerSecret"] = "";
  return m;
}

Reply LoadAuthorizeUri(Context& ctx) {
  std::string token = RandomHex(16);
  auto st = ctx.db.Prepare(
      "INSERT INTO twitter_tokens (kind, token_hash, secret_hash, insert_datetime) VALUES ('request', ?, '', ?)");
  st->Bind(1, Sha256Hex(token)).Bind(2, ctx.NowText());
  st->Run();
  Reply r;
  r.error = std::string(kNoNetwork) + " (stand-in authorisation page)";
  r.members = Credentials();
  const std::string& base = ctx.config.twitterAuthorizeUri;
  r.members["AuthorizeUri"] = base.empty() ? base : base + (base.find('?') == std::string::npos ? "?" : "&") +
                                                        "oauth_token=" + token;
  r.members["request_token"] = token;
  return r;
}

Reply LoadAccessToken(Context& ctx) {
  const std::string& requestToken = ctx.form.Text("request_token");
  Transaction tx(ctx.db);
  // A request token is good for one exchange.
  auto del = ctx.db.Prepare("DELETE FROM twitter_tokens WHERE kind = 'request' AND token_hash = ?");
  del->Bind(1, Sha256Hex(requestToken));
  del->Run();
  Reply r;
  r.members = Credentials();
  if (requestToken.empty() || ctx.db.Changes() == 0) {
    r.eof = false;
    r.error = "unknown request_token";
    return r;
  }
  std::string token = RandomHex(16);
  std::string secret = RandomHex(20);
  auto ins = ctx.db.Prepare(
      "INSERT INTO twitter_tokens (kind, token_hash, secret_hash, insert_datetime) VALUES ('access', ?, ?, ?)");
  ins->Bind(1, Sha256Hex(token)).Bind(2, Sha256Hex(secret)).Bind(3, ctx.NowText());
  ins->Run();
  tx.Commit();
  r.error = std::string(kNoNetwork) + " (stand-in credentials)";
  r.members["request_token"] = requestToken;
  r.members["access_token"] = token;
  r.members["access_token_secret"] = secret;
  r.members["consumerKey"] = ctx.config.twitterConsumerKey;
  r.members["consumerSecret"] = ctx.config.twitterConsumerSecret;
  return r;
}

Reply StatusUpdate(Context& ctx) {
  const std::string& generateId = ctx.form.Text("generateId");
  const std::string& accessToken = ctx.form.Text("accessToken");
  const std::string& accessTokenSecret = ctx.form.Text("accessTokenSecret");
  Json parameters = ctx.form.All("parameters");
  auto st = ctx.db.Prepare(
      "SELECT secret_hash FROM twitter_tokens WHERE kind = 'access' AND token_hash = ?");
  st->Bind(1, Sha256Hex(accessToken));
  Reply r;
  r.eof = false;
  if (accessToken.empty() || !st->Step() || st->Text(0) != Sha256Hex(accessTokenSecret)) {
    r.error = "unknown access token";
    return r;
  }
  auto ins = ctx.db.Prepare("INSERT INTO twitter_statuses (generate_id, parameters, insert_datetime) VALUES (?, ?, ?)");
  ins->Bind(1, generateId).Bind(2, DumpJson(parameters)).Bind(3, ctx.NowText());
  ins->Run();
  // Not posted is not success, even though the status is kept.
  r.error = std::string(kNoNetwork) + ": the status was stored here and not posted";
  return r;
}

}  // namespace

void AddTwitterServices(HandlerTable& table, Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS twitter_tokens (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
      "token_hash TEXT NOT NULL UNIQUE, secret_hash TEXT NOT NULL, insert_datetime TEXT NOT NULL)");
  db.Exec(
      "CREATE TABLE IF NOT EXISTS twitter_statuses (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "generate_id TEXT NOT NULL, parameters TEXT NOT NULL, insert_datetime TEXT NOT NULL)");
  table["TwitterAndroid/LoadAuthorizeUri"] = LoadAuthorizeUri;
  table["TwitterAndroid/LoadAccessToken"] = LoadAccessToken;
  table["TwitterAndroid/StatusUpdate"] = StatusUpdate;
}

}  // namespace devserver
