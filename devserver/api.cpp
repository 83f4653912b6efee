#include "devserver/api.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "devserver/masking.h"
#include "engine/core/log.h"

namespace devserver {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool IsName(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

std::string DumpJson(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string DayStartText(engine::TimePoint t) {
  engine::LocalDateTime d = engine::DateText::ToLocal(t);
  d.hour = d.minute = d.second = 0;
  return engine::DateText::Format(d);
}

std::string WeekStartText(engine::TimePoint t) {
  engine::LocalDateTime d = engine::DateText::ToLocal(t);
  int back = (engine::DateText::DayOfWeek(d) + 6) % 7;  // days since Monday
  // mktime normalises a day of month below 1 into the previous month.
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day - back;
  tm.tm_hour = 12;  // noon keeps a daylight-saving shift from changing the date
  tm.tm_isdst = -1;
  std::time_t tt = std::mktime(&tm);
  std::tm out{};
  localtime_r(&tt, &out);
  return engine::DateText::Format(
      engine::LocalDateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, 0, 0, 0});
}

Api::Api(Database& db, ServerConfig config, std::function<engine::TimePoint()> now)
    : db_(db), config_(std::move(config)), now_(std::move(now)) {
  if (!now_) now_ = [] { return engine::Clock::Now(); };
  std::lock_guard lock(db_.Mutex());
  AddUserServices(handlers_, db_);
  AddHistoryServices(handlers_, db_);
  AddSettingsServices(handlers_, db_);
  AddRankingServices(handlers_, db_);
  AddPresentServices(handlers_, db_);
  AddAccountServices(handlers_, db_);
  AddTakeoverServices(handlers_, db_);
  AddTwitterServices(handlers_, db_);
}

Response Api::Finish(int status, bool eof, const std::string& error, const Json& members) {
  Json body;
  body["eof"] = eof;
  body["error"] = error;
  body["serverDateTime"] = engine::DateText::Format(now_());
  for (auto it = members.begin(); it != members.end(); ++it) body[it.key()] = it.value();
  Response r{status, DumpJson(body)};
  std::string line = "devserver: -> " + std::to_string(status) + " " + CutForLog(DumpJson(MaskJson(body)));
  if (status >= 500) {
    engine::LogError(line);
  } else {
    engine::LogInfo(line);
  }
  return r;
}

Response Api::Refuse(int status, std::string_view method, std::string_view path, std::string_view error) {
  engine::LogWarning(CutForLog("devserver: " + std::string(method) + " " + std::string(path) + " refused: " +
                               std::string(error)));
  return Finish(status, false, std::string(error), Json::object());
}

Response Api::Handle(std::string_view method, std::string_view path, std::string_view query,
                     std::string_view contentType, std::string_view body, const RequestMeta& meta) {
  // The path is logged before it is judged, so keep it printable.
  std::string shownPath = IsValidUtf8(path) ? std::string(path) : std::string("(not UTF-8)");
  if (method != "POST" && method != "GET") {
    return Refuse(405, method, shownPath, "only POST and GET are answered");
  }
  // "/Service/Operation", both plain names.
  std::string key;
  if (path.rfind(kSocialApiPrefix, 0) == 0) {
    // The social network's own API, which this server stands in for.
    key = std::string(path.substr(1));
  } else if (path.size() > 1 && path[0] == '/') {
    std::string_view rest = path.substr(1);
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos && IsName(rest.substr(0, slash)) && IsName(rest.substr(slash + 1))) {
      key = std::string(rest);
    }
  }
  auto it = key.empty() ? handlers_.end() : handlers_.find(key);
  if (it == handlers_.end()) {
    return Refuse(404, method, shownPath, "unknown operation");
  }

  Form form;
  try {
    if (method == "GET") {
      form = Form(ParseUrlEncoded(query));
    } else {
      std::string type = Lower(contentType);
      if (!body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0) {
        throw BadRequest("expected an application/x-www-form-urlencoded form");
      }
      form = Form(ParseUrlEncoded(body));
    }
  } catch (const BadRequest& e) {
    return Refuse(400, method, shownPath, e.what());
  }
  engine::LogInfo("devserver: " + std::string(method) + " " + shownPath + " " + DescribeFields(form.Fields()));

  std::lock_guard lock(db_.Mutex());
  try {
    RequestMeta shown = meta;
    shown.method = std::string(method);
    shown.path = std::string(path);
    Context ctx{form, db_, config_, now_(), &shown};
    Reply reply = it->second(ctx);
    return Finish(reply.status, reply.eof, reply.error, reply.members);
  } catch (const BadRequest& e) {
    return Finish(400, false, e.what(), Json::object());
  } catch (const std::exception& e) {
    // The reason stays in our log; the client learns only that it failed.
    engine::LogError("devserver: " + key + " failed: " + e.what());
    return Finish(500, false, "internal server error", Json::object());
  }
}

}  // namespace devserver
