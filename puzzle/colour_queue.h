#pragma once
// Which colours the shooter is dealt, as plain code: a bag weighted per colour in which a
// just-dealt colour is less likely, a preview that avoids repeating the previous preview,
// and a forced deal of a colour that has stayed away for a while. Draws go through
// engine::Random, so a seed (or a script) fixes the sequence.
//
// The lists hold a slot for each of the six plain colours: a colour-6 cell (the bomb shot's
// colour) can reach the board, and its weight must exist when it is put in the bag.

#include <array>
#include <vector>

class ColourQueue final {
 public:
  static constexpr int ColourCount = 6;
  static constexpr int StartWeight = 5;
  // Previews a present colour may miss before it is dealt regardless of the draw.
  static constexpr int ChainLimit = 5;

  // weights by colour - 1; refilled to StartWeight at set-up
  std::array<int, ColourCount> bubbleRuleList{};
  // previews dealt since each colour was last the preview
  std::array<int, ColourCount> chainIntList{};
  std::vector<int> typeIntList;
  int lastCreateType = -1;
  int shootColor = -1;
  int shootColorSub = -1;

  ColourQueue() { Reset(); }
  // Fresh weights and counters for a new stage; the dealt colours are left alone.
  void Reset();

  struct Deal {
    bool hadPreview = false;  // the old preview moved up to the loaded place
    int loaded = -1;
    int preview = -1;
  };
  // One deal. `present` is the board's colours in reading order (empty: colour 1 only);
  // `firstShotFired` is the saved flag that ends the tutorial's fixed colour 3.
  Deal CreateShoot(const std::vector<int>& present, bool firstShotFired);

  struct Reroll {
    bool loaded = false;
    bool preview = false;
  };
  // After a turn: a loaded or preview colour no longer on the board is replaced by a
  // uniform draw from `present`; weights and counters stay as they are. `loadedCount` and
  // `previewCount` are the cells of those colours still on the board.
  Reroll RestBubbleCheck(const std::vector<int>& present, int loadedCount, int previewCount);

  void Swap();

 private:
  static bool ValidColour(int c) { return c >= 1 && c <= ColourCount; }
  std::vector<int> Bag(const std::vector<int>& present) const;
  static int Pick(const std::vector<int>& bag);
};
