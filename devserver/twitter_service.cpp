// "TwitterAndroid": the social-posting proxy. This server has no way out to the social
// network, so it hands out stand-in tokens, checks them like real ones, and keeps posted
// statuses in its own table instead of posting them. It also stands in for the social
// network's media upload, which the client signs with OAuth 1.0a: every signature is
// rebuilt here from the raw request and a bad one is refused.
#include <algorithm>
#include <optional>

#include "devserver/api.h"
#include "devserver/crypto.h"
#include "devserver/oauth.h"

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

Reply LoadAccessToken(Context& ctx, const std::string& serverKey) {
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
  // The media upload must recompute signatures keyed with this secret, so it is derived
  // from the token rather than drawn and kept.
  std::string secret = AccessTokenSecretFor(serverKey, token);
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

Reply Unauthorized(const std::string& why) {
  Reply r;
  r.eof = false;
  r.status = 401;
  r.error = "Could not authenticate you: " + why;
  return r;
}

Reply MediaUpload(Context& ctx, const std::string& serverKey) {
  static const RequestMeta kNoMeta;
  const RequestMeta& meta = ctx.meta != nullptr ? *ctx.meta : kNoMeta;
  auto oauth = ParseOAuthHeader(meta.authorization);
  if (!oauth) return Unauthorized("no OAuth Authorization header");

  std::vector<Field> signedParams;
  std::string signature, consumerKey, token, method, version, nonce, timestamp;
  for (const Field& f : *oauth) {
    if (f.name == "realm") continue;
    if (f.name == "oauth_signature") {
      signature = f.value;
      continue;
    }
    if (f.name == "oauth_consumer_key") consumerKey = f.value;
    if (f.name == "oauth_token") token = f.value;
    if (f.name == "oauth_signature_method") method = f.value;
    if (f.name == "oauth_version") version = f.value;
    if (f.name == "oauth_nonce") nonce = f.value;
    if (f.name == "oauth_timestamp") timestamp = f.value;
    signedParams.push_back(f);
  }
  if (signature.empty() || token.empty() || nonce.empty() || timestamp.empty()) {
    return Unauthorized("a required OAuth parameter is missing");
  }
  if (method != "HMAC-SHA1" || (!version.empty() && version != "1.0")) {
    return Unauthorized("unsupported signature method");
  }
  if (ctx.config.twitterConsumerKey.empty() || !SameText(consumerKey, ctx.config.twitterConsumerKey)) {
    return Unauthorized("unknown consumer key");
  }
  auto st = ctx.db.Prepare("SELECT secret_hash FROM twitter_tokens WHERE kind = 'access' AND token_hash = ?");
  st->Bind(1, Sha256Hex(token));
  if (!st->Step()) return Unauthorized("unknown access token");
  const std::string tokenSecret = AccessTokenSecretFor(serverKey, token);

  for (const Field& f : ctx.form.Fields()) signedParams.push_back(f);
  std::string host = meta.host;
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string url = "http://" + host + meta.path;
  const std::string base = OAuthBaseString(meta.method, url, signedParams);
  const std::string key = OAuthEncode(ctx.config.twitterConsumerSecret) + "&" + OAuthEncode(tokenSecret);
  if (!SameText(OAuthHmacSha1(key, base), signature)) return Unauthorized("the signature does not match");

  // A nonce goes with one request only; a second request with it is a replay.
  auto used = ctx.db.Prepare(
      "INSERT OR IGNORE INTO twitter_nonces (token_hash, nonce, timestamp, insert_datetime) VALUES (?, ?, ?, ?)");
  used->Bind(1, Sha256Hex(token)).Bind(2, nonce).Bind(3, timestamp).Bind(4, ctx.NowText());
  used->Run();
  if (ctx.db.Changes() == 0) return Unauthorized("the nonce was used before");

  if (ctx.form.All("media_data").size() != 1) throw BadRequest("media_data must be posted once");
  const std::string& media = ctx.form.Text("media_data");
  // Base64 of the picture: four characters for every three bytes, padding aside.
  size_t padding = media.size() >= 2 ? static_cast<size_t>(std::count(media.end() - 2, media.end(), '=')) : 0;
  if (media.empty() || media.size() % 4 != 0 ||
      !std::all_of(media.begin(), media.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '/' || c == '=';
      })) {
    throw BadRequest("media_data is not Base64");
  }
  const int64_t size = static_cast<int64_t>(media.size() / 4 * 3 - padding);
  const std::string mediaId = std::to_string(std::stoull(RandomHex(7), nullptr, 16));
  auto ins = ctx.db.Prepare(
      "INSERT INTO twitter_media (media_id, token_hash, size, insert_datetime) VALUES (?, ?, ?, ?)");
  ins->Bind(1, mediaId).Bind(2, Sha256Hex(token)).Bind(3, size).Bind(4, ctx.NowText());
  ins->Run();

  Reply r;
  r.error = std::string(kNoNetwork) + ": the picture was kept here";
  r.members["media_id"] = std::stoll(mediaId);
  r.members["media_id_string"] = mediaId;
  r.members["size"] = size;
  r.members["expires_after_secs"] = 86400;
  r.members["image"] = Json{{"image_type", "image/jpeg"}, {"w", 0}, {"h", 0}};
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
  db.Exec(
      "CREATE TABLE IF NOT EXISTS twitter_nonces (token_hash TEXT NOT NULL, nonce TEXT NOT NULL, "
      "timestamp TEXT NOT NULL, insert_datetime TEXT NOT NULL, UNIQUE (token_hash, nonce, timestamp))");
  db.Exec(
      "CREATE TABLE IF NOT EXISTS twitter_media (id INTEGER PRIMARY KEY AUTOINCREMENT, media_id TEXT NOT NULL, "
      "token_hash TEXT NOT NULL, size INTEGER NOT NULL, insert_datetime TEXT NOT NULL)");
  const std::string serverKey = LoadOrMakeServerKey(db);
  table["TwitterAndroid/LoadAuthorizeUri"] = LoadAuthorizeUri;
  table["TwitterAndroid/LoadAccessToken"] = [serverKey](Context& ctx) { return LoadAccessToken(ctx, serverKey); };
  table["1.1/media/upload.json"] = [serverKey](Context& ctx) { return MediaUpload(ctx, serverKey); };
  table["TwitterAndroid/StatusUpdate"] = StatusUpdate;
}

}  // namespace devserver
