#include "stagedata/stage_validator.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

namespace {

std::string StageText(int stage) { return "stage " + std::to_string(stage) + ": "; }

bool IsUnsignedDecimal(std::string_view text) {
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ParseUnsigned(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Middle value of an odd-sized list, the lower middle of an even-sized one.
int Median(std::vector<int> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

std::string BuildFixedRotateMap() {
  const char* middle[7] = {
      "0.0.0.0.0.0.0.0.2.3.5.5.0.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.0.2.3.5.1.1.0.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.5.3.5.3.3.1.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.5.3.2.a.3.3.1.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.3.2.2.5.5.3.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.0.2.5.5.1.3.0.0.0.0.0.0.0.0",
      "0.0.0.0.0.0.0.0.1.1.1.3.0.0.0.0.0.0.0.0",
  };
  std::string map;
  for (int y = 0; y < 21; ++y) {
    if (y > 0) map += ';';
    if (y >= 7 && y <= 13) {
      map += middle[y - 7];
      continue;
    }
    const int cells = MapString::RowWidth(MapString::RotateWidth, y);
    for (int x = 0; x < cells; ++x) map += (x == 0) ? "0" : ".0";
  }
  return map;
}

// The token table's row of a cell's first character, or null.
const MapTokenInfo* Info(std::string_view token) {
  return token.empty() ? nullptr : MapTokens::Find(token[0]);
}

char GroupOf(std::string_view token) { return token.empty() ? '?' : token[0]; }

}  // namespace

const std::vector<int>& StageValidator::RotatingStages() {
  static const std::vector<int> stages = {
      4,   5,   9,   14,  20,  27,  35,  38,  39,  42,  47,  49,  53,  56,  61,  64,
      65,  70,  71,  81,  86,  90,  95,  99,  102, 104, 108, 113, 117, 120, 121, 124,
      127, 129, 131, 139, 145, 148, 155, 159, 163, 168, 172, 176, 179, 184, 186, 192,
      195, 199, 206, 209, 216, 220, 226, 231, 236, 245, 250, 253, 258, 261, 266};
  return stages;
}

bool StageValidator::IsRotating(int stage) {
  const auto& r = RotatingStages();
  return std::binary_search(r.begin(), r.end(), stage);
}

const std::vector<StageRecord>& StageValidator::FixedRecords() {
  static const std::vector<StageRecord> records = {
      {1, 20, 0, 0, 0, 0, 9900, 10400},    {2, 24, 0, 0, 0, 0, 14000, 14500},
      {3, 45, 0, 0, 0, 0, 9200, 10700},    {4, 35, 2, 1, 0, 0, 2000, 4500},
      {5, 30, 2, 1, 0, 0, 2400, 4900},     {6, 50, 0, 0, 0, 0, 19900, 22400},
      {7, 40, 0, 0, 1, 3, 18500, 21500},   {8, 40, 0, 0, 1, 4, 21100, 24100},
      {9, 42, 2, 1, 0, 0, 2900, 4400},     {10, 50, 1, 0, 1, 5, 23800, 25800},
      {82, 55, 0, 0, 1, 5, 30300, 32300},  {130, 41, 0, 0, 5, 4, 36300, 37800},
      {206, 7, 2, 1, 0, 0, 6000, 6500},    {268, 39, 3, 0, 0, 0, 22600, 23600},
      {270, 34, 0, 0, 0, 0, 26200, 27200},
  };
  return records;
}

std::optional<StageRecord> StageValidator::FixedRecord(int stage) {
  for (const auto& r : FixedRecords()) {
    if (r.stage == stage) return r;
  }
  return std::nullopt;
}

std::optional<std::string> StageValidator::FixedMap(int stage) {
  switch (stage) {
    case 1:
      return std::string(
          "1.1.c1.1.2.c2.2.3.c3.3.3;0.1.1.0.2.2.0.3.3.0;0.1.1.0.2.2.0.3.3.0.0;1.1.0.2.2.0.3.3.0.0;"
          "0.1.1.0.2.2.0.3.3.0.0;0.1.1.0.2.2.0.3.3.0;0.0.1.1.0.2.2.0.3.3.0;0.0.c2.2.0.c3.3.0.1.1;"
          "0.0.2.2.0.3.3.0.1.1.0;0.2.2.0.3.3.0.1.1.0;0.2.2.0.3.3.0.1.1.0.0;2.2.0.3.3.0.1.1.0.0;"
          "0.2.2.0.3.3.0.1.1.0.0;0.2.2.0.3.3.0.1.1.0;0.0.2.2.0.3.3.0.1.1.0");
    case 4: {
      static const std::string map = BuildFixedRotateMap();
      return map;
    }
    case 132:
      return std::string(
          "2.1.3.5.5.1.3.d2.2.4.3;2.1.3.5.b1.2.4.1.3.2;f1.f2.f4.f3.f5.f1.f2.f3.f4.f4.f1;"
          "7.7.7.7.7.7.7.7.7.7;d2.d2.d2.d2.d2.d2.d2.d2.d2.d2.d2;e1.e1.e1.e1.e1.e1.e1.e1.e1.e1;"
          "2.3.4.5.1.4.5.4.5.1.2;4.5.1.2.b2.5.1.2.3.4;5.4.2.3.@.@.3.2.1.2.3;7.7.7.7.7.7.7.7.7.7;"
          "d2.d2.d2.d2.d2.d2.d2.d2.d2.d2.d2;e1.e1.e1.e1.e1.e1.e1.e1.e1.e1;2.3.4.5.@.@.5.4.5.1.2;"
          "4.5.1.@.b3.@.1.2.3.4;5.4.2.3.@.@.3.2.1.2.3;f1.f2.f3.f4.f3.f2.f1.f1.f2.f3");
    default:
      return std::nullopt;
  }
}

const std::string& StageValidator::FixedCycleMap() {
  static const std::string map =
      "&.&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&;"
      "&.&.&.&.&.&.&.&.&.&.&;&.&.&.&.&.&.&.&.&.&";
  return map;
}

int StageValidator::FirstStageOf(char group) {
  const MapTokenInfo* info = MapTokens::Find(group);
  return info != nullptr ? info->firstStage : 0;
}

const std::vector<int>& StageValidator::LongOddRowStages() {
  static const std::vector<int> stages = {196, 247, 252, 257};
  return stages;
}

std::vector<std::string> StageValidator::ValidateMap(int stage, std::string_view map, int stageType,
                                                     MapStats* stats) {
  std::vector<std::string> errors;
  const std::string at = StageText(stage);
  MapStats s;
  const int width = MapString::Width(stageType);
  const auto rows = MapString::SplitRows(map);
  s.rows = static_cast<int>(rows.size());

  // Raw form first: the board readers drop extra cells of odd rows silently, so a long
  // row must be seen here.
  std::vector<std::vector<std::string_view>> board;
  for (int y = 0; y < s.rows; ++y) {
    auto cells = MapString::SplitCells(rows[static_cast<size_t>(y)]);
    const int expected = MapString::RowWidth(width, y);
    const int got = static_cast<int>(cells.size());
    if (y % 2 == 1 && got == width) {
      ++s.longOddRows;
      cells.resize(static_cast<size_t>(width - 1));
    } else if (got != expected) {
      errors.push_back(at + "row " + std::to_string(y) + " has " + std::to_string(got) +
                       " cells, expected " + std::to_string(expected));
    }
    board.push_back(std::move(cells));
  }

  std::set<std::pair<int, int>> covered;
  std::set<int> kinds;
  for (int y = 0; y < s.rows; ++y) {
    const auto& row = board[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      const std::string_view token = row[static_cast<size_t>(x)];
      const std::string cell = at + "cell (" + std::to_string(x) + "," + std::to_string(y) + ") \"" +
                               std::string(token) + "\": ";
      if (token.empty()) {
        errors.push_back(cell + "empty cell");
        continue;
      }
      const MapToken t = MapString::Decode(token);
      if (t.fallback) errors.push_back(cell + "does not decode cleanly");
      const MapTokenInfo* info = t.info;
      const ShippedDigit shipped = info != nullptr ? info->shippedDigit : ShippedDigit::Never;
      // A bare token that the maps leave bare so the board draws its colour.
      const bool drawnColour = info != nullptr && info->digitRule == TokenDigitRule::RandomWhenBare;
      if (info != nullptr && !info->inStageMaps) errors.push_back(cell + "token not used in stage maps");
      if (shipped == ShippedDigit::Always && token.size() < 2) errors.push_back(cell + "digit missing");
      if (shipped == ShippedDigit::Never && drawnColour && token.size() > 1) {
        errors.push_back(cell + "\"" + std::string(1, token[0]) + "\" starts from a random colour");
      }
      if (token.size() > 1 && shipped == ShippedDigit::Never && !drawnColour) errors.push_back(cell + "unexpected digit");
      if (stageType != 0 && (info == nullptr || !info->onRotatingMaps)) {
        errors.push_back(cell + "token not used on rotating boards");
      }
      if (stageType == 0 && t.kind == BubbleType::Rotate && info != nullptr) errors.push_back(cell + "centre on a normal board");
      if (t.kind != BubbleType::None || info == nullptr) ++s.nonEmpty;
      ++s.groups[GroupOf(token)];
      if (t.targetKind >= 0) {
        kinds.insert(t.targetKind);
        ++s.targetCount;
      }
      for (const auto& p : MapString::Covered(token, x, y, width, s.rows)) {
        if (!covered.insert({p.x, p.y}).second) errors.push_back(cell + "covers a slot another target covers");
      }
    }
  }
  // Every covered slot is written "@", and every "@" belongs to a target.
  for (int y = 0; y < s.rows; ++y) {
    const auto& row = board[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      const bool isCovered = covered.count({x, y}) > 0;
      const std::string_view token = row[static_cast<size_t>(x)];
      const MapTokenInfo* info = Info(token);
      const bool isAt = token.size() == 1 && info != nullptr && info->coverMark;
      if (isCovered && !isAt) {
        errors.push_back(at + "covered slot (" + std::to_string(x) + "," + std::to_string(y) +
                         ") holds \"" + std::string(row[static_cast<size_t>(x)]) + "\"");
      } else if (isAt && !isCovered) {
        errors.push_back(at + "\"@\" at (" + std::to_string(x) + "," + std::to_string(y) +
                         ") belongs to no target");
      }
    }
  }

  if (kinds.size() == 1) s.targetKind = *kinds.begin();
  if (kinds.size() > 1) {
    s.targetKind = -2;
    errors.push_back(at + "targets of several kinds");
  }
  if (kinds.empty()) errors.push_back(at + "no target");

  if (stageType == 0) {
    if (s.rows < 13 || s.rows > 48) errors.push_back(at + std::to_string(s.rows) + " rows, expected 13 to 48");
    const bool mayBeLong = std::binary_search(LongOddRowStages().begin(), LongOddRowStages().end(), stage);
    if (s.longOddRows != (mayBeLong ? 1 : 0)) {
      errors.push_back(at + std::to_string(s.longOddRows) + " odd rows of 11 cells");
    }
    const auto inRange = [&](int lo, int hi) {
      if (s.targetCount < lo || s.targetCount > hi) {
        errors.push_back(at + std::to_string(s.targetCount) + " targets, expected " + std::to_string(lo) +
                         " to " + std::to_string(hi));
      }
    };
    if (s.targetKind == MapString::TargetColor) inRange(1, 75);
    if (s.targetKind == MapString::TargetDrop) inRange(3, 25);
    if (s.targetKind == MapString::TargetGrowth) inRange(2, 10);
    if (s.targetKind == MapString::TargetRotate) errors.push_back(at + "rotating target on a normal board");
  } else {
    if (s.rows != 21) errors.push_back(at + std::to_string(s.rows) + " rows, expected 21");
    if (s.longOddRows != 0) errors.push_back(at + "odd row of 21 cells");
    if (s.targetKind != MapString::TargetRotate || s.targetCount != 1) {
      errors.push_back(at + "a rotating board needs exactly one centre and no other target");
    }
    if (s.rows == 21 && (board[10].size() < 11 || board[10][10] != "a")) errors.push_back(at + "centre not at (10,10)");
    for (int y = 0; y < s.rows; ++y) {
      const auto& row = board[static_cast<size_t>(y)];
      for (int x = 0; x < static_cast<int>(row.size()); ++x) {
        if (row[static_cast<size_t>(x)] != "0" && (y < 6 || y > 14 || x < 6 || x > 14)) {
          errors.push_back(at + "cell (" + std::to_string(x) + "," + std::to_string(y) +
                           ") outside the rotating area");
        }
      }
    }
    if (s.nonEmpty < 31 || s.nonEmpty > 71) {
      errors.push_back(at + std::to_string(s.nonEmpty) + " cells, expected 31 to 71");
    }
  }
  if (stats != nullptr) *stats = s;
  return errors;
}

std::optional<StageRecord> StageValidator::ParseRecord(const std::vector<std::string>& records, int stage,
                                                       std::vector<std::string>& errors) {
  const std::string at = StageText(stage);
  const size_t base = 9 * static_cast<size_t>(stage - 1);
  if (base + 9 >= records.size()) {
    errors.push_back(at + "record missing");
    return std::nullopt;
  }
  int v[8] = {};
  bool ok = true;
  for (size_t i = 0; i < 8; ++i) {
    const std::string& f = records[base + 1 + i];
    if (!IsUnsignedDecimal(f)) {
      errors.push_back(at + "field " + std::to_string(i + 1) + " \"" + f + "\" is not an unsigned decimal");
      ok = false;
      continue;
    }
    v[i] = ParseUnsigned(f);
  }
  if (records[base + 9] != "0") errors.push_back(at + "field 9 is \"" + records[base + 9] + "\", expected \"0\"");
  if (!ok) return std::nullopt;
  if (v[0] != stage) errors.push_back(at + "field 1 is " + std::to_string(v[0]));
  return StageRecord{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

std::vector<std::string> StageValidator::ValidateTables(const std::vector<std::string>& records,
                                                        const std::vector<std::string>& maps,
                                                        const std::string& cycle) {
  std::vector<std::string> errors;
  const auto err = [&](std::string text) { errors.push_back(std::move(text)); };
  if (records.size() != 1 + 9 * static_cast<size_t>(StageCount)) {
    err("stage records: " + std::to_string(records.size()) + " elements, expected 2431");
  }
  if (!records.empty() && !records[0].empty()) err("stage records: element 0 is not empty");
  if (maps.size() != 1 + static_cast<size_t>(StageCount)) {
    err("maps: " + std::to_string(maps.size()) + " elements, expected 271");
  }
  if (!maps.empty() && !maps[0].empty()) err("maps: element 0 is not empty");
  if (cycle != FixedCycleMap()) err("cycle board differs from the fixed board");
  if (!errors.empty()) return errors;

  std::vector<StageRecord> recs(StageCount + 1);
  std::vector<MapStats> stats(StageCount + 1);
  bool recordsOk = true;
  for (int n = 1; n <= StageCount; ++n) {
    auto r = ParseRecord(records, n, errors);
    if (!r) {
      recordsOk = false;
      continue;
    }
    recs[static_cast<size_t>(n)] = *r;
  }
  if (!recordsOk) return errors;

  for (int n = 1; n <= StageCount; ++n) {
    const StageRecord& r = recs[static_cast<size_t>(n)];
    const std::string at = StageText(n);
    const bool rot = IsRotating(n);
    if (r.stageType != (rot ? 1 : 0)) err(at + "board kind " + std::to_string(r.stageType));
    if (auto fixed = FixedRecord(n)) {
      const StageRecord& f = *fixed;
      if (f.deathMoves != r.deathMoves || f.clearScore != r.clearScore || f.stageType != r.stageType ||
          f.characterType != r.characterType || f.skillMax != r.skillMax || f.star2 != r.star2 ||
          f.star3 != r.star3) {
        err(at + "differs from its fixed record");
      }
    }
    if (auto fixedMap = FixedMap(n); fixedMap && *fixedMap != maps[static_cast<size_t>(n)]) {
      err(at + "map differs from its fixed map");
    }
    // Moves.
    if (rot ? (r.deathMoves < 7 || r.deathMoves > 45) : (r.deathMoves < 15 || r.deathMoves > 55)) {
      err(at + "moves " + std::to_string(r.deathMoves) + " out of range");
    }
    if (r.deathMoves == 7 && n != 206 && n != 245) err(at + "7 moves is kept for stages 206 and 245");
    if ((n == 206 || n == 245) && r.deathMoves != 7) err(at + "expected 7 moves");
    if (r.deathMoves == 55 && n != 82) err(at + "55 moves is kept for stage 82");
    // Target kind of the record.
    if ((r.clearScore == 2) != rot) err(at + "ClearScore 2 exactly on rotating boards");
    if (r.clearScore > 3) err(at + "ClearScore " + std::to_string(r.clearScore));
    // Character type and skill maximum.
    const bool hasCharacter = n >= 7 && n <= 160 && (!rot || n == 35 || n == 38 || n == 159);
    if (hasCharacter ? (r.characterType < 1 || r.characterType > 5) : r.characterType != 0) {
      err(at + "character type " + std::to_string(r.characterType));
    }
    const bool skillRotate = n == 53 || n == 56 || n == 61 || n == 64 || n == 65 || n == 70 || n == 71;
    const bool hasSkill = hasCharacter || skillRotate;
    if (hasSkill ? (r.skillMax != 3 && r.skillMax != 4 && r.skillMax != 5) : r.skillMax != 0) {
      err(at + "skill maximum " + std::to_string(r.skillMax));
    }
    if ((r.skillMax == 3) != (n == 7 || n == 151)) err(at + "skill maximum 3 is kept for stages 7 and 151");
    // Stars.
    if (r.star2 % 100 != 0 || r.star3 % 100 != 0) err(at + "star scores are not multiples of 100");
    const int gap = r.star3 - r.star2;
    if (rot) {
      if (r.star2 < 2000 || r.star2 > 11900 || r.star3 < 4400 || r.star3 > 14500) err(at + "star scores out of range");
      if (gap < 500 || gap > 3500) err(at + "star gap " + std::to_string(gap) + " out of range");
    } else {
      if (r.star2 < 9200 || r.star2 > 36300 || r.star3 < 10400 || r.star3 > 37800) err(at + "star scores out of range");
      if (gap < 500 || gap > 6000) err(at + "star gap " + std::to_string(gap) + " out of range");
    }
    // Map.
    MapStats& s = stats[static_cast<size_t>(n)];
    for (auto& e : ValidateMap(n, maps[static_cast<size_t>(n)], rot ? 1 : 0, &s)) err(std::move(e));
    for (const auto& [group, count] : s.groups) {
      const int first = FirstStageOf(group);
      if (first == 0 || n < first) {
        err(at + "token \"" + std::string(1, group) + "\" before stage " + std::to_string(first));
      }
    }
    if (!FixedRecord(n) && r.star3 > ReachableScore(s.nonEmpty, r.deathMoves)) {
      err(at + "three stars need more than " + std::to_string(ReachableScore(s.nonEmpty, r.deathMoves)));
    }
    if (s.targetKind >= 0 && s.targetKind != r.clearScore &&
        !(s.targetKind == MapString::TargetColor && r.clearScore == MapString::TargetGrowth)) {
      err(at + "ClearScore " + std::to_string(r.clearScore) + " names another kind than the map's targets");
    }
  }

  // Table-wide distributions.
  std::map<int, int> moveCounts, clearScores, characterTypes, skillMaxes, mapKinds;
  std::vector<int> normalMoves, rotateMoves, normalGaps, rotateGaps, normalRows;
  std::map<int, std::vector<int>> targetCounts;
  std::map<char, int> firstSeen;
  int normalStar2Max = 0, rotStar2Max = 0, rotStar3Max = 0, normalStar3Max = 0;
  int mismatched = 0;
  for (int n = 1; n <= StageCount; ++n) {
    const StageRecord& r = recs[static_cast<size_t>(n)];
    const MapStats& s = stats[static_cast<size_t>(n)];
    const bool rot = IsRotating(n);
    ++moveCounts[r.deathMoves];
    ++clearScores[r.clearScore];
    ++characterTypes[r.characterType];
    ++skillMaxes[r.skillMax];
    ++mapKinds[s.targetKind];
    if (s.targetKind != r.clearScore) ++mismatched;
    (rot ? rotateMoves : normalMoves).push_back(r.deathMoves);
    (rot ? rotateGaps : normalGaps).push_back(r.star3 - r.star2);
    if (rot) {
      rotStar2Max = std::max(rotStar2Max, r.star2);
      rotStar3Max = std::max(rotStar3Max, r.star3);
    } else {
      normalRows.push_back(s.rows);
      targetCounts[s.targetKind].push_back(s.targetCount);
      normalStar2Max = std::max(normalStar2Max, r.star2);
      normalStar3Max = std::max(normalStar3Max, r.star3);
    }
    for (const auto& [group, count] : s.groups) firstSeen.emplace(group, n);
  }
  const auto expectCount = [&](const std::string& what, int got, int want) {
    if (got != want) err(what + ": " + std::to_string(got) + ", expected " + std::to_string(want));
  };
  const auto expectMedian = [&](const std::string& what, const std::vector<int>& values, int want) {
    expectCount("median of " + what, Median(values), want);
  };
  expectCount("stages with 30 moves", moveCounts[30], 22);
  expectCount("stages with 40 moves", moveCounts[40], 22);
  expectCount("stages with 45 moves", moveCounts[45], 17);
  expectCount("stages with 35 moves", moveCounts[35], 15);
  for (const auto& [moves, count] : moveCounts) {
    if (moves != 30 && moves != 40 && moves != 45 && moves != 35 && count >= 15) {
      err(std::to_string(count) + " stages with " + std::to_string(moves) + " moves: too frequent");
    }
  }
  expectMedian("normal-board moves", normalMoves, 37);
  expectMedian("rotating-board moves", rotateMoves, 24);
  expectMedian("normal-board star gaps", normalGaps, 1500);
  expectMedian("rotating-board star gaps", rotateGaps, 1000);
  expectMedian("normal-board rows", normalRows, 25);
  expectMedian("colour targets per map", targetCounts[MapString::TargetColor], 11);
  expectMedian("drop targets per map", targetCounts[MapString::TargetDrop], 8);
  expectMedian("growth targets per map", targetCounts[MapString::TargetGrowth], 5);
  expectCount("ClearScore 0 records", clearScores[0], 104);
  expectCount("ClearScore 1 records", clearScores[1], 67);
  expectCount("ClearScore 2 records", clearScores[2], 63);
  expectCount("ClearScore 3 records", clearScores[3], 36);
  expectCount("colour-target maps", mapKinds[MapString::TargetColor], 105);
  expectCount("drop-target maps", mapKinds[MapString::TargetDrop], 67);
  expectCount("growth-target maps", mapKinds[MapString::TargetGrowth], 35);
  expectCount("rotating-centre maps", mapKinds[MapString::TargetRotate], 63);
  expectCount("records whose ClearScore differs from the map", mismatched, 1);
  expectCount("character type 1", characterTypes[1], 41);
  expectCount("character type 2", characterTypes[2], 26);
  expectCount("character type 3", characterTypes[3], 17);
  expectCount("character type 4", characterTypes[4], 18);
  expectCount("character type 5", characterTypes[5], 17);
  expectCount("skill maximum 4", skillMaxes[4], 111);
  expectCount("skill maximum 5", skillMaxes[5], 13);
  expectCount("skill maximum 3", skillMaxes[3], 2);
  expectCount("highest normal two-star score", normalStar2Max, 36300);
  expectCount("highest normal three-star score", normalStar3Max, 37800);
  expectCount("highest rotating two-star score", rotStar2Max, 11900);
  expectCount("highest rotating three-star score", rotStar3Max, 14500);
  for (const char group : std::string("012345789@abcdefghijlz")) {
    const int first = FirstStageOf(group);
    const auto seen = firstSeen.find(group);
    if (first == 0) continue;
    if (seen == firstSeen.end()) {
      err(std::string("token \"") + group + "\" never appears");
    } else if (seen->second != first) {
      err(std::string("token \"") + group + "\" first appears at stage " + std::to_string(seen->second) +
          ", expected " + std::to_string(first));
    }
  }
  return errors;
}

std::vector<std::string> StageValidator::ValidateBuiltIn() {
  return ValidateTables(StageData::StageResource, StageData::MapResource, StageData::CycleResource);
}
