#include "puzzle/colour_queue.h"

#include <utility>

#include "engine/core/random.h"

void ColourQueue::Reset() {
  bubbleRuleList.fill(StartWeight);
  chainIntList.fill(0);
}

std::vector<int> ColourQueue::Bag(const std::vector<int>& present) const {
  std::vector<int> bag;
  for (int c : present) {
    if (!ValidColour(c)) continue;
    for (int i = 0; i < bubbleRuleList[static_cast<size_t>(c - 1)]; ++i) bag.push_back(c);
  }
  // Weights never fall below 1, so a bag is empty only for a list of no valid colour.
  if (bag.empty()) bag.push_back(1);
  return bag;
}

int ColourQueue::Pick(const std::vector<int>& bag) {
  const int i = engine::Random::Range(0, static_cast<int>(bag.size()));
  if (i < 0 || i >= static_cast<int>(bag.size())) return bag.front();
  return bag[static_cast<size_t>(i)];
}

ColourQueue::Deal ColourQueue::CreateShoot(const std::vector<int>& present_in, bool firstShotFired) {
  typeIntList = present_in;
  if (typeIntList.empty()) typeIntList.push_back(1);

  Deal deal;
  const std::vector<int> bagA = Bag(typeIntList);
  const int a = Pick(bagA);
  // Until the very first shot is fired the player always starts with colour 3.
  const int c1 = firstShotFired ? a : 3;
  int& w1 = bubbleRuleList[static_cast<size_t>(c1 - 1)];
  w1 -= 1;
  if (w1 < 1) w1 = StartWeight;
  deal.hadPreview = ValidColour(shootColorSub);
  shootColor = deal.hadPreview ? shootColorSub : c1;

  const std::vector<int> bagB = Bag(typeIntList);
  int c = Pick(bagB);
  if (c == lastCreateType) {
    c = Pick(bagA);
    if (c == lastCreateType) c = Pick(bagA);
  }
  for (int k = 1; k <= ColourCount; ++k) {
    int& n = chainIntList[static_cast<size_t>(k - 1)];
    n = (k == c) ? 0 : n + 1;
  }
  for (int t : typeIntList) {
    if (!ValidColour(t)) continue;
    int& n = chainIntList[static_cast<size_t>(t - 1)];
    if (n > ChainLimit) {
      c = t;
      n = 0;
    }
  }
  lastCreateType = c;
  int& w2 = bubbleRuleList[static_cast<size_t>(c - 1)];
  w2 -= 1;
  if (w2 < 1) w2 = 1;
  shootColorSub = c;

  deal.loaded = shootColor;
  deal.preview = shootColorSub;
  return deal;
}

ColourQueue::Reroll ColourQueue::RestBubbleCheck(const std::vector<int>& present, int loadedCount,
                                                  int previewCount) {
  Reroll r;
  if (present.empty()) return r;
  if (loadedCount == 0) {
    shootColor = Pick(present);
    r.loaded = true;
  }
  if (previewCount == 0) {
    shootColorSub = Pick(present);
    r.preview = true;
  }
  return r;
}

void ColourQueue::Swap() { std::swap(shootColor, shootColorSub); }
