#pragma once
// The server's operations without the network: one call per request, from method, path
// and body to the status and JSON text of the answer. The HTTP layer (server.h) is a thin
// shell around this, and tests can drive it directly.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "devserver/config.h"
#include "devserver/database.h"
#include "devserver/form.h"
#include "engine/core/clock.h"

namespace devserver {

using Json = nlohmann::ordered_json;

// What the HTTP layer knows of a request beyond its form: the signed media upload needs
// the "Authorization" header and the address the client called.
struct RequestMeta {
  std::string method;
  std::string host;  // the Host header, port included
  std::string path;
  std::string authorization;
};

struct Context {
  const Form& form;
  Database& db;
  const ServerConfig& config;
  engine::TimePoint now;
  const RequestMeta* meta = nullptr;

  std::string NowText() const { return engine::DateText::Format(now); }
};

// What an operation answers; the base members eof, error and serverDateTime are added
// in front of `members` by the dispatcher.
struct Reply {
  bool eof = true;
  std::string error;
  Json members = Json::object();
  int status = 200;
};

using Handler = std::function<Reply(Context&)>;

// Paths under this prefix are the social network's API ("/1.1/media/upload.json").
inline constexpr std::string_view kSocialApiPrefix = "/1.1/";
using HandlerTable = std::map<std::string, Handler, std::less<>>;

struct Response {
  int status = 200;
  std::string body;
};

class Api final {
 public:
  // Makes the schema; throws std::runtime_error when the database refuses it.
  Api(Database& db, ServerConfig config, std::function<engine::TimePoint()> now);

  Response Handle(std::string_view method, std::string_view path, std::string_view query,
                  std::string_view contentType, std::string_view body, const RequestMeta& meta = {});
  // The answer to a request refused before it reached an operation (e.g. too large).
  Response Refuse(int status, std::string_view method, std::string_view path, std::string_view error);

  const ServerConfig& Config() const { return config_; }

 private:
  Response Finish(int status, bool eof, const std::string& error, const Json& members);

  Database& db_;
  ServerConfig config_;
  std::function<engine::TimePoint()> now_;
  HandlerTable handlers_;
};

// Date helpers shared by the operations, all in the one local text form.
std::string DayStartText(engine::TimePoint t);   // that day, 00:00:00
std::string WeekStartText(engine::TimePoint t);  // the Monday 00:00:00 on or before t
// The JSON text with invalid UTF-8 replaced rather than thrown on.
std::string DumpJson(const Json& value);

// Each service adds its operations ("Service/Operation") and makes its tables.
void AddUserServices(HandlerTable& table, Database& db);
void AddHistoryServices(HandlerTable& table, Database& db);
void AddSettingsServices(HandlerTable& table, Database& db);
void AddRankingServices(HandlerTable& table, Database& db);
void AddPresentServices(HandlerTable& table, Database& db);
void AddAccountServices(HandlerTable& table, Database& db);
void AddTakeoverServices(HandlerTable& table, Database& db);
void AddTwitterServices(HandlerTable& table, Database& db);

// The users table's row number for a user id, 0 when the id is not registered.
int64_t UserRowId(Database& db, std::string_view generateId);

}  // namespace devserver
