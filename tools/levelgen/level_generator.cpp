#include "tools/levelgen/level_generator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "stagedata/map_string.h"
#include "tools/levelgen/world_generator.h"

namespace levelgen {

std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int Rng::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<int>(Next() % span);
}

double Rng::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

namespace {

constexpr int kStages = StageValidator::StageCount;

// ---------------------------------------------------------------------------
// Board helpers.

struct Grid {
  int width = 11;
  int rows = 0;
  std::vector<std::vector<std::string>> cells;

  Grid(int w, int r) : width(w), rows(r) {
    for (int y = 0; y < r; ++y) cells.emplace_back(static_cast<size_t>(MapString::RowWidth(w, y)), "0");
  }
  int RowWidth(int y) const { return MapString::RowWidth(width, y); }
  bool On(int x, int y) const { return MapString::OnBoard(x, y, width, rows); }
  std::string& At(int x, int y) { return cells[static_cast<size_t>(y)][static_cast<size_t>(x)]; }
  const std::string& At(int x, int y) const { return cells[static_cast<size_t>(y)][static_cast<size_t>(x)]; }
  int Mirror(int x, int y) const { return RowWidth(y) - 1 - x; }
  // Distance from the vertical centre line in half cells (0 on the middle cell).
  int HalfOffset(int x, int y) const { return std::abs(2 * x + (y & 1) - (width - 1)); }
  void SetPair(int x, int y, const std::string& token) {
    At(x, y) = token;
    At(Mirror(x, y), y) = token;
  }
  std::string ToMap() const {
    std::string out;
    for (int y = 0; y < rows; ++y) {
      if (y > 0) out += ';';
      for (size_t x = 0; x < cells[static_cast<size_t>(y)].size(); ++x) {
        if (x > 0) out += '.';
        out += cells[static_cast<size_t>(y)][x];
      }
    }
    return out;
  }
};

struct Cube {
  int q, r;
};
Cube ToCube(int x, int y) { return {x - (y - (y & 1)) / 2, y}; }
void FromCube(Cube c, int& x, int& y) {
  y = c.r;
  x = c.q + (c.r - (c.r & 1)) / 2;
}
int HexDistance(int x1, int y1, int x2, int y2) {
  const Cube a = ToCube(x1, y1), b = ToCube(x2, y2);
  const int dq = a.q - b.q, dr = a.r - b.r;
  return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

bool IsPlainColour(const std::string& t) {
  const MapTokenInfo* info = t.size() == 1 ? MapTokens::Find(t[0]) : nullptr;
  return info != nullptr && info->PlainColour();
}
// The colour a cell shows or carries, from its token; 0 for none.
int ColourOf(const std::string& t) {
  if (IsPlainColour(t)) return static_cast<int>(MapTokens::Find(t[0])->kind);
  const MapTokenInfo* info = t.size() == 2 ? MapTokens::Find(t[0]) : nullptr;
  if (info != nullptr && info->digit == TokenDigit::Colour && t[1] >= '1' && t[1] <= '5') return t[1] - '0';
  return 0;
}

// Cells not connected to the top row through occupied cells are cleared, so nothing
// hangs loose (and falls for free) when the board starts.
void KeepConnected(Grid& g) {
  std::vector<std::vector<char>> seen(static_cast<size_t>(g.rows));
  for (int y = 0; y < g.rows; ++y) seen[static_cast<size_t>(y)].assign(static_cast<size_t>(g.RowWidth(y)), 0);
  std::vector<MapCell> stack;
  for (int x = 0; x < g.RowWidth(0); ++x) {
    if (g.At(x, 0) != "0") {
      seen[0][static_cast<size_t>(x)] = 1;
      stack.push_back({x, 0});
    }
  }
  while (!stack.empty()) {
    const MapCell c = stack.back();
    stack.pop_back();
    for (const auto& n : MapString::Neighbours(c.x, c.y, g.width, g.rows)) {
      auto& s = seen[static_cast<size_t>(n.y)][static_cast<size_t>(n.x)];
      if (!s && g.At(n.x, n.y) != "0") {
        s = 1;
        stack.push_back(n);
      }
    }
  }
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (!seen[static_cast<size_t>(y)][static_cast<size_t>(x)]) g.At(x, y) = "0";
    }
  }
}

// ---------------------------------------------------------------------------
// Normal boards: shape, colours, gimmicks, targets.

enum Shape { kFull, kPillars, kFunnel, kPyramid, kHourglass, kWindows, kBands, kCross, kDiamonds, kShapeCount };
enum Pattern { kChevrons, kRowBands, kColumns, kPatches, kRings, kPatternCount };

bool ShapeHas(int shape, const Grid& g, int x, int y, int param) {
  const int a = g.HalfOffset(x, y);  // 0..10
  const int R = g.rows;
  if (y < 2) return true;  // a solid top to hang from
  const double f = static_cast<double>(y) / std::max(1, R - 1);
  switch (shape) {
    case kFull:
      return true;
    case kPillars: {
      const int period = 4 + param % 2;  // in cells
      const int cell = (a + 1) / 2;
      return (cell % period) < period - 1 || y % 8 == 0;
    }
    case kFunnel:
      return a <= 10 - static_cast<int>(std::round(f * 7.0));
    case kPyramid:
      return a <= 3 + static_cast<int>(std::round(f * 7.0));
    case kHourglass: {
      const double m = std::abs(f - 0.5) * 2.0;
      return a <= 2 + static_cast<int>(std::round(m * 8.0));
    }
    case kWindows: {
      const int period = 5 + param % 2;
      const int ly = (y - 2) % period;
      const int cy = y - ly + period / 2;
      for (const int cx : {2, 8}) {
        if (g.On(cx, cy) && HexDistance(x, y, cx, cy) <= 1) return false;
      }
      if ((cy / period) % 2 == 1 && g.On(5, cy) && HexDistance(x, y, 5, cy) <= 1) return false;
      return true;
    }
    case kBands: {
      const int period = 5 + param % 3;
      return (y % period) < period - 2 || a <= 1 || a >= 9;
    }
    case kCross: {
      const int tri = static_cast<int>(std::round(std::abs(std::fmod(f * 2.0 + 0.5, 2.0) - 1.0) * 10.0));
      return std::abs(a - tri) <= 3 || y % 9 == 0;
    }
    case kDiamonds: {
      const int r = 2 + param % 2;
      const int period = 2 * r + 1;
      const int cy = 2 + r + ((y - 2) / period) * period;
      if (g.On(5, cy) && HexDistance(x, y, 5, cy) <= r) return true;
      return a >= 8;
    }
    default:
      return true;
  }
}

int PatternColour(int pattern, const Grid& g, int x, int y, int param, const std::vector<int>& palette,
                  const std::vector<std::pair<double, double>>& seeds) {
  const int a = g.HalfOffset(x, y);
  const int c = static_cast<int>(palette.size());
  int index = 0;
  switch (pattern) {
    case kChevrons: {
      const int w = 2 + param % 2;
      index = (y + a / 2) / w;
      break;
    }
    case kRowBands:
      index = y / (2 + param % 2);
      break;
    case kColumns:
      index = (a / 2 + (y / 6) * (param % 2)) / 2;
      break;
    case kRings: {
      const int cy = g.rows / 3;
      index = HexDistance(x, y, 5, cy - (cy & 1)) / 2;
      break;
    }
    case kPatches:
    default: {
      double best = 1e9;
      for (size_t i = 0; i < seeds.size(); ++i) {
        const double dy = (seeds[i].first - y) * 0.9;
        const double da = (seeds[i].second - a) * 0.5;
        const double d = dy * dy + da * da;
        if (d < best) {
          best = d;
          index = static_cast<int>(i);
        }
      }
      break;
    }
  }
  return palette[static_cast<size_t>(((index % c) + c) % c)];
}

std::vector<int> Palette(Rng& rng, int colours, int stage) {
  std::vector<int> all = {1, 2, 3, 4, 5};
  if (stage < 3) all = {1, 2, 3};
  for (size_t i = all.size(); i > 1; --i) std::swap(all[i - 1], all[static_cast<size_t>(rng.Range(0, static_cast<int>(i) - 1))]);
  all.resize(static_cast<size_t>(std::min<int>(colours, static_cast<int>(all.size()))));
  return all;
}

// Positions on the left half (and the centre line) whose token satisfies pred, so that a
// pair can be written symmetrically.
std::vector<MapCell> LeftCells(const Grid& g, const std::function<bool(int, int)>& pred, int yMin = 0,
                               int yMax = -1) {
  if (yMax < 0) yMax = g.rows - 1;
  std::vector<MapCell> out;
  for (int y = std::max(0, yMin); y <= std::min(yMax, g.rows - 1); ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (x > g.Mirror(x, y)) continue;
      if (pred(x, y) && pred(g.Mirror(x, y), y)) out.push_back({x, y});
    }
  }
  return out;
}

template <class T>
void Shuffle(std::vector<T>& v, Rng& rng) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<size_t>(rng.Range(0, static_cast<int>(i) - 1))]);
}

struct Reserve {
  std::set<std::pair<int, int>> cells;
  bool Has(int x, int y) const { return cells.count({x, y}) > 0; }
  void Add(int x, int y) { cells.insert({x, y}); }
};

void PlaceGimmick(char gimmick, Grid& g, Rng& rng, double intensity, int stage, const std::vector<int>& palette) {
  const auto plain = [&](int x, int y) { return IsPlainColour(g.At(x, y)); };
  const int R = g.rows;
  auto pairs = [&](int count, int yMin, int yMax, const std::function<std::string(int, int)>& token) {
    auto cand = LeftCells(g, plain, yMin, yMax);
    Shuffle(cand, rng);
    for (int i = 0; i < count && i < static_cast<int>(cand.size()); ++i) {
      const auto [x, y] = cand[static_cast<size_t>(i)];
      const std::string t = token(x, y);
      g.SetPair(x, y, t);
    }
  };
  const int n = std::max(1, static_cast<int>(std::round(intensity)));
  switch (gimmick) {
    case '7':
      pairs(1 + n, 3, R - 2, [](int, int) { return std::string("7"); });
      break;
    case '8': {
      // Row bombs on the centre line of even rows.
      std::vector<int> ys;
      for (int y = 4; y < R - 1; y += 2) {
        if (IsPlainColour(g.At(5, y))) ys.push_back(y);
      }
      Shuffle(ys, rng);
      for (int i = 0; i < std::min<int>(n, static_cast<int>(ys.size())); ++i) g.At(5, ys[static_cast<size_t>(i)]) = "8";
      if (ys.empty()) pairs(1, 3, R - 2, [](int, int) { return std::string("8"); });
      break;
    }
    case '9':
      pairs(n, 3, R - 2, [](int, int) { return std::string("9"); });
      break;
    case 'd':
    case 'e': {
      const int hp = (gimmick == 'd' && stage < 30) ? 1 : rng.Range(1, 2);
      if (rng.Chance(0.5)) {
        // A shelf: one full row of blocks with the colours below kept.
        const int shelves = std::max(1, n / 2);
        for (int s = 0; s < shelves; ++s) {
          const int y = rng.Range(std::max(3, R / 4), std::max(3, R - 3));
          for (int x = 0; x < g.RowWidth(y); ++x) {
            if (g.At(x, y) != "0" && !std::isalpha(static_cast<unsigned char>(g.At(x, y)[0]))) {
              g.At(x, y) = std::string(1, gimmick) + std::to_string(hp);
            }
          }
        }
      } else {
        pairs(2 + 2 * n, 2, R - 2, [&](int, int) { return std::string(1, gimmick) + std::to_string(hp); });
      }
      break;
    }
    case 'f': {
      const int band = 2 + n;
      const int y0 = rng.Range(1, std::max(1, R - band - 1));
      for (int y = y0; y < std::min(R, y0 + band); ++y) {
        for (int x = 0; x < g.RowWidth(y); ++x) {
          if (IsPlainColour(g.At(x, y))) g.At(x, y) = "f" + g.At(x, y);
        }
      }
      break;
    }
    case 'g':
    case 'h': {
      auto cand = LeftCells(g, plain, 2, R - 1);
      Shuffle(cand, rng);
      const int count = std::min<int>(static_cast<int>(cand.size()), 3 + 3 * n);
      for (int i = 0; i < count; ++i) {
        const auto [x, y] = cand[static_cast<size_t>(i)];
        g.SetPair(x, y, std::string(1, gimmick) + g.At(x, y));
      }
      break;
    }
    case 'i':
      pairs(1 + n, 2, R - 2, [](int, int) { return std::string("i"); });
      break;
    case 'l':
      pairs(1 + n / 2, R / 2, R - 1,
            [&](int x, int y) { return "l" + std::to_string(ColourOf(g.At(x, y)) ? ColourOf(g.At(x, y)) : palette[0]); });
      break;
    case 'z':
      if (rng.Chance(0.5)) {
        // A wall with a gap in the middle.
        const int y = rng.Range(std::max(3, R / 3), std::max(3, R - 3));
        for (int x = 0; x < g.RowWidth(y); ++x) {
          if (g.HalfOffset(x, y) >= 3 && g.At(x, y) != "0") g.At(x, y) = "z";
        }
      } else {
        pairs(2 + n, 2, R - 2, [](int, int) { return std::string("z"); });
      }
      break;
    default:
      break;
  }
}

bool PlaceTargets(Grid& g, Rng& rng, const StagePlan& plan, const std::vector<int>& palette) {
  const int R = g.rows;
  Reserve reserve;
  int left = plan.targetCount;
  const auto plain = [&](int x, int y) { return IsPlainColour(g.At(x, y)) && !reserve.Has(x, y); };

  if (plan.targetKind == MapString::TargetColor) {
    // A redrawn board keeps its colour targets out of the top third, where only a long
    // dig reaches them.
    const int yMin = plan.redraw > 0 ? R / 3 : 0;
    // Odd counts put one target on the centre line.
    if (left % 2 == 1) {
      std::vector<int> ys;
      for (int y = yMin + (yMin & 1); y < R; y += 2) {
        if (plain(5, y)) ys.push_back(y);
      }
      if (ys.empty()) return false;
      const int y = ys[static_cast<size_t>(rng.Range(0, static_cast<int>(ys.size()) - 1))];
      g.At(5, y) = "c" + g.At(5, y);
      --left;
    }
    auto cand = LeftCells(g, plain, yMin, R - 1);
    cand.erase(std::remove_if(cand.begin(), cand.end(), [&](const MapCell& c) { return c.x == g.Mirror(c.x, c.y); }),
               cand.end());
    Shuffle(cand, rng);
    for (const auto& c : cand) {
      if (left <= 0) break;
      if (!plain(c.x, c.y)) continue;
      g.SetPair(c.x, c.y, "c" + g.At(c.x, c.y));
      left -= 2;
    }
    return left <= 0;
  }

  if (plan.targetKind == MapString::TargetDrop) {
    const bool multi = plan.stage >= 11;
    // Size of each drop target: the intro of multi-slot targets shows both kinds.
    std::vector<int> sizes;
    for (int i = 0; i < plan.targetCount; ++i) {
      int s = 1;
      if (multi) {
        const double r = rng.Unit();
        s = r < 0.5 ? 1 : (r < 0.8 ? 2 : 3);
      }
      sizes.push_back(s);
    }
    if (multi && plan.stage == 11) {
      sizes.assign(static_cast<size_t>(plan.targetCount), 1);
      sizes[0] = 2;
      if (plan.targetCount > 2) sizes[1] = 2;
      if (plan.targetCount > 3) sizes[2] = 3;
    }
    std::sort(sizes.rbegin(), sizes.rend());  // the big ones need the most room
    const int yMin = std::max(2, R / 3);
    const auto fits = [&](int x, int y, int size) {
      if (!plain(x, y) || y < yMin) return false;
      if (size == 1) return true;
      const auto cover = MapString::Covered("b" + std::to_string(size), x, y, g.width, R);
      const size_t want = size == 2 ? 2 : 6;
      if (cover.size() != want) return false;
      for (const auto& p : cover) {
        if (reserve.Has(p.x, p.y) || g.At(p.x, p.y) == "0" || g.At(p.x, p.y)[0] == 'c') return false;
        for (const auto& q : MapString::Neighbours(p.x, p.y, g.width, R)) {
          if (reserve.Has(q.x, q.y) && g.At(q.x, q.y) == "@") return false;
        }
      }
      return true;
    };
    const auto put = [&](int x, int y, int size) {
      g.At(x, y) = "b" + std::to_string(size);
      reserve.Add(x, y);
      for (const auto& q : MapString::Neighbours(x, y, g.width, R)) reserve.Add(q.x, q.y);
      for (const auto& p : MapString::Covered(g.At(x, y), x, y, g.width, R)) {
        g.At(p.x, p.y) = "@";
        reserve.Add(p.x, p.y);
        for (const auto& q : MapString::Neighbours(p.x, p.y, g.width, R)) reserve.Add(q.x, q.y);
      }
    };
    size_t i = 0;
    while (i < sizes.size()) {
      const int size = sizes[i];
      const bool pair = i + 1 < sizes.size() && sizes[i + 1] == size;
      std::vector<MapCell> cand;
      for (int y = yMin; y < R; ++y) {
        for (int x = 0; x < g.RowWidth(y); ++x) {
          const int m = g.Mirror(x, y);
          if (pair ? (x < m && fits(x, y, size) && fits(m, y, size)) : (x == m && fits(x, y, size))) {
            cand.push_back({x, y});
          }
        }
      }
      if (cand.empty() && !pair) {
        for (int y = yMin; y < R; ++y) {
          for (int x = 0; x < g.RowWidth(y); ++x) {
            if (fits(x, y, size)) cand.push_back({x, y});
          }
        }
      }
      if (cand.empty()) {
        if (pair) {
          // No room for a mirrored pair: place them one by one.
          std::vector<MapCell> single;
          for (int y = yMin; y < R; ++y) {
            for (int x = 0; x < g.RowWidth(y); ++x) {
              if (fits(x, y, size)) single.push_back({x, y});
            }
          }
          if (single.empty()) return false;
          const auto c = single[static_cast<size_t>(rng.Range(0, static_cast<int>(single.size()) - 1))];
          put(c.x, c.y, size);
          ++i;
          continue;
        }
        return false;
      }
      const auto c = cand[static_cast<size_t>(rng.Range(0, static_cast<int>(cand.size()) - 1))];
      if (pair) {
        const int m = g.Mirror(c.x, c.y);
        put(c.x, c.y, size);
        if (!fits(m, c.y, size)) {
          ++i;  // the pair's rings touch; the second one goes elsewhere
          continue;
        }
        put(m, c.y, size);
        i += 2;
      } else {
        put(c.x, c.y, size);
        ++i;
      }
    }
    return true;
  }

  if (plan.targetKind == MapString::TargetGrowth) {
    // A board redrawn four times keeps its growth targets in its lower half, the part the
    // shots reach first.
    const int yMin = plan.redraw >= 4 ? R / 2 : 2;
    const auto fits = [&](int x, int y) {
      if (y < yMin || g.At(x, y) == "0" || reserve.Has(x, y)) return false;
      const auto ring = MapString::Neighbours(x, y, g.width, R);
      if (ring.size() != 6) return false;
      for (const auto& p : ring) {
        if (reserve.Has(p.x, p.y)) return false;
      }
      return true;
    };
    const auto put = [&](int x, int y) {
      int colour = ColourOf(g.At(x, y));
      if (colour == 0) colour = palette[static_cast<size_t>(rng.Range(0, static_cast<int>(palette.size()) - 1))];
      g.At(x, y) = "j" + std::to_string(colour);
      reserve.Add(x, y);
      for (const auto& p : MapString::Neighbours(x, y, g.width, R)) {
        g.At(p.x, p.y) = "@";
        reserve.Add(p.x, p.y);
      }
      // A margin so rings of two targets never share a slot, and a few bubbles of the
      // target's colour next to the ring to feed it.
      for (const auto& p : MapString::Neighbours(x, y, g.width, R)) {
        for (const auto& q : MapString::Neighbours(p.x, p.y, g.width, R)) {
          if (!reserve.Has(q.x, q.y)) {
            reserve.Add(q.x, q.y);
            if (g.At(q.x, q.y) != "0" && IsPlainColour(g.At(q.x, q.y)) && rng.Chance(0.4)) {
              g.At(q.x, q.y) = std::to_string(colour);
            }
          }
        }
      }
    };
    while (left > 0) {
      std::vector<MapCell> cand;
      for (int y = yMin; y < R; ++y) {
        for (int x = 0; x < g.RowWidth(y); ++x) {
          const int m = g.Mirror(x, y);
          if (left >= 2 ? (x < m && HexDistance(x, y, m, y) >= 5 && fits(x, y) && fits(m, y))
                        : (x == m && fits(x, y))) {
            cand.push_back({x, y});
          }
        }
      }
      if (cand.empty()) {
        for (int y = yMin; y < R; ++y) {
          for (int x = 0; x < g.RowWidth(y); ++x) {
            if (fits(x, y)) cand.push_back({x, y});
          }
        }
        if (cand.empty()) return false;
        const auto c = cand[static_cast<size_t>(rng.Range(0, static_cast<int>(cand.size()) - 1))];
        put(c.x, c.y);
        --left;
        continue;
      }
      const auto c = cand[static_cast<size_t>(rng.Range(0, static_cast<int>(cand.size()) - 1))];
      put(c.x, c.y);
      if (left >= 2) {
        const int m = g.Mirror(c.x, c.y);
        const std::string colour = g.At(c.x, c.y).substr(1);
        put(m, c.y);
        g.At(m, c.y) = "j" + colour;
        left -= 2;
      } else {
        --left;
      }
    }
    return true;
  }
  return false;
}

// The cells of the same-colour group of (x, y).
std::vector<MapCell> GroupOf(const Grid& g, int x, int y) {
  const std::string colour = g.At(x, y);
  std::set<std::pair<int, int>> seen = {{x, y}};
  std::vector<MapCell> out = {{x, y}};
  for (size_t i = 0; i < out.size(); ++i) {
    for (const auto& n : MapString::Neighbours(out[i].x, out[i].y, g.width, g.rows)) {
      if (g.At(n.x, n.y) == colour && seen.insert({n.x, n.y}).second) out.push_back(n);
    }
  }
  return out;
}

// Cells that would fall if `gone` left the board: those no longer joined to the top row.
int FallsWithout(const Grid& g, const std::vector<MapCell>& gone) {
  std::set<std::pair<int, int>> removed;
  for (const auto& c : gone) removed.insert({c.x, c.y});
  std::set<std::pair<int, int>> held;
  std::vector<MapCell> stack;
  for (int x = 0; x < g.RowWidth(0); ++x) {
    if (g.At(x, 0) != "0" && !removed.count({x, 0}) && held.insert({x, 0}).second) stack.push_back({x, 0});
  }
  while (!stack.empty()) {
    const MapCell c = stack.back();
    stack.pop_back();
    for (const auto& n : MapString::Neighbours(c.x, c.y, g.width, g.rows)) {
      if (g.At(n.x, n.y) != "0" && !removed.count({n.x, n.y}) && held.insert({n.x, n.y}).second) stack.push_back(n);
    }
  }
  int occupied = 0;
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) occupied += g.At(x, y) != "0" ? 1 : 0;
  }
  return occupied - static_cast<int>(held.size()) - static_cast<int>(removed.size());
}

// Everything hangs from the top row, so a colour band across the board lets one shot drop
// most of it (played boards cleared with their first shot that way). While some group
// would take more than a third of the board with it, its cells in every third column take
// the palette colour their neighbours have least of, mirrored as the board is.
void SplitCuttingGroups(Grid& g, const std::vector<int>& palette) {
  if (palette.size() < 2) return;
  int occupied = 0;
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) occupied += g.At(x, y) != "0" ? 1 : 0;
  }
  for (int round = 0; round < 40; ++round) {
    std::set<std::pair<int, int>> visited;
    std::vector<MapCell> worst;
    int worstTaken = 0;
    for (int y = 0; y < g.rows; ++y) {
      for (int x = 0; x < g.RowWidth(y); ++x) {
        if (!IsPlainColour(g.At(x, y)) || visited.count({x, y})) continue;
        auto group = GroupOf(g, x, y);
        for (const auto& c : group) visited.insert({c.x, c.y});
        if (group.size() < 2) continue;
        const int taken = static_cast<int>(group.size()) + FallsWithout(g, group);
        if (taken > worstTaken) {
          worstTaken = taken;
          worst = std::move(group);
        }
      }
    }
    if (worst.empty() || 3 * worstTaken <= occupied) return;
    // Every third column of the group: its band is cut into short pieces, the rest of the
    // pattern stays as drawn.
    for (const auto& c : worst) {
      if (c.x > g.Mirror(c.x, c.y) || c.x % 3 != 1) continue;
      int bestColour = 0, bestSame = 99;
      for (const int colour : palette) {
        const std::string t = std::to_string(colour);
        if (t == g.At(c.x, c.y)) continue;
        int same = 0;
        for (const auto& n : MapString::Neighbours(c.x, c.y, g.width, g.rows)) same += g.At(n.x, n.y) == t ? 1 : 0;
        if (same < bestSame) {
          bestSame = same;
          bestColour = colour;
        }
      }
      if (bestColour > 0) g.SetPair(c.x, c.y, std::to_string(bestColour));
    }
  }
}

std::string NormalMap(const StagePlan& plan, Rng& rng) {
  Grid g(MapString::NormalWidth, plan.rows);
  const int param = rng.Range(0, 5);
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (ShapeHas(plan.shape, g, x, y, param)) g.At(x, y) = "1";
    }
  }
  const auto palette = Palette(rng, plan.colours, plan.stage);
  std::vector<std::pair<double, double>> seeds;
  const int seedCount = std::max(4, g.rows * (4 + plan.world) / 6);
  for (int i = 0; i < seedCount; ++i) seeds.push_back({rng.Unit() * g.rows, rng.Unit() * 10.0});
  const int patternParam = rng.Range(0, 3);
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (g.At(x, y) == "0" || x > g.Mirror(x, y)) continue;
      const int colour = PatternColour(plan.pattern, g, x, y, patternParam, palette, seeds);
      g.SetPair(x, y, std::to_string(colour));
    }
  }
  // Later stages break the clusters up a little.
  const double noise = 0.02 + 0.05 * plan.progress + 0.03 * plan.world;
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (g.At(x, y) != "0" && x <= g.Mirror(x, y) && rng.Chance(noise)) {
        g.SetPair(x, y, std::to_string(palette[static_cast<size_t>(rng.Range(0, static_cast<int>(palette.size()) - 1))]));
      }
    }
  }
  SplitCuttingGroups(g, palette);
  // Every colour of the palette shows on the board (the stage that brings in "4" and "5").
  for (size_t i = 0; i < palette.size(); ++i) {
    bool seen = false;
    for (const auto& row : g.cells) {
      for (const auto& c : row) seen = seen || c == std::to_string(palette[i]);
    }
    if (!seen) {
      const int y = std::min(g.rows - 1, 1 + 2 * static_cast<int>(i));
      for (int x = 0; x < g.RowWidth(y); ++x) {
        if (g.At(x, y) != "0" && g.HalfOffset(x, y) <= 3) g.At(x, y) = std::to_string(palette[i]);
      }
    }
  }
  double intensity = 1.0 + 2.0 * plan.progress + 0.7 * plan.world + g.rows / 20.0;
  if (plan.redraw > 0) intensity /= 1.0 + plan.redraw;
  for (const char gm : plan.gimmicks) {
    // From the second redraw on, only the gimmick the stage brings in stays.
    if (plan.redraw >= 2 && StageValidator::FirstStageOf(gm) != plan.stage) continue;
    PlaceGimmick(gm, g, rng, intensity, plan.stage, palette);
  }
  KeepConnected(g);
  if (!PlaceTargets(g, rng, plan, palette)) return {};
  // Two bare invisible bubbles on the stage that brings them in: a bare "f" reads as "f1".
  if (plan.stage == 18) {
    int bare = 0;
    for (int y = 0; y < g.rows && bare < 2; ++y) {
      for (int x = 0; x < g.RowWidth(y) && bare < 2; ++x) {
        if (g.At(x, y) == "f1" && g.At(g.Mirror(x, y), y) == "f1" && x < g.Mirror(x, y)) {
          g.SetPair(x, y, "f");
          bare += 2;
        }
      }
    }
  }
  return g.ToMap();
}

// ---------------------------------------------------------------------------
// Rotating boards: a hexagonal cluster round the centre, turned with it.

constexpr int kCentre = 10;

int RingOf(int x, int y) { return HexDistance(x, y, kCentre, kCentre); }

// The cells reached from (x, y) by turning the board by k sixths about the centre.
MapCell TurnSixths(int x, int y, int k) {
  const Cube c = ToCube(x, y), o = ToCube(kCentre, kCentre);
  int q = c.q - o.q, r = c.r - o.r;
  for (int i = 0; i < k; ++i) {
    const int s = -q - r;
    const int nq = -r, nr = -s;
    q = nq;
    r = nr;
  }
  MapCell out;
  FromCube({q + o.q, r + o.r}, out.x, out.y);
  return out;
}

// The six cells of a ring that sit on the hexagon's corners.
bool IsCorner(int x, int y) {
  const Cube c = ToCube(x, y), o = ToCube(kCentre, kCentre);
  const int q = c.q - o.q, r = c.r - o.r, s = -q - r;
  return q == 0 || r == 0 || s == 0;
}

// Keeps only cells joined to the centre: nothing else holds a rotating board together.
void KeepJoinedToCentre(Grid& g) {
  std::set<std::pair<int, int>> seen = {{kCentre, kCentre}};
  std::vector<MapCell> stack = {{kCentre, kCentre}};
  while (!stack.empty()) {
    const MapCell c = stack.back();
    stack.pop_back();
    for (const auto& n : MapString::Neighbours(c.x, c.y, g.width, g.rows)) {
      if (g.At(n.x, n.y) != "0" && seen.insert({n.x, n.y}).second) stack.push_back(n);
    }
  }
  for (int y = 0; y < g.rows; ++y) {
    for (int x = 0; x < g.RowWidth(y); ++x) {
      if (!seen.count({x, y})) g.At(x, y) = "0";
    }
  }
}

int Sector(int x, int y) {
  const Cube c = ToCube(x, y), o = ToCube(kCentre, kCentre);
  const double q = c.q - o.q, r = c.r - o.r;
  const double px = q + r / 2.0, py = r * 0.8660254;
  double ang = std::atan2(py, px);
  if (ang < 0) ang += 2 * 3.14159265358979;
  return static_cast<int>(ang / (3.14159265358979 / 3.0)) % 6;
}

std::string RotateMap(const StagePlan& plan, Rng& rng) {
  Grid g(MapString::RotateWidth, 21);
  const int shape = plan.shape % 5;
  // Stage 206's record asks 6,500 for three stars with its 7 moves: only a board of the
  // full size scores that.
  const int radius = plan.stage == 245 ? 3 : (plan.progress < 0.2 && plan.world == 0 && plan.stage != 206 ? 3 : 4);
  for (int y = 6; y <= 14; ++y) {
    for (int x = 6; x <= 14; ++x) {
      if (!g.On(x, y)) continue;
      const int ring = RingOf(x, y);
      if (ring > radius) continue;
      bool on = true;
      switch (shape) {
        case 1:  // flower: the outer ring only on the petals
          on = ring < radius || Sector(x, y) % 2 == 0;
          break;
        case 2:  // gaps in the outer ring at the six corners
          on = ring < radius || !IsCorner(x, y);
          break;
        case 3:  // a moat two rings out, bridged on three spokes
          on = ring != 2 || Sector(x, y) % 2 == 1;
          break;
        default:
          break;
      }
      if (on) g.At(x, y) = "1";
    }
  }
  const auto palette = Palette(rng, plan.colours, plan.stage);
  const int pattern = plan.pattern % 3;
  const int offset = rng.Range(0, 5);
  for (int y = 6; y <= 14; ++y) {
    for (int x = 6; x <= 14; ++x) {
      if (!g.On(x, y) || g.At(x, y) == "0") continue;
      int index = 0;
      if (pattern == 0) index = Sector(x, y) + offset;                    // wedges
      if (pattern == 1) index = RingOf(x, y) + offset;                    // rings
      if (pattern == 2) index = (Sector(x, y) / 2) * 2 + RingOf(x, y) / 3 + offset;  // thirds split by ring
      g.At(x, y) = std::to_string(palette[static_cast<size_t>(index % static_cast<int>(palette.size()))]);
    }
  }
  const double noise = 0.03 + 0.06 * plan.progress + 0.03 * plan.world;
  for (int y = 6; y <= 14; ++y) {
    for (int x = 6; x <= 14; ++x) {
      if (g.On(x, y) && g.At(x, y) != "0" && rng.Chance(noise)) {
        g.At(x, y) = std::to_string(palette[static_cast<size_t>(rng.Range(0, static_cast<int>(palette.size()) - 1))]);
      }
    }
  }
  // Gimmicks in three- or six-fold turns so the board looks the same as it spins.
  const int n = 1 + static_cast<int>(std::round(1.5 * plan.progress + 0.5 * plan.world));
  for (const char gm : plan.gimmicks) {
    std::vector<MapCell> cand;
    for (int y = 6; y <= 14; ++y) {
      for (int x = 6; x <= 14; ++x) {
        if (g.On(x, y) && IsPlainColour(g.At(x, y)) && RingOf(x, y) >= 1 && Sector(x, y) == 0) cand.push_back({x, y});
      }
    }
    Shuffle(cand, rng);
    const int fold = rng.Chance(0.5) ? 6 : 3;
    const bool shield = (gm == 'd' || gm == 'e' || gm == 'z') && rng.Chance(0.5);
    if (shield) {
      // A guard ring round the centre with openings.
      const std::string t = gm == 'z' ? "z" : std::string(1, gm) + std::to_string(rng.Range(1, 2));
      for (int y = 6; y <= 14; ++y) {
        for (int x = 6; x <= 14; ++x) {
          if (g.On(x, y) && RingOf(x, y) == 1 && Sector(x, y) % 2 == 0 && IsPlainColour(g.At(x, y))) g.At(x, y) = t;
        }
      }
      continue;
    }
    for (int i = 0; i < n && i < static_cast<int>(cand.size()); ++i) {
      const auto c = cand[static_cast<size_t>(i)];
      std::string t;
      switch (gm) {
        case 'd':
        case 'e': t = std::string(1, gm) + std::to_string(rng.Range(1, 2)); break;
        case 'f':
        case 'g':
        case 'h': t = std::string(1, gm) + g.At(c.x, c.y); break;
        case 'i': t = "i"; break;
        default: t = std::string(1, gm); break;
      }
      for (int k = 0; k < 6; k += 6 / fold) {
        const auto p = TurnSixths(c.x, c.y, k);
        if (g.On(p.x, p.y) && g.At(p.x, p.y) != "0" && !(p.x == kCentre && p.y == kCentre)) {
          if (gm == 'f' || gm == 'g' || gm == 'h') {
            const std::string& here = g.At(p.x, p.y);
            if (IsPlainColour(here)) g.At(p.x, p.y) = std::string(1, gm) + here;
          } else {
            g.At(p.x, p.y) = t;
          }
        }
      }
    }
  }
  // The centre is freed only when its six neighbours are gone, and nothing drops them (the
  // centre holds them). A blocker there would never go, and one colour wedge or ring
  // reaching it freed it in a couple of shots; so they are plain and of four colours round
  // the ring, no two alike side by side: every shot takes one colour at most, so freeing
  // the centre takes four at the least. The two sprints keep their quick centres.
  if (plan.stage != 206 && plan.stage != 245) {
    std::array<MapCell, 6> ring;
    for (int k = 0; k < 6; ++k) ring[static_cast<size_t>(k)] = TurnSixths(kCentre + 1, kCentre, k);
    const int size = static_cast<int>(palette.size());
    const int order[6] = {0, 1, 2, 3, 1, 2};
    for (int k = 0; k < 6; ++k) {
      const MapCell c = ring[static_cast<size_t>((k + offset) % 6)];
      const int colour = palette[static_cast<size_t>((order[k] % std::min(size, 4) + offset) % size)];
      if (g.At(c.x, c.y) != "0") g.At(c.x, c.y) = std::to_string(colour);
    }
  }
  g.At(kCentre, kCentre) = "a";
  KeepJoinedToCentre(g);
  return g.ToMap();
}

// ---------------------------------------------------------------------------
// Planning.

// Moves a value of the list towards want at a time until the list's median is want.
void ForceMedian(std::vector<int*>& values, const std::vector<bool>& locked, int want) {
  for (int guard = 0; guard < 10000; ++guard) {
    std::vector<int> sorted;
    for (const int* v : values) sorted.push_back(*v);
    std::sort(sorted.begin(), sorted.end());
    const int med = sorted[(sorted.size() - 1) / 2];
    if (med == want) return;
    int best = -1;
    for (size_t i = 0; i < values.size(); ++i) {
      if (locked[i]) continue;
      const int v = *values[i];
      if (med < want ? v >= want : v <= want) continue;
      if (best < 0 || (med < want ? v > *values[static_cast<size_t>(best)] : v < *values[static_cast<size_t>(best)])) {
        best = static_cast<int>(i);
      }
    }
    if (best < 0) return;
    *values[static_cast<size_t>(best)] = want;
  }
}

std::vector<StagePlan> Plan(Rng& rng) {
  std::vector<StagePlan> plans(kStages + 1);
  for (int n = 1; n <= kStages; ++n) {
    StagePlan& p = plans[static_cast<size_t>(n)];
    p.stage = n;
    // Difficulty ramps within each world, so a world's first stage is an easy one again.
    int first = 1;
    p.world = 0;
    while (p.world + 1 < static_cast<int>(kWorldStageCounts.size()) &&
           n >= first + kWorldStageCounts[static_cast<size_t>(p.world)]) {
      first += kWorldStageCounts[static_cast<size_t>(p.world)];
      ++p.world;
    }
    p.progress = (n - first) / static_cast<double>(kWorldStageCounts[static_cast<size_t>(p.world)] - 1);
    p.rotating = StageValidator::IsRotating(n);
  }

  // Target kinds of the normal boards: three colour, two drop, one growth in six, then
  // balanced to 105 / 67 / 35 with the stages that must show a kind kept.
  const int cycle[6] = {MapString::TargetColor, MapString::TargetDrop, MapString::TargetColor,
                        MapString::TargetGrowth, MapString::TargetDrop, MapString::TargetColor};
  std::map<int, int> forced = {{1, 0}, {2, 0}, {3, 0}, {6, 0}, {7, 0}, {8, 0}, {10, 1}, {11, 1}, {12, 0},
                               {13, 0}, {15, 0}, {16, 3}, {82, 0}, {130, 0}, {132, 1}, {268, 3}, {270, 0}};
  int k = 0;
  for (int n = 1; n <= kStages; ++n) {
    StagePlan& p = plans[static_cast<size_t>(n)];
    if (p.rotating) {
      p.targetKind = MapString::TargetRotate;
      continue;
    }
    p.targetKind = forced.count(n) ? forced[n] : cycle[k++ % 6];
    if (n < 10 && p.targetKind == MapString::TargetDrop) p.targetKind = MapString::TargetColor;
    if (n < 16 && p.targetKind == MapString::TargetGrowth) p.targetKind = MapString::TargetColor;
  }
  const std::map<int, int> want = {{0, 105}, {1, 67}, {3, 35}};
  for (int guard = 0; guard < 1000; ++guard) {
    std::map<int, int> count;
    for (int n = 1; n <= kStages; ++n) {
      if (!plans[static_cast<size_t>(n)].rotating) ++count[plans[static_cast<size_t>(n)].targetKind];
    }
    int over = -1, under = -1;
    for (const auto& [kind, w] : want) {
      if (count[kind] > w && over < 0) over = kind;
      if (count[kind] < w && under < 0) under = kind;
    }
    if (over < 0 || under < 0) break;
    // Flip the latest free stage of the surplus kind, spreading the change over the worlds.
    const int start = kStages - (guard * 37) % 60;
    for (int n = start; n >= 17; --n) {
      StagePlan& p = plans[static_cast<size_t>(n)];
      if (!p.rotating && !forced.count(n) && p.targetKind == over) {
        p.targetKind = under;
        break;
      }
    }
  }

  for (int n = 1; n <= kStages; ++n) {
    StagePlan& p = plans[static_cast<size_t>(n)];
    const double t = p.progress;
    const int w = p.world;
    // Colours: three on the first boards, four through the first world's start, five later.
    p.colours = n < 3 ? 3 : (n == 3 ? 5 : (w == 0 && t < 0.35 ? 4 : (w == 0 && t < 0.7 ? (rng.Chance(0.5) ? 4 : 5) : 5)));
    if (p.rotating) {
      p.rows = 21;
      p.targetCount = 1;
      p.colours = std::min(p.colours, w == 0 ? 4 : 5);
    } else {
      p.rows = std::clamp(13 + static_cast<int>(std::round(t * (12 + 6 * w))) + rng.Range(-2, 4) + 2 * w, 13, 48);
      switch (p.targetKind) {
        case MapString::TargetColor:
          p.targetCount = std::max(1, 4 + static_cast<int>(std::round(t * 12)) + 3 * w + rng.Range(-2, 3));
          if (n % 17 == 5) p.targetCount = 20 + rng.Range(0, 25) + 10 * w;  // a target-rich board now and then
          break;
        case MapString::TargetDrop:
          p.targetCount = std::max(3, 4 + static_cast<int>(std::round(t * 8)) + 2 * w + rng.Range(-2, 2));
          if (n % 19 == 7) p.targetCount = 16 + rng.Range(0, 9);
          break;
        default:
          p.targetCount = std::max(2, 3 + static_cast<int>(std::round(t * 4)) + w / 2 + rng.Range(-1, 1));
          if (n % 23 == 11) p.targetCount = 9 + rng.Range(0, 1);
          break;
      }
    }
    p.shape = rng.Range(0, kShapeCount - 1);
    p.pattern = rng.Range(0, kPatternCount - 1);
    if (n <= 9) p.shape = kFull;
  }
  // Stage 10 shows a handful of single drop targets; 11 brings in the covered kinds.
  plans[10].targetCount = 5;
  plans[11].targetCount = 6;
  plans[16].targetCount = 2;
  plans[1].rows = 15;
  plans[1].targetCount = 9;
  plans[132].rows = 16;
  plans[132].targetCount = 3;
  // Stage 130's record asks 37,800 for three stars with 41 moves: only a tall, full board
  // of few colours scores that when played (a board of the usual size never could).
  plans[130].rows = 30;
  plans[130].shape = kFull;
  plans[130].colours = 4;

  // Medians of the normal boards' rows and target counts.
  {
    std::vector<int*> rows;
    std::vector<bool> locked;
    std::map<int, std::vector<int*>> counts;
    std::map<int, std::vector<bool>> countLocked;
    for (int n = 1; n <= kStages; ++n) {
      StagePlan& p = plans[static_cast<size_t>(n)];
      if (p.rotating) continue;
      const bool fixed = StageValidator::FixedMap(n).has_value() || n == 10 || n == 11 || n == 16 || n == 130;
      rows.push_back(&p.rows);
      locked.push_back(fixed);
      counts[p.targetKind].push_back(&p.targetCount);
      countLocked[p.targetKind].push_back(fixed);
    }
    ForceMedian(rows, locked, 25);
    ForceMedian(counts[MapString::TargetColor], countLocked[MapString::TargetColor], 11);
    ForceMedian(counts[MapString::TargetDrop], countLocked[MapString::TargetDrop], 8);
    ForceMedian(counts[MapString::TargetGrowth], countLocked[MapString::TargetGrowth], 5);
  }
  for (int n = 1; n <= kStages; ++n) {
    StagePlan& p = plans[static_cast<size_t>(n)];
    if (p.rotating) continue;
    // Room for the targets: big target counts need tall boards.
    if (p.targetKind == MapString::TargetColor) p.rows = std::max(p.rows, std::min(48, 13 + p.targetCount / 2));
    if (p.targetKind == MapString::TargetDrop) p.rows = std::max(p.rows, std::min(48, 12 + p.targetCount));
    if (p.targetKind == MapString::TargetGrowth) p.rows = std::max(p.rows, std::min(48, 10 + 3 * p.targetCount));
  }

  // Gimmicks: every token group brought in on its first stage, featured on the stages
  // right after it, and mixed in more and more as the worlds go on.
  const std::string groups = "f7d8z9eghil";
  for (int n = 1; n <= kStages; ++n) {
    StagePlan& p = plans[static_cast<size_t>(n)];
    if (StageValidator::FixedMap(n)) continue;
    std::vector<char> available;
    for (const char gr : groups) {
      const int first = StageValidator::FirstStageOf(gr);
      if (first > n) continue;
      if (p.rotating && (gr == '8' || gr == 'l')) continue;
      available.push_back(gr);
    }
    std::vector<char> chosen;
    for (const char gr : available) {
      const int since = n - StageValidator::FirstStageOf(gr);
      if (since == 0) chosen.push_back(gr);
      else if (since <= 6 && rng.Chance(0.6)) chosen.push_back(gr);
    }
    const int extra = std::min<int>(static_cast<int>(available.size()),
                                    static_cast<int>(std::round(p.progress * 1.5 + p.world * 0.8)) + rng.Range(0, 1));
    for (int i = 0; i < extra; ++i) {
      const char gr = available[static_cast<size_t>(rng.Range(0, static_cast<int>(available.size()) - 1))];
      if (std::find(chosen.begin(), chosen.end(), gr) == chosen.end()) chosen.push_back(gr);
    }
    // Rotating boards keep to a couple of gimmicks: the hub turns everything anyway.
    std::stable_partition(chosen.begin(), chosen.end(),
                          [&](char gr) { return StageValidator::FirstStageOf(gr) == n; });
    if (p.rotating && chosen.size() > 2) chosen.resize(2);
    // The two seven-move boards are sprints: colours only.
    if (n == 206 || n == 245) chosen.clear();
    // Stage 130's three stars need a board cleared briskly; gimmicks would hold it up.
    if (n == 130) chosen.clear();
    if (chosen.size() > 4) chosen.resize(4);
    p.gimmicks = chosen;
  }
  return plans;
}

// The move counts of the whole table: chosen so the per-value counts and medians come
// out as the table needs them, then handed out by how much work each board is.
std::vector<int> MoveMultiset(bool rotating) {
  std::vector<std::pair<int, int>> counts;
  if (rotating) {
    counts = {{7, 2},  {10, 1}, {12, 2}, {14, 2}, {15, 3}, {16, 2}, {17, 2}, {18, 3}, {19, 2}, {20, 4},
              {21, 2}, {22, 3}, {23, 2}, {24, 3}, {25, 4}, {26, 2}, {27, 2}, {28, 2}, {30, 6}, {32, 2},
              {33, 1}, {35, 4}, {38, 1}, {40, 3}, {42, 1}, {45, 2}};
  } else {
    counts = {{15, 2},  {18, 2}, {20, 4}, {22, 3}, {24, 4}, {25, 5}, {26, 3}, {27, 3}, {28, 5}, {29, 3},
              {30, 16}, {31, 4}, {32, 6}, {33, 6}, {34, 7}, {35, 11}, {36, 8}, {37, 12}, {38, 8}, {39, 7},
              {40, 19}, {41, 6}, {42, 8}, {43, 5}, {44, 5}, {45, 15}, {46, 4}, {47, 3}, {48, 6}, {50, 8},
              {52, 4},  {53, 2}, {54, 2}, {55, 1}};
  }
  std::vector<int> out;
  for (const auto& [v, c] : counts) out.insert(out.end(), static_cast<size_t>(c), v);
  return out;
}

double Work(const StagePlan& p, const MapStats& s) {
  const double gimmickLoad = 1.5 * static_cast<double>(p.gimmicks.size());
  if (p.rotating) return s.nonEmpty * 0.5 + gimmickLoad;
  switch (p.targetKind) {
    case MapString::TargetColor: return 2 + p.targetCount * 0.6 + s.rows * 0.8 + gimmickLoad;
    case MapString::TargetDrop: return s.rows * 0.9 + p.targetCount * 0.9 + gimmickLoad;
    default: return p.targetCount * 2.0 + s.rows * 0.6 + gimmickLoad;
  }
}

// The move budget of the measuring sweep (autoplay --wide): a stage the weak player did
// not clear within it is taken to need all of it.
constexpr int kWideMoves = 50;

int Round100(double v) { return static_cast<int>(std::floor(v / 100.0)) * 100; }

std::string Num(int v) { return std::to_string(v); }

}  // namespace

std::string CheckedInPlaytest() {
  const std::filesystem::path root = std::filesystem::path(PURRVALE_SOURCE_ASSETS).parent_path();
  std::ifstream in(root / kPlaytestFile, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

int StageMeasure::StrongNeed() const {
  if (!Judged()) return 0;
  std::vector<int> used = strongUsed;
  std::sort(used.begin(), used.end());
  // Most seeds: more than half of the plays, the failed ones included.
  return used[static_cast<size_t>(strongPlays / 2)];
}

std::vector<StageMeasure> ReadMeasures(const std::string& playtest, const std::vector<std::string>& maps) {
  std::vector<StageMeasure> out(maps.size());
  std::istringstream in(playtest);
  std::string line;
  std::map<std::string, size_t> column;
  const auto split = [](const std::string& l) {
    std::vector<std::string> f(1);
    for (const char c : l) {
      if (c == '\t') f.emplace_back();
      else if (c != '\r') f.back() += c;
    }
    return f;
  };
  const char* const needed[] = {"stage", "player", "outcome", "moves_used", "board_score", "map"};
  while (std::getline(in, line)) {
    const auto f = split(line);
    if (column.empty()) {
      // The header names the columns; a file without one is not ours.
      for (size_t i = 0; i < f.size(); ++i) column[f[i]] = i;
      for (const char* name : needed) {
        if (!column.count(name)) return std::vector<StageMeasure>(maps.size());
      }
      continue;
    }
    const auto at = [&](const char* name) -> std::string {
      const size_t i = column[name];
      return i < f.size() ? f[i] : std::string();
    };
    const int stage = std::atoi(at("stage").c_str());
    if (stage < 1 || stage >= static_cast<int>(maps.size())) continue;
    char fingerprint[16];
    std::snprintf(fingerprint, sizeof fingerprint, "%08x", MapString::Fingerprint(maps[static_cast<size_t>(stage)]));
    if (at("map") != fingerprint) continue;
    StageMeasure& m = out[static_cast<size_t>(stage)];
    const bool strong = at("player") == "strong";
    if (!strong && at("player") != "weak") continue;
    ++(strong ? m.strongPlays : m.weakPlays);
    if (at("outcome") != "clear") continue;
    (strong ? m.strongUsed : m.weakUsed).push_back(std::atoi(at("moves_used").c_str()));
    (strong ? m.strongBoard : m.weakBoard).push_back(std::atoi(at("board_score").c_str()));
  }
  return out;
}

GeneratedTables Generate(std::uint64_t seed) { return Generate(seed, CheckedInPlaytest()); }

GeneratedTables Generate(std::uint64_t seed, const std::string& playtest) {
  Rng rng(seed);
  GeneratedTables out;
  out.plans = Plan(rng);
  out.maps.assign(kStages + 1, "");
  out.stats.assign(kStages + 1, MapStats{});
  out.parsed.assign(kStages + 1, StageRecord{});

  // Boards the strong automatic player could not clear on most seeds even with a wide
  // budget, drawn again (the number is how many times), and what they keep of their plan.
  static const std::map<int, int> kRedrawn = {
      {34, 7}, {45, 3}, {67, 1}, {73, 1}, {78, 1}, {84, 1}, {91, 3}, {98, 1}, {106, 1}, {122, 1}, {128, 1}, {134, 1},
      {136, 2}, {141, 1}, {146, 1}, {149, 1}, {150, 1}, {158, 1}, {167, 1}, {169, 6}, {170, 2}, {182, 2}, {187, 2},
      {189, 1}, {217, 2}, {221, 2}, {223, 1}, {225, 1}, {227, 1}, {230, 3}, {234, 1}, {239, 3}, {241, 2}, {242, 2},
      {243, 1}, {247, 1}, {248, 1}, {251, 1}, {255, 1}, {257, 3}, {259, 2}, {262, 1}, {263, 1}, {264, 1}, {265, 1},
      {267, 1}, {268, 4}, {270, 1}};
  for (const auto& [n, times] : kRedrawn) {
    if (StageValidator::FixedMap(n)) continue;
    StagePlan& p = out.plans[static_cast<size_t>(n)];
    p.redraw = times;
    // From the third redraw on, a board with many more targets than most keeps two thirds
    // of them: still above the middle count, so the table's medians stay.
    const int median = p.targetKind == MapString::TargetColor ? 11 : (p.targetKind == MapString::TargetDrop ? 8 : 5);
    if (times >= 3 && !p.rotating && p.targetCount > median + 1) {
      p.targetCount = std::max(median + 1, (2 * p.targetCount) / 3);
    }
  }

  // Maps.
  for (int n = 1; n <= kStages; ++n) {
    const StagePlan& p = out.plans[static_cast<size_t>(n)];
    std::string map;
    if (auto fixed = StageValidator::FixedMap(n)) {
      map = *fixed;
    } else {
      StagePlan attempt = p;
      // Boards the automatic player cleared in three shots by cutting a narrow neck are
      // drawn whole instead.
      static const std::set<int> kNoNecks = {32, 96};
      if (kNoNecks.count(n)) attempt.shape = kFull;
      for (int tries = 0; tries < 200; ++tries) {
        Rng local(seed ^ (static_cast<std::uint64_t>(n) * 0x100000001b3ULL) ^ (static_cast<std::uint64_t>(tries) << 40) ^
                  (static_cast<std::uint64_t>(p.redraw) << 56));
        if (tries >= 20 && !p.rotating) attempt.shape = tries % 2 == 0 ? kFull : kWindows;
        if (tries >= 5 && p.rotating) attempt.shape = tries;
        std::string candidate = p.rotating ? RotateMap(attempt, local) : NormalMap(attempt, local);
        if (candidate.empty()) continue;
        // Four boards keep an odd row written with a spare cell, which the readers drop.
        if (std::binary_search(StageValidator::LongOddRowStages().begin(), StageValidator::LongOddRowStages().end(), n)) {
          auto rows = MapString::SplitRows(candidate);
          std::string rebuilt;
          const size_t lastOdd = (rows.size() % 2 == 0) ? rows.size() - 1 : rows.size() - 2;
          for (size_t y = 0; y < rows.size(); ++y) {
            if (y > 0) rebuilt += ';';
            rebuilt += rows[y];
            if (y == lastOdd) rebuilt += ".0";
          }
          candidate = rebuilt;
        }
        MapStats s;
        const auto errors = StageValidator::ValidateMap(n, candidate, p.rotating ? 1 : 0, &s);
        if (!errors.empty()) continue;
        if (s.targetCount != p.targetCount) continue;
        bool groupsOk = true;
        for (const auto& [group, count] : s.groups) {
          if (StageValidator::FirstStageOf(group) > n || StageValidator::FirstStageOf(group) == 0) groupsOk = false;
        }
        for (const char gm : p.gimmicks) {
          if (StageValidator::FirstStageOf(gm) == n && !s.groups.count(gm)) groupsOk = false;
        }
        if (n == 11 && !s.groups.count('@')) groupsOk = false;
        if (n == 3 && (!s.groups.count('4') || !s.groups.count('5'))) groupsOk = false;
        if (n < 11 && s.groups.count('@')) groupsOk = false;
        if (!groupsOk) continue;
        map = candidate;
        break;
      }
      if (map.empty()) throw std::runtime_error("levelgen: no valid map for stage " + std::to_string(n));
    }
    out.maps[static_cast<size_t>(n)] = map;
    StageValidator::ValidateMap(n, map, p.rotating ? 1 : 0, &out.stats[static_cast<size_t>(n)]);
  }

  // Moves, handed out in order of work so larger boards get more shots.
  std::vector<int> moves(kStages + 1, 0);
  for (const bool rot : {false, true}) {
    auto pool = MoveMultiset(rot);
    std::vector<int> free;
    for (int n = 1; n <= kStages; ++n) {
      if (out.plans[static_cast<size_t>(n)].rotating != rot) continue;
      int fixedMoves = 0;
      if (auto r = StageValidator::FixedRecord(n)) fixedMoves = r->deathMoves;
      if (n == 245) fixedMoves = 7;
      if (fixedMoves > 0) {
        moves[static_cast<size_t>(n)] = fixedMoves;
        pool.erase(std::find(pool.begin(), pool.end(), fixedMoves));
      } else {
        free.push_back(n);
      }
    }
    std::stable_sort(free.begin(), free.end(), [&](int a, int b) {
      return Work(out.plans[static_cast<size_t>(a)], out.stats[static_cast<size_t>(a)]) <
             Work(out.plans[static_cast<size_t>(b)], out.stats[static_cast<size_t>(b)]);
    });
    std::sort(pool.begin(), pool.end());
    // One value for every stage: a short pool would hand the last stages whatever lies past it.
    if (pool.size() != free.size()) throw std::runtime_error("levelgen: the move pool does not fit the stages");
    for (size_t i = 0; i < free.size(); ++i) moves[static_cast<size_t>(free[i])] = pool[i];
  }

  // Measured stages trade their moves with each other and with the stages the strong player
  // could not clear, so the table's counts stay as they are. A measured stage asks for what
  // the strong player needs on most seeds, with a margin, and for a share of the weak
  // player's seeds cleared that falls through its world; pairs of stages swap their moves
  // while that brings both closer to what they ask.
  const auto measures = ReadMeasures(playtest, out.maps);
  // Judged stages take their stars from the plays; the sprint 245 keeps its seven moves.
  const auto judged = [&](int n) { return measures[static_cast<size_t>(n)].Judged() && !StageValidator::FixedRecord(n); };
  const auto tradable = [&](int n) { return !StageValidator::FixedRecord(n) && n != 245; };
  const auto cost = [&](int n, int m) {
    if (!judged(n)) return 0.0;
    const StageMeasure& me = measures[static_cast<size_t>(n)];
    const int need = me.StrongNeed();
    const int comfortable = static_cast<int>(std::ceil(1.1 * need)) + 1;
    double c = 1000.0 * std::max(0, need - m) + 3.0 * std::max(0, comfortable - m);
    if (me.weakPlays > 0) {
      int cleared = 0;
      for (const int u : me.weakUsed) cleared += u <= m ? 1 : 0;
      const double share = static_cast<double>(cleared) / me.weakPlays;
      // A share that falls through the world, each world starting lower than the last; a
      // stage whose board the weak player clears less often asks for all it can.
      const StagePlan& p = out.plans[static_cast<size_t>(n)];
      const double reach = static_cast<double>(me.weakUsed.size()) / me.weakPlays;
      const double target = std::min(reach, 0.85 - 0.15 * p.world - (0.65 - 0.1 * p.world) * p.progress);
      c += 20.0 * (share - target) * (share - target);
    }
    // Among equals, moves near what the strong player needs: the rest is slack.
    return c + 0.01 * std::abs(m - comfortable);
  };
  for (const bool rot : {false, true}) {
    std::vector<int> stages;
    for (int n = 1; n <= kStages; ++n) {
      if (out.plans[static_cast<size_t>(n)].rotating == rot && tradable(n)) stages.push_back(n);
    }
    for (int pass = 0; pass < 20; ++pass) {
      bool changed = false;
      for (size_t i = 0; i < stages.size(); ++i) {
        for (size_t j = i + 1; j < stages.size(); ++j) {
          const int a = stages[i], b = stages[j];
          int& ma = moves[static_cast<size_t>(a)];
          int& mb = moves[static_cast<size_t>(b)];
          if (ma == mb || (!judged(a) && !judged(b))) continue;
          if (cost(a, mb) + cost(b, ma) < cost(a, ma) + cost(b, mb) - 1e-9) {
            std::swap(ma, mb);
            changed = true;
          }
        }
      }
      if (!changed) break;
    }
  }

  // Character types and skill maxima.
  std::vector<int> character(kStages + 1, 0), skill(kStages + 1, 0);
  {
    std::vector<int> pool;
    const int counts[6] = {0, 41, 26, 17, 18, 17};
    for (int v = 1; v <= 5; ++v) pool.insert(pool.end(), static_cast<size_t>(counts[v]), v);
    std::vector<int> free;
    for (int n = 7; n <= 160; ++n) {
      const bool rot = StageValidator::IsRotating(n);
      if (rot && n != 35 && n != 38 && n != 159) continue;
      if (auto r = StageValidator::FixedRecord(n)) {
        character[static_cast<size_t>(n)] = r->characterType;
        pool.erase(std::find(pool.begin(), pool.end(), r->characterType));
      } else {
        free.push_back(n);
      }
    }
    Shuffle(pool, rng);
    for (size_t i = 0; i < free.size(); ++i) character[static_cast<size_t>(free[i])] = pool[i];
    const std::set<int> five = {10, 82, 30, 40, 45, 50, 60, 80, 100, 110, 140, 150, 160};
    for (int n = 1; n <= kStages; ++n) {
      const bool skillRotate = n == 53 || n == 56 || n == 61 || n == 64 || n == 65 || n == 70 || n == 71;
      if (character[static_cast<size_t>(n)] == 0 && !skillRotate) continue;
      skill[static_cast<size_t>(n)] = (n == 7 || n == 151) ? 3 : (five.count(n) ? 5 : 4);
    }
  }

  // Star scores: a clear scores 100 for every bubble on the board and every shot, and
  // 500 for every move left. Three stars ask for a clear with a share of the moves left
  // that shrinks through each world; two stars a few shots more.
  std::vector<int> star2(kStages + 1, 0), star3(kStages + 1, 0);
  std::vector<int*> normalGaps, rotGaps;
  std::vector<bool> normalLocked, rotLocked;
  std::vector<int> gaps(kStages + 1, 0);
  int bestRot = 0, bestRotJudged = 0, bestRotPlayed = 0;
  for (int n = 1; n <= kStages; ++n) {
    const StagePlan& p = out.plans[static_cast<size_t>(n)];
    const MapStats& s = out.stats[static_cast<size_t>(n)];
    const int m = moves[static_cast<size_t>(n)];
    if (auto r = StageValidator::FixedRecord(n)) {
      star2[static_cast<size_t>(n)] = r->star2;
      star3[static_cast<size_t>(n)] = r->star3;
    } else if (judged(n)) {
      // Three stars at what the strong player scores on its second-best seed with these
      // moves, two at the weak player's middle score.
      const StageMeasure& me = measures[static_cast<size_t>(n)];
      const auto finals = [&](const std::vector<int>& used, const std::vector<int>& board) {
        std::vector<int> f;
        for (size_t i = 0; i < used.size(); ++i) {
          if (used[i] <= m) f.push_back(board[i] + 500 * (m - used[i]));
        }
        std::sort(f.rbegin(), f.rend());
        return f;
      };
      const auto strong = finals(me.strongUsed, me.strongBoard);
      const auto weak = finals(me.weakUsed, me.weakBoard);
      const int lo2 = p.rotating ? 2000 : 9200, hi2 = p.rotating ? 11900 : 36300;
      const int lo3 = p.rotating ? 4400 : 10400, hi3 = p.rotating ? 14500 : 37800;
      const int gapMax = p.rotating ? 3500 : 6000;
      int s3 = Round100(strong.size() >= 2 ? strong[1] : (strong.empty() ? 0 : strong[0]));
      int gap = p.rotating ? 1000 : 1500;
      if (!weak.empty()) gap = std::clamp(s3 - Round100(weak[weak.size() / 2]), 500, gapMax);
      // No higher than the median gap above the highest two-star mark, so the gaps can
      // still be brought to their median (a lower mark stays within the strong player's reach).
      s3 = std::clamp(s3, lo3, std::min(hi3, hi2 + (p.rotating ? 1000 : 1500)));
      s3 = std::min(s3, Round100(StageValidator::ReachableScore(s.nonEmpty, m)));
      // The table's top rotating marks go to a board the strong player scores them on.
      if (p.rotating && strong.size() >= 2 && strong[1] >= 14500 && strong[1] > bestRotPlayed) {
        bestRotPlayed = strong[1];
        bestRotJudged = n;
      }
      int s2 = std::clamp(s3 - gap, lo2, hi2);
      if (s3 - s2 < 500) s2 = s3 - 500;
      star2[static_cast<size_t>(n)] = s2;
      star3[static_cast<size_t>(n)] = s3;
    } else {
      // Rotating boards are small, so their thresholds lean on the moves left less.
      const double share = p.rotating ? 0.72 + 0.18 * p.progress + 0.03 * p.world
                                      : 0.5 + 0.15 * p.progress + 0.05 * p.world;
      const int shots3 = static_cast<int>(std::ceil(m * share));
      int s3 = Round100(100.0 * s.nonEmpty + 500.0 * m - 400.0 * shots3);
      int gap = std::clamp(Round100(400.0 * std::max(1.25, 0.1 * m) + 50), 500, p.rotating ? 3500 : 6000);
      const int lo2 = p.rotating ? 2000 : 9200, hi2 = p.rotating ? 11900 : 36300;
      const int lo3 = p.rotating ? 4400 : 10400, hi3 = p.rotating ? 14500 : 37800;
      s3 = std::clamp(s3, lo3, hi3);
      int s2 = s3 - gap;
      if (s2 < lo2) {
        s2 = lo2;
        s3 = std::max(s3, s2 + 500);
      }
      if (s2 > hi2) s2 = hi2;
      star2[static_cast<size_t>(n)] = s2;
      star3[static_cast<size_t>(n)] = s3;
      if (p.rotating && (bestRot == 0 || s.nonEmpty * 100 + m * 300 > out.stats[static_cast<size_t>(bestRot)].nonEmpty * 100 +
                                                                        moves[static_cast<size_t>(bestRot)] * 300)) {
        bestRot = n;
      }
    }
  }
  // The highest rotating-board scores the table allows belong to its biggest rotating board.
  if (bestRotJudged > 0) bestRot = bestRotJudged;
  if (bestRot > 0) {
    star2[static_cast<size_t>(bestRot)] = 11900;
    star3[static_cast<size_t>(bestRot)] = 14500;
  }
  for (int n = 1; n <= kStages; ++n) {
    gaps[static_cast<size_t>(n)] = star3[static_cast<size_t>(n)] - star2[static_cast<size_t>(n)];
    // A stage whose two-star mark would leave its range at the median gap keeps its gap.
    const bool rot = out.plans[static_cast<size_t>(n)].rotating;
    const int median = rot ? 1000 : 1500;
    const int s2AtMedian = star3[static_cast<size_t>(n)] - median;
    const bool locked = StageValidator::FixedRecord(n).has_value() || n == bestRot ||
                        s2AtMedian < (rot ? 2000 : 9200) || s2AtMedian > (rot ? 11900 : 36300);
    if (out.plans[static_cast<size_t>(n)].rotating) {
      rotGaps.push_back(&gaps[static_cast<size_t>(n)]);
      rotLocked.push_back(locked);
    } else {
      normalGaps.push_back(&gaps[static_cast<size_t>(n)]);
      normalLocked.push_back(locked);
    }
  }
  ForceMedian(normalGaps, normalLocked, 1500);
  ForceMedian(rotGaps, rotLocked, 1000);
  for (int n = 1; n <= kStages; ++n) {
    const bool rot = out.plans[static_cast<size_t>(n)].rotating;
    const int lo2 = rot ? 2000 : 9200;
    int& s2 = star2[static_cast<size_t>(n)];
    int& s3 = star3[static_cast<size_t>(n)];
    const int gap = gaps[static_cast<size_t>(n)];
    if (s3 - s2 == gap) continue;
    // Keep the three-star score and move the two-star mark; if that leaves the range,
    // lift both.
    s2 = s3 - gap;
    if (s2 < lo2) {
      s2 = lo2;
      s3 = s2 + gap;
    }
  }

  // Records.
  out.records.assign(1, "");
  int oddClearScore = 0;
  for (int n = 200; n <= kStages && oddClearScore == 0; ++n) {
    if (!out.plans[static_cast<size_t>(n)].rotating && out.plans[static_cast<size_t>(n)].targetKind == MapString::TargetColor &&
        !StageValidator::FixedRecord(n)) {
      oddClearScore = n;
    }
  }
  for (int n = 1; n <= kStages; ++n) {
    const StagePlan& p = out.plans[static_cast<size_t>(n)];
    StageRecord r;
    r.stage = n;
    r.deathMoves = moves[static_cast<size_t>(n)];
    // One colour-target stage carries the growth number in its record; nothing reads the
    // field, and the table has always had it so.
    r.clearScore = n == oddClearScore ? MapString::TargetGrowth : p.targetKind;
    r.stageType = p.rotating ? 1 : 0;
    r.characterType = character[static_cast<size_t>(n)];
    r.skillMax = skill[static_cast<size_t>(n)];
    r.star2 = star2[static_cast<size_t>(n)];
    r.star3 = star3[static_cast<size_t>(n)];
    if (auto f = StageValidator::FixedRecord(n)) r = *f;
    out.parsed[static_cast<size_t>(n)] = r;
    for (const int v : {r.stage, r.deathMoves, r.clearScore, r.stageType, r.characterType, r.skillMax, r.star2, r.star3}) {
      out.records.push_back(Num(v));
    }
    out.records.push_back("0");
  }
  out.cycle = StageValidator::FixedCycleMap();
  return out;
}

namespace {

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string TableSource(const GeneratedTables& tables) {
  std::ostringstream os;
  os << "// Written by tools/levelgen (seed and rules in tools/levelgen/level_generator.cpp).\n"
        "// Do not edit by hand: change the generator and run it again.\n"
        "#include \"stagedata/generated/stage_tables.h\"\n\n"
        "namespace StageTables {\n\n"
        "// Per stage: number, moves, target kind, board kind, character type, skill maximum,\n"
        "// two-star score, three-star score, \"0\".\n"
        "const char* const StageRecords[StageRecordCount] = {\n    \"\",\n";
  for (size_t n = 1; n + 8 < tables.records.size() + 0; n += 9) {
    os << "   ";
    for (size_t i = 0; i < 9; ++i) os << ' ' << Quote(tables.records[n + i]) << ',';
    os << '\n';
  }
  os << "};\n\n// Rows are split by \";\" and cells by \".\"; one source line per row.\n"
        "const char* const StageMaps[StageMapCount] = {\n    \"\",\n";
  for (size_t n = 1; n < tables.maps.size(); ++n) {
    os << "    // stage " << n << '\n';
    const auto rows = MapString::SplitRows(tables.maps[n]);
    for (size_t y = 0; y < rows.size(); ++y) {
      std::string row(rows[y]);
      if (y + 1 < rows.size()) row += ';';
      os << "    " << Quote(row) << (y + 1 < rows.size() ? "\n" : ",\n");
    }
  }
  os << "};\n\nconst char* const CycleMap = " << Quote(tables.cycle) << ";\n\n}  // namespace StageTables\n";
  return os.str();
}

std::string DrawMap(const std::string& map) {
  std::string out;
  const auto rows = MapString::SplitRows(map);
  for (size_t y = 0; y < rows.size(); ++y) {
    if (y % 2 == 1) out += "  ";
    for (const auto cell : MapString::SplitCells(rows[y])) {
      std::string c(cell == "0" ? "." : std::string(cell));
      while (c.size() < 3) c += ' ';
      out += c + ' ';
    }
    out += '\n';
  }
  return out;
}

}  // namespace levelgen
