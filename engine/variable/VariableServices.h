// What the built-in variables read and write outside the instance record: the
// current room's settings and layers, the runner's game speed, clock, header
// values and events, the graphics layer's views, the input state, the platform
// values and the physics bodies. Each subsystem installs its implementation;
// until then a small stand-in keeps the values so that a write reads back.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/object/RoomSettings.h"

class CInstance;
class PhysicsObject;
class PhysicsWorld;

// ---------------------------------------------------------------------------
// The current room's settings (RoomSettings: engine/object/RoomSettings.h)

// A room layer as the `layer` variable sees it.
struct RoomLayerInfo {
    int32_t id = -1;
    int32_t depth = 0;
    bool dynamic = false;  // made by the room code itself for an instance depth
};

// Rooms, their layers and the room and background resource tables.
class VariableRoomServices {
public:
    virtual ~VariableRoomServices() = default;

    // The current room's settings; null when there is no current room.
    virtual RoomSettings* Settings();
    // Asks for a change of room; the frame carries it out (an index naming no
    // room is reported there). The stand-in records the pending room.
    virtual void GotoRoom(int32_t index);
    // First and last room of the room order; -1 when it is empty.
    virtual int32_t FirstRoom();
    virtual int32_t LastRoom();
    // Size of a background resource; false when the index names none.
    virtual bool BackgroundSize(int32_t background, int32_t& width, int32_t& height);

    // The current room's layer with this id; false when there is none.
    virtual bool FindLayer(int32_t layerId, RoomLayerInfo& out);
    // Takes the instance off its layer (nothing when it is on none).
    virtual void LayerRemoveInstance(CInstance* instance);
    // Puts the instance on the layer with this id, which sets its on-layer
    // flag, its layer id and its depth from the layer.
    virtual void LayerAddInstance(int32_t layerId, CInstance* instance);

    // Stand-in state.
    RoomSettings standInRoom;
    int32_t firstRoom = -1;
    int32_t lastRoom = -1;
};

// ---------------------------------------------------------------------------
// The runner: game speed, frame timing, clock, header values and events.

class VariableRunnerServices {
public:
    virtual ~VariableRunnerServices() = default;

    // The game speed record (frames per second).
    virtual double GetFPS();
    virtual void SetFPS(double framesPerSecond);
    // Frames counted in the last whole second.
    virtual int32_t FramesLastSecond();
    // 1000000 / the last frame's time in microseconds.
    virtual float FpsReal();
    // The last frame's duration in microseconds.
    virtual int64_t DeltaTime();
    // The current broken-down time, local or UTC as the date settings say.
    // The stand-in gives local time.
    virtual bool CurrentTm(std::tm& out);

    // Header values of the data file.
    virtual bool DebugMode();
    virtual int32_t GameId();
    virtual const char* DisplayName();
    virtual const char* ProjectName();
    // The save area folder.
    virtual const char* SavePrefix();

    // The action number of the running event, as error reports print it.
    virtual int32_t EventActionNumber();
    // The ds_map of the asynchronous event being performed, -1 outside one.
    virtual int32_t AsyncLoadMap();
    // The map handed to the gesture or skeleton-animation event being performed, -1 otherwise.
    virtual int32_t EventDataMap();
    // The drag-and-drop actions' relative flag.
    virtual bool ActionRelative();
    // Performs the event on every instance of the current room (nothing while
    // a room change is pending).
    virtual void PerformOnAll(int32_t type, int32_t subtype);

    // Stand-in state.
    double fps = 30.0;
    int32_t framesLastSecond = 0;
    float fpsReal = 0.0f;
    int64_t deltaTime = 0;
    bool debugMode = false;
    int32_t gameId = 0;
    const char* displayName = "Made with Tessic";
    const char* projectName = "";
    const char* savePrefix = "";
    int32_t asyncLoadMap = -1;
    int32_t eventDataMap = -1;
    bool actionRelative = false;
};

// ---------------------------------------------------------------------------
// Graphics: views, the application surface and the mouse in room coordinates.

class VariableGraphicsServices {
public:
    virtual ~VariableGraphicsServices() = default;

    virtual int32_t ViewCurrent();  // the view being drawn
    // The world-space bounds of the views are stale.
    virtual void InvalidateViewBounds();
    virtual int32_t ApplicationSurface();
    // Bit mask of the supported multisample levels (2, 4, 8, 16).
    virtual int32_t DisplayAA();
    // Mouse position of device 0 in room coordinates.
    virtual double MouseRoomX();
    virtual double MouseRoomY();

    // Stand-in state.
    int32_t viewCurrent = 0;
    int32_t viewBoundsInvalidations = 0;
    int32_t applicationSurface = static_cast<int32_t>(0xfeeedeadu);  // no surface yet
    int32_t displayAA = 0;
    double mouseX = 0.0;
    double mouseY = 0.0;
};

// ---------------------------------------------------------------------------
// Input: mouse buttons and the keyboard.

inline constexpr int32_t kMouseDevices = 10;
inline constexpr int32_t kKeyboardStringMax = 1024;  // code points

class VariableInputServices {
public:
    virtual ~VariableInputServices() = default;

    virtual int32_t MouseGetButton(int32_t device);
    // Keeps only the buttons 1 to 3 (devices 0 to 9).
    virtual void MouseSetButton(int32_t button, int32_t device);
    virtual int32_t MouseGetLastButton(int32_t device);
    virtual void MouseSetLastButton(int32_t button, int32_t device);

    virtual int32_t KeyboardGetKey();
    // Keys of 256 and above are ignored.
    virtual void KeyboardSetKey(uint32_t key);
    virtual int32_t KeyboardGetLastKey();
    virtual void KeyboardSetLastKey(int32_t key);
    // The last character, a code point.
    virtual uint32_t KeyboardGetLastChar();
    virtual void KeyboardSetLastChar(uint8_t character);
    // The typed text as UTF-8; valid until the next keyboard call.
    virtual const char* KeyboardGetString();
    // Decodes UTF-8, keeping at most 1024 code points; null gives the empty text.
    virtual void KeyboardSetString(const char* text);

    // Stand-in state.
    int32_t mouseButton[kMouseDevices] = {};
    int32_t mouseLastButton[kMouseDevices] = {};
    int32_t key = 0;
    int32_t lastKey = 0;
    uint32_t lastChar = 0;
    uint32_t typed[kKeyboardStringMax] = {};
    int32_t typedLength = 0;
    char typedText[kKeyboardStringMax * 4 + 1] = {};
};

// ---------------------------------------------------------------------------
// Platform values.

class VariablePlatformServices {
public:
    virtual ~VariablePlatformServices() = default;

    virtual double OsDevice();
    virtual double OsVersion();
    virtual double BrowserWidth();
    virtual double BrowserHeight();
    // The temporary-files folder: $TMPDIR, else /tmp.
    virtual const char* TempDirectory();
    // The running program's full path; empty when it cannot be found.
    virtual const char* ExecutablePath();

    // Stand-in state.
    double osDevice = 0.0;
    double osVersion = 0.0;
    double browserWidth = 0.0;
    double browserHeight = 0.0;
};

// ---------------------------------------------------------------------------
// Physics bodies and the room's world.

// Body flag bits.
inline constexpr uint32_t kPhysicsBodyAwake = 0x2;
inline constexpr uint32_t kPhysicsBodyBullet = 0x8;
inline constexpr uint32_t kPhysicsBodyFixedRotation = 0x10;
inline constexpr uint32_t kPhysicsBodyActive = 0x20;

// Body types.
inline constexpr int32_t kPhysicsBodyStatic = 0;
inline constexpr int32_t kPhysicsBodyKinematic = 1;
inline constexpr int32_t kPhysicsBodyDynamic = 2;

// A body's state in the physics engine's units (metres, radians, seconds).
struct PhysicsBodyState {
    float positionX = 0.0f, positionY = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;  // kept by the physics object
    float angle = 0.0f;
    float worldCentreX = 0.0f, worldCentreY = 0.0f;
    float localCentreX = 0.0f, localCentreY = 0.0f;
    float velocityX = 0.0f, velocityY = 0.0f;
    float angularVelocity = 0.0f;
    float mass = 0.0f;
    float inertia = 0.0f;  // about the local centre of mass
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    int32_t type = kPhysicsBodyStatic;
    uint32_t flags = 0;
};

class VariablePhysicsServices {
public:
    virtual ~VariablePhysicsServices() = default;

    // Metres per pixel.
    virtual float WorldScale(PhysicsWorld* world);
    // False when the object has no body.
    virtual bool GetBody(PhysicsObject* object, PhysicsBodyState& out);

    virtual void SetActive(PhysicsObject* object, bool active);
    virtual void SetFixedRotation(PhysicsObject* object, bool fixed);
    virtual void SetBullet(PhysicsObject* object, bool bullet);
    virtual void SetRotation(PhysicsObject* object, float degrees);
    virtual void SetAngularVelocity(PhysicsObject* object, float degreesPerSecond);
    virtual void SetLinearDamping(PhysicsObject* object, float damping);
    virtual void SetAngularDamping(PhysicsObject* object, float damping);
    virtual void SetLinearVelocity(PhysicsObject* object, float vx, float vy);  // metres per second
    virtual void SetPosition(PhysicsObject* object, float x, float y);         // metres

    // The collision being handled: its number of contact points when the
    // instance is one of its bodies, else 0; point n (pixels) and the normal
    // of the manifold holding it, false when there is no such point.
    virtual int32_t ContactCount(PhysicsWorld* world, CInstance* instance);
    virtual bool ContactPoint(PhysicsWorld* world, CInstance* instance, int32_t n, float& x, float& y);
    virtual bool ContactNormal(PhysicsWorld* world, CInstance* instance, int32_t n, float& x, float& y);
};

// ---------------------------------------------------------------------------
// Installation. Each setter returns the previous implementation; null puts
// the stand-in back. The caller keeps an installed object alive.

VariableRoomServices* VariableServices_SetRooms(VariableRoomServices* services);
VariableRunnerServices* VariableServices_SetRunner(VariableRunnerServices* services);
VariableGraphicsServices* VariableServices_SetGraphics(VariableGraphicsServices* services);
VariableInputServices* VariableServices_SetInput(VariableInputServices* services);
VariablePlatformServices* VariableServices_SetPlatform(VariablePlatformServices* services);
VariablePhysicsServices* VariableServices_SetPhysics(VariablePhysicsServices* services);

VariableRoomServices& VariableServices_Rooms();
// Inline: every event run reads the runner's flags through it.
namespace variable_services_detail {
extern VariableRunnerServices* runner;
}
inline VariableRunnerServices& VariableServices_Runner() { return *variable_services_detail::runner; }
VariableGraphicsServices& VariableServices_Graphics();
VariableInputServices& VariableServices_Input();
VariablePlatformServices& VariableServices_Platform();
VariablePhysicsServices& VariableServices_Physics();
