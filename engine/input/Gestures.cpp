// Touch tracks, the gesture recognisers and the dispatch of their events.
#include "engine/input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/code/CrMath.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ListedPass.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/input/InputEvents.h"
#include "engine/input/InputState.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomEvents.h"
#include "engine/system/OSQueries.h"
#include "engine/system/WindowState.h"
#include "engine/variable/VariableServices.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMicro = 1e-6;
constexpr int32_t kDevices = kInputMouseDevices;
// One slot stays free so that Count can tell a full ring from an empty one; a track therefore
// remembers at most 63 samples.
constexpr int32_t kRing = 64;
constexpr double kOppositeMotionAngle = 45.0;
// Below this many inches from its start a touch counts as not having moved.
constexpr double kStill = 0.001;

GestureSettings g_settings;
double g_dpiX = 96.0, g_dpiY = 96.0;
int32_t g_trackSerial = 0;
int32_t g_gestureSerial = 0;

double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }
double Inches(double dxPixels, double dyPixels) { return CrMath_Hypot(dxPixels / g_dpiX, dyPixels / g_dpiY); }
bool Held(int32_t device) { return Mouse_ButtonHeld(1, device); }

// The angle of the line (dx, dy) in 0..2 pi; false for a line of no length.
bool LineAngle(double dx, double dy, double* angle) {
    const double length = CrMath_Hypot(dx, dy);
    if (length == 0.0) return false;
    // Rounding could push the quotient a hair past 1, where the arc cosine has no value. A
    // negative dy then picks the other half turn: (0, -1) gives pi / 2 first and 3 pi / 2 in the
    // end.
    const double a = CrMath_Acos(std::clamp(dx / length, -1.0, 1.0));
    *angle = dy < 0.0 ? 2.0 * kPi - a : a;
    return true;
}

// A change of angle brought into -pi..pi, so crossing 0 is a small step.
double AngleStep(double change) {
    // One correction is enough, as both angles lie in 0..2 pi: going from 350 to 10 degrees is a
    // change of -340, which becomes 20.
    if (change > kPi) change -= 2.0 * kPi;
    if (change < -kPi) change += 2.0 * kPi;
    return change;
}

// ---------------------------------------------------------------------------
// Tracks

struct Sample {
    int64_t time = 0;
    int32_t x = 0, y = 0;
    float ix = 0.0f, iy = 0.0f;  // inches
    float vx = 0.0f, vy = 0.0f;  // inches per second
};

struct TouchTrack {
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    int32_t device = 0;
    // Names this one touch; the device number is used again by the next finger put down.
    int32_t serial = 0;
    Sample start;
    Sample ring[kRing];
    int32_t write = 0, read = 0;
    // A released track stays in the list for the rest of that step, so recognisers can see the
    // release, and is deleted in the next.
    bool released = false;
    int64_t releaseTime = 0;

    int32_t Count() const { return (write - read + kRing) % kRing; }
    // back 0 is the newest sample.
    const Sample& Back(int32_t back) const { return ring[((write - 1 - back) % kRing + kRing) % kRing]; }
    const Sample& Latest() const { return Back(0); }

    void AddSample(int64_t time, int32_t x, int32_t y) {
        Sample s;
        s.time = time;
        s.x = x;
        s.y = y;
        s.ix = static_cast<float>(x / g_dpiX);
        s.iy = static_cast<float>(y / g_dpiY);
        // The first sample has no speed, and neither has one with the same time as the last, which
        // would divide by zero.
        if (Count() > 0) {
            const Sample& previous = Latest();
            const double seconds = static_cast<double>(time - previous.time) * kMicro;
            if (seconds > 0.0) {
                s.vx = static_cast<float>((s.ix - previous.ix) / seconds);
                s.vy = static_cast<float>((s.iy - previous.iy) / seconds);
            }
        }
        ring[write] = s;
        write = (write + 1) % kRing;
        if (write == read) read = (read + 1) % kRing;  // full: the oldest goes
    }
};

std::vector<TouchTrack*> g_tracks;

// Returns null once the track is gone, which is why recognisers keep serials and not pointers that
// UpdateTracks may have deleted.
TouchTrack* FindTrack(int32_t serial) {
    for (TouchTrack* track : g_tracks)
        if (track->serial == serial) return track;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Positions

ViewSpace Space() { return Window_ViewSpace(); }

// Window point to room point: through the chosen view when there is one,
// else the topmost view under the point; the window point with no room.
void ToRoom(int32_t view, int32_t wx, int32_t wy, double* rx, double* ry) {
    const ViewSpace space = Space();
    int32_t x = wx, y = wy;
    if (space.room && (view < 0 || !View_WindowToRoom(space, view, wx, wy, &x, &y)))
        View_MouseToRoom(space, wx, wy, &x, &y);
    *rx = x;
    *ry = y;
}

void ToGui(double wx, double wy, double* gx, double* gy) {
    float x = 0.0f, y = 0.0f;
    GUI_TransformPoint(static_cast<float>(wx), static_cast<float>(wy), &x, &y);
    *gx = x;
    *gy = y;
}

// Pairs for one event map: the longest map has 23 keys.
struct MapPairs {
    // Add does not test for space: a single-finger map needs up to 21 keys and a two-finger map
    // 23, so more keys call for a larger array.
    DsMapPair pairs[24];
    int32_t count = 0;
    void Add(const char* key, double value) { pairs[count++] = DsMapPair{key, value, nullptr}; }
    int32_t Make() const { return DsMap_CreateFromPairArray(pairs, count); }
};

// ---------------------------------------------------------------------------
// Events

struct GestureEvent {
    int32_t kind = 0;
    int32_t map = -1;
    std::vector<int32_t> instances;
};
// Filled while the recognisers update, read by DispatchEvents, and kept until the next step so
// Gesture_QueuedEvent can still look at it.
std::vector<GestureEvent> g_queue;

// The ids of the live instances of the objects listed for (13, subtype) whose
// mask holds the room point under window point (wx, wy). Without `add` the
// list is emptied first; with it, ids already present are kept once.
void CollectInstances(int32_t subtype, int32_t wx, int32_t wy, bool add, std::vector<int32_t>& ids) {
    if (!add) ids.clear();
    double rx = 0.0, ry = 0.0;
    ToRoom(-1, wx, wy, &rx, &ry);
    const float px = static_cast<float>(rx), py = static_cast<float>(ry);
    ForEachWithEvent(kEventGesture, subtype, [&](CInstance* instance) {
        if (!instance->CollidePoint(px, py, true)) return;
        if (add && std::find(ids.begin(), ids.end(), instance->id) != ids.end()) return;
        ids.push_back(instance->id);
    });
}

// The ids are copied, since the recogniser may refill its own list or be deleted while the event
// is still queued.
void Queue(int32_t kind, int32_t map, const std::vector<int32_t>& instances) {
    GestureEvent& event = g_queue.emplace_back();
    event.kind = kind;
    event.map = map;
    event.instances = instances;
}

// Asked at dispatch because a drag gathers instances for four subtypes in one list, so an instance
// may be there for another kind than this event's.
bool ObjectHasEvent(int32_t objectIndex, int32_t subtype) {
    const int32_t count = ObjectLists_Count(kEventGesture, subtype);
    const int32_t* objects = ObjectLists_Objects(kEventGesture, subtype);
    return objects && std::find(objects, objects + count, objectIndex) != objects + count;
}

void DispatchEvents() {
    VariableRunnerServices& runner = VariableServices_Runner();
    // Loops by index and reads the entry afresh each time, so no reference into the queue is held
    // while script events run.
    for (size_t e = 0; e < g_queue.size(); ++e) {
        const int32_t kind = g_queue[e].kind;
        runner.eventDataMap = g_queue[e].map;
        const int64_t pass = InstancePassCounter++;
        for (size_t i = 0; i < g_queue[e].instances.size(); ++i) {
            // Looked up by id at the last moment, because an earlier event may have removed the
            // instance.
            CInstance* instance = InstanceHash::Find(g_queue[e].instances[i]);
            if (!instance || (instance->instanceFlags & kListedPassSkipFlags) != 0 || instance->creationStamp > pass)
                continue;
            if (ObjectHasEvent(instance->objectIndex, kind)) RoomEvents_Perform(instance, instance, kEventGesture, kind);
        }
        // The global form of the same event follows the instances' own, with the same map, and
        // runs even when no instance was under the touch.
        Event_PerformListed(kEventGesture, kGestureGlobalSubtype + kind);
        runner.eventDataMap = -1;
    }
}

void FreeQueue() {
    if (!g_queue.empty()) {
        MutexLock lock(DsMutex);
        for (const GestureEvent& event : g_queue) DsMap_Destroy(event.map);
    }
    g_queue.clear();
}

// ---------------------------------------------------------------------------
// Recognisers

enum GestureKind : int32_t { kUndecided = 0, kTap, kDoubleTap, kDrag, kPinch, kRotate };
// A recogniser only marks itself with this state; Gesture_Step deletes it after the events have
// gone out.
constexpr int32_t kFinished = -1;

class CGesture;
std::vector<CGesture*> g_active;
std::vector<CGesture*> g_born;  // made during this frame's updates: they start next frame

class CGesture {
public:
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Every recogniser takes a fresh id, so the drag born from an undecided touch reports another
    // gesture number than the one it replaces.
    CGesture(int32_t kind, int64_t now) : id(g_gestureSerial++), kind(kind), startTime(now), lastUpdateTime(now) {}
    virtual ~CGesture() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool UsesDevice(int32_t device) const = 0;
    virtual bool UsesTrack(int32_t serial) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t id;
    int32_t kind;
    std::vector<int32_t> instances;
    int32_t state = -2;
    int64_t startTime;
    // Written by Gesture_Step after Update, so inside Update it still tells when the previous one
    // was.
    int64_t lastUpdateTime;
};

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind, int64_t now, int32_t device) : CGesture(kind, now), device(device) {}
    bool UsesDevice(int32_t d) const override { return d == device; }
    bool UsesTrack(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

    // The same touch as `from`: device, view and positions.
    void TakeTouch(const CSingleFingerGesture& from) {
        // The view goes along, so a tap or drag born later maps its points through the view the
        // touch first chose.
        view = from.view;
        viewChosen = from.viewChosen;
        x = from.x;
        y = from.y;
        previousX = from.previousX;
        previousY = from.previousY;
        startX = from.startX;
        startY = from.startY;
    }

    void UpdatePosition(int64_t now) {
        // After the release nothing changes: position, previous position and movement stay those
        // of the last held update, and tap and drag-end events report them.
        if (!Held(device)) return;
        previousX = x;
        previousY = y;
        x = Device_GetRawX(device);
        y = Device_GetRawY(device);
        dx = x - previousX;
        dy = y - previousY;
        const double seconds = static_cast<double>(now - lastUpdateTime) * kMicro;
        speed = seconds > 0.0 ? Inches(dx, dy) / seconds : 0.0;
        // Chosen once and then kept, so a finger crossing into another view does not make the room
        // position jump between two views' mappings.
        if (!viewChosen) {
            viewChosen = true;
            const ViewSpace space = Space();
            view = space.room ? View_UnderMouse(space, x, y) : -1;
        }
    }

    // The 20 keys of a single-finger event, then `extra` when given.
    int32_t MakeEventMap(int32_t px, int32_t py, int32_t prevX, int32_t prevY, const char* extra = nullptr,
                         double extraValue = 0.0) const {
        double rx, ry, rpx, rpy, gx, gy, gpx, gpy, gsx, gsy, vsx, vsy;
        ToRoom(view, px, py, &rx, &ry);
        ToRoom(view, prevX, prevY, &rpx, &rpy);
        ToGui(px, py, &gx, &gy);
        ToGui(prevX, prevY, &gpx, &gpy);
        ToGui(startX, startY, &gsx, &gsy);
        ToRoom(view, startX, startY, &vsx, &vsy);
        MapPairs m;
        m.Add("gesture", id);
        m.Add("touch", device);
        m.Add("posX", rx);
        m.Add("posY", ry);
        m.Add("rawposX", px);
        m.Add("rawposY", py);
        m.Add("guiposX", gx);
        m.Add("guiposY", gy);
        // The room and GUI differences subtract converted points, while rawdiff subtracts window
        // pixels: in a view shown at twice its size a 10 pixel move is 5 in the room.
        m.Add("diffX", rx - rpx);
        m.Add("diffY", ry - rpy);
        m.Add("rawdiffX", px - prevX);
        m.Add("rawdiffY", py - prevY);
        m.Add("guidiffX", gx - gpx);
        m.Add("guidiffY", gy - gpy);
        m.Add("rawstartposX", startX);
        m.Add("rawstartposY", startY);
        m.Add("guistartposX", gsx);
        m.Add("guistartposY", gsy);
        m.Add("viewstartposX", vsx);
        m.Add("viewstartposY", vsy);
        if (extra) m.Add(extra, extraValue);
        return m.Make();
    }

    // A tap or double tap at the current position, for the instances under it.
    void QueueAtCurrent(int32_t eventKind, const char* extra, double value) {
        // Replaces the instance list, so the event goes to what lies under the touch now and not
        // at its start.
        CollectInstances(eventKind, x, y, false, instances);
        Queue(eventKind, MakeEventMap(x, y, previousX, previousY, extra, value), instances);
    }

    double MovedInches() const { return Inches(dx, dy); }
    double InchesFromStart() const { return Inches(x - startX, y - startY); }

    int32_t device;
    int32_t view = -1;
    bool viewChosen = false;
    int32_t x = 0, y = 0;
    int32_t previousX = 0, previousY = 0;
    int32_t startX = 0, startY = 0;
    int32_t dx = 0, dy = 0;
    double speed = 0.0;
};

class CGestureDrag final : public CSingleFingerGesture {
public:
    // Begins at `from`'s start position.
    CGestureDrag(const CSingleFingerGesture& from, int64_t now) : CSingleFingerGesture(kDrag, now, from.device) {
        TakeTouch(from);
        // Goes back to the start point, so the drag begins where the finger came down rather than
        // where it was recognised as a drag.
        x = previousX = startX;
        y = previousY = startY;
        state = 0;
    }

    void Update(int64_t now) override {
        UpdatePosition(now);
        if (state == 0) {
            // The instances are fixed here for the whole drag: dragging and drag end go to those
            // that lay under the start point, even when the finger has since left them.
            CollectInstances(kGestureDragStart, startX, startY, false, instances);
            for (int32_t sub : {kGestureDragging, kGestureDragEnd, kGestureFlick})
                CollectInstances(sub, startX, startY, true, instances);
            Queue(kGestureDragStart, MakeEventMap(startX, startY, startX, startY), instances);
            state = 1;
            return;
        }
        if (Held(device)) {
            if (dx != 0 || dy != 0)
                Queue(kGestureDragging, MakeEventMap(x, y, previousX, previousY), instances);
            return;
        }
        // The last movement's speed in whole pixels per second, then in inches.
        const double seconds = static_cast<double>(now - lastUpdateTime) * kMicro;
        double flickSpeed = 0.0;
        if (seconds > 0.0) {
            // Movement of 31 pixels in 16 ms is 1937.5 pixels a second, cut to 1937, or about 20.2
            // inches a second at 96 dpi.
            const double vx = std::trunc((x - previousX) / seconds), vy = std::trunc((y - previousY) / seconds);
            flickSpeed = Inches(vx, vy);
        }
        const bool flick = flickSpeed > g_settings.flickSpeed;
        Queue(kGestureDragEnd, MakeEventMap(x, y, previousX, previousY, "isflick", flick ? 1.0 : 0.0), instances);
        if (flick) {
            // A flick goes to what lies under the release point, not to the drag's own list.
            std::vector<int32_t> under;
            CollectInstances(kGestureFlick, x, y, false, under);
            Queue(kGestureFlick, MakeEventMap(x, y, previousX, previousY), under);
        }
        state = kFinished;
    }
};

// Entered once a touch has ended without becoming a drag. It lives on after the release to see
// whether the same device touches again, and holds back or counts taps according to the tapCount
// setting.
class CGestureTap : public CSingleFingerGesture {
public:
    // A plain tap is given the undecided touch's own times, so without tap counting the double-tap
    // window runs from the first press and not from the release.
    CGestureTap(const CSingleFingerGesture& from, int32_t kind, int64_t start, int64_t lastUpdate)
        : CSingleFingerGesture(kind, start, from.device) {
        TakeTouch(from);
        lastUpdateTime = lastUpdate;
        state = 0;
    }

    void Update(int64_t now) override {
        UpdatePosition(now);
        if (g_settings.tapCount)
            UpdateCounting(now);
        else
            UpdateSingle(now);
    }

    int32_t tapCount = 0;

private:
    void SpawnDoubleTap(int64_t now);

    void UpdateCounting(int64_t now) {
        // Counting mode reports each tap at once. State 0 sends the first, state 1 waits for
        // another press within the double-tap time, and state 2 waits for that press to end.
        // Press, release, press, release thus gives tapcount 1 and then 2.
        if (state == 0) {
            tapCount = 1;
            QueueAtCurrent(kGestureTap, "tapcount", 1.0);
            state = 1;
            startTime = now;
        } else if (state == 1) {
            if (now - startTime > g_settings.doubleTapTime) {
                state = kFinished;
            } else if (Held(device)) {
                // The new press is measured against the very first touch's start, so a series
                // cannot wander off step by step.
                if (InchesFromStart() < g_settings.doubleTapDistance) {
                    startTime = now;
                    state = 2;
                    // Only the second press makes a double-tap recogniser; later ones in the
                    // series just raise the count.
                    if (tapCount == 1) SpawnDoubleTap(now);
                } else {
                    state = kFinished;
                }
            }
        } else if (state == 2) {
            if (Held(device)) {
                if (now - startTime > g_settings.dragTime || MovedInches() > g_settings.dragDistance) {
                    g_born.push_back(new CGestureDrag(*this, now));
                    state = kFinished;
                }
            } else {
                ++tapCount;
                QueueAtCurrent(kGestureTap, "tapcount", tapCount);
                state = 1;
                startTime = now;
            }
        }
    }

    void UpdateSingle(int64_t now) {
        // Without counting, the tap event is held back until the window has passed, so a second
        // press can turn it into a double tap. With a window of 200000 microseconds, a press at
        // 150000 near the start spawns the double tap and this recogniser queues no tap.
        if (now - startTime <= g_settings.doubleTapTime) {
            if (!Held(device)) return;
            if (InchesFromStart() < g_settings.doubleTapDistance)
                SpawnDoubleTap(now);
            else
                QueueAtCurrent(kGestureTap, "tapcount", 1.0);
        } else {
            QueueAtCurrent(kGestureTap, "tapcount", 1.0);
        }
        // After a press too far away this also gives up the device, and StartSingleTouch begins a
        // new recogniser for that press in the same step.
        state = kFinished;
    }
};

class CGestureDoubleTap final : public CGestureTap {
public:
    CGestureDoubleTap(const CSingleFingerGesture& from, int64_t now) : CGestureTap(from, kDoubleTap, now, now) {}

    void Update(int64_t now) override {
        UpdatePosition(now);
        if (Held(device)) {
            if (now - startTime <= g_settings.dragTime && MovedInches() <= g_settings.dragDistance) return;
            // With counting on, the tap recogniser that made this one is still running and starts
            // the drag itself; doing it here too would give two drags.
            if (!g_settings.tapCount) {
                g_born.push_back(new CGestureDrag(*this, now));
                // The first tap was held back by UpdateSingle and has not been reported yet, so it
                // is sent now.
                QueueAtCurrent(kGestureTap, "tapcount", 1.0);
            }
        } else {
            QueueAtCurrent(kGestureDoubleTap, nullptr, 0.0);
        }
        state = kFinished;
    }
};

void CGestureTap::SpawnDoubleTap(int64_t now) { g_born.push_back(new CGestureDoubleTap(*this, now)); }

// A touch on a free device starts as this one, which queues no event itself: held too long or
// moved too far it becomes a drag, and released before that a tap.
class CGestureUnknown final : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t device, int64_t now) : CSingleFingerGesture(kUndecided, now, device) {
        x = previousX = startX = Device_GetRawX(device);
        y = previousY = startY = Device_GetRawY(device);
        state = 0;
    }

    void Update(int64_t now) override {
        UpdatePosition(now);
        if (Held(device)) {
            if (now - startTime < g_settings.dragTime && MovedInches() <= g_settings.dragDistance) return;
            g_born.push_back(new CGestureDrag(*this, now));
        } else {
            g_born.push_back(new CGestureTap(*this, kTap, startTime, lastUpdateTime));
        }
        state = kFinished;
    }
};

// The two-finger recognisers: the serials of their tracks, and the touches'
// last positions (kept for the end event once a track is gone).
class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t kind, int64_t now, const TouchTrack& a, const TouchTrack& b)
        : CGesture(kind, now), track1(a.serial), track2(b.serial), device1(a.device), device2(b.device) {
        state = 0;
        Take(a, b);
    }
    bool UsesDevice(int32_t d) const override { return d == device1 || d == device2; }
    bool UsesTrack(int32_t s) const override { return s == track1 || s == track2; }
    int32_t TouchCount() const override { return 2; }

    // The first update begins the gesture; later ones end it once a touch
    // has gone, else report when either touch moved.
    void Update(int64_t) override {
        bool moved = false;
        const bool touching = Look(&moved);
        if (state == 0) {
            // Begin runs even when a touch has already gone, so a start event always precedes the
            // end event.
            Begin();
            state = 1;
        } else if (!touching) {
            End();
            state = kFinished;
        } else if (moved) {
            Moved();
        }
    }

protected:
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void Moved() = 0;

    // True when both tracks still touch; `moved` when either moved since the last look.
    bool Look(bool* moved) {
        const TouchTrack* a = FindTrack(track1);
        const TouchTrack* b = FindTrack(track2);
        *moved = false;
        // A deleted track leaves the stored positions as they were, so End still has points to
        // report.
        if (!a || !b) return false;
        const int32_t before[4] = {x1, y1, x2, y2};
        Take(*a, *b);
        *moved = before[0] != x1 || before[1] != y1 || before[2] != x2 || before[3] != y2;
        // A released track is still found during the step of its release, so the flag must be
        // tested as well.
        return !a->released && !b->released;
    }
    double DistanceInches() const { return Inches(x2 - x1, y2 - y1); }
    // The joining line's angle; false when both touches are at one point.
    bool Angle(double* angle) const { return LineAngle((x2 - x1) / g_dpiX, (y2 - y1) / g_dpiY, angle); }

    // The first 15 keys shared by pinch and rotate, then the middle of the two
    // touches under the six keys given ("midpoint..." or "pivot...").
    void AddTouches(MapPairs& m, const char* const middleKeys[6]) const {
        double rx1, ry1, rx2, ry2, gx1, gy1, gx2, gy2;
        ToRoom(-1, x1, y1, &rx1, &ry1);
        ToRoom(-1, x2, y2, &rx2, &ry2);
        ToGui(x1, y1, &gx1, &gy1);
        ToGui(x2, y2, &gx2, &gy2);
        m.Add("gesture", id);
        m.Add("touch1", device1);
        m.Add("touch2", device2);
        m.Add("posX1", rx1);
        m.Add("posY1", ry1);
        m.Add("rawposX1", x1);
        m.Add("rawposY1", y1);
        m.Add("guiposX1", gx1);
        m.Add("guiposY1", gy1);
        m.Add("posX2", rx2);
        m.Add("posY2", ry2);
        m.Add("rawposX2", x2);
        m.Add("rawposY2", y2);
        m.Add("guiposX2", gx2);
        m.Add("guiposY2", gy2);
        // Half of the two converted points, not the conversion of the middle: the touches may lie
        // in different views.
        m.Add(middleKeys[0], (rx1 + rx2) / 2.0);
        m.Add(middleKeys[1], (ry1 + ry2) / 2.0);
        m.Add(middleKeys[2], (x1 + x2) / 2.0);
        m.Add(middleKeys[3], (y1 + y2) / 2.0);
        m.Add(middleKeys[4], (gx1 + gx2) / 2.0);
        m.Add(middleKeys[5], (gy1 + gy2) / 2.0);
    }

    void QueueTwo(int32_t eventKind, const MapPairs& m) {
        // Instances are sought at a whole pixel while the raw middle keys keep the half: x of 3
        // and 4 searches at 3 and reports 3.5.
        CollectInstances(eventKind, (x1 + x2) / 2, (y1 + y2) / 2, false, instances);
        Queue(eventKind, m.Make(), instances);
    }

    int32_t track1, track2;
    int32_t device1, device2;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;

private:
    void Take(const TouchTrack& a, const TouchTrack& b) {
        x1 = a.Latest().x;
        y1 = a.Latest().y;
        x2 = b.Latest().x;
        y2 = b.Latest().y;
    }
};

class CGesturePinch final : public CTwoFingerGesture {
public:
    using CTwoFingerGesture::CTwoFingerGesture;

private:
    void Begin() override {
        startDistance = previousDistance = DistanceInches();
        QueuePinch(kGesturePinchStart, 1.0, 1.0);
    }
    void End() override { QueuePinch(kGesturePinchEnd, 1.0, Scale(previousDistance, startDistance)); }
    void Moved() override {
        // From a start of 2 inches with 3 at the last movement, a distance of 4.5 gives a relative
        // scale of 1.5 and an absolute one of 2.25. Fingers that move but keep their distance give
        // 1 and queue nothing.
        const double d = DistanceInches();
        const double absolute = Scale(d, startDistance), relative = Scale(d, previousDistance);
        previousDistance = d;
        if (relative > 1.0) QueuePinch(kGesturePinchOut, relative, absolute);
        if (relative < 1.0) QueuePinch(kGesturePinchIn, relative, absolute);
    }

    // A distance of zero to scale from gives 1 rather than a division by zero.
    static double Scale(double d, double from) { return from > 0.0 ? d / from : 1.0; }

    void QueuePinch(int32_t eventKind, double relative, double absolute) {
        static const char* const kMiddle[6] = {"midpointX",    "midpointY",    "rawmidpointX",
                                               "rawmidpointY", "guimidpointX", "guimidpointY"};
        MapPairs m;
        AddTouches(m, kMiddle);
        m.Add("relativescale", relative);
        m.Add("absolutescale", absolute);
        QueueTwo(eventKind, m);
    }

    double startDistance = 0.0, previousDistance = 0.0;
};

class CGestureRotate final : public CTwoFingerGesture {
public:
    using CTwoFingerGesture::CTwoFingerGesture;

private:
    void Begin() override {
        // Touches at one point have no line: its angle counts as 0 until they part.
        if (!Angle(&startAngle)) startAngle = 0.0;
        previousAngle = startAngle;
        QueueRotate(kGestureRotateStart, 0.0);
    }
    void End() override { QueueRotate(kGestureRotateEnd, 0.0); }
    void Moved() override {
        double angle = 0.0;
        // Touches at one point have no angle; the previous one is kept, and the turn is taken up
        // when they part.
        if (!Angle(&angle) || angle == previousAngle) return;
        const double relative = AngleStep(angle - previousAngle);
        // Summed from small steps, so it can pass 360 degrees in either direction, which a
        // difference of two angles could not.
        total += relative;
        previousAngle = angle;
        QueueRotate(kGestureRotating, relative);
    }

    void QueueRotate(int32_t eventKind, double relative) {
        static const char* const kPivot[6] = {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX", "guipivotY"};
        MapPairs m;
        AddTouches(m, kPivot);
        m.Add("relativeangle", Degrees(relative));
        m.Add("absoluteangle", Degrees(total));
        QueueTwo(eventKind, m);
    }

    double startAngle = 0.0, previousAngle = 0.0, total = 0.0;
};

// ---------------------------------------------------------------------------
// The frame

void UpdateTracks(int64_t now) {
    size_t kept = 0;
    for (TouchTrack* track : g_tracks) {
        // Deleted before the search for new touches below, so a device pressed again at once gets
        // a new track with a new serial.
        if (track->released) {
            delete track;
            continue;
        }
        if (Held(track->device)) {
            track->AddSample(now, Device_GetRawX(track->device), Device_GetRawY(track->device));
        } else {
            track->releaseTime = now;
            track->released = true;
        }
        g_tracks[kept++] = track;
    }
    g_tracks.resize(kept);
    for (int32_t d = 0; d < kDevices; ++d) {
        if (!Held(d)) continue;
        const bool tracked =
            std::any_of(g_tracks.begin(), g_tracks.end(), [d](const TouchTrack* t) { return t->device == d; });
        if (tracked) continue;
        TouchTrack* track = new TouchTrack;
        track->device = d;
        track->serial = g_trackSerial++;
        track->AddSample(now, Device_GetRawX(d), Device_GetRawY(d));
        // The first sample is kept apart, since the ring drops its oldest samples during a long
        // touch and DetectPinch measures from here.
        track->start = track->Latest();
        g_tracks.push_back(track);
    }
}

void StartSingleTouch(int64_t now) {
    for (int32_t d = 0; d < kDevices; ++d) {
        if (!Held(d)) continue;
        // A device in use by any recogniser gets no second one, so a finger of a running pinch or
        // rotation starts no new tap or drag here.
        if (std::any_of(g_active.begin(), g_active.end(), [d](const CGesture* g) { return g->UsesDevice(d); }))
            continue;
        g_active.push_back(new CGestureUnknown(d, now));
    }
}

// How many of the pair's tracks the two-finger recognisers of `kind` (or of
// any kind when kind is 0) share: the most any one of them does.
int32_t SharedTracks(const TouchTrack& a, const TouchTrack& b, bool* splitElsewhere, int32_t kind) {
    int32_t most = 0;
    *splitElsewhere = false;
    for (const CGesture* g : g_active) {
        if (g->TouchCount() != 2) continue;
        const int32_t n = int32_t(g->UsesTrack(a.serial)) + int32_t(g->UsesTrack(b.serial));
        // A recogniser holding one finger of the pair bars the pair: with a pinch on touches 1 and
        // 2, the pair 1 and 3 can start nothing.
        if (n == 1) *splitElsewhere = true;
        // Only the same kind counts here, so a pair can pinch and rotate at the same time.
        if (n == 2 && g->kind == kind) most = 2;
    }
    return most;
}

// The value c is the cosine between a finger's motion and the direction to the other finger. With
// both angles at 45 the limits are about 0.707: motion 30 degrees off the line gives 0.866 and
// passes, motion across it gives 0 and does not.
bool PinchTest(double c, double cosTowards, double cosAway) { return c > cosTowards || c < -cosAway; }

// The cosine of a pinch angle setting: worked out when a script sets the
// angle (and again should the setting change some other way), not each frame.
struct SettingCosine {
    double degrees = std::numeric_limits<double>::quiet_NaN();
    double cosine = 0.0;
    double Of(double d) {
        // NaN equals nothing, so the first call always works the cosine out.
        if (!(d == degrees)) {
            degrees = d;
            cosine = CrMath_Cos(Radians(d));
        }
        return cosine;
    }
};
SettingCosine g_cosTowards, g_cosAway;

void DetectPinch(int64_t now) {
    const double cosT = g_cosTowards.Of(g_settings.pinchAngleTowards);
    const double cosA = g_cosAway.Of(g_settings.pinchAngleAway);
    static const double cosOpposite = CrMath_Cos(Radians(kOppositeMotionAngle));
    for (size_t i = 0; i < g_tracks.size(); ++i) {
        for (size_t j = 0; j < g_tracks.size(); ++j) {
            if (i == j) continue;
            const TouchTrack& A = *g_tracks[i];
            const TouchTrack& B = *g_tracks[j];
            if (A.released || B.released) continue;
            bool split = false;
            // The recognisers are searched again for each pair, so the pinch pushed for (i, j)
            // stops (j, i) from making a second one.
            if (SharedTracks(A, B, &split, kPinch) == 2 || split) continue;
            const double ax = A.Latest().ix - A.start.ix, ay = A.Latest().iy - A.start.iy;
            const double bx = B.Latest().ix - B.start.ix, by = B.Latest().iy - B.start.iy;
            const double la = CrMath_Hypot(ax, ay), lb = CrMath_Hypot(bx, by);
            if (la <= g_settings.pinchDistance && lb <= g_settings.pinchDistance) continue;
            double ux = B.Latest().ix - A.Latest().ix, uy = B.Latest().iy - A.Latest().iy;
            const double lu = CrMath_Hypot(ux, uy);
            if (lu == 0.0) continue;  // one point: no direction between them
            ux /= lu;
            uy /= lu;
            const double ca = la > 0.0 ? (ax * ux + ay * uy) / la : 0.0;
            // The unit vector points from A to B, so B's motion is negated to make a positive
            // cosine mean towards A, as it means towards B for A.
            const double cb = lb > 0.0 ? -(bx * ux + by * uy) / lb : 0.0;
            bool pinch = false;
            // A finger that has hardly moved has no useful direction, so the other one decides
            // alone.
            if (lb < kStill) {
                pinch = PinchTest(ca, cosT, cosA);
            } else if (la < kStill) {
                pinch = PinchTest(cb, cosT, cosA);
            } else {
                const double apart = (ax * bx + ay * by) / (la * lb);
                // The cosine between the two motions must lie below about -0.707, more than 135
                // degrees apart, which keeps two fingers swiping the same way from counting as a
                // pinch.
                pinch = apart < -cosOpposite && (PinchTest(ca, cosT, cosA) || PinchTest(cb, cosT, cosA));
            }
            if (pinch) g_active.push_back(new CGesturePinch(kPinch, now, A, B));
        }
    }
}

// The change of the joining line's angle over the pair's recent history,
// walking back from the newest samples; false when the history does not
// reach back the rotate time.
bool RecentTurn(const TouchTrack& A, const TouchTrack& B, int64_t now, double* turn) {
    int32_t ia = 0, ib = 0;
    const auto angleAt = [&](double* angle) {
        const Sample& a = A.Back(ia);
        const Sample& b = B.Back(ib);
        return LineAngle(b.ix - a.ix, b.iy - a.iy, angle);
    };
    double newer = 0.0;
    bool haveNewer = angleAt(&newer);
    double total = 0.0;
    for (;;) {
        const bool aOlder = ia + 1 < A.Count(), bOlder = ib + 1 < B.Count();
        // Both histories are used up before the rotate time was reached. A ring holds 63 samples,
        // about a second at 60 steps a second, so a longer rotateTime finds no turn at that rate.
        if (!aOlder && !bOlder) return false;
        // Steps back the track whose current sample is newer, A on a tie, so the two stay close in
        // time; once one runs out the other goes on alone.
        const bool stepA = aOlder && (!bOlder || A.Back(ia).time >= B.Back(ib).time);
        if (stepA)
            ++ia;
        else
            ++ib;
        const int64_t time = stepA ? A.Back(ia).time : B.Back(ib).time;
        double older = 0.0;
        const bool haveOlder = angleAt(&older);
        if (haveNewer && haveOlder) {
            const double next = total + AngleStep(newer - older);
            // The sum changing sign means the line has turned back past where it was, which is not
            // taken as a rotation.
            if ((total > 0.0 && next < 0.0) || (total < 0.0 && next > 0.0)) return false;
            total = next;
        }
        if (haveOlder) {
            newer = older;
            haveNewer = true;
        }
        if (now - time >= g_settings.rotateTime) {
            *turn = total;
            return true;
        }
    }
}

void DetectRotate(int64_t now) {
    const double threshold = Radians(g_settings.rotateAngle);
    for (size_t i = 0; i < g_tracks.size(); ++i) {
        // Each pair is tried once: swapping the touches turns both angles by half a circle and
        // leaves the change the same.
        for (size_t j = i + 1; j < g_tracks.size(); ++j) {
            const TouchTrack& A = *g_tracks[i];
            const TouchTrack& B = *g_tracks[j];
            if (A.released || B.released) continue;
            bool split = false;
            if (SharedTracks(A, B, &split, kRotate) == 2 || split) continue;
            double turn = 0.0;
            if (RecentTurn(A, B, now, &turn) && std::fabs(turn) > threshold)
                g_active.push_back(new CGestureRotate(kRotate, now, A, B));
        }
    }
}

}  // namespace

GestureSettings& Gesture_Settings() { return g_settings; }

void Gesture_SetPinchAngleTowards(double degrees) {
    g_settings.pinchAngleTowards = degrees;
    g_cosTowards.Of(degrees);
}

void Gesture_SetPinchAngleAway(double degrees) {
    g_settings.pinchAngleAway = degrees;
    g_cosAway.Of(degrees);
}

void Gesture_Update() {
    if (GameData_MajorVersion() < 2) return;
    Gesture_Step();
}

void Gesture_Step() {
    // Comes before the early return, so the last step's maps do not linger when touching stops.
    FreeQueue();
    // A frame with no touch, no track and no recogniser has nothing to do.
    if (g_tracks.empty() && g_active.empty()) {
        bool any = false;
        for (int32_t d = 0; d < kDevices && !any; ++d) any = Held(d);
        if (!any) return;
    }
    const int64_t now = static_cast<int64_t>(Timing_Time());
    g_dpiX = OS_GetDpiX();
    g_dpiY = OS_GetDpiY();
    UpdateTracks(now);
    for (size_t i = 0; i < g_active.size(); ++i) {
        g_active[i]->Update(now);
        g_active[i]->lastUpdateTime = now;
    }
    // Joined after the loop so they are not updated in the step that made them, and before
    // StartSingleTouch, which must see their devices as taken.
    g_active.insert(g_active.end(), g_born.begin(), g_born.end());
    g_born.clear();
    DispatchEvents();
    size_t kept = 0;
    for (CGesture* g : g_active) {
        if (g->state == kFinished)
            delete g;
        else
            g_active[kept++] = g;
    }
    g_active.resize(kept);
    StartSingleTouch(now);
    DetectPinch(now);
    DetectRotate(now);
}

void Gesture_Shutdown() {
    for (CGesture* g : g_active) delete g;
    for (CGesture* g : g_born) delete g;
    for (TouchTrack* t : g_tracks) delete t;
    g_active.clear();
    g_born.clear();
    g_tracks.clear();
    FreeQueue();
    // Clearing keeps the reserved storage; swapping with an empty temporary gives it back.
    std::vector<CGesture*>().swap(g_active);
    std::vector<CGesture*>().swap(g_born);
    std::vector<TouchTrack*>().swap(g_tracks);
    std::vector<GestureEvent>().swap(g_queue);
}

int32_t Gesture_RecogniserCount() { return static_cast<int32_t>(g_active.size()); }
int32_t Gesture_TrackCount() { return static_cast<int32_t>(g_tracks.size()); }

// Reads the events of the last step, which stay queued until the next one; on a bad index the
// outputs are left untouched.
bool Gesture_QueuedEvent(int32_t index, int32_t* kind, int32_t* map) {
    if (index < 0 || static_cast<size_t>(index) >= g_queue.size()) return false;
    *kind = g_queue[static_cast<size_t>(index)].kind;
    *map = g_queue[static_cast<size_t>(index)].map;
    return true;
}
