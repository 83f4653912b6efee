#pragma once
// A plain "Title" scene with the game's name, used until the title screen's own builder
// takes its place in the build list.

namespace TitleScenePlaceholder {

void Build();

}  // namespace TitleScenePlaceholder
