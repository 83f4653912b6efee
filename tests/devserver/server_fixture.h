#pragma once
// A server in this process on a free loopback port, with its own database file, a small
// settings file and a clock the test moves.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "devserver/server.h"
#include "engine/core/clock.h"

namespace devserver::testing {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  int status = 0;
  Json json;
  std::string text;
};

inline const char* kTestConfig = R"({
  "rankingListMax": 3,
  "passwordHashIterations": 1000,
  "general": [
    {"id": 1, "string1": "1.2.0", "string2": "更新", "string3": "Update", "int1": 1, "int2": 0},
    {"id": 5, "int2": 12, "string2": "2,2,1,7,6,10,72"}
  ],
  "incentives": [
    {"id": 1, "spot": 1, "interval": -1, "title": "Old"},
    {"id": 4, "spot": 2, "interval": 0, "title": "New", "start": "2024/01/01 00:00:00"}
  ],
  "presents": [
    {"id": 10, "itemId": 1, "count": 50, "title": "Diamonds", "description": "50", "start": "2024/01/01 00:00:00"},
    {"id": 11, "itemId": 3, "count": 2, "title": "Tickets", "description": "2", "start": "2024/01/01 00:00:00", "end": "2024/12/31 23:59:59"},
    {"id": 12, "itemId": 5, "count": 1, "title": "Later", "description": "later", "start": "2030/01/01 00:00:00"}
  ],
  "twitter": {"authorizeUri": "https://social.example/authorize", "consumerKey": "ck", "consumerSecret": "cs"}
})";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name reads "Name/3": keep it one directory, or the parent
    // is left behind when the test removes its own.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() /
           ("purrvale-devserver-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetNow("2024/05/15 12:00:00");  // a Wednesday
    std::string error;
    auto config = ServerConfig::Parse(kTestConfig, &error);
    ASSERT_TRUE(config) << error;
    ServerOptions options;
    options.port = 0;
    options.dbPath = (dir_ / "server.sqlite3").string();
    options.config = *config;
    options.maxBodyBytes = 64 * 1024;
    options.now = [this] {
      std::lock_guard lock(clockMutex_);
      return now_;
    };
    server_ = std::make_unique<DevServer>(std::move(options));
    ASSERT_TRUE(server_->Start(&error)) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
  }

  void TearDown() override {
    client_.reset();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  void SetNow(const std::string& text) {
    auto t = engine::DateText::Parse(text);
    ASSERT_TRUE(t) << text;
    std::lock_guard lock(clockMutex_);
    now_ = *t;
  }

  // Posts the fields as the client does: a URL-encoded form, repeats allowed.
  Answer Post(const std::string& path, const Fields& fields) {
    std::string body;
    for (const auto& [k, v] : fields) {
      if (!body.empty()) body += '&';
      body += httplib::detail::encode_query_param(k) + "=" + httplib::detail::encode_query_param(v);
    }
    return PostRaw(path, body, "application/x-www-form-urlencoded");
  }

  Answer PostRaw(const std::string& path, const std::string& body, const std::string& type) {
    auto res = client_->Post(path, body, type);
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.text = res->body;
    a.json = Json::parse(res->body, nullptr, false);
    return a;
  }

  // A registered user id, as the registration hands it out.
  std::string Register() {
    Answer a = Post("/User/Register", {{"language", "Japanese"}, {"appVer", "1.0.0"}, {"model", "desk"}});
    EXPECT_EQ(a.status, 200);
    return a.json["user"]["generateId"].get<std::string>();
  }

  // Reads one integer from the server's database.
  int64_t CountRows(const std::string& sql, const std::vector<std::string>& binds = {}) {
    std::lock_guard lock(server_->Db().Mutex());
    auto st = server_->Db().Prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i) st->Bind(static_cast<int>(i + 1), binds[i]);
    return st->Step() ? st->Int(0) : -1;
  }

  std::string QueryText(const std::string& sql, const std::vector<std::string>& binds = {}) {
    std::lock_guard lock(server_->Db().Mutex());
    auto st = server_->Db().Prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i) st->Bind(static_cast<int>(i + 1), binds[i]);
    return st->Step() ? st->Text(0) : std::string("<no row>");
  }

  std::filesystem::path dir_;
  std::mutex clockMutex_;
  engine::TimePoint now_{};
  std::unique_ptr<DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace devserver::testing
