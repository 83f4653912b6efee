#include "engine/net/web_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_server.h"

namespace engine {
namespace {

// A socket bound to a free loopback port. With `listen` the kernel accepts connections
// but nobody ever answers; without it, connections are refused.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listen) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
    if (listen && ::listen(fd_, 16) != 0) return;
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~LoopbackSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string out;
      for (const auto& [name, value] : req.params) out += name + "=" + value + "\n";
      res.set_content(out, "text/plain");
    });
    server_.http().Post("/raw", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
    });
    server_.http().Get("/get", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string("method=") + req.method + " q=" + req.get_param_value("q"),
                      "text/plain");
    });
    server_.http().Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Game") + "|" +
                          std::to_string(req.has_header("X-Injected")),
                      "text/plain");
    });
    server_.http().Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"eof":false,"error":"broken"})", "application/json");
    });
    server_.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    server_.http().Get("/bad", [](const httplib::Request&, httplib::Response& res) {
      res.status = 400;
      res.set_content("bad form", "text/plain");
    });
    server_.http().Get(R"(/size/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1].str()), 'k'), "text/plain");
    });
    server_.http().Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/get?q=moved");
    });
    server_.http().Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("reply " + req.matches[1].str(), "text/plain");
    });
    ASSERT_TRUE(server_.Start());
    port_ = server_.Port();
    client_->settings().connectTimeoutMs = 2000;
    client_->settings().stallTimeoutSeconds = 5;
  }

  void TearDown() override {
    // Closing the client's idle keep-alive connections first lets the server stop at once.
    client_.reset();
    server_.Stop();
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Steps "frames" until every request is done; bounded so a hang fails instead of blocking.
  bool StepUntilDone(const std::vector<WebRequest*>& requests, int maxFrames = 5000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      client_->Poll();
      bool all = true;
      for (const WebRequest* r : requests) all = all && r->isDone();
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool StepUntilDone(WebRequest& request, int maxFrames = 5000) {
    return StepUntilDone(std::vector<WebRequest*>{&request}, maxFrames);
  }

  test_support::LoopbackServer server_;
  int port_ = 0;
  std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>();
};

TEST_F(WebRequestTest, PostSendsFieldsInOrderWithValuesIntact) {
  WebForm form;
  form.AddField("first", "a&b=c+d");
  form.AddField("name", "\xE7\x8C\xAB\xE3\x81\xA1\xE3\x82\x83\xE3\x82\x93 tama");
  form.AddField("empty", "");
  form.AddField("per%cent", "100%");
  WebRequest request(Url("/echo"), form, client_.get());
  EXPECT_TRUE(request.isPost());
  request.Send();
  EXPECT_FALSE(request.isDone());
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 200);
  // httplib's params are a multimap (sorted), so check the raw body for the order.
  EXPECT_EQ(request.text(),
            "empty=\nfirst=a&b=c+d\nname=\xE7\x8C\xAB\xE3\x81\xA1\xE3\x82\x83\xE3\x82\x93 tama\n"
            "per%cent=100%\n");
}

TEST_F(WebRequestTest, PostBodyIsFormEncodedInTheGivenOrder) {
  WebForm form;
  form.AddField("z", "1");
  form.AddField("a", "x y");
  form.AddField("z", "2");
  WebRequest request(Url("/raw"), form, client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.text(), "z=1&a=x%20y&z=2|application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, EmptyFormIsAPostWithEmptyBody) {
  WebRequest request(Url("/raw"), WebForm{}, client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "|application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, GetWithoutFormIsAGet) {
  WebRequest request(Url("/get?q=tama"), client_.get());
  EXPECT_FALSE(request.isPost());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "method=GET q=tama");
}

TEST_F(WebRequestTest, PostToAGetOnlyRouteIsAnError) {
  WebRequest request(Url("/get"), WebForm{}, client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_GE(request.responseCode(), 400);
  EXPECT_FALSE(request.error().empty());
}

TEST_F(WebRequestTest, SendsRequestHeadersAndRefusesInjectedOnes) {
  WebRequest request(Url("/headers"), client_.get());
  EXPECT_TRUE(request.SetRequestHeader("X-Game", "Purrvale"));
  EXPECT_FALSE(request.SetRequestHeader("X-Bad", "a\r\nX-Injected: 1"));
  EXPECT_FALSE(request.SetRequestHeader("X-Bad:", "a"));
  EXPECT_FALSE(request.SetRequestHeader("", "a"));
  request.Send();
  EXPECT_FALSE(request.SetRequestHeader("X-Late", "1"));
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.text(), "Purrvale|0");
}

struct ErrorStatusCase {
  const char* path;
  long status;
  const char* errorText;
  const char* body;
};

class WebRequestErrorStatusTest : public WebRequestTest,
                                  public ::testing::WithParamInterface<ErrorStatusCase> {};

TEST_P(WebRequestErrorStatusTest, ErrorStatusIsDoneWithStatusLineAndReadableBody) {
  WebRequest request(Url(GetParam().path), client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.responseCode(), GetParam().status);
  EXPECT_EQ(request.error(), GetParam().errorText);
  EXPECT_EQ(request.text(), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebRequestErrorStatusTest,
    ::testing::Values(ErrorStatusCase{"/fail", 500, "HTTP/1.1 500 Internal Server Error",
                                      R"({"eof":false,"error":"broken"})"},
                      ErrorStatusCase{"/missing", 404, "HTTP/1.1 404 Not Found", "nothing here"},
                      ErrorStatusCase{"/bad", 400, "HTTP/1.1 400 Bad Request", "bad form"}));

// A reply of exactly the limit is taken whole; one byte more ends the request as an error.
struct ReplySizeCase {
  std::size_t bytes;
  bool accepted;
};

class WebRequestReplySizeTest : public WebRequestTest, public ::testing::WithParamInterface<ReplySizeCase> {};

TEST_P(WebRequestReplySizeTest, LimitIsInclusive) {
  client_->settings().maxReplyBytes = 4096;
  WebRequest request(Url("/size/" + std::to_string(GetParam().bytes)), client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  if (GetParam().accepted) {
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.text().size(), GetParam().bytes);
  } else {
    EXPECT_FALSE(request.error().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WebRequestReplySizeTest,
                         ::testing::Values(ReplySizeCase{4095, true}, ReplySizeCase{4096, true},
                                           ReplySizeCase{4097, false}, ReplySizeCase{40000, false}));

// A loopback listener whose accept queue is full takes no further connection: the kernel
// drops the handshake, so a client waits until its connect time-out.
TEST_F(WebRequestTest, HostThatNeverAcceptsEndsAsAConnectTimeout) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  client_->settings().connectTimeoutMs = 300;
  client_->settings().stallTimeoutSeconds = 60;
  WebRequest request("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request, 2500)) << "no time-out ended the request";
  // curl words the detail after this in more than one way ("Failed to connect ...",
  // "Connection timeout after N ms") depending on where the handshake stood.
  EXPECT_NE(request.error().find("Timeout was reached"), std::string::npos) << request.error();
  EXPECT_EQ(request.responseCode(), 0);
  for (int fd : fillers) ::close(fd);
  ::close(listener);
}

TEST_F(WebRequestTest, FollowsRedirects) {
  WebRequest request(Url("/redirect"), client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "method=GET q=moved");
}

TEST_F(WebRequestTest, RefusedConnectionIsAnError) {
  LoopbackSocket closed(/*listen=*/false);
  ASSERT_GT(closed.port(), 0);
  WebRequest request("http://127.0.0.1:" + std::to_string(closed.port()) + "/", client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_FALSE(request.error().empty());
  EXPECT_EQ(request.responseCode(), 0);
  EXPECT_EQ(request.text(), "");
}

TEST_F(WebRequestTest, ServerThatNeverAnswersEndsAsErrorAfterTheStallTimeout) {
  LoopbackSocket silent(/*listen=*/true);
  ASSERT_GT(silent.port(), 0);
  client_->settings().stallTimeoutSeconds = 1;
  WebRequest request("http://127.0.0.1:" + std::to_string(silent.port()) + "/", client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_NE(request.error().find("imeout"), std::string::npos) << request.error();
}

TEST_F(WebRequestTest, UnsupportedSchemeIsAnError) {
  WebRequest request("file:///etc/passwd", client_.get());
  request.Send();
  ASSERT_TRUE(StepUntilDone(request));
  EXPECT_FALSE(request.error().empty());
  EXPECT_EQ(request.text(), "");
}

TEST_F(WebRequestTest, ManyRequestsInFlightWhileFramesStep) {
  constexpr int kCount = 50;
  std::vector<std::unique_ptr<WebRequest>> requests;
  std::vector<WebRequest*> pointers;
  for (int i = 0; i < kCount; ++i) {
    requests.push_back(std::make_unique<WebRequest>(Url("/n/" + std::to_string(i)), client_.get()));
    requests.back()->Send();
    pointers.push_back(requests.back().get());
  }
  EXPECT_EQ(client_->activeCount(), static_cast<std::size_t>(kCount));
  ASSERT_TRUE(StepUntilDone(pointers));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(requests[i]->error(), "") << i;
    EXPECT_EQ(requests[i]->text(), "reply " + std::to_string(i));
  }
  EXPECT_EQ(client_->activeCount(), 0u);
}

TEST_F(WebRequestTest, DestroyingARequestInFlightCancelsIt) {
  LoopbackSocket silent(/*listen=*/true);
  {
    WebRequest request("http://127.0.0.1:" + std::to_string(silent.port()) + "/", client_.get());
    request.Send();
    client_->Poll();
    EXPECT_EQ(client_->activeCount(), 1u);
  }
  EXPECT_EQ(client_->activeCount(), 0u);
  client_->Poll();  // nothing left that points at the destroyed request
  WebRequest next(Url("/get?q=after"), client_.get());
  next.Send();
  ASSERT_TRUE(StepUntilDone(next));
  EXPECT_EQ(next.text(), "method=GET q=after");
}

TEST_F(WebRequestTest, AbortEndsTheRequestAsAnError) {
  LoopbackSocket silent(/*listen=*/true);
  WebRequest request("http://127.0.0.1:" + std::to_string(silent.port()) + "/", client_.get());
  request.Send();
  client_->Poll();
  request.Abort();
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_EQ(client_->activeCount(), 0u);
}

TEST_F(WebRequestTest, ClientShutdownEndsRequestsStillInFlight) {
  LoopbackSocket silent(/*listen=*/true);
  auto client = std::make_unique<HttpClient>();
  WebRequest request("http://127.0.0.1:" + std::to_string(silent.port()) + "/", client.get());
  request.Send();
  client->Poll();
  client.reset();
  EXPECT_TRUE(request.isDone());
  EXPECT_FALSE(request.error().empty());
}

TEST_F(WebRequestTest, MovedRequestKeepsItsTransfer) {
  WebRequest first(Url("/get?q=moved-object"), client_.get());
  first.Send();
  WebRequest second = std::move(first);
  ASSERT_TRUE(StepUntilDone(second));
  EXPECT_EQ(second.text(), "method=GET q=moved-object");
}

TEST_F(WebRequestTest, PollSystemPollsItsClient) {
  HttpPollSystem system(*client_);
  WebRequest request(Url("/get?q=system"), client_.get());
  request.Send();
  for (int frame = 0; frame < 5000 && !request.isDone(); ++frame) {
    system.OnFrameEnd();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(request.text(), "method=GET q=system");
}

}  // namespace
}  // namespace engine
