// The runner's camera services: graphics (the cameras) stands below the
// runner's global instance and the run loop's view rectangles, so those reach
// it from here, with the collector's switch. A camera's scripts run through
// the code module's call of a script by index, below graphics.
#include "engine/runner/CameraServices.h"

#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Camera.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/RoomInstances.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/StepPasses.h"

namespace {

// The view boundary events see what a view's camera shows; a view without a
// camera (and every view of the older format) shows its own rectangle.
bool CameraViewRects(BoundaryViewRect (&views)[kBoundaryViewCount]) {
    if (!Runner_RoomViewRects(views)) return false;
    if (!Version2Mode) return true;
    const Room* room = CurrentRoom;
    for (int32_t n = 0; n < kBoundaryViewCount && n < kRoomViews; ++n) {
        const Camera* camera = CameraManager_GetCamera(room->views[n].camera);
        if (!camera) continue;
        BoundaryViewRect& v = views[n];
        v.x = camera->viewX;
        v.y = camera->viewY;
        v.width = camera->viewWidth;
        v.height = camera->viewHeight;
        v.angle = camera->angle;
    }
    return true;
}

}  // namespace

void Runner_InstallCameraServices() {
    CameraServices services = Camera_Services();  // the device's hooks stay
    services.globalInstance = Runner_GlobalInstanceAsSelf;
    services.collectorEnabled = GC_IsEnabled;
    Camera_SetServices(&services);
    Runner_SetViewRectsHook(CameraViewRects);
}
