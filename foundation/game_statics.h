#pragma once
// Game statics outlive scenes and runs. Each library adds the reset of its own statics (in its
// `*_statics.cpp`, linked into everything that links the library), so a test fixture puts
// every one back to its start value with one ResetAll, whatever ran before it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace GameStatics {

// Adds the reset of one library's statics; the same owner again replaces its reset. Returns
// true, so a registration can initialise a namespace-scope constant.
bool Register(std::string_view owner, std::function<void()> reset);
// Runs every reset, lowest library first. A reset that throws is logged; the others still run.
void ResetAll();
// The owners with a reset, in the order ResetAll runs them.
std::vector<std::string> Owners();

}  // namespace GameStatics
