#include "stagedata/stage_validator.h"

#include <functional>

#include <gtest/gtest.h>

#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

namespace {

TEST(StageValidatorTest, ShippedTablesPassEveryCheck) {
  const auto errors = StageValidator::ValidateBuiltIn();
  for (const auto& e : errors) ADD_FAILURE() << e;
}

TEST(StageValidatorTest, FixedMapsAndCycleBoardShipVerbatim) {
  for (const int n : {1, 4, 132}) {
    ASSERT_TRUE(StageValidator::FixedMap(n).has_value());
    EXPECT_EQ(StageData::MapResource[static_cast<size_t>(n)], *StageValidator::FixedMap(n)) << n;
  }
  EXPECT_EQ(StageData::CycleResource,
            "&.&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&."
            "&.&.&.&;&.&.&.&.&.&.&.&.&.&");
}

TEST(StageValidatorTest, FixedRotatingMapHasTheGivenMiddleRowsAndEmptyRest) {
  const std::string map = *StageValidator::FixedMap(4);
  const auto rows = MapString::SplitRows(map);
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[10], "0.0.0.0.0.0.0.5.3.2.a.3.3.1.0.0.0.0.0.0.0");
  EXPECT_EQ(rows[0], "0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0");
  EXPECT_EQ(rows[1], "0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0");
}

// One fault put into a copy of the shipped tables, and the error it must raise.
struct Fault {
  const char* name;
  std::function<void(std::vector<std::string>& records, std::vector<std::string>& maps, std::string& cycle)> apply;
  const char* expected;
};

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Replaces cell x of row y of a map.
std::string SetCell(const std::string& map, size_t y, size_t x, const std::string& token) {
  auto rows = MapString::SplitRows(map);
  std::vector<std::string> out;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string row(rows[r]);
    if (r == y) {
      auto cells = MapString::SplitCells(row);
      std::string rebuilt;
      for (size_t c = 0; c < cells.size(); ++c) rebuilt += (c ? "." : "") + (c == x ? token : std::string(cells[c]));
      row = rebuilt;
    }
    out.push_back(row);
  }
  std::string joined;
  for (size_t r = 0; r < out.size(); ++r) joined += (r ? ";" : "") + out[r];
  return joined;
}

std::string& Field(std::vector<std::string>& records, int stage, int field) {
  return records[static_cast<size_t>(9 * (stage - 1) + field)];
}

class StageValidatorFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(StageValidatorFaultTest, FaultIsReported) {
  auto records = StageData::StageResource;
  auto maps = StageData::MapResource;
  auto cycle = StageData::CycleResource;
  GetParam().apply(records, maps, cycle);
  const auto errors = StageValidator::ValidateTables(records, maps, cycle);
  bool found = false;
  for (const auto& e : errors) found = found || e.find(GetParam().expected) != std::string::npos;
  EXPECT_TRUE(found) << "expected \"" << GetParam().expected << "\" among " << errors.size() << " errors"
                     << (errors.empty() ? "" : ", first: " + errors[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StageValidatorFaultTest,
    ::testing::Values(
        Fault{"LightBlue", [](auto&, auto& m, auto&) { m[1] = SetCell(m[1], 1, 0, "6"); }, "token not used in stage maps"},
        Fault{"Random", [](auto&, auto& m, auto&) { m[1] = SetCell(m[1], 1, 0, "&"); }, "token not used in stage maps"},
        Fault{"Turning", [](auto&, auto& m, auto&) { m[200] = SetCell(m[200], 1, 0, "n1"); }, "token not used"},
        Fault{"Unknown", [](auto&, auto& m, auto&) { m[1] = SetCell(m[1], 1, 0, "k"); }, "does not decode cleanly"},
        Fault{"BadDigit", [](auto&, auto& m, auto&) { m[1] = SetCell(m[1], 0, 2, "c7"); }, "does not decode cleanly"},
        Fault{"CoveredSlot", [](auto&, auto& m, auto&) { m[132] = SetCell(m[132], 8, 4, "3"); }, "covered slot (4,8)"},
        Fault{"StrayAt", [](auto&, auto& m, auto&) { m[132] = SetCell(m[132], 0, 0, "@"); }, "belongs to no target"},
        Fault{"MixedTargets", [](auto&, auto& m, auto&) { m[1] = SetCell(m[1], 1, 1, "b1"); }, "several kinds"},
        Fault{"NoTarget",
              [](auto&, auto& m, auto&) {
                for (const char* t : {"c1", "c2", "c3"}) m[1] = ReplaceAll(m[1], t, std::string(1, t[1]));
              },
              "no target"},
        Fault{"CentreMoved", [](auto&, auto& m, auto&) { m[4] = SetCell(SetCell(m[4], 10, 10, "3"), 10, 9, "a"); },
              "centre not at (10,10)"},
        Fault{"ShortRow", [](auto&, auto& m, auto&) { m[2] = ReplaceFirst(m[2], ";", ".1;"); }, "row 0 has 12 cells"},
        Fault{"TooFewRows", [](auto&, auto& m, auto&) { m[2] = m[2].substr(0, m[2].find(';')); }, "rows, expected 13"},
        Fault{"EarlyGimmick", [](auto&, auto& m, auto&) { m[2] = SetCell(m[2], 1, 0, "z"); },
              "token \"z\" before stage 43"},
        Fault{"GimmickOnRotate", [](auto&, auto& m, auto&) { m[250] = SetCell(m[250], 10, 9, "8"); },
              "token not used on rotating boards"},
        Fault{"FixedRecord", [](auto& r, auto&, auto&) { Field(r, 1, 2) = "21"; }, "differs from its fixed record"},
        Fault{"MovesRange", [](auto& r, auto&, auto&) { Field(r, 12, 2) = "60"; }, "out of range"},
        Fault{"SevenMoves", [](auto& r, auto&, auto&) { Field(r, 14, 2) = "7"; }, "kept for stages 206 and 245"},
        Fault{"StageNumber", [](auto& r, auto&, auto&) { Field(r, 12, 1) = "13"; }, "field 1 is 13"},
        Fault{"NotDecimal", [](auto& r, auto&, auto&) { Field(r, 12, 7) = " 9900"; }, "not an unsigned decimal"},
        Fault{"Hall", [](auto& r, auto&, auto&) { Field(r, 12, 9) = "0,0"; }, "field 9"},
        Fault{"BoardKind", [](auto& r, auto&, auto&) { Field(r, 12, 4) = "1"; }, "board kind 1"},
        Fault{"ClearScoreRotate", [](auto& r, auto&, auto&) { Field(r, 14, 3) = "0"; }, "ClearScore 2 exactly"},
        Fault{"StarOrder", [](auto& r, auto&, auto&) { Field(r, 12, 8) = Field(r, 12, 7); }, "star gap 0"},
        Fault{"StarHundreds", [](auto& r, auto&, auto&) { Field(r, 12, 8) = std::to_string(std::stoi(Field(r, 12, 8)) + 50); },
              "multiples of 100"},
        Fault{"Unreachable", [](auto& r, auto&, auto&) {
                Field(r, 12, 7) = "36300";
                Field(r, 12, 8) = "37800";
              }, "three stars need more than"},
        Fault{"Character", [](auto& r, auto&, auto&) { Field(r, 200, 5) = "2"; }, "character type 2"},
        Fault{"Skill", [](auto& r, auto&, auto&) { Field(r, 200, 6) = "4"; }, "skill maximum 4"},
        Fault{"Cycle", [](auto&, auto&, auto& c) { c = ReplaceFirst(c, "&", "1"); }, "cycle board differs"},
        Fault{"MissingMap", [](auto&, auto& m, auto&) { m.pop_back(); }, "expected 271"},
        Fault{"MissingRecord", [](auto& r, auto&, auto&) { r.pop_back(); }, "expected 2431"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
