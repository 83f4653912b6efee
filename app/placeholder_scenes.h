#pragma once
// Plain scenes for build-list entries whose own builders have not landed yet: a background
// and the scene's name, so a change into them is visible and harmless.

#include <string>

namespace PlaceholderScenes {

void Build(const std::string& name);

}  // namespace PlaceholderScenes
