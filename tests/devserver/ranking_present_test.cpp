// Weekly rankings and presents.
#include "tests/devserver/server_fixture.h"

namespace devserver::testing {
namespace {

class RankingTest : public ServerTest {
 protected:
  Answer Insert(const std::string& gid, const std::string& name, int score) {
    return Post("/Ranking/InsertRankingList",
                {{"generate_id", gid}, {"user_name", name}, {"score", std::to_string(score)}});
  }
  std::vector<std::pair<std::string, int>> List() {
    Answer a = Post("/Ranking/GetRankingList", {});
    std::vector<std::pair<std::string, int>> out;
    for (const Json& e : a.json["rankingList"]) out.emplace_back(e["user_name"], e["score"]);
    return out;
  }
};

TEST_F(RankingTest, ListIsSortedByScoreWithNames) {
  Insert("a", "Tama", 300);
  Insert("b", "Kuro", 900);
  Insert("c", "Mike", 500);
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(List(), (V{{"Kuro", 900}, {"Mike", 500}, {"Tama", 300}}));
}

TEST_F(RankingTest, KeepsTheBestScoreOfTheWeekAndTheLatestName) {
  Insert("a", "Tama", 700);
  Answer a = Insert("a", "Tama2", 200);
  EXPECT_EQ(a.json["result"], 1);
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(List(), (V{{"Tama2", 700}}));
}

TEST_F(RankingTest, EqualScoresRankWhoReachedItFirst) {
  Insert("a", "First", 500);
  SetNow("2024/05/15 12:00:01");
  Insert("b", "Second", 500);
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(List(), (V{{"First", 500}, {"Second", 500}}));
}

TEST_F(RankingTest, AWeekStartsOnMondayAtMidnight) {
  SetNow("2024/05/19 23:59:59");  // Sunday
  Insert("a", "Old", 900);
  SetNow("2024/05/13 00:00:00");  // that week's Monday
  EXPECT_EQ(List().size(), 1u);
  SetNow("2024/05/20 00:00:00");  // next Monday
  EXPECT_TRUE(List().empty());
  Insert("b", "New", 100);
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(List(), (V{{"New", 100}}));
}

TEST_F(RankingTest, ListIsCutAtItsSettingAndHidesOtherPlayersIds) {
  const std::vector<std::string> ids = {"id0", "id1", "id2", "id3", "id4"};
  for (size_t i = 0; i < ids.size(); ++i) Insert(ids[i], "P" + ids[i], 100 * static_cast<int>(i));
  Answer a = Insert("id4", "Pid4", 400);
  ASSERT_EQ(a.json["rankingList"].size(), 3u);  // rankingListMax of the test settings
  EXPECT_EQ(a.json["rankingList"][0]["generate_id"], "id4");
  EXPECT_EQ(a.json["rankingList"][1]["generate_id"], "");
  EXPECT_EQ(Post("/Ranking/GetRankingList", {}).json["rankingList"][0]["generate_id"], "");
}

TEST_F(RankingTest, RenameChangesTheNameOnly) {
  Insert("a", "Tama", 700);
  Answer a = Post("/Ranking/UpDateRankingNameList", {{"generate_id", "a"}, {"userName", "Shiro"}});
  EXPECT_EQ(a.json["eof"], true);
  using V = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(List(), (V{{"Shiro", 700}}));
  Answer none = Post("/Ranking/UpDateRankingNameList", {{"generate_id", "zz"}, {"userName", "X"}});
  EXPECT_EQ(none.json["eof"], false);
}

std::vector<int> Ids(const Answer& a) {
  std::vector<int> ids;
  for (const Json& p : a.json["presentList"]) ids.push_back(p["id"]);
  return ids;
}

TEST_F(ServerTest, PresentsAreListedInTheirWindowAndReceivedOnce) {
  std::string gid = Register();
  // 12 starts in 2030; 11 ended with 2024.
  EXPECT_EQ(Ids(Post("/Present/LoadPresentList", {{"generateId", gid}})), (std::vector<int>{10, 11}));

  Answer got = Post("/Present/GetPresent", {{"generateId", gid}, {"presentId", "10"}});
  EXPECT_EQ(got.json["eof"], true);
  EXPECT_EQ(Ids(Post("/Present/LoadPresentList", {{"generateId", gid}})), (std::vector<int>{11}));
  EXPECT_EQ(Ids(Post("/Present/LoadPresentHistoryList", {{"generateId", gid}})), (std::vector<int>{10}));

  Answer again = Post("/Present/GetPresent", {{"generateId", gid}, {"presentId", "10"}});
  EXPECT_EQ(again.json["eof"], false);
  EXPECT_EQ(CountRows("SELECT count(*) FROM present_receipts"), 1);

  // Another user still has every present.
  std::string other = Register();
  EXPECT_EQ(Ids(Post("/Present/LoadPresentList", {{"generateId", other}})), (std::vector<int>{10, 11}));

  SetNow("2025/01/01 00:00:00");
  EXPECT_EQ(Ids(Post("/Present/LoadPresentList", {{"generateId", other}})), (std::vector<int>{10}));
}

TEST_F(ServerTest, ReceivingSeveralPresentsIsAllOrNothing) {
  std::string gid = Register();
  struct Case {
    Fields fields;
    bool eof;
  };
  const std::vector<Case> cases = {
      {{{"generateId", gid}, {"presentId", "10"}, {"presentId", "12"}}, false},  // 12 not offered yet
      {{{"generateId", gid}, {"presentId", "10"}, {"presentId", "10"}}, false},  // one present twice
      {{{"generateId", gid}, {"presentId", "99"}}, false},
      {{{"generateId", ""}, {"presentId", "10"}}, false},
      {{{"generateId", gid}, {"presentId", "10"}, {"presentId", "11"}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Post("/Present/GetPresent", c.fields).json["eof"], c.eof);
  }
  EXPECT_EQ(CountRows("SELECT count(*) FROM present_receipts"), 2);
}

}  // namespace
}  // namespace devserver::testing
