#include "engine/net/json.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine::json {
namespace {

struct Item {
  int id = -1;
  std::string name = "none";
};

void FromJson(const Json& j, Item& out) {
  Read(j, "id", out.id);
  Read(j, "name", out.name);
}

struct Reply {
  bool eof = false;
  std::string error;
  int count = 7;
  long long big = 0;
  float rate = 0.5f;
  double exact = 0;
  std::vector<int> numbers{1};
  std::vector<std::string> words;
  Item item;
  std::vector<Item> items;
};

void FromJson(const Json& j, Reply& out) {
  Read(j, "eof", out.eof);
  Read(j, "error", out.error);
  Read(j, "count", out.count);
  Read(j, "big", out.big);
  Read(j, "rate", out.rate);
  Read(j, "exact", out.exact);
  Read(j, "numbers", out.numbers);
  Read(j, "words", out.words);
  Read(j, "item", out.item);
  Read(j, "items", out.items);
}

TEST(JsonReadTest, ReadsEveryKnownMemberAndIgnoresUnknownOnes) {
  const auto reply = ReadRecord<Reply>(R"({
    "eof": true, "error": "\u732b", "count": 3, "big": 9007199254740993, "rate": 1.25,
    "exact": 2, "numbers": [4, 5], "words": ["a", "b"], "item": {"id": 9, "name": "x", "more": 1},
    "items": [{"id": 1}, {"name": "y"}], "unknown": {"deep": [1, 2]}})");
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->eof);
  EXPECT_EQ(reply->error, "\xE7\x8C\xAB");
  EXPECT_EQ(reply->count, 3);
  EXPECT_EQ(reply->big, 9007199254740993LL);
  EXPECT_FLOAT_EQ(reply->rate, 1.25f);
  EXPECT_DOUBLE_EQ(reply->exact, 2.0);
  EXPECT_EQ(reply->numbers, (std::vector<int>{4, 5}));
  EXPECT_EQ(reply->words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reply->item.id, 9);
  EXPECT_EQ(reply->item.name, "x");
  ASSERT_EQ(reply->items.size(), 2u);
  EXPECT_EQ(reply->items[0].id, 1);
  EXPECT_EQ(reply->items[0].name, "none");
  EXPECT_EQ(reply->items[1].id, -1);
  EXPECT_EQ(reply->items[1].name, "y");
}

TEST(JsonReadTest, MissingMembersKeepDefaults) {
  const auto reply = ReadRecord<Reply>("{}");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->count, 7);
  EXPECT_EQ(reply->numbers, std::vector<int>{1});
  EXPECT_EQ(reply->item.name, "none");
}

struct WrongTypeCase {
  const char* text;
};

class JsonWrongTypeTest : public ::testing::TestWithParam<WrongTypeCase> {};

TEST_P(JsonWrongTypeTest, WrongTypedMemberKeepsDefaultAndIsLoggedAtDebug) {
  LogCapture capture;
  const auto reply = ReadRecord<Reply>(GetParam().text);
  ASSERT_TRUE(reply.has_value());
  const Reply defaults;
  EXPECT_EQ(reply->eof, defaults.eof);
  EXPECT_EQ(reply->error, defaults.error);
  EXPECT_EQ(reply->count, defaults.count);
  EXPECT_EQ(reply->numbers, defaults.numbers);
  EXPECT_EQ(reply->item.id, defaults.item.id);
  EXPECT_TRUE(capture.Contains(LogLevel::Debug, "wrong type"));
}

INSTANTIATE_TEST_SUITE_P(Table, JsonWrongTypeTest,
                         ::testing::Values(WrongTypeCase{R"({"count": "3"})"},
                                           WrongTypeCase{R"({"count": 1.5})"},
                                           WrongTypeCase{R"({"count": 3000000000})"},
                                           WrongTypeCase{R"({"eof": 1})"},
                                           WrongTypeCase{R"({"error": 5})"},
                                           WrongTypeCase{R"({"numbers": [1, "2"]})"},
                                           WrongTypeCase{R"({"numbers": 4})"},
                                           WrongTypeCase{R"({"item": [1]})"}));

TEST(JsonReadTest, NullMemberKeepsDefaultQuietly) {
  LogCapture capture;
  const auto reply = ReadRecord<Reply>(R"({"error": null, "count": null})");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->count, 7);
  EXPECT_FALSE(capture.Contains("wrong type"));
}

TEST(JsonParseTest, UnreadableTextGivesNothingWithTheReadersMessage) {
  for (const char* bad : {"", "not json", "{\"a\":", "{} trailing", "\xff"}) {
    std::string error;
    EXPECT_FALSE(Parse(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(JsonParseTest, RecordFromNonObjectGivesNothing) {
  std::string error;
  EXPECT_FALSE(ReadRecord<Reply>("[1, 2]", &error).has_value());
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadRecord<Reply>("null").has_value());
}

TEST(JsonWriteTest, OrderedJsonKeepsMemberOrder) {
  OrderedJson j;
  j["zeta"] = 1;
  j["alpha"] = "a";
  j["mid"] = OrderedJson::array({1, 2});
  EXPECT_EQ(Dump(j), R"({"zeta":1,"alpha":"a","mid":[1,2]})");
  const auto back = ParseOrdered(Dump(j));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->begin().key(), "zeta");
}

TEST(JsonWriteTest, InvalidUtf8IsReplacedNotThrown) {
  Json j;
  j["name"] = std::string("a\xff" "b");
  const std::string text = Dump(j);
  EXPECT_FALSE(text.empty());
  EXPECT_TRUE(Parse(text).has_value());
}

}  // namespace
}  // namespace engine::json
