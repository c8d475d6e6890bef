// The frame draw pipeline, view transforms, the camera cache and the GUI projection.
#include "engine/draw/FrameDraw.h"

#include <cmath>
#include <cstring>

#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/LayerDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/GameStateVariables.h"

namespace {

// Draws one frame from start to end. Graphics_DrawFrame readies the application surface, runs
// Pre-Draw, draws the room's views, then puts the surface on the window and adds the GUI and the
// cursor. Views_Update has to run before the views are drawn, since it moves them and works out
// the port scale they use. The steps share g_state, which holds the port scale, the current view,
// the legacy view and the GUI flag, while g_services supplies optional callbacks.
// Frame_InstallViewHooks hands the view functions here to the camera and surface code.
constexpr int32_t kDrawEvent = 8;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kPreDraw = 76;
constexpr int32_t kPostDraw = 77;
constexpr int32_t kDrawGuiBegin = 74;
constexpr int32_t kDrawGui = 64;
constexpr int32_t kDrawGuiEnd = 75;
constexpr float kDegToRad = 0.017453292f;

// Held as a copy of what the caller passed. Each callback may be null and is tested before it is
// called here, with a fallback such as frame 0 or a skipped step.
FrameServices g_services;
FrameState g_state;
FrameDrawProfiler g_profiler;

// Opens a profiler section while the profiler records and closes it on
// every exit path.
class ProfileMarker {
public:
    // Remembers whether a push took place, so a section entered while recording was off is not
    // popped if recording starts before it ends. Only the recording pointer is tested, so a
    // profiler that supplies it must supply push and pop too.
    explicit ProfileMarker(int32_t section) : m_open(g_profiler.recording && *g_profiler.recording) {
        if (m_open) g_profiler.push(section);
    }
    ~ProfileMarker() {
        // Recording is looked at again because it may have been switched off inside the section,
        // in which case no pop is sent.
        if (m_open && *g_profiler.recording) g_profiler.pop();
    }
    ProfileMarker(const ProfileMarker&) = delete;
    ProfileMarker& operator=(const ProfileMarker&) = delete;

private:
    bool m_open;
};

// Adds the time of its scope to the reset-target time.
class ResetTargetTimer {
public:
    // Without a clock the start is 0 and the destructor adds nothing.
    ResetTargetTimer() : m_start(g_profiler.now ? g_profiler.now() : 0) {}
    ~ResetTargetTimer() {
        if (g_profiler.now) g_state.resetTargetTime += g_profiler.now() - m_start;
    }
    ResetTargetTimer(const ResetTargetTimer&) = delete;
    ResetTargetTimer& operator=(const ResetTargetTimer&) = delete;

private:
    uint64_t m_start;
};

// Sets the orthographic-projection flag for a screen-space pass (sprites do
// not cull there) and puts the old value back.
class ScreenPass {
public:
    ScreenPass() : m_saved(Graphics_OrthoProjection) { Graphics_OrthoProjection = true; }
    ~ScreenPass() { Graphics_OrthoProjection = m_saved; }
    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

private:
    bool m_saved;
};

// A snapshot of an orthographic camera with the frame in which it was last stored or matched. The
// stamp decides which entry is replaced when the cache is full, and used tells a filled slot from
// an empty one.
struct CachedCamera {
    Camera camera;
    int32_t stamp;
    bool used;
};
CachedCamera g_cache[kCameraCacheSize];

int32_t FrameCounter() { return g_services.frameCounter ? g_services.frameCounter() : 0; }

uint32_t WindowColour() { return g_services.windowColour ? g_services.windowColour() : 0xFF000000u; }

int32_t WindowWidth() { return Graphics_Display().windowWidth; }
int32_t WindowHeight() { return Graphics_Display().windowHeight; }

// More than a getter: it makes the window the current view bounds, then reads them back in the
// form the draw events take.
ViewBounds WindowBounds() {
    Graphics_SetViewBounds(0.0f, 0.0f, float(WindowWidth()), float(WindowHeight()), 0.0f);
    return Graphics_GetViewBounds();
}

// The window's whole area as the view: the default camera or the legacy view.
void ViewWindow() {
    const float w = float(WindowWidth()), h = float(WindowHeight());
    if (Version2Mode)
        View_SetDefaultCamera(0.0f, 0.0f, w, h, 0.0f);
    else
        Graphics_SetView(0.0f, 0.0f, w, h, 0.0f);
}

bool AppSurfaceExists() { return Surface_Exists(Surface_GetApplicationSurface()); }

// Step 1: the application surface made, resized or freed (its size then the
// window's). Without a device there is nothing to draw into, so none is made.
void PrepareAppSurface() {
    // An enabled surface without a device matches neither branch, so the surface and its recorded
    // size are left as they are.
    if (g_state.appSurfaceEnabled && Graphics_Device()) {
        int32_t wantedW = 0, wantedH = 0;
        Graphics_GetDrawableSize(&wantedW, &wantedH);
        // A drawable size that is zero or negative on either axis is not usable, so both axes fall
        // back to the window.
        if (wantedW <= 0 || wantedH <= 0) {
            wantedW = WindowWidth();
            wantedH = WindowHeight();
        }
        if (!AppSurfaceExists()) {
            const int32_t id = Surface_Create(wantedW, wantedH, -1);
            // When creation fails the id is not replaced. Graphics_DrawFrame then finds no surface
            // in use and draws straight to the window.
            if (id >= 0) Surface_SetApplicationSurface(id);
        }
        int32_t w = 0, h = 0;
        if (g_services.takeAppSurfaceResize && g_services.takeAppSurfaceResize(&w, &h) && AppSurfaceExists() &&
            w > 0 && h > 0) {
            // Games ask for their size every frame: a resize to the size the
            // surface has keeps its texture rather than freeing and making it again.
            const int32_t id = Surface_GetApplicationSurface();
            // The size only counts as unchanged if the surface still has a texture; one without a
            // texture is resized even at equal dimensions.
            const Surface* s = Surface_Get(id);
            if (!s || s->texture < 0 || s->width != w || s->height != h) Surface_Resize(id, w, h);
        }
    } else if (!g_state.appSurfaceEnabled) {
        const int32_t id = Surface_GetApplicationSurface();
        if (Surface_Exists(id)) Surface_Free(id, true);
        Surface_SetApplicationSurface(kSurfaceNoApplication);
        // Repeated every frame while the surface is off, so the recorded size follows the window
        // when that is resized.
        Surface_SetApplicationSize(WindowWidth(), WindowHeight());
    }
}

// The legacy follow of one view's target.
void FollowTarget(RoomView& v, const Room* room) {
    CInstance* target = nullptr;
    // The number means two things: from kFirstInstanceId up it is one instance, below that an
    // object whose first live instance is followed. A negative value finds no target and leaves
    // the view where it is.
    if (v.object >= kFirstInstanceId) {
        target = Instance_FindById(v.object);
    } else if (v.object >= 0) {
        const int32_t n = ObjectInstances_AllCount(v.object);
        for (int32_t i = 0; i < n && !target; ++i) {
            CInstance* c = ObjectInstances_AllAt(v.object, i);
            if (c && !c->IsMarked() && !c->IsDeactivated()) target = c;
        }
    }
    // The lookup by id does not filter as the object search does, so marked and deactivated
    // instances are turned away here.
    if (!target || target->IsMarked() || target->IsDeactivated()) return;
    target->RefreshBoundingBox();
    const float x = std::floor(target->x), y = std::floor(target->y);
    // Moves the view only as far as the border demands. With left 100, size 320 and border 32, a
    // target at 120 gives 88, one at 400 gives 112, and one at 200 keeps 100. When the two borders
    // fill the whole view, the target is centred instead.
    auto follow = [](float left, float pos, float size, float border) {
        if (size <= 2.0f * border) return pos - size / 2.0f;
        if (left > pos - border) return pos - border;
        if (pos + border > left + size) return pos + border - size;
        return left;
    };
    float left = follow(v.xview, x, v.wview, float(v.hborder));
    float top = follow(v.yview, y, v.hview, float(v.vborder));
    // The lower limit is applied last, so a room narrower than the view pins it at 0: width 200
    // with a 320 view gives -120 and then 0.
    left = std::fmax(0.0f, std::fmin(left, float(room->width) - v.wview));
    top = std::fmax(0.0f, std::fmin(top, float(room->height) - v.hview));
    if (left < 0.0f) left = 0.0f;
    if (top < 0.0f) top = 0.0f;
    // The speed limit comes after the room clamp and has the final word. From 100 with a speed of
    // 4, a wanted 112 becomes 104 in this call. A speed of 0 holds the view still on that axis,
    // and a negative one means no limit.
    if (v.hspeed >= 0) left = std::fmax(v.xview - float(v.hspeed), std::fmin(v.xview + float(v.hspeed), left));
    if (v.vspeed >= 0) top = std::fmax(v.yview - float(v.vspeed), std::fmin(v.yview + float(v.vspeed), top));
    v.xview = left;
    v.yview = top;
}

// Ports of hidden views are cleared, and all of them when views are off, so no port keeps values
// from an earlier room or frame.
void RefreshPorts(const Room* room) {
    for (int32_t i = 0; i < kRoomViews; ++i) {
        const RoomView& v = room->views[i];
        if (room->viewsEnabled && v.visible)
            ViewPort_Set(i, float(v.xport), float(v.yport), float(v.wport), float(v.hport), v.xview, v.yview, v.wview,
                         v.hview, v.angle, v.surfaceId, v.camera);
        else
            ViewPort_Clear(i);
    }
}

// Draws one of the two groups per call, so the caller can put the rest of the room between
// background and foreground. Tiling is limited to the view's rectangle.
void DrawLegacyBackgrounds(const Room* room, const ViewBounds& view, bool foreground) {
    for (const RoomBackgroundSlot& b : room->backgrounds) {
        if (!b.visible || (b.foreground != 0) != foreground) continue;
        if (const BackgroundImage* image = Background_Get(b.index))
            image->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled != 0, b.vtiled != 0, float(view.left),
                             float(view.top), float(view.right - view.left), float(view.bottom - view.top),
                             static_cast<uint32_t>(b.blend) & 0xFFFFFFu, b.alpha);
    }
}

// Surface target stack services.
void GetLegacyView(float out[5]) { std::memcpy(out, g_state.legacyView, sizeof g_state.legacyView); }
void InvalidateBounds() { Graphics_InvalidateViewBounds(); }
bool DrawingGui() { return g_state.inGui; }

// A camera's applied view area and matrices.
void CameraViewArea(float x, float y, float width, float height, float angle) {
    Graphics_SetViewBounds(x, y, width, height, angle);
}
void CameraMatrices(const Matrix& view, const Matrix& projection) { GR_3D_SetMatrices(nullptr, &view, &projection); }

}  // namespace

// Passing null returns to an empty set of services, which turns the fallbacks back on.
void Frame_SetServices(const FrameServices* services) { g_services = services ? *services : FrameServices{}; }

void Frame_SetDrawProfiler(const FrameDrawProfiler* profiler) {
    g_profiler = profiler ? *profiler : FrameDrawProfiler{};
}

const FrameServices& Frame_Services() { return g_services; }

// Returns the live state, not a copy, so a change made through it is seen by the next step that
// reads the field.
FrameState& Frame_State() { return g_state; }

void Frame_ClearToWindowColour() { GR_D3D_Clear(WindowColour(), 1.0f, 0, 1); }

void Frame_ResetState() {
    g_state = FrameState{};
    // The cache is not part of g_state, so it is emptied separately; otherwise cameras from before
    // the reset could still match.
    for (CachedCamera& c : g_cache) c.used = false;
}

// Restores only the port scale and the GUI layout. The legacy view, the surface flags and the
// camera cache are kept, unlike in Frame_ResetState. Values come from a fresh FrameState, so the
// defaults are defined in one place.
void Frame_ResetDisplayDefaults() {
    const FrameState defaults;
    g_state.portScaleX = defaults.portScaleX;
    g_state.portScaleY = defaults.portScaleY;
    // The port scale is held both here and by the view ports, so the two are set together.
    ViewPorts_SetPortScale(defaults.portScaleX, defaults.portScaleY);
    g_state.guiWidth = defaults.guiWidth;
    g_state.guiHeight = defaults.guiHeight;
    g_state.guiMaximise = defaults.guiMaximise;
    g_state.guiMaxScaleX = defaults.guiMaxScaleX;
    g_state.guiMaxScaleY = defaults.guiMaxScaleY;
    g_state.guiOffsetX = defaults.guiOffsetX;
    g_state.guiOffsetY = defaults.guiOffsetY;
}

// ---------------------------------------------------------------------------
// View transforms

void Graphics_SetView(float x, float y, float width, float height, float angle) {
    // Kept so the surface target code can read the view through GetLegacyView and set it again
    // through this same function.
    g_state.legacyView[0] = x;
    g_state.legacyView[1] = y;
    g_state.legacyView[2] = width;
    g_state.legacyView[3] = height;
    g_state.legacyView[4] = angle;
    Graphics_SetViewBounds(x, y, width, height, angle);
    // Eye and target share the centre of the area, so the angle turns the view about its middle
    // and not about its corner.
    const float cx = x + width / 2.0f, cy = y + height / 2.0f;
    // The engine's own sine: matrix_get hands the view matrix to scripts.
    const float up[3] = {CrMath_SinF(-angle * kDegToRad), CrMath_CosF(-angle * kDegToRad), 0.0f};
    const float target[3] = {cx, cy, 0.0f};
    Matrix view, projection;
    const bool threeD = gpuState.legacy.mode3D != 0;
    if (threeD && gpuState.legacy.perspective) {
        // The eye stands one view width away. The projection is 1 wide at distance 1, so at depth
        // 0 it covers exactly the view: 640 wide from a distance of 640.
        const float eye[3] = {cx, cy, -width};
        Matrix_BuildLookAt(view, eye, target, up);
        Matrix_BuildPerspective(projection, 1.0f, height / width, 1.0f, 32000.0f);
    } else {
        // With a visible range of 1 to 32000 from here, depths between -15999 and 16000 are shown,
        // which takes in the fixed depths used for legacy rooms.
        const float eye[3] = {cx, cy, -16000.0f};
        Matrix_BuildLookAt(view, eye, target, up);
        // The height changes sign between 2D and 3D mode, which turns the y axis over.
        Matrix_BuildOrtho(projection, width, threeD ? height : -height, 1.0f, 32000.0f);
    }
    GR_3D_SetMatrices(nullptr, &view, &projection);
}

// Works in two ways. A perspective camera gets its matrices built on each call and also records
// the legacy view. An orthographic one takes its transform from the cache when the same area was
// built before, and otherwise builds it and stores the result.
void View_SetupCamera(float x, float y, float width, float height, float angle, Camera* camera) {
    if (!camera) return;
    if (!Camera_IsOrthographic(camera)) {
        const float cx = x + width / 2.0f, cy = y + height / 2.0f;
        const float eye[3] = {cx, cy, -width}, target[3] = {cx, cy, 0.0f};
        // The engine's own sine: camera_get_view_mat hands the matrix to scripts.
        const float up[3] = {CrMath_SinF(-angle * kDegToRad), CrMath_CosF(-angle * kDegToRad), 0.0f};
        Matrix view, projection;
        Matrix_BuildLookAt(view, eye, target, up);
        Matrix_BuildPerspective(projection, 1.0f, -(height / width), 1.0f, 32000.0f);
        Camera_SetView(camera, view);
        Camera_SetProjection(camera, projection);
        g_state.legacyView[0] = x;
        g_state.legacyView[1] = y;
        g_state.legacyView[2] = width;
        g_state.legacyView[3] = height;
        g_state.legacyView[4] = angle;
        Graphics_SetViewBounds(x, y, width, height, angle);
        return;
    }
    const int32_t stamp = FrameCounter();
    for (CachedCamera& c : g_cache) {
        if (!c.used) continue;
        const Camera& k = c.camera;
        // All five values must agree. The tolerance matters only for small numbers: near 1000
        // neighbouring floats are about 0.00006 apart, so there only equal values match.
        if (std::fabs(k.viewWidth - width) <= 1e-5f && std::fabs(k.viewHeight - height) <= 1e-5f &&
            std::fabs(k.viewX - x) <= 1e-5f && std::fabs(k.viewY - y) <= 1e-5f && std::fabs(k.angle - angle) <= 1e-5f) {
            Camera_CopyTransform(camera, &k);
            // A hit renews the stamp, which makes the replacement below choose the least recently
            // used entry and not the oldest built.
            c.stamp = stamp;
            camera->dirty = 0;
            return;
        }
    }
    // Camera_Build2D is given only the centre, so the size and angle must be in the camera before
    // the call.
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = width;
    camera->viewHeight = height;
    camera->angle = angle;
    Camera_Build2D(camera, x + width / 2.0f, y + height / 2.0f);
    CachedCamera* slot = nullptr;
    for (CachedCamera& c : g_cache)
        if (!c.used) {
            slot = &c;
            break;
        }
    if (!slot) {
        // With every slot taken, the lowest stamp loses and a tie goes to the earlier slot.
        // Without a frame counter all stamps are 0, so slot 0 is replaced each time.
        slot = &g_cache[0];
        for (CachedCamera& c : g_cache)
            if (c.stamp < slot->stamp) slot = &c;
    }
    slot->camera = *camera;
    slot->stamp = stamp;
    slot->used = true;
}

int32_t Graphics_CreateDefaultCamera() {
    // Reuses the default camera while its id still resolves and makes a new one otherwise, so
    // callers need not create it first. The window size is only a starting area, and -1 means no
    // camera could be made.
    if (CameraManager_GetCamera(defaultCameraId)) return defaultCameraId;
    Camera* camera = CameraManager_CreateCamera();
    if (!camera) return -1;
    camera->viewWidth = float(WindowWidth());
    camera->viewHeight = float(WindowHeight());
    Camera_Build2D(camera, camera->viewWidth / 2.0f, camera->viewHeight / 2.0f);
    defaultCameraId = camera->id;
    return defaultCameraId;
}

void View_SetDefaultCamera(float x, float y, float width, float height, float angle) {
    Camera* camera = CameraManager_GetCamera(Graphics_CreateDefaultCamera());
    if (!camera) return;
    // The area must be set up before the camera is applied, or the previous area's matrices would
    // be used.
    View_SetupCamera(x, y, width, height, angle, camera);
    CameraManager_SetActive(camera->id);
    Camera_Apply(camera);
}

void Views_Update() {
    Room* room = CurrentRoom;
    if (!room) return;
    if (room->viewsEnabled) {
        for (RoomView& v : room->views) {
            if (!v.visible) continue;
            if (Version2Mode) {
                if (Camera* camera = CameraManager_GetCamera(v.camera)) Camera_Update(camera);
            } else if (v.object >= 0) {
                FollowTarget(v, room);
            }
        }
    }
    // Has to follow the loop above, because the ports copy the positions the views were just moved
    // to. It also runs with views off, which clears every port.
    RefreshPorts(room);
    if (!room->viewsEnabled) return;
    // Gathers the smallest rectangle that holds all visible ports. The first one sets it outright,
    // so the zeros here never pull the rectangle towards the origin.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const RoomView& v : room->views) {
        if (!v.visible) continue;
        const float l = float(v.xport), t = float(v.yport), r = l + float(v.wport), b = t + float(v.hport);
        if (!any) {
            left = l, top = t, right = r, bottom = b;
            any = true;
        } else {
            left = std::fmin(left, l), top = std::fmin(top, t), right = std::fmax(right, r), bottom = std::fmax(bottom, b);
        }
    }
    // Without the application surface its size is the window's (step 1 of the
    // frame), so the ports are scaled to fill the window.
    const float w = right - left, h = bottom - top;
    const float sw = float(Surface_GetApplicationWidth()), sh = float(Surface_GetApplicationHeight());
    // Two 640x480 ports side by side span 1280x480; on a 640x480 surface that gives 0.5 across and
    // 1 down. No visible view, or an empty size, gives 1 and avoids a division by zero.
    g_state.portScaleX = any && w > 0.0f && sw > 0.0f ? sw / w : 1.0f;
    g_state.portScaleY = any && h > 0.0f && sh > 0.0f ? sh / h : 1.0f;
    ViewPorts_SetPortScale(g_state.portScaleX, g_state.portScaleY);
}

// ---------------------------------------------------------------------------
// One view

void Graphics_DrawRoomView(const ViewBounds& view) {
    const ProfileMarker marker(kFrameProfileDrawRoomView);
    Graphics_SetViewBoundsRect(view);
    Room* room = CurrentRoom;
    if (!room) return;
    // Stays 0 when the room shows no colour and neither 3D mode nor Version2Mode is on. The clear
    // is then skipped and what was drawn before stays underneath.
    uint32_t flags = 0;
    uint32_t colour = 0;
    if (gpuState.legacy.mode3D || Version2Mode) flags |= 2;
    if (room->showColour) {
        flags |= 1;
        // The top byte is forced to FF whatever the room stored: 0x00332211 becomes 0xFF332211.
        colour = (room->colour & 0xFFFFFFu) | 0xFF000000u;
    }
    if (flags) {
        const ResetTargetTimer timer;
        GR_D3D_Clear(colour, 1.0f, 0, flags | 2 | 4);
    }
    DrawEvent_PerformAll(view, kDrawEvent, kDrawBegin);
    // A room with layers leaves the order to Layer_DrawAll. One without is drawn back to front
    // here, with instances and tiles between the two background groups.
    if (room->layers.first) {
        Layer_DrawAll(view);
    } else {
        // The eye sits on the negative side, so 12000 lies far behind the room and -12000 in front
        // of it. The -13000 set last puts Draw End nearer still.
        GR_3D_SetDepth(12000.0f);
        DrawLegacyBackgrounds(room, view, false);
        Room_DrawLegacy(view);
        GR_3D_SetDepth(-12000.0f);
        DrawLegacyBackgrounds(room, view, true);
        GR_3D_SetDepth(-13000.0f);
    }
    DrawEvent_PerformAll(view, kDrawEvent, kDrawEnd);
}

// ---------------------------------------------------------------------------
// GUI and the window

void GUI_SetupProjection() {
    float guiW = g_state.guiWidth, guiH = g_state.guiHeight;
    const int32_t ww = WindowWidth(), wh = WindowHeight();
    // A negative size means none was set. Each axis falls back by itself, to the application
    // surface if it exists with a real size and otherwise to the window.
    if (guiW < 0.0f || guiH < 0.0f) {
        const int32_t aw = Surface_GetApplicationWidth(), ah = Surface_GetApplicationHeight();
        const bool app = AppSurfaceExists() && aw > 0 && ah > 0;
        if (guiW < 0.0f) guiW = float(app ? aw : ww);
        if (guiH < 0.0f) guiH = float(app ? ah : wh);
    }
    ViewSpace space;
    space.clientWidth = ww;
    space.clientHeight = wh;
    space.surfaceWidth = Surface_GetApplicationWidth();
    space.surfaceHeight = Surface_GetApplicationHeight();
    space.keepAspect = Graphics_Display().keepAspect;
    const WindowDrawRect rect = View_DrawRect(space);
    const float shownW = float(rect.right - rect.left), shownH = float(rect.bottom - rect.top);
    float scaleX, scaleY, offX, offY;
    // The projection has its origin in the middle of the window, so both branches shift by half an
    // extent to bring the GUI's zero point to a corner. Maximised, that is the window's corner
    // plus the script's offsets, and the GUI size plays no part. Otherwise it is the corner of the
    // shown rectangle: a 640 GUI shown 1280 wide gets scale 2 and offset -640.
    if (g_state.guiMaximise) {
        offX = -std::floor(float(ww) / 2.0f);
        offY = -std::floor(float(wh) / 2.0f);
        if (g_state.guiOffsetX != kGuiOffsetUnset) offX += g_state.guiOffsetX;
        if (g_state.guiOffsetY != kGuiOffsetUnset) offY += g_state.guiOffsetY;
        scaleX = g_state.guiMaxScaleX;
        scaleY = g_state.guiMaxScaleY;
    } else {
        scaleX = guiW > 0.0f ? shownW / guiW : 1.0f;
        scaleY = guiH > 0.0f ? shownH / guiH : 1.0f;
        offX = -std::floor(shownW / 2.0f);
        offY = -std::floor(shownH / 2.0f);
    }
    // The scale is a divisor below, so zero, infinity and NaN are replaced by 1. NaN passes the
    // comparison with zero and is caught by the isfinite test.
    if (!(scaleX != 0.0f) || !std::isfinite(scaleX)) scaleX = 1.0f;
    if (!(scaleY != 0.0f) || !std::isfinite(scaleY)) scaleY = 1.0f;
    Matrix view;
    Matrix_Identity(view);
    view.m[0] = scaleX;
    view.m[5] = scaleY;
    view.m[12] = offX;
    view.m[13] = offY;
    // Puts depth 0 in the middle of the projection's range, as the eye distance in
    // Graphics_SetView does.
    view.m[14] = 16000.0f;
    GR_3D_SetMatrices(nullptr, &view, nullptr);
    // Maps window pixels back to GUI coordinates. For a 1280 window showing a 480 GUI at 960, the
    // scale is 2 and the offset -480, so the shift is -80: pixel 160, the left edge of the
    // picture, becomes 160 / 2 - 80 = 0.
    float* inv = g_state.guiInverse;
    std::memset(inv, 0, sizeof g_state.guiInverse);
    inv[0] = 1.0f / scaleX;
    inv[5] = 1.0f / scaleY;
    inv[10] = 1.0f;
    inv[15] = 1.0f;
    inv[12] = -((float(ww) / 2.0f + offX) / scaleX);
    inv[13] = -((float(wh) / 2.0f + offY) / scaleY);
    inv[14] = -1.0f;
    // A script's offsets may be any float: the bounds go through the defined conversion.
    ViewBounds b;
    // These are the window's edges in GUI coordinates, so bars beside the picture count as
    // visible: the same numbers give -80 to 560 for a 480 GUI. Rounding goes outwards so that
    // partly covered units are kept.
    b.left = Real_ToInt32(std::floor((-float(ww) / 2.0f - offX) / scaleX));
    b.top = Real_ToInt32(std::floor((-float(wh) / 2.0f - offY) / scaleY));
    b.right = Real_ToInt32(std::ceil((float(ww) / 2.0f - offX) / scaleX));
    b.bottom = Real_ToInt32(std::ceil((float(wh) / 2.0f - offY) / scaleY));
    Graphics_SetViewBoundsRect(b);
}

// Sets the viewport and a projection over the whole window first; the GUI's scale and offset are
// worked out against that centred space.
void GUI_BeginDraw() {
    const int32_t ww = WindowWidth(), wh = WindowHeight();
    Graphics_SetViewport(0, 0, ww, wh);
    Matrix projection;
    Matrix_BuildOrtho(projection, float(ww), -float(wh), 1.0f, 32000.0f);
    GR_3D_SetMatrices(nullptr, nullptr, &projection);
    GUI_SetupProjection();
}

void AppSurface_DrawToWindow(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, bool keepAspect,
                             bool interpolation, bool plainState) {
    // Sprites still waiting in the batch must be drawn under their own states before any are
    // changed.
    Batch_Flush();
    const Surface* s = Surface_Get(surface);
    // Leaves before a state or the interpolation is touched, so there is nothing to put back.
    if (!s || s->texture < 0 || s->width <= 0 || s->height <= 0) return;
    // With blending and alpha testing off the surface replaces what is on the window, whatever
    // alpha the game left in it.
    if (plainState) {
        StateManager_SetState(kRSCullMode, 0);
        StateManager_SetState(kRSZTestEnable, 0);
        StateManager_SetState(kRSLighting, 0);
        StateManager_SetState(kRSFogEnable, 0);
        StateManager_SetState(kRSAlphaBlendEnable, 0);
        StateManager_SetState(kRSAlphaTestEnable, 0);
        StateManager_SetState(kRSStencilEnable, 0);
    }
    float dx = float(x), dy = float(y), dw = float(width), dh = float(height);
    // A 640x360 surface in an 800x600 area is drawn 450 high and starts 75 down; in a 1280x360
    // area it is drawn 640 wide and starts 320 across. The size test guards the division.
    if (keepAspect && width > 0 && height > 0) {
        const float aspect = float(s->width) / float(s->height);
        if (dw / dh < aspect) {  // taller than needed: bars above and below
            const float h = dw / aspect;
            dy += (dh - h) / 2.0f;
            dh = h;
        } else {  // wider: bars at the sides
            const float w = dh * aspect;
            dx += (dw - w) / 2.0f;
            dw = w;
        }
    }
    const bool savedInterpolation = Texture_GetInterpolation();
    Texture_SetInterpolation(interpolation);
    Surface_DrawStretched(surface, dx, dy, dw, dh, 0xFFFFFFu, 1.0f);
    // The stretched draw has to leave the batch here, before the interpolation and the states
    // change back.
    Batch_Flush();
    Texture_SetInterpolation(savedInterpolation);
    if (plainState) GPUState_ForceApply();
}

void Graphics_ResizeForRoom() {
    const Room* room = CurrentRoom;
    if (!room) return;
    // With views on, the size reaches the furthest right and bottom port edges, and 8x8 is the
    // least, even with no view visible. The result is capped at the window: ports reaching 1280 in
    // a 1024 window give 1024.
    int32_t w = 8, h = 8;
    if (room->viewsEnabled) {
        for (const RoomView& v : room->views) {
            if (!v.visible) continue;
            if (v.xport + v.wport > w) w = v.xport + v.wport;
            if (v.yport + v.hport > h) h = v.yport + v.hport;
        }
    } else {
        w = room->width;
        h = room->height;
    }
    if (w > WindowWidth()) w = WindowWidth();
    if (h > WindowHeight()) h = WindowHeight();
    if (w != Surface_GetApplicationWidth() || h != Surface_GetApplicationHeight()) Graphics_SetDrawableSize(w, h);
}

void Debug_PickInstanceUnderMouse() {
    int32_t x = 0, y = 0;
    if (!g_services.debugPickRequested || !g_services.debugPickRequested(&x, &y)) return;
    // The first live hit in list order wins. The result is reported even when it is -1 or there is
    // no room, so a request gets an answer.
    int32_t picked = -1;
    if (Room* room = CurrentRoom)
        for (CInstance* i = room->activeInstances.first; i && picked < 0; i = i->next)
            if (!i->IsMarked() && !i->IsDeactivated() && i->CollidePoint(float(x), float(y), true)) picked = i->id;
    if (g_services.debugPickResult) g_services.debugPickResult(picked);
}

// ---------------------------------------------------------------------------
// The frame

namespace {

// The screen-space passes are drawn flat: 3D mode goes off (flushing, depth
// test off) and comes back with the perspective and hidden-surface settings
// the script had, which switching the mode overwrites.
struct Saved3D {
    uint8_t mode3D, perspective, hidden;
};

Saved3D Leave3D() {
    const GPULegacyMirrors& legacy = gpuState.legacy;
    const Saved3D saved{legacy.mode3D, legacy.perspective, legacy.hidden};
    GR_3D_Enable(false);
    return saved;
}

void Return3D(const Saved3D& saved) {
    // When the mode already matches, perspective and hidden-surface settings a handler changed
    // meanwhile are kept. If a handler left 3D on where it had been off, the lines below turn it
    // off again.
    if (gpuState.legacy.mode3D == saved.mode3D) return;  // the flags were left alone
    GR_3D_Enable(saved.mode3D != 0);
    D3D_SetPerspective(saved.perspective != 0);
    D3D_SetHidden(saved.hidden != 0);
}

}  // namespace

void Graphics_DrawFrame() {
    const ProfileMarker marker(kFrameProfileDrawFrame);
    // Put back at the end of the frame, so a change made by a handler does not last into the next
    // one.
    const uint8_t savedPerspective = gpuState.legacy.perspective;
    PrepareAppSurface();
    // Enabled is not enough: if the surface could not be made, the rest of the frame draws to the
    // window.
    g_state.appSurfaceInUse = g_state.appSurfaceEnabled && AppSurfaceExists();
    ViewPorts_SetAppSurface(g_state.appSurfaceEnabled, g_state.appSurfaceInUse);
    const bool useApp = g_state.appSurfaceInUse;
    Saved3D preDraw3D{};
    if (Version2Mode) preDraw3D = Leave3D();
    Graphics_SetViewport(0, 0, WindowWidth(), WindowHeight());
    ViewWindow();
    g_state.portScaleX = g_state.portScaleY = 1.0f;

    // Pre-Draw, clearing before its first handler when the room asks.
    Room* room = CurrentRoom;
    // Asked for only with the surface in use. Otherwise the views are drawn on the window itself,
    // and the late clear after them would wipe them out.
    const bool clearRequest = room && room->clearDisplayBuffer && useApp;
    bool cleared = false;
    {
        const ScreenPass screen;
        cleared = DrawEvent_PerformPreDraw(WindowBounds(), kDrawEvent, kPreDraw, clearRequest);
    }
    // If Pre-Draw did not do the clear, it is made up for just before Post-Draw, when the window
    // is the target again.
    const bool lateClear = clearRequest && !cleared;
    if (Version2Mode) Return3D(preDraw3D);

    // Only a target that was set is reset (without a device nothing is set).
    const bool appTarget = useApp && Surface_SetTarget(0, Surface_GetApplicationSurface());
    Views_Update();
    // Read again because Pre-Draw handlers and the view update have run since the pointer was
    // taken.
    room = CurrentRoom;
    if (room && !room->layers.first) Room_SortTilesByDepth(room);

    if (room && !room->viewsEnabled) {
        g_state.currentView = 0;
        Batch_Flush();
        const int32_t aw = useApp ? Surface_GetApplicationWidth() : WindowWidth();
        const int32_t ah = useApp ? Surface_GetApplicationHeight() : WindowHeight();
        Graphics_SetViewport(0, 0, aw, ah);
        if (Version2Mode)
            View_SetDefaultCamera(0.0f, 0.0f, float(room->width), float(room->height), 0.0f);
        else
            Graphics_SetView(0.0f, 0.0f, float(room->width), float(room->height), 0.0f);
        Graphics_DrawRoomView(Graphics_GetViewBounds());
    } else if (room) {
        // Done once ahead of the loop and not for each view, so a later view does not erase an
        // earlier one.
        if (room->clearViewBackground) Frame_ClearToWindowColour();
        for (int32_t i = 0; i < kRoomViews; ++i) {
            RoomView& v = room->views[i];
            if (!v.visible) continue;
            g_state.currentView = i;
            // A view whose surface no longer exists falls back to its port on the current target.
            bool toSurface = v.surfaceId != -1 && Surface_Exists(v.surfaceId);
            if (!toSurface) {
                // Ports are scaled to the target and cut to whole pixels: a 640 wide port at scale
                // 0.5 covers 320.
                Graphics_SetViewport(int32_t(float(v.xport) * g_state.portScaleX),
                                     int32_t(float(v.yport) * g_state.portScaleY),
                                     int32_t(float(v.wport) * g_state.portScaleX),
                                     int32_t(float(v.hport) * g_state.portScaleY));
            } else {
                Batch_Flush();
                if (Version2Mode) CameraManager_SetActive(v.camera);
                // Takes over the result, so a target that could not be set is not reset after the
                // view.
                toSurface = Surface_SetTarget(0, v.surfaceId);
                Graphics_SetViewport(0, 0, Surface_GetWidth(v.surfaceId), Surface_GetHeight(v.surfaceId));
            }
            if (Version2Mode) {
                CameraManager_SetActive(v.camera);
                if (Camera* camera = CameraManager_GetCamera(v.camera)) {
                    // The script may hand back another camera, which is then the one applied; on
                    // null, none is applied.
                    camera = Camera_RunBeginScript(camera);
                    if (camera) Camera_Apply(camera);
                }
            } else {
                Graphics_SetView(v.xview, v.yview, v.wview, v.hview, v.angle);
            }
            Graphics_DrawRoomView(Graphics_GetViewBounds());
            if (toSurface) Surface_ResetTarget();
            // Drawing the view ran handlers, so the room is fetched anew and the loop stops if it
            // is gone. The reference v belongs to the earlier pointer and is not used beyond this
            // point.
            room = CurrentRoom;
            if (!room) break;
            if (Version2Mode) {
                // Goes to whichever camera is active by now, which need not be the one the view
                // started with.
                if (Camera* active = CameraManager_GetActive()) Camera_RunEndScript(active);
                CameraManager_SetActive(-1);
            }
        }
        Batch_Flush();
    }

    if (appTarget) {
        const ResetTargetTimer timer;
        Surface_ResetTarget();
    }

    // Post-Draw over the window.
    const Saved3D frame3D = Leave3D();
    {
        const ScreenPass screen;  // Post-Draw, the application surface, the GUI and the cursor
        Graphics_SetViewport(0, 0, WindowWidth(), WindowHeight());
        Graphics_SetView(0.0f, 0.0f, float(WindowWidth()), float(WindowHeight()), 0.0f);
        const float savedScaleX = g_state.portScaleX, savedScaleY = g_state.portScaleY;
        // Post-Draw handlers work in window pixels, so they see a scale of 1; the views' scale
        // returns for the steps after it.
        g_state.portScaleX = g_state.portScaleY = 1.0f;
        if (lateClear) Frame_ClearToWindowColour();
        DrawEvent_PerformAll(WindowBounds(), kDrawEvent, kPostDraw);

        // An entry left on the stack means some surface may still be the target, so the
        // application surface, GUI and cursor are left out of this frame.
        if (Surface_StackCount() != 0) {
            Error_ShowMessage(kUnbalancedSurfaceStackText, false);
        } else {
            g_state.portScaleX = savedScaleX;
            g_state.portScaleY = savedScaleY;
            if (Version2Mode) GR_3D_SetDepth(0.0f);
            // Without the callback the surface is drawn; with it, the game can suppress the copy.
            const bool draw = !g_services.drawAppSurface || g_services.drawAppSurface();
            if (draw && useApp)
                AppSurface_DrawToWindow(Surface_GetApplicationSurface(), 0, 0, WindowWidth(), WindowHeight(),
                                        Graphics_Display().keepAspect, Texture_GetInterpolation(), true);
            GR_3D_Enable(false);  // the GUI is drawn flat
            if (!Version2Mode) GR_3D_SetDepth(0.0f);

            // Must be set before GUI_BeginDraw and held until the last GUI event, as the surface
            // code asks DrawingGui which projection phase it is in.
            g_state.inGui = true;
            GUI_BeginDraw();
            // Taken once, so all three GUI events get the same bounds even if a handler changes
            // the view.
            const ViewBounds gui = Graphics_GetViewBounds();
            DrawEvent_PerformAll(gui, kDrawEvent, kDrawGuiBegin);
            DrawEvent_PerformAll(gui, kDrawEvent, kDrawGui);
            DrawEvent_PerformAll(gui, kDrawEvent, kDrawGuiEnd);
            g_state.inGui = false;

            if (CSprite* cursor = g_CursorSprite >= 0 ? Sprite_Get(g_CursorSprite) : nullptr) {
                Matrix view;
                Matrix_Identity(view);
                // The cursor uses plain window pixels without the GUI's scale: in a 1280x720
                // window, a mouse at 640, 360 lands on the centre.
                view.m[12] = -float(WindowWidth()) / 2.0f;
                view.m[13] = -float(WindowHeight()) / 2.0f;
                view.m[14] = 16000.0f;
                GR_3D_SetMatrices(nullptr, &view, nullptr);
                int32_t mx = 0, my = 0;
                if (g_services.mousePosition) g_services.mousePosition(&mx, &my);
                const bool savedOrtho = Graphics_OrthoProjection;
                Graphics_OrthoProjection = true;  // no culling for the cursor
                // The frame counter serves as the subimage, which animates the cursor; with no
                // counter it stays on 0.
                cursor->DrawExt(float(FrameCounter()), float(mx), float(my), 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0f);
                Graphics_OrthoProjection = savedOrtho;
            }
        }
    }
    Return3D(frame3D);
    g_state.currentView = 0;
    gpuState.legacy.perspective = savedPerspective;

    Debug_PickInstanceUnderMouse();
}

// ---------------------------------------------------------------------------
// Hooks

void Frame_InstallViewHooks(bool on) {
    // Starts from the services already installed and changes two entries, so the other camera
    // callbacks survive both on and off.
    CameraServices camera = Camera_Services();
    camera.setViewArea = on ? CameraViewArea : nullptr;
    camera.setMatrices = on ? CameraMatrices : nullptr;
    Camera_SetServices(&camera);
    if (on) {
        SurfaceServices s;
        s.getView = GetLegacyView;
        s.setView = Graphics_SetView;
        s.setDefaultCamera = View_SetDefaultCamera;
        s.setupCamera = View_SetupCamera;
        s.invalidateViewBounds = InvalidateBounds;
        s.drawingGui = DrawingGui;
        s.guiBeginDraw = GUI_BeginDraw;
        // Points into g_state itself. Frame_ResetState assigns over that object in place, so the
        // pointer stays valid across a reset.
        s.spriteCullingOff = &g_state.spriteCullingOff;
        Surface_SetServices(&s);
    } else {
        Surface_SetServices(nullptr);
    }
}
