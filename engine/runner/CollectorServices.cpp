// The collector's roots in the running room: object (the collector) stands
// below graphics, whose camera scripts are roots, so the roots are installed here.
#include "engine/runner/CollectorServices.h"

#include "engine/graphics/Camera.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"

namespace {

bool RoomExists() { return CurrentRoom != nullptr; }

void VisitList(const InstanceList& list, GCObjectVisitor visit, void* context) {
    for (CInstance* instance = list.first; instance; instance = instance->next) visit(instance, context);
}

// Every instance of the room, deactivated ones too, holds its variables' objects.
void RoomInstances(GCObjectVisitor visit, void* context) {
    const Room* room = CurrentRoom;
    if (!room) return;
    VisitList(room->activeInstances, visit, context);
    VisitList(room->inactiveInstances, visit, context);
}

// The instance that runs camera scripts keeps its variables' objects alive.
ZNObjectBase* CameraScriptHolder() { return CameraManager_ScriptInstance(); }

}  // namespace

void Runner_InstallCollectorServices() {
    GCRoomRoots roots;
    roots.roomExists = RoomExists;
    roots.instances = RoomInstances;
    roots.cameraScriptHolder = CameraScriptHolder;
    // Layer scripts have no holder instance yet.
    GC_SetRoomRoots(roots);
}
