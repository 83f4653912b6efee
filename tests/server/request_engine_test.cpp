#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "server/json2/json_base.h"
#include "server/json2/json_controller.h"
#include "server/json2/json_manager.h"
#include "server/json2/json_thread.h"
#include "server/json2/request_log.h"
#include "tests/server/test_server.h"

namespace {

using client_test::Answer;
using client_test::Fields;
using Ovrix::Json2::JsonBase;
using Ovrix::Json2::JsonController;
using Ovrix::Json2::JsonManager;
using Ovrix::Json2::Param;
using Ovrix::Json2::PostMap;
using Ovrix::Json2::Value;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// ---- building the form, without the network -----------------------------------------

struct FormCase {
  const char* name;
  Param param;
  bool hasForm;
  Fields fields;  // the form's fields when there is one
  PostMap post;   // the log's view of them
  bool pairingError;
};

class FormBuilding : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormBuilding, TurnsTheFieldListIntoAFormAndItsLogView) {
  const FormCase& c = GetParam();
  engine::LogCapture log;
  JsonController controller("http://x", c.param);
  const auto& form = controller.Form();
  ASSERT_EQ(form.has_value(), c.hasForm);
  if (c.hasForm) {
    EXPECT_EQ(form->fields(), c.fields);
    ASSERT_TRUE(controller.Post());
    EXPECT_EQ(*controller.Post(), c.post);
  } else {
    EXPECT_FALSE(controller.Post());
  }
  EXPECT_EQ(log.Contains(engine::LogLevel::Error, "PostするkeyとSystem.Objectの数が一致していません"), c.pairingError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormBuilding,
    ::testing::Values(
        FormCase{"NoneValueDropsItsPairAndArraysRepeat",
                 std::vector<Value>{"a", 1, "b", Value(), "c", std::vector<int>{3, 5}},
                 true,
                 {{"a", "1"}, {"c", "3"}, {"c", "5"}},
                 {{"a", "1"}, {"c", "{3, 5}"}},
                 false},
        FormCase{"ZeroElementsGiveAnEmptyForm", std::vector<Value>{}, true, {}, {}, false},
        FormCase{"NoListGivesNoForm", std::nullopt, false, {}, {}, false},
        FormCase{"OddCountIsAPairingError", std::vector<Value>{"a", 1, "b"}, false, {}, {}, true},
        FormCase{"NoneInsideAnArrayPostsEmptyText",
                 std::vector<Value>{"c", Value::List({1, Value(), 2})},
                 true,
                 {{"c", "1"}, {"c", ""}, {"c", "2"}},
                 {{"c", "{1, , 2}"}},
                 false},
        FormCase{"NestedArraysPostInnermostElementsInOrder",
                 std::vector<Value>{"n", Value::List({1, Value::List({2, Value::List({3})}), 4}), "t", "x y"},
                 true,
                 {{"n", "1"}, {"n", "2"}, {"n", "3"}, {"n", "4"}, {"t", "x y"}},
                 {{"n", "{1, {2, {3}}, 4}"}, {"t", "x y"}},
                 false},
        FormCase{"NegativeIntegersKeepTheirSign", std::vector<Value>{"v", -42}, true, {{"v", "-42"}},
                 {{"v", "-42"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestLogMask, HidesSecretNamesInAnyCaseWithAFixedLength) {
  using Ovrix::Json2::IsSecretName;
  for (const char* name : {"password", "NewPassword", "access_token", "TOKEN", "consumerSecret", "uid", "Uid", "AuthorizeUri"})
    EXPECT_TRUE(IsSecretName(name)) << name;
  for (const char* name : {"generate_id", "name", "score", "userId"}) EXPECT_FALSE(IsSecretName(name)) << name;

  const std::string masked = Ovrix::Json2::MaskReplyText(
      R"({"eof":true,"takeover":{"uid":"abc123","name":"kit","list":[{"oauth_token":"t1"},{"x":1}]},"Password":"p"})");
  EXPECT_THAT(masked, Not(HasSubstr("abc123")));
  EXPECT_THAT(masked, Not(HasSubstr("t1")));
  EXPECT_THAT(masked, Not(HasSubstr("\"p\"")));
  EXPECT_THAT(masked, HasSubstr(R"("name":"kit")"));
  EXPECT_THAT(masked, HasSubstr(R"("uid":"********")"));
}

TEST(RequestLogMask, MasksEvenWhenTheReplyIsNotJson) {
  const std::string masked = Ovrix::Json2::MaskReplyText(R"(oops {"token": "s3cr3t", "secret":42, "name":"ok")");
  EXPECT_THAT(masked, Not(HasSubstr("s3cr3t")));
  EXPECT_THAT(masked, Not(HasSubstr("42")));
  EXPECT_THAT(masked, HasSubstr(R"("name":"ok")"));
}

// A reply of tens of thousands of nested arrays beside a secret member: masking it must
// neither overflow the stack nor show the secret.
std::string DeepReply(int depth, std::string_view secret) {
  std::string text = R"({"uid":")" + std::string(secret) + R"(","a":)";
  text.append(static_cast<std::size_t>(depth), '[');
  text.append(static_cast<std::size_t>(depth), ']');
  text += "}";
  return text;
}

TEST(RequestLogMask, WithholdsAReplyTooDeepToMask) {
  for (int depth : {engine::json::kMaxNesting + 1, 60000, 200000}) {
    const std::string masked = Ovrix::Json2::MaskReplyText(DeepReply(depth, "S-123"));
    EXPECT_EQ(masked, Ovrix::Json2::kWithheldReply) << depth;
  }
  // Unbalanced deep text (a cut-off reply) is withheld as well: the loose scan would see
  // only brackets.
  std::string cut = DeepReply(70000, "S-123");
  cut.resize(cut.size() / 2);
  EXPECT_EQ(Ovrix::Json2::MaskReplyText(cut), Ovrix::Json2::kWithheldReply);
}

TEST(RequestLogMask, MasksAtTheDeepestDepthTheReaderTakes) {
  const std::string masked = Ovrix::Json2::MaskReplyText(DeepReply(engine::json::kMaxNesting - 1, "S-123"));
  EXPECT_THAT(masked, Not(HasSubstr("S-123")));
  EXPECT_THAT(masked, HasSubstr(R"("uid":"********")"));
}

TEST(RequestLogCut, KeepsAFewKilobytesOnACharacterBoundary) {
  using Ovrix::Json2::CutForLog;
  using Ovrix::Json2::kLogValueMax;
  EXPECT_EQ(CutForLog("short"), "short");
  EXPECT_EQ(CutForLog(std::string(kLogValueMax, 'x')), std::string(kLogValueMax, 'x'));
  const std::string big(kLogValueMax + 1, 'x');
  EXPECT_EQ(CutForLog(big), std::string(kLogValueMax, 'x') + "...(" + std::to_string(big.size()) + " bytes)");
  // A three-byte character straddling the cut is left out whole.
  std::string wide(kLogValueMax - 1, 'a');
  wide += "\xE7\x8C\xAB";
  const std::string cut = CutForLog(wide);
  EXPECT_EQ(cut.substr(0, kLogValueMax - 1), std::string(kLogValueMax - 1, 'a'));
  EXPECT_EQ(cut.substr(kLogValueMax - 1, 4), "...(");
}

// ---- over the wire ------------------------------------------------------------------

class RequestEngine : public ::testing::Test {
 protected:
  RequestEngine() : table_(server_.Base()) {}
  ~RequestEngine() override { server_.Stop(); }

  // Starts a typed request and steps until its callback ran.
  std::optional<JsonBase> Exchange(const std::string& path, Param param, int* calls = nullptr) {
    std::optional<JsonBase> got;
    bool called = false;
    auto c = std::make_shared<JsonController>(server_.Base() + path, std::move(param));
    c->Start<JsonBase>(
        [&](std::optional<JsonBase> reply) {
          got = std::move(reply);
          called = true;
        },
        0);
    EXPECT_TRUE(client_test::StepUntilDone(run_, [&] { return called; }));
    // One more frame: the log entry is written after the callback.
    run_.Step();
    if (calls) *calls = called ? 1 : 0;
    return got;
  }

  client_test::RecordingServer server_;
  client_test::UrlTable table_;
  engine::testing::Runner run_;
};

TEST_F(RequestEngine, PostsTheFormAndLogsEachField) {
  engine::LogCapture log;
  auto reply = Exchange("/Svc/Op", std::vector<Value>{"a", 1, "b", Value(), "c", std::vector<int>{3, 5}});
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->eof);
  EXPECT_EQ(reply->serverDateTime, "2026/12/01 09:00:00");
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/Svc/Op");
  EXPECT_THAT(requests[0].fields, ElementsAre(Fields::value_type{"a", "1"}, Fields::value_type{"c", "3"},
                                              Fields::value_type{"c", "5"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, server_.Base() + "/Svc/Op\na:1\nc:{3, 5}\nText:"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(RequestEngine, MethodFollowsTheFieldList) {
  struct Case {
    Param param;
    const char* method;
    const char* body;
  };
  const Case cases[] = {
      {std::vector<Value>{}, "POST", ""},
      {std::nullopt, "GET", ""},
      {std::vector<Value>{"a", 1, "b"}, "GET", ""},
  };
  std::size_t n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(Exchange("/M", c.param));
    auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), ++n);
    EXPECT_EQ(requests.back().method, c.method);
    EXPECT_EQ(requests.back().body, c.body);
  }
}

TEST_F(RequestEngine, SecretFieldsAndReplyMembersAreMaskedInTheLog) {
  server_.RespondWith({200, R"({"eof":true,"user":{"uid":"U-777","name":"Mia","token":"T-888"}})"});
  engine::LogCapture log;
  ASSERT_TRUE(Exchange("/Takeover/Login", std::vector<Value>{"name", "Mia", "password", "hunter2", "uid", "U-777"}));
  // The server still gets the real values.
  auto fields = server_.Requests().at(0).fields;
  EXPECT_EQ(fields.at(1).second, "hunter2");
  std::string entry;
  for (const auto& r : log.Records())
    if (r.message.find("/Takeover/Login") != std::string::npos) entry = r.message;
  EXPECT_THAT(entry, HasSubstr("\nname:Mia\npassword:********\nuid:********"));
  EXPECT_THAT(entry, Not(HasSubstr("hunter2")));
  EXPECT_THAT(entry, Not(HasSubstr("U-777")));
  EXPECT_THAT(entry, Not(HasSubstr("T-888")));
  EXPECT_THAT(entry, HasSubstr("Mia"));
}

TEST_F(RequestEngine, ADeepReplyNamingASecretIsReadAsUnreadableAndLoggedWithheld) {
  server_.RespondWith({200, DeepReply(60000, "S-999")});
  engine::LogCapture log;
  int calls = 0;
  EXPECT_FALSE(Exchange("/General/GetGeneralList", std::vector<Value>{}, &calls));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, Ovrix::Json2::kWithheldReply));
  EXPECT_FALSE(log.Contains("S-999"));
}

TEST_F(RequestEngine, LargeFieldsAndRepliesAreCutInTheLog) {
  const std::string reply = R"({"eof":false,"error":")" + std::string(300000, 'r') + R"("})";
  server_.RespondWith({500, reply});
  engine::LogCapture log;
  ASSERT_TRUE(Exchange("/FeedBack/Send", std::vector<Value>{"comment", std::string(6000, 'c')}));
  std::string entry;
  for (const auto& r : log.Records())
    if (r.message.find("/FeedBack/Send") != std::string::npos) entry = r.message;
  ASSERT_FALSE(entry.empty());
  EXPECT_LT(entry.size(), 4 * Ovrix::Json2::kLogValueMax);
  EXPECT_THAT(entry, HasSubstr("...(6000 bytes)"));
  EXPECT_THAT(entry, HasSubstr("...(" + std::to_string(reply.size()) + " bytes)"));
}

struct ReplyCase {
  const char* name;
  Answer answer;
  bool record;          // the typed callback gets a record
  const char* note;     // what the error log entry must hold; empty: no error entry
};

class ReplyHandling : public RequestEngine, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyHandling, HandsTheCallerARecordOrNothing) {
  const ReplyCase& c = GetParam();
  server_.RespondWith(c.answer);
  engine::LogCapture log;
  int calls = 0;
  auto reply = Exchange("/R", std::vector<Value>{}, &calls);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reply.has_value(), c.record);
  if (std::string(c.note).empty()) {
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  } else {
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.note)) << c.note;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyHandling,
    ::testing::Values(
        ReplyCase{"ReadableReply", {200, R"({"eof":false,"error":"full","extra":[1,2]})"}, true, ""},
        ReplyCase{"NotJson", {200, "<html>busy</html>"}, false, "\nExceptionFromJSON : Failure"},
        ReplyCase{"JsonButNotAnObject", {200, "[1,2,3]"}, false, "FromJSON : Failure"},
        ReplyCase{"EmptyReply", {200, ""}, false, "\nExceptionwww.text:Null or Empty\n"},
        // An error status with a readable body still reaches the caller as a record.
        ReplyCase{"ErrorStatusWithReadableBody", {500, R"({"eof":false,"error":"db down"})"}, true,
                  "\nExceptionwww.error:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestEngine, ErrorStatusRecordCarriesTheServersError) {
  server_.RespondWith({503, R"({"eof":false,"error":"maintenance"})"});
  auto reply = Exchange("/R", std::vector<Value>{});
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->error, "maintenance");
}

TEST_F(RequestEngine, TransportErrorWithoutTypedCallbackIsLoggedOnly) {
  engine::LogCapture log;
  const std::string url = "http://127.0.0.1:" + std::to_string(client_test::ClosedPort()) + "/Gone";
  bool rawCalled = false;
  std::string rawError;
  auto c = std::make_shared<JsonController>(url, std::vector<Value>{"a", 1});
  c->Start<JsonBase>({}, 0);
  auto raw = std::make_shared<JsonController>(url, std::vector<Value>{"a", 2});
  raw->Start(
      [&](JsonController&, engine::WebRequest& www) {
        rawCalled = true;
        rawError = www.error();
      },
      0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return rawCalled; }));
  run_.Step(2);
  EXPECT_FALSE(rawError.empty());
  int entries = 0;
  for (const auto& r : log.Records()) {
    if (r.level == engine::LogLevel::Error && r.message.starts_with(url) &&
        r.message.find("\nExceptionwww.error:") != std::string::npos)
      ++entries;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(log.Contains("FromJSON"));  // nobody asked for the reply to be read
}

TEST_F(RequestEngine, FaultInRawCallbackIsNotedAndTheRoutineEnds) {
  engine::LogCapture log;
  bool called = false;
  auto c = std::make_shared<JsonController>(server_.Base() + "/Boom", std::vector<Value>{});
  c->Start(
      [&](JsonController&, engine::WebRequest&) {
        called = true;
        throw std::runtime_error("handler broke");
      },
      0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return called; }));
  run_.Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\nExceptionhandler broke\n"));
  EXPECT_EQ(run_.app().ActiveRoutineCount(), 0u);
}

TEST_F(RequestEngine, FaultInTypedCallbackIsDropped) {
  engine::LogCapture log;
  bool called = false;
  auto c = std::make_shared<JsonController>(server_.Base() + "/Boom", std::vector<Value>{});
  c->Start<JsonBase>(
      [&](std::optional<JsonBase>) {
        called = true;
        throw std::runtime_error("typed handler broke");
      },
      0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return called; }));
  run_.Step();
  EXPECT_FALSE(log.Contains("typed handler broke"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(RequestEngine, WithoutTimeLimitAnUnansweredRequestKeepsWaiting) {
  server_.CloseGate("/Slow");
  int calls = 0;
  auto c = std::make_shared<JsonController>(server_.Base() + "/Slow", std::vector<Value>{});
  c->Start([&](JsonController&, engine::WebRequest&) { ++calls; }, 0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return server_.Count() == 1; }));
  run_.Step(600);  // ten seconds of game clock
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(run_.app().ActiveRoutineCount(), 1u);
}

TEST_F(RequestEngine, TimeLimitEndsTheWaitWithoutCallback) {
  server_.CloseGate("/Slow");
  engine::LogCapture log;
  int calls = 0;
  auto c = std::make_shared<JsonController>(server_.Base() + "/Slow", std::vector<Value>{});
  c->Start([&](JsonController&, engine::WebRequest&) { ++calls; }, 0.5f);
  // The runner's clock moves 1/60 s a frame, so half a second is 30 frames.
  run_.Step(40);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(run_.app().ActiveRoutineCount(), 0u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, ":time out error"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\nisDone:false"));
}

TEST_F(RequestEngine, FirstRequestMakesTheHostAndLaterOnesReuseItAcrossScenes) {
  run_.SetScenes({{"A", [] {}}, {"B", [] {}}});
  run_.LoadScene("A");
  ASSERT_TRUE(Exchange("/One", std::vector<Value>{}));
  engine::GameObject* host = engine::GameObject::Find("___JsonThread");
  ASSERT_NE(host, nullptr);
  const auto id = host->GetInstanceID();
  EXPECT_EQ(host->scene(), -1);  // kept across scene changes

  // A request started in one scene finishes after the scene has changed.
  bool called = false;
  auto c = std::make_shared<JsonController>(server_.Base() + "/Two", std::vector<Value>{});
  c->Start<JsonBase>([&](std::optional<JsonBase> r) { called = r.has_value(); }, 0);
  engine::SceneManager::LoadScene("B");
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return called; }));
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "B");

  ASSERT_TRUE(Exchange("/Three", std::vector<Value>{}));
  host = engine::GameObject::Find("___JsonThread");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->GetInstanceID(), id);
  int hosts = 0;
  run_.app().ForEachObject([&](engine::GameObject& go) { hosts += go.name() == "___JsonThread" ? 1 : 0; });
  EXPECT_EQ(hosts, 1);
}

TEST_F(RequestEngine, StartingAControllerNotOwnedBySharedPtrIsRefused) {
  engine::LogCapture log;
  JsonController c(server_.Base() + "/X", std::vector<Value>{});
  EXPECT_EQ(c.Start(Ovrix::Json2::RawResult{}, 0), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shared_ptr"));
}

// ---- the serial queue ---------------------------------------------------------------

class JsonManagerQueue : public RequestEngine {
 protected:
  ~JsonManagerQueue() override { JsonManager::Clear(); }
};

TEST_F(JsonManagerQueue, SendsTheNextJobOnlyAfterThePreviousOneFinished) {
  server_.CloseGate("/Q/First");
  std::vector<std::string> answered;
  auto record = [&](JsonController& c, engine::WebRequest&) { answered.push_back(c.Url()); };
  JsonManager::Start(server_.Base() + "/Q/First", std::vector<Value>{"n", 1}, record, 0);
  JsonManager::Start(server_.Base() + "/Q/Second", std::vector<Value>{"n", 2}, record, 0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return server_.Count() == 1; }));
  run_.Step(30);
  EXPECT_EQ(server_.Count(), 1u);  // the second waits while the first is unanswered

  server_.OpenGate("/Q/First");
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return answered.size() == 2; }));
  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/Q/First");
  EXPECT_EQ(requests[1].path, "/Q/Second");
  EXPECT_EQ(JsonManager::Count(), 0u);
}

TEST_F(JsonManagerQueue, StopsAfterATransportErrorUntilReStart) {
  const std::string dead = "http://127.0.0.1:" + std::to_string(client_test::ClosedPort()) + "/Q/Dead";
  int deadAnswers = 0;
  int liveAnswers = 0;
  JsonManager::Start(dead, std::vector<Value>{}, [&](JsonController&, engine::WebRequest&) { ++deadAnswers; }, 0);
  JsonManager::Start(server_.Base() + "/Q/Live", std::vector<Value>{},
                     [&](JsonController&, engine::WebRequest&) { ++liveAnswers; }, 0);
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return deadAnswers == 1; }));
  run_.Step(30);
  EXPECT_EQ(server_.Count(), 0u);
  EXPECT_EQ(JsonManager::Count(), 2u);

  // ReStart sends the head again (a new request): still the dead one.
  JsonManager::ReStart();
  ASSERT_TRUE(client_test::StepUntilDone(run_, [&] { return deadAnswers == 2; }));
  run_.Step(30);
  EXPECT_EQ(liveAnswers, 0);
  EXPECT_EQ(server_.Count(), 0u);
}

}  // namespace
