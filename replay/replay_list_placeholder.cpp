// Stands in for the replay list until it comes (replay/replay_list_scene.cpp): "Replays" on the title shows the
// title again.
#include "scene_services/scene_makers.h"

Scenes* MakeReplayListScene() { return MakeTitleScene(); }
