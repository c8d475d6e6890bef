// The view port table and the window, room and port conversions.
#include "engine/graphics/ViewPorts.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/graphics/Camera.h"
#include "engine/object/RoomInstances.h"

namespace {

ViewPortTable g_ports;

constexpr double kPi = 3.1415927;

bool InRange(int32_t index) { return index >= 0 && index < kViewPortCount; }

// The nearest integer, halves to even (the default rounding mode).
int32_t Nearest(double v) { return Real_ToInt32(std::nearbyint(v)); }

// Window position to application-surface position, before the port offset:
// the draw rectangle's left and top taken off when asked.
void WindowToSurface(const ViewSpace& space, const WindowDrawRect& rect, int32_t wx, int32_t wy, bool offset,
                     double* sx, double* sy) {
    const ViewPortTable& t = g_ports;
    const double fx = static_cast<float>(space.surfaceWidth) /
                      static_cast<float>(space.clientWidth - 2 * rect.left) / t.portScaleX;
    const double fy = static_cast<float>(space.surfaceHeight) /
                      static_cast<float>(space.clientHeight - 2 * rect.top) / t.portScaleY;
    *sx = fx * (offset ? wx - rect.left : wx);
    *sy = fy * (offset ? wy - rect.top : wy);
}

// A screen view of the room: shown, one of the room's eight views, visible,
// drawn to the screen.
bool IsCandidate(const ViewSpace& space, int32_t index) {
    const ViewPortRecord& r = g_ports.records[index];
    return r.shown && index < kRoomViews && space.room->views[index].visible && r.surfaceId == -1;
}

// The search of View_MouseToRoom and View_UnderMouse; -2 when there is no
// candidate view at all (or no room).
int32_t SearchViews(const ViewSpace& space, int32_t wx, int32_t wy, int32_t* roomX, int32_t* roomY) {
    if (!space.room || g_ports.shownCount <= 0) return -2;
    bool any = false;
    for (int32_t i = 0; i < kRoomViews && !any; ++i) any = IsCandidate(space, i);
    if (!any) return -2;
    const WindowDrawRect rect = View_DrawRect(space);
    for (int32_t i = kViewPortCount - 1; i >= 0; --i) {
        if (!IsCandidate(space, i)) continue;
        if (!View_WindowToRoom(space, i, wx, wy, roomX, roomY)) continue;
        const ViewPortRecord& r = g_ports.records[i];
        bool hit;
        if (space.cameras) {
            double sx = 0.0, sy = 0.0;
            WindowToSurface(space, rect, wx, wy, false, &sx, &sy);
            hit = sx >= r.portX && sx < r.portX + r.portWidth && sy >= r.portY && sy < r.portY + r.portHeight;
        } else {
            hit = *roomX >= r.viewX && *roomX < r.viewX + r.viewWidth && *roomY >= r.viewY &&
                  *roomY < r.viewY + r.viewHeight;
        }
        if (hit) return i;
    }
    return -1;
}

}  // namespace

const ViewPortTable& ViewPorts() { return g_ports; }

void ViewPorts_Reset() { g_ports = ViewPortTable{}; }

void ViewPort_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                  float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId) {
    if (!InRange(index)) return;
    ViewPortRecord& r = g_ports.records[index];
    if (!r.shown) ++g_ports.shownCount;
    r.shown = true;
    r.portX = portX;
    r.portY = portY;
    r.portWidth = portWidth;
    r.portHeight = portHeight;
    r.viewX = viewX;
    r.viewY = viewY;
    r.viewWidth = viewWidth;
    r.viewHeight = viewHeight;
    r.angle = angle;
    r.surfaceId = surfaceId;
    r.cameraId = cameraId;
}

void ViewPort_Clear(int32_t index) {
    if (!InRange(index)) return;
    ViewPortRecord& r = g_ports.records[index];
    if (r.shown) --g_ports.shownCount;
    r.shown = false;
}

void ViewPorts_SetPortScale(float scaleX, float scaleY) {
    g_ports.portScaleX = scaleX;
    g_ports.portScaleY = scaleY;
}

void ViewPorts_SetAppSurface(bool enabled, bool inUse) {
    g_ports.appSurfaceEnabled = enabled;
    g_ports.appSurfaceInUse = inUse;
}

WindowDrawRect View_DrawRect(const ViewSpace& space) {
    WindowDrawRect rect;
    const int32_t cw = space.clientWidth, ch = space.clientHeight;
    const int32_t sw = space.surfaceWidth, sh = space.surfaceHeight;
    rect.right = cw;
    rect.bottom = ch;
    if (!space.keepAspect || !g_ports.appSurfaceInUse || sw <= 0 || sh <= 0) return rect;
    const double aspect = static_cast<double>(sw) / sh;
    if (ch > cw / aspect) {
        const double scaled = static_cast<double>(cw) * sh / sw;
        rect.top = Real_ToInt32((ch - scaled) * 0.5);
        rect.bottom = Real_ToInt32(rect.top + scaled);
    } else {
        rect.left = Real_ToInt32((cw - ch * aspect) * 0.5);
        rect.right = Real_ToInt32(rect.left + ch * aspect);
    }
    return rect;
}

bool View_WindowToRoom(const ViewSpace& space, int32_t view, int32_t windowX, int32_t windowY, int32_t* roomX,
                       int32_t* roomY) {
    if (!InRange(view)) return false;
    const ViewPortRecord& r = g_ports.records[view];
    if (!r.shown || r.portWidth == 0.0f || r.portHeight == 0.0f) return false;

    const WindowDrawRect rect = View_DrawRect(space);
    double sx = 0.0, sy = 0.0;
    WindowToSurface(space, rect, windowX, windowY, true, &sx, &sy);
    const int32_t px = Int32_Sub(Real_ToInt32(sx), Real_ToInt32(r.portX));
    const int32_t py = Int32_Sub(Real_ToInt32(sy), Real_ToInt32(r.portY));

    if (space.cameras) {
        Camera* camera = CameraManager_GetCamera(r.cameraId);
        if (!camera) return false;
        if (Camera_IsDirty(camera)) Camera_RebuildMatrices(camera);
        const float nx = static_cast<float>(px) / r.portWidth * 2.0f - 1.0f;
        const float ny = static_cast<float>(py) / r.portHeight * 2.0f - 1.0f;
        const Matrix& m = camera->inverseViewProjection;
        *roomX = Real_ToInt32(m.At(0, 0) * nx + m.At(1, 0) * ny + m.At(3, 0) + 0.5f);
        *roomY = Real_ToInt32(m.At(0, 1) * nx + m.At(1, 1) * ny + m.At(3, 1) + 0.5f);
        return true;
    }

    const double ex = static_cast<double>(px) * r.viewWidth / r.portWidth;
    const double ey = static_cast<double>(py) * r.viewHeight / r.portHeight;
    if (std::fabs(r.angle) < 0.0001) {
        *roomX = Nearest(r.viewX + ex);
        *roomY = Nearest(r.viewY + ey);
        return true;
    }
    const double a = r.angle * -kPi / 180.0;
    const double cosA = CrMath_Cos(a), sinA = CrMath_Sin(a);
    const double dx = ex - r.viewWidth / 2.0, dy = ey - r.viewHeight / 2.0;
    const double cx = r.viewX + r.viewWidth / 2.0, cy = r.viewY + r.viewHeight / 2.0;
    *roomX = Nearest(cx + cosA * dx + sinA * dy);
    *roomY = Nearest(cy - sinA * dx + cosA * dy);
    return true;
}

void View_MouseToRoom(const ViewSpace& space, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY) {
    if (SearchViews(space, windowX, windowY, roomX, roomY) != -2) return;
    const WindowDrawRect rect = View_DrawRect(space);
    double fx = 1.0, fy = 1.0;
    if (space.room) {
        fx = static_cast<double>(space.room->width) / (space.clientWidth - 2 * rect.left);
        fy = static_cast<double>(space.room->height) / (space.clientHeight - 2 * rect.top);
    }
    *roomX = Real_ToInt32((windowX - rect.left) * fx);
    *roomY = Real_ToInt32((windowY - rect.top) * fy);
}

int32_t View_UnderMouse(const ViewSpace& space, int32_t windowX, int32_t windowY) {
    int32_t x = 0, y = 0;
    const int32_t hit = SearchViews(space, windowX, windowY, &x, &y);
    return hit < 0 ? -1 : hit;
}

void View_RoomToPort(const ViewSpace& space, int32_t view, float x, float y, int32_t* portX, int32_t* portY) {
    *portX = Nearest(x);
    *portY = Nearest(y);
    if (!InRange(view)) return;
    const ViewPortRecord& r = g_ports.records[view];
    if (r.viewWidth == 0.0f || r.viewHeight == 0.0f) return;

    if (space.cameras) {
        Camera* camera = CameraManager_GetCamera(r.cameraId);
        if (!camera) return;
        const float in[4] = {x, y, 0.0f, 1.0f};
        float out[4];
        Matrix_TransformPoint(camera->viewProjection, in, out);
        if (out[3] == 0.0f) return;
        *portX = Real_ToInt32(((out[0] / out[3]) * 0.5f + 0.5f) * r.portWidth + r.portX);
        *portY = Real_ToInt32(((out[1] / out[3]) * 0.5f + 0.5f) * r.portHeight + r.portY);
        return;
    }

    const double ux = (static_cast<double>(x) - r.viewX) * r.portWidth / r.viewWidth;
    const double uy = (static_cast<double>(y) - r.viewY) * r.portHeight / r.viewHeight;
    if (std::fabs(r.angle) < 0.01f) {
        *portX = Nearest(r.portX + ux);
        *portY = Nearest(r.portY + uy);
        return;
    }
    const double a = r.angle * kPi / 180.0;
    const double cosA = CrMath_Cos(a), sinA = CrMath_Sin(a);
    const double dx = ux - r.portWidth / 2.0, dy = uy - r.portHeight / 2.0;
    const double cx = r.portX + r.portWidth / 2.0, cy = r.portY + r.portHeight / 2.0;
    *portX = Nearest(cx + cosA * dx + sinA * dy);
    *portY = Nearest(cy - sinA * dx + cosA * dy);
}
