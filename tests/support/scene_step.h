#pragma once
// One frame of a scene as the frame loop runs it, for tests that walk screens with staged keys.

#include <initializer_list>
#include <memory>

#include "kit/kit.h"
#include "scene_services/scenes.h"
#include "tests/support/input_snapshot.h"

// One frame with `keys` down and the pad's `pad` bits, then none: the scene updated and drawn (the frame dropped).
// Gives what `scene` handed over to, null when it stays.
inline std::unique_ptr<Scenes> StepScene(Scenes& scene, std::initializer_list<int> keys = {}, int pad = 0) {
    NextSnapshot(keys, pad);
    Scenes* next = scene.update(nullptr);
    scene.draw();
    GfxDropFrame();
    NextSnapshot();
    return std::unique_ptr<Scenes>(next == &scene ? nullptr : next);
}
