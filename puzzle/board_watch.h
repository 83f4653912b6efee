#pragma once
// Tells a per-frame pass over the board's cells that its last run left them as they stand,
// so the pass can be skipped on a still board. A pass depends on where each cell is, whether
// it is shown, wobbling or marked by a turn-end effect, and on which cells fill the slots;
// each of those is watched without reading the cells:
// - where: every cell is a watched transform (Transform::watchedMoves counts any of them
//   going stale after a read, also when a transform above it moves);
// - shown, wobbling, marked: Bubble::ChangeStamp;
// - which: a slot is only ever filled by a new cell, which wakes (the stamp again), or by a
//   cell moved there from another slot (a move); rows are added or dropped (their count).
// Cells that become empty drop out of a pass; none comes back (Bubble::noneFlg).

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "puzzle/bubble.h"

class BoardWatch {
 public:
  using Board = std::vector<std::vector<engine::Ref<Bubble>>>;

  // True when the board is as the last Seen left it.
  bool Unchanged(const Board& board) const {
    if (!seen_ || moves_ != engine::Transform::watchedMoves() || stamp_ != Bubble::ChangeStamp()) return false;
    if (rows_.size() != board.size()) return false;
    for (size_t y = 0; y < board.size(); ++y) {
      if (rows_[y] != board[y].size()) return false;
    }
    return true;
  }

  // After a pass that read the world pose of every cell it looked at, each of them watched.
  void Seen(const Board& board) {
    rows_.clear();
    for (const auto& row : board) rows_.push_back(row.size());
    moves_ = engine::Transform::watchedMoves();
    stamp_ = Bubble::ChangeStamp();
    seen_ = true;
  }

  // The next pass must run (something it reads moves on by itself).
  void Forget() { seen_ = false; }

 private:
  bool seen_ = false;
  std::uint64_t moves_ = 0;
  std::uint64_t stamp_ = 0;
  std::vector<size_t> rows_;
};
