#pragma once
// A player that plays one stage through the real play scene on the headless runner: it
// aims with scripted pointer events, reads the scene's own landing prediction for every
// aim it tries, weighs each landing with the board's turn rules and shoots the best one.
// A play is fixed by its stage, seed and strength, so a line of the sweep can be played
// again alone.

#include <cstdint>
#include <optional>
#include <string>

namespace autoplay {

enum class Strength {
  // One shot ahead: the best landing of both colours, swapping when the other is better.
  Strong,
  // Picks at random among the good landings of the loaded colour; never swaps.
  Weak,
};

enum class Outcome {
  Clear,
  Fail,       // out of moves
  Freeze,     // no landing, no aimable shot or no end within the frame budget
  Broken,     // an invariant of the play did not hold (see PlayResult::problem)
  Crash,      // the play's process died (set by the sweep, never by Play)
};

const char* ToString(Strength s);
const char* ToString(Outcome o);
std::optional<Strength> StrengthFromString(const std::string& s);
std::optional<Outcome> OutcomeFromString(const std::string& s);

struct PlayOptions {
  int stage = 1;
  std::uint64_t seed = 1;
  Strength strength = Strength::Strong;
  // Moves given instead of the stage record's (0: the record's). A sweep that measures
  // what a stage needs plays with a wide budget.
  int movesGiven = 0;
  // Stop once the clear drop has scored, before the finish bubbles: enough to know the
  // board's part of the score, and much shorter with a wide budget.
  bool stopAtClearDrop = false;
  // Frames a shot may take from its release to its landing.
  int landingFrames = 600;
  // Steps a frame for every aim surveyed, even on a board that stands still (the player
  // otherwise looks at those aims without frames). The plays are the same, only slower: a
  // test holds the two ways to the same lines.
  bool frameEveryAim = false;
};

struct PlayResult {
  int stage = 0;
  std::uint64_t seed = 0;
  Strength strength = Strength::Strong;
  Outcome outcome = Outcome::Freeze;
  int movesGiven = 0;
  int movesUsed = 0;
  // The score at the end (the finish bubbles' 500 a move left included unless stopped at
  // the clear drop).
  int score = 0;
  // The score without the finish bubbles: what the board and its clear drop gave. The
  // score for another move budget m is this + 500 x (m - movesUsed).
  int boardScore = 0;
  int stars = 0;  // 0 unless cleared and played to the end
  std::int64_t frames = 0;
  // MapString::Fingerprint of the stage's map as played.
  std::uint32_t map = 0;
  std::string problem;  // what froze or broke
};

PlayResult Play(const PlayOptions& options);

// One line of a sweep: tab-separated fields with a header line to match.
std::string HeaderLine();
std::string FormatLine(const PlayResult& r);
std::optional<PlayResult> ParseLine(const std::string& line);

}  // namespace autoplay
