// Turns recorded from the play scene and kept as data (recorded_turns.txt): a map and its
// shots in, the board, the score and the queued pops out. Each case is replayed through the
// scene's own landing and turn, so any change to what a turn does shows here as a changed
// outcome.
//
// To record the outcomes again after an intended change of the rules, run the test with
// PURRVALE_RECORD_TURNS=1: it writes the file's "out" lines anew from what the turns do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/play_scene_test.h"

namespace {

const std::string kDataFile = std::string(PURRVALE_PUZZLE_TEST_DATA) + "/recorded_turns.txt";

struct Shot {
  int x = 0, y = 0, kind = 0;
  std::vector<std::string> out;  // the recorded outcome lines, "out" dropped
};

struct RecordedCase {
  std::string name;
  int stage = 1;
  std::string map;  // empty: the stage's own map
  std::vector<Shot> shots;
};

// Every line of the file, and the cases read from it.
struct RecordedFile {
  std::vector<std::string> lines;
  std::vector<RecordedCase> cases;
};

RecordedFile ReadFile() {
  RecordedFile f;
  std::ifstream in(kDataFile);
  std::string line;
  while (std::getline(in, line)) {
    f.lines.push_back(line);
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "case") {
      f.cases.emplace_back();
      words >> f.cases.back().name;
    } else if (f.cases.empty() || word.empty() || word[0] == '#') {
      continue;
    } else if (word == "stage") {
      words >> f.cases.back().stage;
    } else if (word == "map") {
      words >> f.cases.back().map;
    } else if (word == "shot") {
      Shot s;
      words >> s.x >> s.y >> s.kind;
      f.cases.back().shots.push_back(s);
    } else if (word == "out" && !f.cases.back().shots.empty()) {
      f.cases.back().shots.back().out.push_back(line.size() > 4 ? line.substr(4) : std::string());
    }
  }
  return f;
}

class RecordedTurns : public PlaySceneTest {
 public:
  void TearDown() override {
    PlaySceneTest::TearDown();
    GameController::SceneChangeFlg = false;
  }

  void Open(const RecordedCase& c) {
    if (!c.map.empty()) UseMap(c.stage, c.map);
    game_fixture::OpenGameScene(run, c.stage, {}, {}, true);
    WaitUntilAimable();
  }

  // Fires a shot of `kind` and, before it has flown, lands it in slot (x, y) the way a
  // flight that predicted that slot does; returns what the turn did.
  std::vector<std::string> Play(const Shot& shot) {
    ShootBubble* s = gc->shootBubbleTemp.get();
    if (s == nullptr) return {"no shot to land"};
    Bubble* slot = gc->CellAt(shot.x, shot.y);
    if (slot == nullptr) return {"no slot at the landing"};
    s->intShootType = shot.kind;
    gc->Shoot();
    gc->yosokuPos = Vector2Int(shot.x, shot.y);
    gc->yosokuBubblePos = Vector2Int(shot.x, std::max(0, shot.y - 1));
    gc->yosokuBubble = &slot->gameObject();
    gc->HitBubble(shot.x, shot.y, false);
    std::vector<std::string> out;
    out.push_back("score " + std::to_string(gc->score));
    std::string pops = "pops";
    for (const EraseBubble& e : gc->eraseBubbleList) {
      pops += ' ';
      pops += std::to_string(e.x);
      pops += ',';
      pops += std::to_string(e.y);
      pops += ',';
      pops += std::to_string(e.bubbleType);
    }
    out.push_back(pops);
    int falling = 0;
    for (const auto& copy : gc->dropBubbleList) falling += copy ? 1 : 0;
    out.push_back("falls " + std::to_string(falling));
    out.push_back("board " + Board());
    // The play-out runs to its end before the next shot, as a player would wait for it.
    const bool settled = run->StepUntil(1200, [&] {
      bool stillFalling = false;
      for (const auto& c : gc->dropBubbleList) stillFalling = stillFalling || static_cast<bool>(c);
      return gc->eraseBubbleList.empty() && !stillFalling && !gc->shootChangeFlg && gc->shootChangeTimer < 0;
    });
    if (!settled) out.push_back("the play-out did not settle");
    return out;
  }

  // Rows by ";", slots by "."; "-" an empty slot, else the kind with its hit points ("h"),
  // carried colour ("c") and target part mark ("s").
  std::string Board() const {
    std::string text;
    for (size_t y = 0; y < gc->bubbleList.size(); ++y) {
      if (y > 0) text += ';';
      const auto& row = gc->bubbleList[y];
      for (size_t x = 0; x < row.size(); ++x) {
        if (x > 0) text += '.';
        const Bubble* b = row[x].get();
        if (b == nullptr || b->noneFlg) {
          text += '-';
          continue;
        }
        text += std::to_string(static_cast<int>(b->bubbleType));
        if (b->hitPoint != 0) {
          text += 'h';
          text += std::to_string(b->hitPoint);
        }
        if (b->colorSubType != 0) {
          text += 'c';
          text += std::to_string(b->colorSubType);
        }
        if (b->clearDropSub || b->clearGrowthSub) text += 's';
      }
    }
    return text;
  }
};

TEST_F(RecordedTurns, ReplayThroughTheScenesTurnGivesTheRecordedBoardScoreAndPops) {
  const RecordedFile file = ReadFile();
  ASSERT_FALSE(file.cases.empty()) << "no recorded turns in " << kDataFile;
  const bool record = std::getenv("PURRVALE_RECORD_TURNS") != nullptr;
  std::vector<std::vector<std::vector<std::string>>> got;
  for (const RecordedCase& c : file.cases) {
    SCOPED_TRACE(c.name);
    Open(c);
    got.emplace_back();
    for (size_t i = 0; i < c.shots.size(); ++i) {
      SCOPED_TRACE("shot " + std::to_string(i + 1));
      got.back().push_back(Play(c.shots[i]));
      if (!record) {
        EXPECT_EQ(got.back().back(), c.shots[i].out);
      }
    }
    run.reset();
  }
  if (!record) return;
  // The file again, with each shot followed by its new outcome.
  std::ofstream out(kDataFile);
  size_t caseIndex = 0, shotIndex = 0;
  bool inCase = false;
  for (const std::string& line : file.lines) {
    if (line.rfind("out ", 0) == 0) continue;
    out << line << "\n";
    if (line.rfind("case ", 0) == 0) {
      if (inCase) ++caseIndex;
      inCase = true;
      shotIndex = 0;
    } else if (line.rfind("shot ", 0) == 0 && inCase) {
      for (const std::string& o : got[caseIndex][shotIndex]) out << "out " << o << "\n";
      ++shotIndex;
    }
  }
}

}  // namespace
