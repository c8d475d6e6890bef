// Cameras and the camera manager.
#include "engine/graphics/Camera.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/code/CrMath.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int32_t kViewCacheEntries = 9;  // [0] the default camera, [1..8] views 0..7
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFarPlane = 32000.0f;
constexpr float kEyeDistance2D = -16000.0f;
// A saved section may hold at most this many slots: far beyond what a game
// makes, and a corrupt count cannot make the load allocate without bound.
constexpr int32_t kMaxSavedCameraSlots = 1 << 20;
// Six matrices of 16 floats make the 96; the 9 are the view rectangle, speeds, borders and angle.
// ReadCamera, CameraManager_WriteToBuffer and the length check in CameraManager_ReadFromBuffer
// must agree with this count.
constexpr int32_t kSavedCameraFloats = 96 + 9;

// The slots own the cameras, and a camera's id equals its slot index. active, viewCameras and
// lastFound are only borrowed views of those slots, so whatever frees a camera has to clear them
// first, or reset them all as CameraManager_Clear does.
struct CameraManagerState {
    Camera* active = nullptr;
    CInstance* scriptInstance = nullptr;
    Camera** slots = nullptr;
    Camera* viewCameras[kViewCacheEntries] = {};
    int32_t capacity = 0;
    int32_t firstFree = 0;
    // Slot of the latest successful lookup or creation, tried first by the next lookup; -1 for
    // none.
    int32_t lastFound = -1;
};

CameraManagerState g_manager;
CameraServices g_services;

// Makes a camera that no slot holds yet. The caller gives it an id and a slot, or frees it again.
Camera* NewCamera() {
    void* block = MM_ALLOC(sizeof(Camera), true);
    if (!block) return nullptr;
    Camera* c = static_cast<Camera*>(block);
    Matrix_Identity(c->projection);
    Matrix_Identity(c->view);
    Matrix_Identity(c->viewProjection);
    Matrix_Identity(c->inverseProjection);
    Matrix_Identity(c->inverseView);
    Matrix_Identity(c->inverseViewProjection);
    // No target and no scripts: a blank camera neither follows object 0 nor runs script 0.
    c->target = -1;
    c->id = -1;
    c->beginScript = c->endScript = c->updateScript = -1;
    c->is2D = 1;
    return c;
}

void FreeCamera(Camera* camera) { MM_FREE(camera); }

// Slots [capacity, newCapacity) come up empty.
bool GrowSlots(int32_t newCapacity) {
    if (newCapacity <= g_manager.capacity) return true;
    void* block = MM_REALLOC(g_manager.slots, sizeof(Camera*) * static_cast<size_t>(newCapacity));
    if (!block) return false;
    g_manager.slots = static_cast<Camera**>(block);
    // The enlarged part of the table holds no usable pointers until this loop runs, and the slot
    // scans treat any non-null entry as a live camera.
    for (int32_t i = g_manager.capacity; i < newCapacity; ++i) g_manager.slots[i] = nullptr;
    g_manager.capacity = newCapacity;
    return true;
}

// Drops every pointer the manager keeps to the camera besides its slot.
void ForgetCamera(Camera* camera, int32_t slot) {
    if (g_manager.active == camera) g_manager.active = nullptr;
    if (g_manager.lastFound == slot) g_manager.lastFound = -1;
    for (Camera*& entry : g_manager.viewCameras)
        if (entry == camera) entry = nullptr;
}

// The one way a single camera leaves the table. The manager's other pointers are dropped before
// the memory goes, so no lookup can return a freed camera. An empty slot is left alone, but the
// index itself must be below the capacity.
void DestroySlot(int32_t slot) {
    Camera* camera = g_manager.slots[slot];
    if (!camera) return;
    ForgetCamera(camera, slot);
    g_manager.slots[slot] = nullptr;
    FreeCamera(camera);
}

// A camera counts as 2D when its projection has no perspective term and mixes no axes, and when
// world x and y do not feed view depth. Elements (0,1) and (1,0) of the view are not tested, so a
// camera turned about the z axis is still 2D. The comparisons are exact: any tiny non-zero term
// makes it 3D.
bool MatrixIs2D(const Camera* c) {
    const Matrix& p = c->projection;
    const Matrix& v = c->view;
    return p.At(2, 3) == 0.0f && p.At(1, 0) == 0.0f && p.At(2, 0) == 0.0f && p.At(0, 1) == 0.0f &&
           p.At(2, 1) == 0.0f && p.At(0, 2) == 0.0f && p.At(1, 2) == 0.0f && v.At(0, 2) == 0.0f &&
           v.At(1, 2) == 0.0f;
}

// The products, inverses and is2D after view or projection changed.
void Recompute(Camera* c) {
    // Points go through the view first, then the projection. The inverses of the two single
    // matrices are not touched here; callers refresh those themselves before calling.
    Matrix_Multiply(c->viewProjection, c->view, c->projection);
    c->inverseViewProjection = c->viewProjection;
    Matrix_Invert(c->inverseViewProjection);  // a singular product keeps the copy
    c->is2D = MatrixIs2D(c) ? 1 : 0;
}

// Element (2,3) carries view depth into w, which is what makes a projection divide by distance; an
// orthographic one has 0 there.
bool IsPerspective(const Camera* c) { return c->projection.At(2, 3) != 0.0f; }

// Turns the camera angle in degrees into an up direction in the xy plane. Angle 0 gives (0, 1, 0);
// angle 90 becomes -90 degrees and gives about (-1, 0, 0).
void UpVector(float angle, float up[3]) {
    const float radians = angle * -kDegreesToRadians;
    up[0] = CrMath_SinF(radians);
    up[1] = CrMath_CosF(radians);
    up[2] = 0.0f;
}

// Sets view and projection together (one recompute).
void SetBoth(Camera* c, const Matrix& view, const Matrix& projection) {
    c->view = view;
    c->inverseView = view;
    Matrix_Invert(c->inverseView);
    c->projection = projection;
    c->inverseProjection = projection;
    Matrix_Invert(c->inverseProjection);
    Recompute(c);
}

// Picks the builder from the projection the camera has now, so moving a camera keeps it
// perspective or orthographic.
void BuildAtCentre(Camera* c, float centreX, float centreY) {
    if (IsPerspective(c)) Camera_Build3D(c, centreX, centreY);
    else Camera_Build2D(c, centreX, centreY);
}

// The live instance the camera follows, or null.
CInstance* ResolveTarget(int32_t target) {
    if (target < 0) return nullptr;
    // Numbers from kFirstInstanceId up name one instance; smaller ones name an object, whose first
    // instance that is neither marked nor deactivated is followed.
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        return instance && !instance->IsMarked() && !instance->IsDeactivated() ? instance : nullptr;
    }
    if (!Object_Get(target)) return nullptr;
    for (int32_t k = 0; CInstance* instance = ObjectInstances_AllAt(target, k); ++k)
        if (!instance->IsMarked() && !instance->IsDeactivated()) return instance;
    return nullptr;
}

// One axis of the follow: border, room clamp and speed.
float FollowAxis(float view, float size, float border, float targetPosition, int32_t roomSize, bool haveRoom,
                 float speed) {
    float next;
    // Two borders fill the whole view, so there is no free zone in the middle and the target is
    // simply centred.
    if (size <= 2.0f * border) {
        next = targetPosition - size * 0.5f;
    } else if (view > targetPosition - border) {
        next = targetPosition - border;
    } else if (targetPosition + border > view + size) {
        // The target has come too near the far edge. With view 0, size 640, border 100 and target
        // 600, 700 exceeds 640 and the view moves to 60, leaving exactly the border beyond the
        // target.
        next = targetPosition + border - size;
    } else {
        next = view;
    }
    if (haveRoom) {
        if (next < 0.0f) next = 0.0f;
        // The far edge has the last word: a view of 640 in a room of 500 ends at -140, not 0.
        if (size + next > static_cast<float>(roomSize)) next = static_cast<float>(roomSize) - size;
    }
    // A negative speed means no limit, and 0 holds the view still. The limit comes after the room
    // clamp, so a view that starts outside the room returns by at most speed per update instead of
    // jumping. With view 0, next 60 and speed 8 the result is 8.
    if (speed >= 0.0f) {
        if (view > next && view - next > speed) next = view - speed;
        else if (next > view && next - view > speed) next = view + speed;
    }
    return next;
}

// Runs one of the camera's scripts (none for -1) as the current camera, with
// the global instance as self (the manager's script instance while the
// collector is off), and finds the camera again by id afterwards: the script
// may have destroyed it.
Camera* RunScript(Camera* camera, int32_t script) {
    if (script == -1) return camera;
    // Kept in a local because the camera may no longer exist once the script returns.
    const int32_t id = camera->id;
    CInstance* self = nullptr;
    if (g_services.collectorEnabled && g_services.collectorEnabled()) {
        self = g_services.globalInstance ? g_services.globalInstance() : nullptr;
    } else {
        self = g_manager.scriptInstance;
    }
    // Without an instance to act as self the script is skipped and the camera comes back
    // unchanged.
    if (!self) return camera;
    // Saved and put back so that a script run from inside another camera script leaves the outer
    // one's current camera intact.
    const int32_t saved = currentCameraId;
    currentCameraId = id;
    ScriptValue result;
    result.InitUnset();
    Script_Run(script, self, self, 0, nullptr, &result);
    result.Free();
    currentCameraId = saved;
    // Null when the script destroyed the camera. If it also made a new camera in the same slot,
    // the id now names that one, so callers must continue with the returned pointer and drop their
    // old one.
    return CameraManager_GetCamera(id);
}

// Carries a clip-space point at depth 0 through the matrix. The division by w is skipped for 1,
// where it changes nothing, and for 0, where it has no result.
void TransformClip(const Matrix& m, float x, float y, float out[2]) {
    const float in[4] = {x, y, 0.0f, 1.0f};
    float p[4];
    Matrix_TransformPoint(m, in, p);
    if (p[3] != 0.0f && p[3] != 1.0f) {
        p[0] /= p[3];
        p[1] /= p[3];
    }
    out[0] = p[0];
    out[1] = p[1];
}

}  // namespace

// ---------------------------------------------------------------------------
// Services

void Camera_SetServices(const CameraServices* services) { g_services = services ? *services : CameraServices{}; }
const CameraServices& Camera_Services() { return g_services; }

// ---------------------------------------------------------------------------
// The manager

Camera* CameraManager_CreateCamera() {
    // Takes the lowest empty slot found. In a full table the old capacity is the first new index,
    // and the table doubles: 1, 2, 4, 8 and so on.
    int32_t slot = -1;
    for (int32_t i = g_manager.firstFree; i < g_manager.capacity; ++i) {
        if (!g_manager.slots[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        slot = g_manager.capacity;
        if (!GrowSlots(g_manager.capacity > 0 ? g_manager.capacity * 2 : 1)) return nullptr;
    }
    Camera* camera = NewCamera();
    if (!camera) return nullptr;
    camera->id = slot;
    g_manager.slots[slot] = camera;
    g_manager.lastFound = slot;
    return camera;
}

// Puts a camera that is in no slot yet under a chosen id, destroying whatever camera held it. On
// success the table owns the camera; on false it still belongs to the caller, who has to free it.
bool CameraManager_PlaceCamera(Camera* camera, int32_t id) {
    if (!camera || id < 0) return false;
    if (id >= g_manager.capacity) {
        int64_t grown = g_manager.capacity > 0 ? int64_t(g_manager.capacity) * 2 : 1;
        // Doubling is used when it reaches the id, otherwise the id plus 16. With capacity 4, id 5
        // gives 8 slots, while id 20 gives 36. The sums are 64-bit so that a huge id is refused
        // below instead of wrapping round.
        if (grown <= id) grown = int64_t(id) + 16;
        if (grown > INT32_MAX || !GrowSlots(static_cast<int32_t>(grown))) return false;
    }
    DestroySlot(id);
    camera->id = id;
    g_manager.slots[id] = camera;
    return true;
}

// The new camera keeps the blank camera's script ids of -1, so it follows view.object and runs no
// scripts until some are set.
Camera* CameraManager_CreateFromView(const RoomView& view) {
    Camera* c = CameraManager_CreateCamera();
    if (!c) return nullptr;
    c->viewX = view.xview;
    c->viewY = view.yview;
    c->viewWidth = view.wview;
    c->viewHeight = view.hview;
    c->borderX = static_cast<float>(view.hborder);
    c->borderY = static_cast<float>(view.vborder);
    c->speedX = static_cast<float>(view.hspeed);
    c->speedY = static_cast<float>(view.vspeed);
    c->target = view.object;
    c->angle = 0.0f;
    // Comes last because the builder reads the size and angle set above. It takes the centre, not
    // the corner: xview 100 with wview 640 gives 420.
    Camera_Build2D(c, c->viewX + c->viewWidth * 0.5f, c->viewY + c->viewHeight * 0.5f);
    return c;
}

Camera* CameraManager_CloneCamera(int32_t id) {
    const Camera* source = CameraManager_GetCamera(id);
    if (!source) return nullptr;
    // Copy what is needed before the slots may move under the new camera.
    const Camera copy = *source;
    Camera* c = CameraManager_CreateCamera();
    if (!c) return nullptr;
    c->viewX = copy.viewX;
    c->viewY = copy.viewY;
    c->viewWidth = copy.viewWidth;
    c->viewHeight = copy.viewHeight;
    c->speedX = copy.speedX;
    c->speedY = copy.speedY;
    c->borderX = copy.borderX;
    c->borderY = copy.borderY;
    c->angle = copy.angle;
    c->target = copy.target;
    c->beginScript = copy.beginScript;
    c->endScript = copy.endScript;
    c->updateScript = copy.updateScript;
    // Each of these two calls recomputes the products and is2D; the second leaves them right for
    // the final pair of matrices.
    Camera_SetView(c, copy.view);
    Camera_SetProjection(c, copy.projection);
    c->keepWithRoom = copy.keepWithRoom;
    // Marks the clone for CameraManager_EndRoom, which destroys it unless keepWithRoom is set.
    c->roomOwned = 1;
    return c;
}

// Tries the last found slot, then the cameras of the current views, then the table. Null means
// that no live camera has the id.
Camera* CameraManager_GetCamera(int32_t id) {
    const int32_t last = g_manager.lastFound;
    if (last >= 0 && last < g_manager.capacity && g_manager.slots[last] && g_manager.slots[last]->id == id)
        return g_manager.slots[last];
    for (Camera* entry : g_manager.viewCameras)
        if (entry && entry->id == id) return entry;
    if (id == -1) return nullptr;
    const int32_t slot = CameraManager_FindIndex(id);
    return slot >= 0 ? g_manager.slots[slot] : nullptr;
}

int32_t CameraManager_FindIndex(int32_t id) {
    const int32_t last = g_manager.lastFound;
    if (last >= 0 && last < g_manager.capacity && g_manager.slots[last] && g_manager.slots[last]->id == id)
        return last;
    // A camera's id is its slot, so the search is one probe.
    if (id < 0 || id >= g_manager.capacity) return -1;
    Camera* camera = g_manager.slots[id];
    if (!camera || camera->id != id) return -1;
    g_manager.lastFound = id;
    return id;
}

void CameraManager_DestroyCamera(int32_t id) {
    const int32_t slot = CameraManager_FindIndex(id);
    if (slot >= 0) DestroySlot(slot);
}

Camera* CameraManager_GetActive() { return g_manager.active; }
// An id with no live camera, -1 included, leaves no camera active.
void CameraManager_SetActive(int32_t id) { g_manager.active = CameraManager_GetCamera(id); }

void CameraManager_StartRoom() {
    // Stands in as self for camera scripts while the collector is off; RunScript skips them if it
    // is absent. It is kept if one already exists.
    if (!g_manager.scriptInstance) g_manager.scriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    g_manager.viewCameras[0] = defaultCameraId >= 0 ? CameraManager_GetCamera(defaultCameraId) : nullptr;
    const Room* room = CurrentRoom;
    // Entry 0 belongs to the default camera, so view i lands in entry i + 1. With no current room
    // every view entry becomes null.
    for (int32_t i = 0; i < kRoomViews; ++i) {
        const int32_t id = room ? room->views[i].camera : -1;
        g_manager.viewCameras[i + 1] = id >= 0 ? CameraManager_GetCamera(id) : nullptr;
    }
}

void CameraManager_EndRoom() {
    delete g_manager.scriptInstance;
    g_manager.scriptInstance = nullptr;
    for (int32_t i = 0; i < g_manager.capacity; ++i) {
        const Camera* c = g_manager.slots[i];
        // Cameras not marked roomOwned, and marked ones with keepWithRoom set, live on into the
        // next room.
        if (c && c->roomOwned && !c->keepWithRoom) DestroySlot(i);
    }
    for (Camera*& entry : g_manager.viewCameras) entry = nullptr;
}

// Frees the cameras directly, without DestroySlot, because every pointer that could refer to them
// is reset below.
void CameraManager_Clear() {
    for (int32_t i = 0; i < g_manager.capacity; ++i) {
        FreeCamera(g_manager.slots[i]);
        g_manager.slots[i] = nullptr;
    }
    delete g_manager.scriptInstance;
    g_manager.scriptInstance = nullptr;
    g_manager.active = nullptr;
    for (Camera*& entry : g_manager.viewCameras) entry = nullptr;
    g_manager.lastFound = -1;
    g_manager.firstFree = 0;
    // The next game starts with the start-up capacity again.
    MM_FREE(g_manager.slots);
    g_manager.slots = nullptr;
    g_manager.capacity = 0;
    defaultCameraId = -1;
    currentCameraId = -1;
}

// Lets go of the active camera unless looking up its id leads back to that very object.
void Camera_RefreshActive() {
    Camera* active = g_manager.active;
    if (active && CameraManager_GetCamera(active->id) != active) g_manager.active = nullptr;
}

Camera* CameraManager_ViewCamera(int32_t entry) {
    return entry >= 0 && entry < kViewCacheEntries ? g_manager.viewCameras[entry] : nullptr;
}
int32_t CameraManager_Capacity() { return g_manager.capacity; }
CInstance* CameraManager_ScriptInstance() { return g_manager.scriptInstance; }

// ---------------------------------------------------------------------------
// Save section

namespace {

// Writes the 16 elements in storage order; ReadMatrix relies on the same order.
void WriteMatrix(InstanceSaveBuffer& b, const Matrix& m) {
    for (float f : m.m) b.WriteF32(f);
}
bool ReadMatrix(InstanceSaveBuffer& b, Matrix& m) {
    for (float& f : m.m)
        if (!b.ReadF32(f)) return false;
    return true;
}

// One camera record after its presence word; false when it is cut short.
bool ReadCamera(InstanceSaveBuffer& b, Camera* c, int32_t& id) {
    if (!b.ReadS32(id)) return false;
    // The matrices are taken as saved and not rebuilt, so ones set directly through Camera_SetView
    // or Camera_SetProjection survive a load. The order of all fields here has to match
    // CameraManager_WriteToBuffer.
    for (Matrix* m : {&c->projection, &c->view, &c->viewProjection, &c->inverseProjection, &c->inverseView,
                      &c->inverseViewProjection})
        if (!ReadMatrix(b, *m)) return false;
    for (float* f : {&c->viewX, &c->viewY, &c->viewWidth, &c->viewHeight, &c->speedX, &c->speedY, &c->borderX,
                     &c->borderY, &c->angle})
        if (!b.ReadF32(*f)) return false;
    for (int32_t* v : {&c->target, &c->beginScript, &c->endScript, &c->updateScript})
        if (!b.ReadS32(*v)) return false;
    int32_t is2D = 0, dirty = 0;
    if (!b.ReadS32(is2D) || !b.ReadS32(dirty)) return false;
    c->is2D = is2D != 0 ? 1 : 0;
    c->dirty = dirty != 0 ? 1 : 0;
    return true;
}

}  // namespace

void CameraManager_WriteToBuffer(InstanceSaveBuffer& b) {
    // The capacity goes first, then a presence word for each slot, empty ones included. The reader
    // uses the capacity both as its loop count and as the limit for ids.
    b.WriteS32(g_manager.capacity);
    for (int32_t i = 0; i < g_manager.capacity; ++i) {
        const Camera* c = g_manager.slots[i];
        b.WriteS32(c ? 1 : 0);
        if (!c) continue;
        b.WriteS32(c->id);
        WriteMatrix(b, c->projection);
        WriteMatrix(b, c->view);
        WriteMatrix(b, c->viewProjection);
        WriteMatrix(b, c->inverseProjection);
        WriteMatrix(b, c->inverseView);
        WriteMatrix(b, c->inverseViewProjection);
        for (float f : {c->viewX, c->viewY, c->viewWidth, c->viewHeight, c->speedX, c->speedY, c->borderX, c->borderY,
                        c->angle})
            b.WriteF32(f);
        for (int32_t v : {c->target, c->beginScript, c->endScript, c->updateScript, int32_t(c->is2D),
                          int32_t(c->dirty)})
            b.WriteS32(v);
    }
}

bool CameraManager_ReadFromBuffer(InstanceSaveBuffer& b) {
    // The current cameras go before anything is read. A failed load therefore does not bring them
    // back, and the cameras read up to that point stay in the table.
    for (int32_t i = 0; i < g_manager.capacity; ++i) DestroySlot(i);
    int32_t capacity = 0;
    if (!b.ReadS32(capacity)) return false;
    // Every slot takes at least its presence word.
    if (capacity < 0 || capacity > kMaxSavedCameraSlots || int64_t(capacity) * 4 > b.Remaining()) return false;
    for (int32_t slot = 0; slot < capacity; ++slot) {
        int32_t present = 0;
        if (!b.ReadS32(present)) return false;
        if (present == 0) continue;
        if (present != 1) return false;
        // A whole record must be left before a camera is made for it.
        if (b.Remaining() < int64_t(4) * (1 + kSavedCameraFloats + 6)) return false;
        Camera* c = NewCamera();
        if (!c) return false;
        int32_t id = -1;
        // A saved id names a slot of the saved capacity; anything else is corrupt.
        if (!ReadCamera(b, c, id) || id < 0 || id >= capacity || !CameraManager_PlaceCamera(c, id)) {
            FreeCamera(c);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// One camera

void Camera_SetView(Camera* c, const Matrix& view) {
    // Only matrices change; viewX, viewY and the size stay as they were. A later rebuild, from the
    // dirty flag or from following a target, replaces this view with one derived from those
    // fields.
    c->view = view;
    c->inverseView = view;
    Matrix_Invert(c->inverseView);
    Recompute(c);
}

void Camera_SetProjection(Camera* c, const Matrix& projection) {
    // This matrix also decides whether later rebuilds use the 2D or the 3D builder, through
    // IsPerspective.
    c->projection = projection;
    c->inverseProjection = projection;
    Matrix_Invert(c->inverseProjection);
    Recompute(c);
}

void Camera_Build2D(Camera* c, float centreX, float centreY) {
    // The eye stands at z -16000 and the depth range is 32000, so depths from -16000 to 16000 are
    // covered.
    const float eye[3] = {centreX, centreY, kEyeDistance2D};
    const float target[3] = {centreX, centreY, 0.0f};
    float up[3];
    UpVector(c->angle, up);
    Matrix view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildOrtho(projection, c->viewWidth, c->viewHeight, 0.0f, kFarPlane);
    SetBoth(c, view, projection);
    c->dirty = 0;
}

void Camera_Build3D(Camera* c, float centreX, float centreY) {
    // Standing back by the view's width makes the z = 0 plane appear at the view's own size. For
    // 640 x 480 the projection is 1 wide and -0.75 high at distance 1, which grows to 640 x 480 at
    // distance 640.
    const float eye[3] = {centreX, centreY, -c->viewWidth};
    const float target[3] = {centreX, centreY, 0.0f};
    float up[3];
    UpVector(c->angle, up);
    Matrix view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    // A zero width gives height 0 too, so the builder's identity stands in.
    const float height = c->viewWidth != 0.0f ? -(c->viewHeight / c->viewWidth) : 0.0f;
    Matrix_BuildPerspective(projection, 1.0f, height, 1.0f, kFarPlane);
    SetBoth(c, view, projection);
    c->dirty = 0;
}

void Camera_RebuildMatrices(Camera* c) {
    BuildAtCentre(c, c->viewX + c->viewWidth * 0.5f, c->viewY + c->viewHeight * 0.5f);
}

Camera* Camera_Update(Camera* c) {
    // An update script replaces the built-in follow: the target is not looked at while one is set.
    if (c->updateScript != -1) {
        c = RunScript(c, c->updateScript);
        if (!c) return nullptr;
    } else if (CInstance* instance = ResolveTarget(c->target)) {
        if (instance->instanceFlags & kInstanceBBoxDirty) instance->RefreshBoundingBox();
        // Rounded down to whole pixels, so a target between two pixels does not make the view
        // creep by fractions.
        const float tx = std::floor(instance->x);
        const float ty = std::floor(instance->y);
        const Room* room = CurrentRoom;
        const float newX =
            FollowAxis(c->viewX, c->viewWidth, c->borderX, tx, room ? room->width : 0, room != nullptr, c->speedX);
        const float newY =
            FollowAxis(c->viewY, c->viewHeight, c->borderY, ty, room ? room->height : 0, room != nullptr, c->speedY);
        c->viewX = newX;
        c->viewY = newY;
        // Runs even when the view has not moved, so a followed camera loses matrices set by hand.
        // The builder clears dirty, which leaves the check below to cameras that did not follow
        // anything.
        BuildAtCentre(c, newX + c->viewWidth * 0.5f, newY + c->viewHeight * 0.5f);
    }
    if (c->dirty) Camera_RebuildMatrices(c);
    return c;
}

// Gives the projection as the device needs it and leaves the camera's own unchanged. A y direction
// of -1 takes it as it is; anything else, including no service at all, negates clip-space y.
void Camera_DeviceProjection(const Camera* c, Matrix& out) {
    const float sign = g_services.yDirection ? g_services.yDirection() : 1.0f;
    if (sign == -1.0f) {
        out = c->projection;
        return;
    }
    Matrix flip;
    Matrix_Identity(flip);
    flip.m[5] = -1.0f;
    Matrix_Multiply(out, c->projection, flip);
}

void Camera_Apply(Camera* c) {
    if (c->dirty) Camera_RebuildMatrices(c);
    float x, y, width, height, angle = 0.0f;
    // A perspective view has no single rectangle in the room, so the whole room stands for its
    // area, or 1 x 1 without a room.
    if (IsPerspective(c)) {
        const Room* room = CurrentRoom;
        x = 0.0f;
        y = 0.0f;
        width = room ? static_cast<float>(room->width) : 1.0f;
        height = room ? static_cast<float>(room->height) : 1.0f;
    } else {
        // The area is measured from the matrices, not from viewX and viewWidth, so matrices set
        // directly are honoured. The midpoints of the four clip-space edges are taken back to the
        // world; opposite pairs give width and height even when the camera is turned.
        const Matrix& m = c->inverseViewProjection;
        float left[2], right[2], bottom[2], top[2];
        TransformClip(m, -1.0f, 0.0f, left);
        TransformClip(m, 1.0f, 0.0f, right);
        TransformClip(m, 0.0f, -1.0f, bottom);
        TransformClip(m, 0.0f, 1.0f, top);
        width = static_cast<float>(CrMath_Hypot(right[0] - left[0], right[1] - left[1]));
        height = static_cast<float>(CrMath_Hypot(top[0] - bottom[0], top[1] - bottom[1]));
        // The translation of the inverse view is the eye, which is the centre of the area: 420
        // with width 640 gives x 100.
        x = c->inverseView.m[12] - width / 2.0f;
        y = c->inverseView.m[13] - height / 2.0f;
        const float dx = top[0] - bottom[0];
        const float dy = top[1] - bottom[1];
        if (height != 0.0f) {
            float cosine = dy / height;
            // Rounding can push the ratio just past 1 or -1, where the arc cosine has no value.
            if (cosine < -1.0f) cosine = -1.0f;
            if (cosine > 1.0f) cosine = 1.0f;
            float theta = static_cast<float>(CrMath_Acos(cosine));
            // The arc cosine covers only half a turn, so the sign of dx picks the other half. With
            // dy 0 and dx equal to -height, theta goes from a quarter to three quarters of a turn
            // and the angle is 270.
            if (dx / height < 0.0f) theta = kTwoPi - theta;
            angle = theta / kTwoPi * 360.0f;
        }
    }
    if (g_services.setViewArea) g_services.setViewArea(x, y, width, height, angle);
    if (g_services.setMatrices) {
        Matrix projection;
        Camera_DeviceProjection(c, projection);
        g_services.setMatrices(c->view, projection);
    }
}

// As with Camera_Update, the result may be null or another object and replaces the caller's
// pointer.
Camera* Camera_RunBeginScript(Camera* c) { return RunScript(c, c->beginScript); }
Camera* Camera_RunEndScript(Camera* c) { return RunScript(c, c->endScript); }

// Copies what the camera sees. Its id, target, speeds, borders, scripts and room flags remain its
// own, so it keeps its slot and its behaviour.
void Camera_CopyTransform(Camera* c, const Camera* source) {
    if (c == source) return;
    c->projection = source->projection;
    c->view = source->view;
    c->viewProjection = source->viewProjection;
    c->inverseProjection = source->inverseProjection;
    c->inverseView = source->inverseView;
    c->inverseViewProjection = source->inverseViewProjection;
    c->viewX = source->viewX;
    c->viewY = source->viewY;
    c->viewWidth = source->viewWidth;
    c->viewHeight = source->viewHeight;
    c->angle = source->angle;
    c->is2D = source->is2D;  // follows the matrices it describes
}

bool Camera_ActiveIs2D() {
    const Camera* active = g_manager.active;
    // With no active camera the answer is 2D.
    return !active || active->is2D != 0;
}
