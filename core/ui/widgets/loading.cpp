/*
 * Stamps the frame time in Start; until then the negative `startTime` keeps Update from destroying
 * the object.
 */
#include "core/ui/widgets/loading.hpp"

void Loading::Start() { startTime = world().time().unscaledTime; }

void Loading::Update() {
    if (startTime < 0) return;
    if (world().time().unscaledTime - startTime > timeout) world().Destroy(sceneObject());
}
