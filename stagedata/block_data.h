#pragma once
// One block of a world map: the stages on it and how it looks.

#include <utility>
#include <vector>

class BlockData {
 public:
  BlockData(std::vector<int> order_id_, int type_, int deco_type_, float height_, float scaleX_)
      : order_id(std::move(order_id_)), type(type_), deco_type(deco_type_), height(height_), scaleX(scaleX_) {}

  // World-relative stages on the block; a 0 in the list hides the block.
  std::vector<int> order_id;
  int type = 1;       // set of looks, counted from 1
  int deco_type = 0;  // 0 none, n the n-th decoration
  float height = 0;   // raise above the grid position
  float scaleX = 1;   // 1 as drawn, -1 mirrored

  bool Hidden() const {
    for (const int id : order_id) {
      if (id == 0) return true;
    }
    return order_id.empty();
  }
};
