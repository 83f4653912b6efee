// Bad requests get a JSON error and change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/devserver/server_fixture.h"

namespace devserver::testing {
namespace {

struct BadCase {
  std::string name;
  std::string url;
  std::string body;
  std::string type;
  int status;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

const std::string kFeedback = "generate_id=g&type=1&comment=hi&app_ver=1";

std::vector<BadCase> BadCases() {
  const std::string form = "application/x-www-form-urlencoded";
  return {
      {"UnknownOperation", "/FeedBack/Nope", kFeedback, form, 404},
      {"UnknownService", "/Nope/Send", kFeedback, form, 404},
      {"NestedPath", "/FeedBack/Send/x", kFeedback, form, 404},
      {"RootPath", "/", "", form, 404},
      {"MissingField", "/FeedBack/Send", "generate_id=g&type=1&app_ver=1", form, 400},
      {"NotAnInteger", "/FeedBack/Send", "generate_id=g&type=one&comment=hi&app_ver=1", form, 400},
      {"IntegerTooLarge", "/FeedBack/Send", "generate_id=g&type=2147483648&comment=hi&app_ver=1", form, 400},
      {"RepeatedField", "/FeedBack/Send", kFeedback + "&type=2", form, 400},
      {"BrokenEscape", "/FeedBack/Send", "generate_id=g&type=1&comment=%zz&app_ver=1", form, 400},
      {"CutEscape", "/FeedBack/Send", "generate_id=g&type=1&app_ver=1&comment=%4", form, 400},
      {"NotUtf8", "/FeedBack/Send", "generate_id=g&type=1&comment=%ff%fe&app_ver=1", form, 400},
      {"JsonBody", "/FeedBack/Send", R"({"generate_id":"g","type":1})", "application/json", 400},
      {"PresentIdNotANumber", "/Present/GetPresent", "generateId=g&presentId=x", form, 400},
      {"NoPresentId", "/Present/GetPresent", "generateId=g", form, 400},
  };
}

class RefusalTest : public ServerTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RefusalTest, AnswersWithAStatusAndAJsonError) {
  const BadCase& c = GetParam();
  Answer a = PostRaw(c.url, c.body, c.type);
  EXPECT_EQ(a.status, c.status) << a.text;
  ASSERT_TRUE(a.json.is_object()) << a.text;
  EXPECT_EQ(a.json["eof"], false);
  EXPECT_FALSE(a.json["error"].get<std::string>().empty());
  EXPECT_TRUE(a.json["serverDateTime"].is_string());
  EXPECT_EQ(CountRows("SELECT count(*) FROM feedback"), 0);
  EXPECT_EQ(CountRows("SELECT count(*) FROM present_receipts"), 0);
  // The server is still there.
  EXPECT_EQ(PostRaw("/FeedBack/Send", kFeedback, "application/x-www-form-urlencoded").status, 200);
}

INSTANTIATE_TEST_SUITE_P(BadInput, RefusalTest, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return info.param.name; });

// Clients that send their request a byte at a time must not leave the player's own
// requests unanswered.
TEST_F(ServerTest, SlowClientsDoNotHoldEveryWorker) {
  constexpr int kSlow = 24;
  std::vector<int> sockets;
  for (int i = 0; i < kSlow; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(server_->Port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    sockets.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const std::string line = "POST /FeedBack/Send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n";
    for (size_t at = 0; at < line.size() && !stop; ++at) {
      for (int fd : sockets) (void)::send(fd, &line[at], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every slow client has begun
  client_->set_read_timeout(3, 0);
  Answer a = Post("/FeedBack/Send", {{"generate_id", "g"}, {"type", "1"}, {"comment", "hi"}, {"app_ver", "1"}});
  stop = true;
  trickle.join();
  for (int fd : sockets) ::close(fd);
  EXPECT_EQ(a.status, 200);
}

TEST_F(ServerTest, OversizedBodyIsRefusedWith413) {
  std::string comment(70 * 1024, 'a');  // the test server takes 64 KiB
  Answer a = Post("/FeedBack/Send", {{"generate_id", "g"}, {"type", "1"}, {"comment", comment}, {"app_ver", "1"}});
  EXPECT_EQ(a.status, 413);
  EXPECT_EQ(CountRows("SELECT count(*) FROM feedback"), 0);
}

TEST_F(ServerTest, FormsLargerThanTheLibraryDefaultAreAccepted) {
  // A full save snapshot runs well past 8 KiB once URL-encoded.
  std::string stars;
  for (int i = 0; i < 270 * 6; ++i) stars += "3,";
  std::string data = "{\"Star\":\"" + stars + "\"}";
  Answer a = Post("/Takeover/InsertData", {{"generateId", "g"}, {"name", "n"}, {"password", "p"}, {"data", data}});
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.json["takeover"]["data"], data);
}

TEST_F(ServerTest, EmptyFormAndGetAreAnswered) {
  EXPECT_EQ(PostRaw("/General/GetGeneralList", "", "application/x-www-form-urlencoded").status, 200);
  auto res = client_->Get("/General/GetGeneralList");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  auto put = client_->Put("/General/GetGeneralList", "", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_GE(put->status, 400);
  EXPECT_TRUE(Json::parse(put->body, nullptr, false).contains("error"));
}

TEST_F(ServerTest, SettingsComeFromTheSettingsFile) {
  Answer g = Post("/General/GetGeneralList", {});
  ASSERT_EQ(g.json["generalList"].size(), 2u);
  EXPECT_EQ(g.json["generalList"][0]["string1"], "1.2.0");
  EXPECT_EQ(g.json["generalList"][1]["string2"], "2,2,1,7,6,10,72");
  Answer i = Post("/Incentive/GetIncentiveList", {});
  ASSERT_EQ(i.json["incentiveList"].size(), 2u);
  EXPECT_EQ(i.json["incentiveList"][0]["id"], 4);  // highest id first
  EXPECT_FALSE(i.json["incentiveList"][1].contains("start"));  // no window bound: open
}

}  // namespace
}  // namespace devserver::testing
