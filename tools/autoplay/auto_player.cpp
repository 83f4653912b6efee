#include "tools/autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <iomanip>
#include <sstream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include <functional>
#include <optional>
#include <stdexcept>
#include "foundation/save_data.h"
#include "foundation/next_stage_request.h"
#include "foundation/scene_list.h"
#include "puzzle/board_match.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

namespace autoplay {

namespace {

using engine::Vector2;
using engine::Vector3;
using BT = Bubble::BubbleType;

// The aims tried for every shot: directions above the launcher from nearly flat on one
// side to nearly flat on the other. Flat aims reach the low corners through a bounce.
constexpr float kFirstAngle = 8.0f;
constexpr float kLastAngle = 172.0f;
constexpr int kAims = 42;
// The finger goes this far from the launcher: far enough to arm the shot at every angle,
// near enough to stay on the screen.
constexpr float kAimReach = 3.0f;
// Frames a shot may wait to become aimable after the last landing, and a whole play's cap.
constexpr int kReadyFrames = 1800;
constexpr int kEndFrames = 3600;
constexpr std::int64_t kPlayFrames = 400000;

// Our own small generator (splitmix64), so the weak player's picks are the same everywhere.
class Picker final {
 public:
  explicit Picker(std::uint64_t seed) : state_(seed ^ 0x77656b706c6179ULL) {}
  int Below(int n) {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return n <= 1 ? 0 : static_cast<int>(z % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

struct Aim {
  float angle = 90;
  BoardSlot landing{-1, -1};
};

struct Choice {
  float angle = 90;
  BoardSlot landing{-1, -1};
  int colour = 0;
  double value = -1e9;
};

// The board as the turn rules see it, copied from the scene's cells.
MatchBoard Snapshot(const GameController& gc) {
  MatchBoard board;
  board.mapSizeX = gc.mapSizeX;
  board.rows.resize(gc.bubbleList.size());
  for (size_t y = 0; y < gc.bubbleList.size(); ++y) {
    for (const auto& ref : gc.bubbleList[y]) {
      MatchCell c;
      if (const Bubble* b = ref.get()) {
        c.bubbleType = b->bubbleType;
        c.colorSubType = b->colorSubType;
        c.hitPoint = b->hitPoint;
        c.clearDropType = b->clearDropType;
        c.noneFlg = b->noneFlg;
        c.levitation = b->levitation || b->bubbleType == BT::Adhesion || b->bubbleType == BT::Rotate;
        c.clearDropSub = b->clearDropSub;
        c.clearGrowthSub = b->clearGrowthSub;
        c.clearGrowthIndex = b->clearGrowthIndex;
        // The turn rules find a growth target from its ring by index: without the list a
        // landing of the target's colour would never clear it.
        if (b->bubbleType == BT::ClearGrowth && !b->noneFlg && b->clearGrowthIndex >= 0) {
          const size_t i = static_cast<size_t>(b->clearGrowthIndex);
          if (board.growthTargets.size() <= i) board.growthTargets.resize(i + 1, BoardSlot{-1, -1});
          board.growthTargets[i] = {static_cast<int>(board.rows[y].size()), static_cast<int>(y)};
        }
      }
      board.rows[y].push_back(c);
    }
  }
  return board;
}

bool IsTarget(const MatchCell& c) {
  return !c.noneFlg && (c.bubbleType == BT::ClearColor || c.bubbleType == BT::ClearDrop ||
                        c.bubbleType == BT::ClearGrowth || c.bubbleType == BT::Rotate);
}

int HexDistance(BoardSlot a, BoardSlot b) {
  const int aq = a.x - (a.y - (a.y & 1)) / 2, bq = b.x - (b.y - (b.y & 1)) / 2;
  const int dq = aq - bq, dr = a.y - b.y;
  return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

// How good a landing of `colour` at `slot` is, one shot ahead: cells taken off the board,
// targets most of all; a landing that takes nothing is worth a little for each neighbour of
// its colour (a group to come) and for lying near a target.
double Weigh(const MatchBoard& board, BoardSlot slot, int colour, const std::vector<BoardSlot>& targets) {
  MatchBoard trial = board;
  const TurnOutcome out = trial.Resolve(slot.x, slot.y, static_cast<BT>(colour));
  const int removed = out.erased + out.dropped;
  double value = removed + 25.0 * (out.colourTargets + out.dropTargets + out.growthTargets + out.rotateTargets);
  // Cells taken near a target open the way to it (the rotating centre most of all).
  for (const auto* list : {&out.erasedSlots, &out.droppedSlots}) {
    for (const BoardSlot& s : *list) {
      int nearest = 99;
      for (const BoardSlot& t : targets) nearest = std::min(nearest, HexDistance(s, t));
      if (nearest < 99) value += 1.0 / (1.0 + nearest);
    }
  }
  if (removed == 0) {
    int same = 0;
    for (const BoardSlot& n : BoardGrid::NeighbourCandidates(slot.x, slot.y)) {
      const MatchCell* c = board.At(n.x, n.y);
      if (c != nullptr && !c->noneFlg && static_cast<int>(c->bubbleType) == colour) ++same;
    }
    value = 0.4 * same;
    int nearest = 99;
    for (const BoardSlot& t : targets) nearest = std::min(nearest, HexDistance(slot, t));
    if (nearest < 99) value += 0.3 / (1.0 + nearest);
    // A landing low on the board is a step towards nothing.
    value -= 0.01 * slot.y;
  }
  return value;
}

class Session final {
 public:
  explicit Session(const PlayOptions& o) : options_(o), picker_(o.seed) {}

  PlayResult Run() {
    result_.stage = options_.stage;
    result_.seed = options_.seed;
    result_.strength = options_.strength;
    try {
      Open();
      PlayOut();
    } catch (const std::exception& e) {
      Broke(std::string("exception: ") + e.what());
    }
    if (run_) result_.frames = run_->framesStepped();
    Close();
    return result_;
  }

 private:
  void Open() {
    const size_t movesAt = static_cast<size_t>(StageData::StageInt * (options_.stage - 1) + 2);
    if (options_.movesGiven > 0 && movesAt < StageData::StageResource.size()) {
      savedMoves_ = StageData::StageResource[movesAt];
      StageData::StageResource[movesAt] = std::to_string(options_.movesGiven);
    }
    engine::testing::RunnerOptions ro;
    ro.seed = options_.seed;
    run_ = std::make_unique<engine::testing::Runner>(ro);
    run_->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run_->app().AddSystem(std::make_unique<engine::UiSystem>());
    run_->app().AddSystem(
        std::make_unique<engine::RenderSystem>(std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280})));
    SceneList scenes;
    scenes.Set(SceneName::Game, BuildGameScene);
    scenes.EndAt(SceneName::Game);
    run_->SetScenes(scenes.Entries());
    ResetStatics();
    GameController::StageNumber = options_.stage;
    // A returning player: the stage's page and the first play's guidance have been seen, so
    // nothing covers the board or holds the first shot.
    SaveData::TutorialFirstRecord(options_.stage, 1);
    SaveData::TutorialStageFirst(1);
    run_->LoadScene(ToString(SceneName::Game));
    run_->Step();
    gc_ = GameSceneController();
    if (gc_ == nullptr) throw std::runtime_error("the play scene has no controller");
    result_.movesGiven = gc_->moves;
    result_.map = MapString::Fingerprint(StageData::MapResource[static_cast<size_t>(options_.stage)]);
  }

  void Close() {
    run_.reset();
    ResetStatics();
    if (savedMoves_) {
      StageData::StageResource[static_cast<size_t>(StageData::StageInt * (options_.stage - 1) + 2)] = *savedMoves_;
    }
  }

  static void ResetStatics() {
    GameController::ClearFlg = GameController::GameOverFlg = GameController::EndFlg = false;
    GameController::SceneChangeFlg = false;
    SetNextStageSheetRequester(nullptr);
    GameController::CycleMode = false;
  }

  engine::ScriptedInput& input() { return *run_->app().GetSystem<engine::InputSystem>()->scripted(); }
  Vector2 Screen(Vector3 world) const {
    const Vector3 s = gc_->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  Vector3 Shooter() const { return gc_->shootBubble ? gc_->shootBubble->transform().position() : Vector3{}; }
  Vector3 AimPoint(float angle) const {
    const float r = angle * 3.14159265f / 180.0f;
    return Shooter() + Vector3{std::cos(r) * kAimReach, std::sin(r) * kAimReach, 0};
  }

  void Freeze(const std::string& what) {
    if (done_) return;
    result_.problem = what;
    result_.outcome = Outcome::Freeze;
    done_ = true;
  }
  void Broke(const std::string& what) {
    if (done_) return;
    result_.problem = what;
    result_.outcome = Outcome::Broken;
    done_ = true;
  }

  bool Ended() const {
    return GameController::ClearFlg || GameController::GameOverFlg || GameController::EndFlg ||
           gc_->resultClear || Shown(gc_->continueDialog) || Shown(gc_->gameOverDialog);
  }
  static bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }

  bool Settled() const {
    if (GameController::StageType != 0) return true;
    const engine::Transform* mp = gc_->moveParent.get();
    if (mp == nullptr) return true;
    return std::fabs(mp->localPosition().y - std::max(gc_->moNextPosition.y, 0.0f)) < 0.01f;
  }
  bool Aimable() const {
    return gc_->tutorialFirstFlg && !gc_->shootFlg && gc_->shootChangeTimer < 0 && !gc_->shootChangeFlg &&
           gc_->moves > 0 && gc_->shootBubbleTemp;
  }

  // Steps one frame and checks what must hold after every frame.
  bool Step(int frames = 1) {
    for (int i = 0; i < frames && !done_; ++i) {
      run_->Step();
      Watch();
      if (run_->framesStepped() > kPlayFrames) Freeze("the play ran past its frame budget");
    }
    return !done_;
  }
  bool StepUntil(int maxFrames, const std::function<bool()>& pred) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      if (!Step()) return false;
    }
    return pred();
  }

  void Watch() {
    if (gc_->moves > lastMoves_) Broke("moves went up from " + std::to_string(lastMoves_) + " to " + std::to_string(gc_->moves));
    lastMoves_ = std::min(lastMoves_, gc_->moves);
    // A cleared growth target takes 600 back; nothing else lowers the score.
    const int growthNow = gc_->clearGrowthCount;
    const int allowed = 600 * std::max(0, growthNow - lastGrowth_);
    if (gc_->score < lastScore_ - allowed) {
      Broke("score went down from " + std::to_string(lastScore_) + " to " + std::to_string(gc_->score));
    }
    lastScore_ = gc_->score;
    lastGrowth_ = growthNow;
    const bool clearNow = GameController::ClearFlg, overNow = GameController::GameOverFlg;
    if (clearNow && !clearSeen_) ++endings_;
    if (overNow && !overSeen_) ++endings_;
    clearSeen_ = clearSeen_ || clearNow;
    overSeen_ = overSeen_ || overNow;
    if (endings_ > 1) Broke("the stage ended twice");
    if (gc_->resultClear && !clearSeen_) Broke("a clear result without a clear");
  }

  void CheckCells() {
    const int rows = static_cast<int>(gc_->bubbleList.size());
    for (int y = 0; y < rows; ++y) {
      const auto& row = gc_->bubbleList[static_cast<size_t>(y)];
      for (int x = 0; x < static_cast<int>(row.size()); ++x) {
        const Bubble* b = row[static_cast<size_t>(x)].get();
        if (b == nullptr || b->noneFlg) continue;
        const int width = BoardGrid::RowWidth(gc_->mapSizeX, y);
        if (x >= width || b->PositionX != x || b->PositionY != y) {
          Broke("a cell outside the board at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
          return;
        }
      }
    }
  }

  // Presses above the launcher (which starts aiming) without moving yet.
  bool PressToAim() {
    input().Press(Screen(Shooter() + Vector3{0, 0.5f, 0}));
    return Step() && gc_->tapFlg;
  }
  // Lets go where the shot is not armed, so nothing is fired.
  bool LetGo() {
    const Vector2 below = Screen(Shooter() + Vector3{0, 0.1f, 0});
    input().Move(below);
    if (!Step()) return false;
    input().Release(below);
    return Step(2);
  }
  std::optional<BoardSlot> PredictAt(float angle) {
    input().Move(Screen(AimPoint(angle)));
    if (!Step()) return std::nullopt;
    if (!gc_->shootCheck || gc_->yosokuPos.x < 0 || gc_->yosokuPos.y < 0) return std::nullopt;
    return BoardSlot{gc_->yosokuPos.x, gc_->yosokuPos.y};
  }

  std::vector<Aim> Survey() {
    std::vector<Aim> aims;
    for (int i = 0; i < kAims && !done_; ++i) {
      const float a = kFirstAngle + (kLastAngle - kFirstAngle) * static_cast<float>(i) / (kAims - 1);
      if (auto slot = PredictAt(a)) aims.push_back({a, *slot});
    }
    return aims;
  }

  std::vector<BoardSlot> Targets(const MatchBoard& board) const {
    std::vector<BoardSlot> out;
    for (int y = 0; y < board.Rows(); ++y) {
      for (int x = 0; x < static_cast<int>(board.rows[static_cast<size_t>(y)].size()); ++x) {
        if (IsTarget(*board.At(x, y))) out.push_back({x, y});
      }
    }
    return out;
  }

  std::optional<Choice> Choose(const std::vector<Aim>& aims) {
    const MatchBoard board = Snapshot(*gc_);
    const auto targets = Targets(board);
    const int loaded = gc_->colourQueue.shootColor;
    const int preview = gc_->colourQueue.shootColorSub;
    // The swap is refused with one move left or for an item shot.
    const bool swapOk = options_.strength == Strength::Strong && preview >= 1 && preview != loaded &&
                        gc_->moves > 1 && gc_->shootBubbleTempNext && !gc_->shootBubbleTempNext->ItemShot();
    // Each landing once, aimed by the middle of the aims that reach it: the one furthest
    // from the edges where a neighbouring slot takes over.
    std::vector<std::pair<BoardSlot, std::vector<float>>> landings;
    for (const Aim& aim : aims) {
      const MatchCell* at = board.At(aim.landing.x, aim.landing.y);
      const bool newRow =
          aim.landing.y == board.Rows() && aim.landing.x < BoardGrid::RowWidth(board.mapSizeX, aim.landing.y);
      if (!newRow && (at == nullptr || !at->noneFlg)) continue;
      auto it = std::find_if(landings.begin(), landings.end(), [&](const auto& l) { return l.first == aim.landing; });
      if (it == landings.end()) {
        landings.push_back({aim.landing, {}});
        it = landings.end() - 1;
      }
      it->second.push_back(aim.angle);
    }
    std::vector<Choice> options;
    for (const auto& [landing, angles] : landings) {
      const float angle = angles[angles.size() / 2];
      for (int pass = 0; pass < 2; ++pass) {
        const int colour = pass == 0 ? loaded : preview;
        if (colour < 1 || (pass == 1 && !swapOk)) continue;
        options.push_back({angle, landing, colour, Weigh(board, landing, colour, targets)});
      }
    }
    if (options.empty()) return std::nullopt;
    std::stable_sort(options.begin(), options.end(), [](const Choice& a, const Choice& b) { return a.value > b.value; });
    if (options_.strength == Strength::Strong) return options.front();
    // The weak player takes any landing worth at least half the best (or among the best
    // few when nothing takes a cell).
    const double best = options.front().value;
    size_t good = 0;
    while (good < options.size() && (options[good].value >= best * 0.5 || good < 3) && good < 8) ++good;
    return options[static_cast<size_t>(picker_.Below(static_cast<int>(good)))];
  }

  bool Swap() {
    if (!swapButton_) swapButton_ = engine::GameObject::Find("ShootChangeButton");
    const int before = gc_->colourQueue.shootColor;
    if (engine::GameObject* button = swapButton_.get()) {
      input().Click(SwapButtonScreen(*button));
      if (!Step(2)) return false;
    }
    if (gc_->colourQueue.shootColor == before) {
      Broke("the swap button did not swap");
      return false;
    }
    return StepUntil(kReadyFrames, [&] { return Aimable(); });
  }

  static Vector2 SwapButtonScreen(engine::GameObject& button) {
    const engine::RectTransform* rt = engine::RectTransform::Of(button);
    const Vector2 p = rt->anchoredPosition();
    return {360 + p.x, 640 + p.y};
  }

  // One shot: survey the aims, choose, swap when asked, aim again and release.
  bool Shoot() {
    for (int attempt = 0; attempt < 4 && !done_; ++attempt) {
      if (!PressToAim()) {
        if (done_) return false;
        LetGo();
        continue;
      }
      const auto aims = Survey();
      if (done_) return false;
      auto choice = Choose(aims);
      if (!choice) {
        LetGo();
        Step(10);
        continue;
      }
      if (choice->colour != gc_->colourQueue.shootColor) {
        if (!LetGo() || !Swap()) return false;
        if (gc_->colourQueue.shootColor != choice->colour) continue;
        if (!PressToAim()) continue;
      }
      const auto landing = PredictAt(choice->angle);
      if (!landing || !(*landing == choice->landing)) {
        // The board moved under the aim (a scroll still settling): look again once it stands.
        LetGo();
        StepUntil(kReadyFrames, [&] { return Settled(); });
        Step(2);
        continue;
      }
      const Vector2 at = Screen(AimPoint(choice->angle));
      input().Release(at);
      if (!Step()) return false;
      if (!gc_->shootFlg) {
        Step(2);
        continue;
      }
      return true;
    }
    if (!done_) Freeze("no shot could be fired");
    return false;
  }

  void PlayOut() {
    if (!StepUntil(kReadyFrames, [&] { return gc_->tutorialFirstFlg; })) {
      Freeze("the stage never became aimable");
      return;
    }
    lastMoves_ = gc_->moves;
    lastScore_ = gc_->score;
    while (!done_) {
      if (!StepUntil(kReadyFrames, [&] { return Ended() || Aimable(); })) {
        if (!done_) Freeze("no aimable shot after a landing");
        return;
      }
      if (Ended()) break;
      CheckCells();
      if (done_) return;
      const int movesBefore = gc_->moves;
      if (!Shoot()) return;
      if (!StepUntil(options_.landingFrames, [&] { return !gc_->shootFlg; })) {
        if (!done_) Freeze("no landing within " + std::to_string(options_.landingFrames) + " frames");
        return;
      }
      ++result_.movesUsed;
      if (gc_->moves != movesBefore - 1) {
        Broke("a shot took " + std::to_string(movesBefore - gc_->moves) + " moves");
        return;
      }
    }
    if (done_) return;
    Finish();
  }

  void Finish() {
    if (GameController::GameOverFlg || Shown(gc_->continueDialog) || Shown(gc_->gameOverDialog)) {
      result_.outcome = Outcome::Fail;
      result_.score = result_.boardScore = gc_->score;
      done_ = true;
      return;
    }
    // Cleared: the clear drop scores every cell left, then one finish bubble a move left.
    const int movesLeft = gc_->moves;
    if (!StepUntil(kEndFrames, [&] { return gc_->finishBubbleDropSeted; })) {
      if (!done_) Freeze("the clear drop never came");
      return;
    }
    result_.boardScore = gc_->score;
    result_.outcome = Outcome::Clear;
    if (options_.stopAtClearDrop) {
      result_.score = gc_->score + 500 * movesLeft;
      done_ = true;
      return;
    }
    if (!StepUntil(kEndFrames, [&] { return gc_->resultClear; })) {
      if (!done_) Freeze("the clear result never came");
      return;
    }
    Step(2);
    if (result_.outcome != Outcome::Clear) return;
    result_.score = gc_->score;
    result_.stars = BoardMatch::Stars(gc_->score, StageData::Star2, StageData::Star3);
    if (result_.score != result_.boardScore + 500 * movesLeft) {
      Broke("the finish paid " + std::to_string(result_.score - result_.boardScore) + " for " +
            std::to_string(movesLeft) + " moves left");
    }
    done_ = true;
  }

  PlayOptions options_;
  Picker picker_;
  PlayResult result_;
  std::optional<std::string> savedMoves_;
  std::unique_ptr<engine::testing::Runner> run_;
  GameController* gc_ = nullptr;
  engine::Ref<engine::GameObject> swapButton_;
  bool done_ = false;
  int lastMoves_ = 1 << 30, lastScore_ = 0, lastGrowth_ = 0, endings_ = 0;
  bool clearSeen_ = false, overSeen_ = false;
};

}  // namespace

const char* ToString(Strength s) { return s == Strength::Strong ? "strong" : "weak"; }

const char* ToString(Outcome o) {
  switch (o) {
    case Outcome::Clear: return "clear";
    case Outcome::Fail: return "fail";
    case Outcome::Freeze: return "freeze";
    case Outcome::Broken: return "broken";
    case Outcome::Crash: return "crash";
  }
  return "?";
}

std::optional<Strength> StrengthFromString(const std::string& s) {
  if (s == "strong") return Strength::Strong;
  if (s == "weak") return Strength::Weak;
  return std::nullopt;
}

std::optional<Outcome> OutcomeFromString(const std::string& s) {
  for (const Outcome o : {Outcome::Clear, Outcome::Fail, Outcome::Freeze, Outcome::Broken, Outcome::Crash}) {
    if (s == ToString(o)) return o;
  }
  return std::nullopt;
}

PlayResult Play(const PlayOptions& options) { return Session(options).Run(); }

std::string HeaderLine() { return "stage\tseed\tplayer\toutcome\tmoves_used\tmoves_given\tscore\tboard_score\tstars\tframes\tmap\tproblem"; }

std::string FormatLine(const PlayResult& r) {
  std::ostringstream os;
  std::string problem = r.problem;
  std::replace(problem.begin(), problem.end(), '\t', ' ');
  std::replace(problem.begin(), problem.end(), '\n', ' ');
  os << r.stage << '\t' << r.seed << '\t' << ToString(r.strength) << '\t' << ToString(r.outcome) << '\t' << r.movesUsed
     << '\t' << r.movesGiven << '\t' << r.score << '\t' << r.boardScore << '\t' << r.stars << '\t' << r.frames << '\t'
     << std::hex << std::setw(8) << std::setfill('0') << r.map << std::dec << '\t' << problem;
  return os.str();
}

std::optional<PlayResult> ParseLine(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  for (const char c : line) {
    if (c == '\t') {
      f.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\n') {
      cur += c;
    }
  }
  f.push_back(cur);
  if (f.size() < 11) return std::nullopt;
  PlayResult r;
  try {
    size_t used = 0;
    const auto num = [&](const std::string& s) -> long long {
      const long long v = std::stoll(s, &used);
      if (used != s.size()) throw std::invalid_argument(s);
      return v;
    };
    r.stage = static_cast<int>(num(f[0]));
    r.seed = static_cast<std::uint64_t>(num(f[1]));
    const auto strength = StrengthFromString(f[2]);
    const auto outcome = OutcomeFromString(f[3]);
    if (!strength || !outcome) return std::nullopt;
    r.strength = *strength;
    r.outcome = *outcome;
    r.movesUsed = static_cast<int>(num(f[4]));
    r.movesGiven = static_cast<int>(num(f[5]));
    r.score = static_cast<int>(num(f[6]));
    r.boardScore = static_cast<int>(num(f[7]));
    r.stars = static_cast<int>(num(f[8]));
    r.frames = num(f[9]);
    if (f[10].size() != 8) return std::nullopt;
    r.map = static_cast<std::uint32_t>(std::stoul(f[10], &used, 16));
    if (used != f[10].size()) return std::nullopt;
    if (f.size() > 11) r.problem = f[11];
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return r;
}

}  // namespace autoplay
