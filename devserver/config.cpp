#include "devserver/config.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/clock.h"

namespace devserver {
namespace {

using nlohmann::ordered_json;

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int IntMember(const ordered_json& o, const char* name, int fallback, const std::string& where) {
  auto it = o.find(name);
  if (it == o.end()) return fallback;
  if (!it->is_number_integer()) throw ConfigError(where + ": \"" + name + "\" must be an integer");
  return it->get<int>();
}

bool BoolMember(const ordered_json& o, const char* name, bool fallback, const std::string& where) {
  auto it = o.find(name);
  if (it == o.end()) return fallback;
  if (!it->is_boolean()) throw ConfigError(where + ": \"" + name + "\" must be true or false");
  return it->get<bool>();
}

std::string TextMember(const ordered_json& o, const char* name, const std::string& where) {
  auto it = o.find(name);
  if (it == o.end()) return "";
  if (!it->is_string()) throw ConfigError(where + ": \"" + name + "\" must be a string");
  return it->get<std::string>();
}

// Window dates are compared with the clock, so they must be in the one date form.
std::string DateMember(const ordered_json& o, const char* name, const std::string& where) {
  std::string v = TextMember(o, name, where);
  if (!v.empty() && !engine::DateText::Parse(v)) {
    throw ConfigError(where + ": \"" + name + "\" must read yyyy/MM/dd HH:mm:ss");
  }
  return v;
}

const ordered_json& ArrayMember(const ordered_json& root, const char* name) {
  static const ordered_json kEmpty = ordered_json::array();
  auto it = root.find(name);
  if (it == root.end()) return kEmpty;
  if (!it->is_array()) throw ConfigError(std::string("\"") + name + "\" must be a list");
  return *it;
}

ordered_json GeneralRow(const ordered_json& r, const std::string& where) {
  if (!r.is_object()) throw ConfigError(where + " must be an object");
  ordered_json row;
  row["id"] = IntMember(r, "id", 0, where);
  row["active"] = BoolMember(r, "active", true, where);
  for (const char* n : {"int1", "int2", "int3", "int4", "int5"}) row[n] = IntMember(r, n, 0, where);
  for (const char* n : {"string1", "string2", "string3", "string4", "string5", "common"}) {
    row[n] = TextMember(r, n, where);
  }
  row["start"] = DateMember(r, "start", where);
  row["end"] = DateMember(r, "end", where);
  return row;
}

ordered_json IncentiveRow(const ordered_json& r, const std::string& where) {
  if (!r.is_object()) throw ConfigError(where + " must be an object");
  ordered_json row;
  row["id"] = IntMember(r, "id", 0, where);
  row["spot"] = IntMember(r, "spot", 0, where);
  row["active"] = BoolMember(r, "active", true, where);
  row["language"] = TextMember(r, "language", where);
  row["firstView"] = IntMember(r, "firstView", 0, where);
  row["last"] = BoolMember(r, "last", false, where);
  row["interval"] = IntMember(r, "interval", 0, where);
  row["incentiveType"] = IntMember(r, "incentiveType", 0, where);
  row["incentiveVolume"] = IntMember(r, "incentiveVolume", 0, where);
  for (const char* n : {"title", "message", "textOk", "textNg", "imageName", "url", "appVer"}) {
    row[n] = TextMember(r, n, where);
  }
  // An absent window bound means "open"; the client treats a missing member that way.
  for (const char* n : {"start", "end"}) {
    std::string v = DateMember(r, n, where);
    if (!v.empty()) row[n] = v;
  }
  return row;
}

}  // namespace

std::optional<ServerConfig> ServerConfig::Parse(std::string_view text, std::string* error) {
  try {
    ordered_json root = ordered_json::parse(text);
    if (!root.is_object()) throw ConfigError("the settings file must hold one object");
    ServerConfig c;
    const ordered_json& general = ArrayMember(root, "general");
    for (size_t i = 0; i < general.size(); ++i) {
      c.general.push_back(GeneralRow(general[i], "general[" + std::to_string(i) + "]"));
    }
    const ordered_json& incentives = ArrayMember(root, "incentives");
    for (size_t i = 0; i < incentives.size(); ++i) {
      c.incentives.push_back(IncentiveRow(incentives[i], "incentives[" + std::to_string(i) + "]"));
    }
    const ordered_json& presents = ArrayMember(root, "presents");
    for (size_t i = 0; i < presents.size(); ++i) {
      std::string where = "presents[" + std::to_string(i) + "]";
      const ordered_json& p = presents[i];
      if (!p.is_object()) throw ConfigError(where + " must be an object");
      PresentConfig pc;
      pc.id = IntMember(p, "id", 0, where);
      pc.itemId = IntMember(p, "itemId", 0, where);
      pc.count = IntMember(p, "count", 0, where);
      pc.title = TextMember(p, "title", where);
      pc.description = TextMember(p, "description", where);
      pc.start = DateMember(p, "start", where);
      pc.end = DateMember(p, "end", where);
      // The client shows the start date, and an unreadable one is an error there.
      if (pc.start.empty()) throw ConfigError(where + ": \"start\" is required");
      for (const PresentConfig& other : c.presents) {
        if (other.id == pc.id) throw ConfigError(where + ": id " + std::to_string(pc.id) + " repeats");
      }
      c.presents.push_back(std::move(pc));
    }
    c.rankingListMax = IntMember(root, "rankingListMax", c.rankingListMax, "settings");
    c.passwordHashIterations = IntMember(root, "passwordHashIterations", c.passwordHashIterations, "settings");
    if (c.rankingListMax < 1) throw ConfigError("\"rankingListMax\" must be at least 1");
    if (c.passwordHashIterations < 1) throw ConfigError("\"passwordHashIterations\" must be at least 1");
    auto tw = root.find("twitter");
    if (tw != root.end()) {
      if (!tw->is_object()) throw ConfigError("\"twitter\" must be an object");
      c.twitterAuthorizeUri = TextMember(*tw, "authorizeUri", "twitter");
      c.twitterConsumerKey = TextMember(*tw, "consumerKey", "twitter");
      c.twitterConsumerSecret = TextMember(*tw, "consumerSecret", "twitter");
    }
    return c;
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return std::nullopt;
  }
}

std::optional<ServerConfig> ServerConfig::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto c = Parse(ss.str(), error);
  if (!c && error != nullptr) *error = path + ": " + *error;
  return c;
}

}  // namespace devserver
