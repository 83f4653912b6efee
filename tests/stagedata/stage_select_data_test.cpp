#include "stagedata/stage_select_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "foundation/save_data.h"
#include "stagedata/csv_to_stage_data.h"
#include "stagedata/stage_data.h"
#include "stagedata/world_layout.h"

namespace {

// Fresh built-in tables and an in-memory save store for every test.
class WorldTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StageSelectData::stageData = StageSelectData::BuiltInStageData();
    StageSelectData::openStageData = StageSelectData::BuiltInOpenStageData();
    engine::Prefs::Install(&store_);
    root_ = engine::Assets::Root();
  }
  void TearDown() override {
    engine::Prefs::Install(nullptr);
    engine::Assets::SetRoot(root_);
    StageSelectData::stageData = StageSelectData::BuiltInStageData();
    StageSelectData::openStageData = StageSelectData::BuiltInOpenStageData();
  }
  void SetStars(int first, int count, int stars) {
    for (int k = 0; k < count; ++k) SaveData::StarRecord(first + k, stars);
  }

  engine::KeyValueStore store_;
  std::filesystem::path root_;
};

TEST_F(WorldTablesTest, BuiltInWorldsCountTheirStages) {
  StageSelectData d;
  EXPECT_EQ(d.OrderIdMaxArrey(), (std::vector<int>{80, 95, 95}));
  EXPECT_EQ(StageSelectData::stageData[0].size(), 1u + 9 * 9);
  EXPECT_EQ(StageSelectData::stageData[0][0], "9,9,猫咪山丘,Kitty Hill,1");
  EXPECT_EQ(StageSelectData::stageData[1].size(), 1u + 9 * 11);
  EXPECT_EQ(StageSelectData::stageData[2][0], "9,11,星空世界,Starry World,3");
  for (size_t w = 0; w < 3; ++w) {
    EXPECT_EQ(StageSelectData::openStageData[w].size(), StageSelectData::stageData[w].size() - 1) << w;
  }
}

struct NumberCase {
  int argument;
  int expected;
};

class TotleOrderIdMaxTest : public WorldTablesTest, public ::testing::WithParamInterface<NumberCase> {};
TEST_P(TotleOrderIdMaxTest, SumsTheWorldsBefore) {
  StageSelectData d;
  EXPECT_EQ(d.TotleOrderIdMax(GetParam().argument), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(BuiltIn, TotleOrderIdMaxTest,
                         ::testing::Values(NumberCase{-1, 0}, NumberCase{0, 0}, NumberCase{1, 80}, NumberCase{2, 175},
                                           NumberCase{3, 270}, NumberCase{5, 270}));

class GetWorldNumTest : public WorldTablesTest, public ::testing::WithParamInterface<NumberCase> {};
TEST_P(GetWorldNumTest, FindsTheWorldOfAGlobalStage) {
  StageSelectData d;
  EXPECT_EQ(d.GetWorldNum(GetParam().argument), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(BuiltIn, GetWorldNumTest,
                         ::testing::Values(NumberCase{-5, 1}, NumberCase{0, 1}, NumberCase{1, 1}, NumberCase{80, 1},
                                           NumberCase{81, 2}, NumberCase{175, 2}, NumberCase{176, 3}, NumberCase{243, 3},
                                           NumberCase{270, 3}, NumberCase{271, 0}));

TEST_F(WorldTablesTest, HeaderOnlyWorldHasNoStagesAndNoRate) {
  StageSelectData::stageData[1] = {"9,9,x,y,1"};
  StageSelectData d;
  EXPECT_EQ(d.OrderIdMaxArrey()[1], 0);
  EXPECT_EQ(d.TotleOrderIdMax(3), 80 + 95);
  EXPECT_EQ(d.StageClearRate(1), 0);
}

TEST_F(WorldTablesTest, CountsAreCachedPerInstance) {
  StageSelectData before;
  EXPECT_EQ(before.TotleOrderIdMax(3), 270);
  StageSelectData::stageData[0].push_back("100,1,1,0");
  EXPECT_EQ(before.TotleOrderIdMax(3), 270);
  EXPECT_EQ(StageSelectData().TotleOrderIdMax(3), 290);
}

struct RateCase {
  int world;
  int starsEach;  // stars recorded on every stage of world 0
  int expected;
};

class ClearRateTest : public WorldTablesTest, public ::testing::WithParamInterface<RateCase> {};
TEST_P(ClearRateTest, IsTheTruncatedShareOfPossibleStars) {
  SetStars(1, 80, GetParam().starsEach);
  EXPECT_EQ(StageSelectData().StageClearRate(GetParam().world), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(BuiltIn, ClearRateTest,
                         ::testing::Values(RateCase{0, 3, 100}, RateCase{0, 0, 0}, RateCase{0, 1, 33},
                                           RateCase{0, 2, 66}, RateCase{-1, 3, 0}, RateCase{3, 3, 0},
                                           RateCase{1, 3, 0}));

TEST_F(WorldTablesTest, SeventyStarsOfEightyStagesIsTwentyNinePercent) {
  SetStars(1, 70, 1);
  EXPECT_EQ(StageSelectData().StageClearRate(0), 29);
}

TEST_F(WorldTablesTest, ClearRateReadsTheWorldsOwnGlobalStages) {
  SetStars(81, 95, 3);  // world 1 of the built-in tables
  EXPECT_EQ(StageSelectData().StageClearRate(0), 0);
  EXPECT_EQ(StageSelectData().StageClearRate(1), 100);
}

// ---- line formats ----

TEST(WorldLayoutTest, SplitLinesFollowsEveryLineBreakKind) {
  using V = std::vector<std::string>;
  EXPECT_EQ(WorldLayout::SplitLines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(WorldLayout::SplitLines("a\n"), (V{"a"}));
  EXPECT_EQ(WorldLayout::SplitLines("a\n\n"), (V{"a", ""}));
  EXPECT_EQ(WorldLayout::SplitLines("a\r\nb\rc"), (V{"a", "b", "c"}));
  EXPECT_EQ(WorldLayout::SplitLines(""), V{});
  EXPECT_EQ(WorldLayout::SplitLines("\xEF\xBB\xBF" "9,9"), (V{"9,9"}));
}

TEST(WorldLayoutTest, BlockLinesReadFourOrFiveFields) {
  const auto four = WorldLayout::ParseBlockLine("1_2,1,1,0");
  ASSERT_TRUE(four);
  EXPECT_EQ(four->order_id, (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(four->scaleX, 1.0f);
  const auto five = WorldLayout::ParseBlockLine("7,2,3,0.00,-1.00");
  ASSERT_TRUE(five);
  EXPECT_FLOAT_EQ(five->height, 0.0f);
  EXPECT_FLOAT_EQ(five->scaleX, -1.0f);
  EXPECT_EQ(five->type, 2);
  EXPECT_EQ(five->deco_type, 3);
  EXPECT_TRUE(WorldLayout::ParseBlockLine("0,1,1,0")->Hidden());
  for (const char* bad : {"", "1,1,1", "x,1,1,0", "1_,1,1,0", "1,one,1,0", "1,1,1,0,left", "1,0,1,0"}) {
    EXPECT_FALSE(WorldLayout::ParseBlockLine(bad).has_value()) << bad;
  }
}

TEST(WorldLayoutTest, DecorationLinesTreatEmptyItemsAsZero) {
  EXPECT_EQ(*WorldLayout::ParseDecoLine(""), (std::vector<int>{0}));
  EXPECT_EQ(*WorldLayout::ParseDecoLine("57,58,59"), (std::vector<int>{57, 58, 59}));
  EXPECT_EQ(*WorldLayout::ParseDecoLine("3,,4"), (std::vector<int>{3, 0, 4}));
  EXPECT_FALSE(WorldLayout::ParseDecoLine("3,x").has_value());
}

TEST(WorldLayoutTest, HeadersReadTheIconOrDefaultToOne) {
  auto h = WorldLayout::ParseHeader("9,10,猫咪山丘,Kitty Hill,2");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 9);
  EXPECT_EQ(h->height, 10);
  EXPECT_EQ(h->nameEn, "Kitty Hill");
  EXPECT_EQ(h->icon, 2);
  EXPECT_EQ(WorldLayout::ParseHeader("9,9,a,b,")->icon, 1);
  EXPECT_EQ(WorldLayout::ParseHeader("9,9,怪しい森,0")->icon, 1);
  for (const char* bad : {"", "9,9,a", "0,9,a,b,1", "x,9,a,b,1", "9,9,a,b,zero"}) {
    EXPECT_FALSE(WorldLayout::ParseHeader(bad).has_value()) << bad;
  }
}

// ---- the loader over broken assets ----

// A sound world of 2 x 2 blocks holding its stages 1 to 4.
std::string SmallWorld() { return "2,2,甲,A,1\n1,1,1,0.00,1.00\n2,1,1,0.00,1.00\n3,1,1,0.00,1.00\n4,1,1,0.00,1.00\n"; }
std::string SmallDeco() { return "1\n2\n3\n4\n"; }

class WorldLoaderTest : public WorldTablesTest {
 protected:
  void SetUp() override {
    WorldTablesTest::SetUp();
    // A parameterised test's name reads "Name/3": keep it one directory, or the parent
    // is left behind when the test removes its own.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() /
           ("purrvale_world_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "CSV");
    engine::Assets::SetRoot(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    WorldTablesTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "CSV" / (name + ".txt"), std::ios::binary) << text;
  }
  void WriteSoundWorlds() {
    for (const char* n : {"1", "2", "3"}) {
      Write(std::string("WorldData") + n, SmallWorld());
      Write(std::string("DecoData") + n, SmallDeco());
    }
  }

  std::filesystem::path dir_;
};

TEST_F(WorldLoaderTest, SoundAssetsReplaceTheBuiltInWorldsUnchanged) {
  WriteSoundWorlds();
  EXPECT_EQ(CSVToStageData::LoadWorlds(), 0);
  EXPECT_EQ(StageSelectData::stageData[1], WorldLayout::SplitLines(SmallWorld()));
  EXPECT_EQ(StageSelectData::openStageData[2], WorldLayout::SplitLines(SmallDeco()));
  EXPECT_EQ(StageSelectData().TotleOrderIdMax(3), 12);
}

struct LoaderFault {
  const char* name;
  std::string world;
  std::string deco;
  std::vector<std::string> expectedWorld;  // empty: not checked
  std::vector<std::string> expectedDeco;
  const char* logged;
};

class WorldLoaderFaultTest : public WorldLoaderTest, public ::testing::WithParamInterface<LoaderFault> {};

TEST_P(WorldLoaderFaultTest, BrokenLinesAreLoggedAndBecomeHiddenBlocks) {
  WriteSoundWorlds();
  const auto& c = GetParam();
  Write("WorldData2", c.world);
  Write("DecoData2", c.deco);
  engine::LogCapture log;
  EXPECT_GT(CSVToStageData::LoadWorlds(), 0);
  EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  if (!c.expectedWorld.empty()) {
    EXPECT_EQ(StageSelectData::stageData[1], c.expectedWorld);
  }
  if (!c.expectedDeco.empty()) {
    EXPECT_EQ(StageSelectData::openStageData[1], c.expectedDeco);
  }
  // Whatever the damage, every reader finds a header and width x height blocks.
  const auto& world = StageSelectData::stageData[1];
  const auto header = WorldLayout::ParseHeader(world.at(0));
  ASSERT_TRUE(header);
  ASSERT_GE(world.size(), static_cast<size_t>(1 + header->width * header->height));
  for (int i = 1; i <= header->width * header->height; ++i) {
    EXPECT_TRUE(WorldLayout::ParseBlockLine(world[static_cast<size_t>(i)]).has_value()) << world[static_cast<size_t>(i)];
  }
  ASSERT_GE(StageSelectData::openStageData[1].size(), static_cast<size_t>(header->width * header->height));
}

const char* kHidden = WorldLayout::HiddenBlockLine;

INSTANTIATE_TEST_SUITE_P(
    Faults, WorldLoaderFaultTest,
    ::testing::Values(
        LoaderFault{"MissingBlockLines", "2,2,甲,A,1\n1,1,1,0\n2,1,1,0\n", "1\n2\n3\n4\n",
                    {"2,2,甲,A,1", "1,1,1,0", "2,1,1,0", kHidden, kHidden}, {}, "block line 3 missing"},
        LoaderFault{"UnreadableBlockLine", "2,2,甲,A,1\n1,1,1,0\nx,1,1,0\n3,1,1,0\n4,1,1,0\n", "1\n2\n3\n4\n",
                    {"2,2,甲,A,1", "1,1,1,0", kHidden, "3,1,1,0", "4,1,1,0"}, {}, "unreadable; hidden block"},
        LoaderFault{"TwoLineBreaksAtTheEnd", "2,2,甲,A,1\n1,1,1,0\n2,1,1,0\n3,1,1,0\n\n", "1\n2\n3\n4\n",
                    {"2,2,甲,A,1", "1,1,1,0", "2,1,1,0", "3,1,1,0", kHidden}, {}, "block line 4"},
        LoaderFault{"StagePastTheTable", "2,2,甲,A,1\n1,1,1,0\n2,1,1,0\n3,1,1,0\n300,1,1,0\n", "1\n2\n3\n4\n",
                    {"2,2,甲,A,1", "1,1,1,0", "2,1,1,0", "3,1,1,0", kHidden}, {"1", "2", "3", "0"},
                    "past the stage table"},
        LoaderFault{"HeaderWithoutIcon", "2,2,甲,A\n1,1,1,0\n2,1,1,0\n3,1,1,0\n4,1,1,0\n", "1\n2\n3\n4\n",
                    {"2,2,甲,A,1", "1,1,1,0", "2,1,1,0", "3,1,1,0", "4,1,1,0"}, {}, "no icon field"},
        LoaderFault{"ShortDecorationList", SmallWorld(), "1\n2\n", {}, {"1", "2", "0", "0"}, "decoration line 3 missing"},
        LoaderFault{"DecorationNamesUnknownStage", SmallWorld(), "1\n9\nq\n4\n", {}, {"1", "0", "0", "4"},
                    "decoration line 2"},
        LoaderFault{"UnreadableHeader", "wide,2,甲,A,1\n1,1,1,0\n", "1\n", {}, {}, "using the built-in world 2"},
        // Checked before anything is padded out: a header of 10^10 blocks would build
        // that many hidden lines.
        LoaderFault{"HugeHeader", "100000,100000,甲,A,1\n1,1,1,0\n", "1\n", {}, {}, "is beyond 64 x 64"},
        LoaderFault{"TooWide", "65,1,甲,A,1\n1,1,1,0\n", "1\n", {}, {}, "is beyond 64 x 64"},
        LoaderFault{"TooHigh", "1,65,甲,A,1\n1,1,1,0\n", "1\n", {}, {}, "is beyond 64 x 64"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldLoaderTest, TheLargestWorldIsStillTaken) {
  WriteSoundWorlds();
  std::string world = "64,64,甲,A,1\n", deco;
  for (int i = 1; i <= 64 * 64; ++i) {
    world += (i <= 4 ? std::to_string(i) : std::string("0")) + ",1,1,0\n";
    deco += "\n";
  }
  Write("WorldData2", world);
  Write("DecoData2", deco);
  engine::LogCapture log;
  CSVToStageData::LoadWorlds();
  EXPECT_FALSE(log.Contains("beyond"));
  EXPECT_EQ(StageSelectData::stageData[1].size(), 1u + 64 * 64);
}

TEST_F(WorldLoaderTest, MissingAssetKeepsACheckedBuiltInWorld) {
  WriteSoundWorlds();
  std::filesystem::remove(dir_ / "CSV" / "WorldData3.txt");
  engine::LogCapture log;
  CSVToStageData::LoadWorlds();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CSV/WorldData3"));
  // The built-in third world is the shipped one, so it comes through the check unchanged.
  EXPECT_EQ(StageSelectData::stageData[2], StageSelectData::BuiltInStageData()[2]);
  EXPECT_EQ(StageSelectData::openStageData[2], StageSelectData::BuiltInOpenStageData()[2]);
  EXPECT_EQ(StageSelectData().OrderIdMaxArrey(), (std::vector<int>{4, 4, 95}));
}

TEST_F(WorldLoaderTest, NoWorldReachesPastTheStageTable) {
  // Three worlds of 100 stages would need 300; the third keeps only what the table has.
  std::string world = "10,10,甲,A,1\n", deco;
  for (int k = 1; k <= 100; ++k) {
    world += std::to_string(k) + ",1,1,0\n";
    deco += std::to_string(k) + "\n";
  }
  for (const char* n : {"1", "2", "3"}) {
    Write(std::string("WorldData") + n, world);
    Write(std::string("DecoData") + n, deco);
  }
  engine::LogCapture log;
  CSVToStageData::LoadWorlds();
  EXPECT_EQ(StageSelectData().OrderIdMaxArrey(), (std::vector<int>{100, 100, 70}));
  EXPECT_TRUE(log.Contains("past the stage table"));
}

// ---- the shipped world assets ----

TEST_F(WorldTablesTest, ShippedWorldsLoadCleanlyAndReachEveryStage) {
  engine::LogCapture log;
  EXPECT_EQ(CSVToStageData::LoadWorlds(), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  StageSelectData d;
  EXPECT_EQ(d.OrderIdMaxArrey(), (std::vector<int>{80, 95, 95}));
  EXPECT_EQ(d.TotleOrderIdMax(1), 80);
  EXPECT_EQ(d.TotleOrderIdMax(2), 175);
  EXPECT_EQ(d.TotleOrderIdMax(3), StageData::StageMax());
  for (const auto& [stage, world] : std::vector<std::pair<int, int>>{{1, 1}, {80, 1}, {81, 2}, {175, 2}, {176, 3}, {270, 3}, {271, 0}}) {
    EXPECT_EQ(d.GetWorldNum(stage), world) << stage;
  }
  for (size_t w = 0; w < 3; ++w) {
    const auto& lines = StageSelectData::stageData[w];
    const auto header = WorldLayout::ParseHeader(lines[0]);
    ASSERT_TRUE(header);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 4) << "five header fields";
    EXPECT_EQ(header->icon, static_cast<int>(w) + 1);
    std::set<int> reached;
    int multi = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto b = WorldLayout::ParseBlockLine(lines[i]);
      ASSERT_TRUE(b);
      if (b->Hidden()) continue;
      reached.insert(b->order_id.begin(), b->order_id.end());
      multi += b->order_id.size() > 1;
    }
    const size_t count = w == 0 ? 80u : 95u;
    EXPECT_EQ(reached.size(), count);
    EXPECT_EQ(*reached.begin(), 1);
    EXPECT_EQ(*reached.rbegin(), static_cast<int>(count));
    EXPECT_GT(multi, 0);
    EXPECT_EQ(StageSelectData::openStageData[w].size(), lines.size() - 1);
  }
}

TEST_F(WorldTablesTest, ShippedWorldsClearRatesFollowTheirOwnStages) {
  CSVToStageData::LoadWorlds();
  SetStars(1, 80, 3);    // world 1 perfect
  SetStars(81, 95, 2);   // world 2 with two stars each
  SetStars(176, 95, 1);  // world 3 cleared with one star each
  StageSelectData d;
  EXPECT_EQ(d.StageClearRate(0), 100);
  EXPECT_EQ(d.StageClearRate(1), 66);
  EXPECT_EQ(d.StageClearRate(2), 33);
  SaveData::StarRecord(80, 2);  // one star short
  EXPECT_EQ(StageSelectData().StageClearRate(0), 99);
}

}  // namespace
