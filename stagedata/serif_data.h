#pragma once
// One line of the cat's speech on the world map.

#include <string>

struct SerifData {
  int worldnum = 0;  // counted from 1
  int minOpen = 0;   // lowest clear rate in percent, inclusive
  int maxOpen = 0;   // highest clear rate in percent, inclusive
  std::string text;    // language slot 0
  std::string textEn;  // English
};
