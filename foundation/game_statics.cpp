#include "foundation/game_statics.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/log.h"

namespace GameStatics {
namespace {

struct Entry {
  std::string owner;
  std::function<void()> reset;
};

// Registrations run during static initialisation, in an order no one controls; the resets
// run in the folders' build order instead, so a higher library's reset sees lower ones done.
int Rank(std::string_view owner) {
  static constexpr std::string_view kOrder[] = {"foundation", "stagedata", "server", "puzzle",
                                                "worldmap",   "social",    "app"};
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (kOrder[i] == owner) return static_cast<int>(i);
  }
  return static_cast<int>(std::size(kOrder));
}

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

bool Register(std::string_view owner, std::function<void()> reset) {
  std::vector<Entry>& entries = Entries();
  auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.owner == owner; });
  if (same != entries.end()) {
    same->reset = std::move(reset);
    return true;
  }
  auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return Rank(e.owner) > Rank(owner); });
  entries.insert(at, Entry{std::string(owner), std::move(reset)});
  return true;
}

void ResetAll() {
  for (const Entry& e : Entries()) {
    if (!e.reset) continue;
    try {
      e.reset();
    } catch (const std::exception& ex) {
      engine::LogError("GameStatics: the reset of " + e.owner + " failed: " + ex.what());
    } catch (...) {
      engine::LogError("GameStatics: the reset of " + e.owner + " failed");
    }
  }
}

std::vector<std::string> Owners() {
  std::vector<std::string> owners;
  for (const Entry& e : Entries()) owners.push_back(e.owner);
  return owners;
}

}  // namespace GameStatics
