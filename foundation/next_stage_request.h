#pragma once
// The play scene's next-stage button asks the world map to open the next stage's sheet
// (StageSelectManager::NextFlg). The play scene sits below the map, so it cannot set the
// flag itself; whoever composes the game hands in the setter. Without one the request is
// logged and dropped, and the map opens as after any other play.

#include <functional>

void RequestNextStageSheet();
// Replaces the setter; an empty function drops requests again.
void SetNextStageSheetRequester(std::function<void()> requester);
