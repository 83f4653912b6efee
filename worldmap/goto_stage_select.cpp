#include "worldmap/goto_stage_select.h"

#include "foundation/scene_change.h"
#include "foundation/scene_name.h"

void GotoStageSelect::OpenStageSelect() { SceneChange::FadeInOut(ToString(SceneName::StageSelect)); }
