// Cameras and views: the camera record with its view and projection matrices
// and follow rules, the one camera manager that owns every camera by id and
// caches the cameras of the current room's views, the cameras' begin, end and
// update scripts, the camera save section, and (CameraBuiltins.cpp) the
// camera_* and view_* built-ins.
//
// The cameras' scripts run by index through the script table below. What
// cameras need of higher modules (the global instance) and of the graphics
// device (the applied view area and matrices, the device's Y direction) comes
// through CameraServices, installed by the runner and the device; without
// them scripts run as the manager's own script instance and Camera_Apply only
// computes.
#pragma once

#include <cstdint>

#include "engine/graphics/Matrix.h"

class CInstance;
class InstanceSaveBuffer;
struct RoomView;
struct ScriptValue;

struct Camera {
    Matrix projection;
    Matrix view;
    Matrix viewProjection;         // view x projection
    Matrix inverseProjection;
    Matrix inverseView;
    Matrix inverseViewProjection;
    float viewX, viewY, viewWidth, viewHeight;  // the view area in room coordinates
    float speedX, speedY;          // largest move per update while following; negative: unlimited
    float borderX, borderY;        // distance the target keeps from the view edges
    float angle;                   // degrees
    int32_t target;                // -1 none; below 100000 an object index; else an instance id
    int32_t id;                    // its slot in the manager, -1 until placed
    int32_t beginScript, endScript, updateScript;  // script indices, -1 none
    uint8_t is2D;                  // no perspective and no rotation out of the view plane
    uint8_t dirty;                 // position, size or angle changed since the last rebuild
    uint8_t roomOwned;             // destroyed at room end unless keepWithRoom
    uint8_t keepWithRoom;          // its room is persistent
};

// ---------------------------------------------------------------------------
// Services

struct CameraServices {
    // The global instance as self of code, or null.
    CInstance* (*globalInstance)() = nullptr;
    // True while the garbage-collected object model is on (scripts then run
    // as the global instance). Null: off.
    bool (*collectorEnabled)() = nullptr;
    // The applied camera's view rectangle, for the draw pipeline's view and culling bounds.
    void (*setViewArea)(float x, float y, float width, float height, float angle) = nullptr;
    // The applied view and projection for the device's transform set.
    void (*setMatrices)(const Matrix& view, const Matrix& projection) = nullptr;
    // The device's Y-direction sign. Null: 1.
    float (*yDirection)() = nullptr;
};
// Installs the services (copied); null puts the empty set back.
void Camera_SetServices(const CameraServices* services);
const CameraServices& Camera_Services();

// The camera that views without their own camera use (-1 none), and the
// camera whose script is running (-1 outside camera scripts).
inline int32_t defaultCameraId = -1;
inline int32_t currentCameraId = -1;

// ---------------------------------------------------------------------------
// The manager

// A new blank camera in the first free slot (the capacity doubles when none
// is free); its id is its slot. Null when memory ran out.
Camera* CameraManager_CreateCamera();
// Stores a camera at slot `id` (save loading), growing the slots to twice the
// capacity or to id + 16; a camera already there is destroyed first. False
// (the camera not stored) for a negative id or when memory ran out.
bool CameraManager_PlaceCamera(Camera* camera, int32_t id);
// A camera from a room view of the data file, its matrices built at the view centre.
Camera* CameraManager_CreateFromView(const RoomView& view);
// A room-owned copy of the camera with that id; null when there is none.
Camera* CameraManager_CloneCamera(int32_t id);
// The camera with that id, or null.
Camera* CameraManager_GetCamera(int32_t id);
// The slot of the camera with that id, or -1.
int32_t CameraManager_FindIndex(int32_t id);
// Frees the camera; no active or view-cache entry keeps it.
void CameraManager_DestroyCamera(int32_t id);
Camera* CameraManager_GetActive();
void CameraManager_SetActive(int32_t id);
// Room start: the script instance (made when missing) and the view cache
// (entry 0 the default camera, 1..8 the cameras of the current room's views).
void CameraManager_StartRoom();
// Room end: the script instance deleted, room-owned cameras that are not
// kept destroyed, the view cache emptied.
void CameraManager_EndRoom();
// Frees every camera and the script instance (data reload, shut-down).
void CameraManager_Clear();
// The active camera is dropped when it is no longer the manager's.
void Camera_RefreshActive();
// View cache entry 0..8, or null.
Camera* CameraManager_ViewCamera(int32_t entry);
int32_t CameraManager_Capacity();
CInstance* CameraManager_ScriptInstance();

// The save section: the capacity, then per slot a presence word and the record.
void CameraManager_WriteToBuffer(InstanceSaveBuffer& buffer);
// Replaces every camera with those of the section. False for a truncated or
// corrupt section (ids and counts outside the section's own bounds); the
// cameras read before the fault stay.
bool CameraManager_ReadFromBuffer(InstanceSaveBuffer& buffer);

// ---------------------------------------------------------------------------
// One camera

// Store the matrix with its inverse (the matrix itself when it has none),
// recompute view x projection and its inverse, and is2D.
void Camera_SetView(Camera* camera, const Matrix& view);
void Camera_SetProjection(Camera* camera, const Matrix& projection);
// Orthographic view of the view area centred at (centreX, centreY); clears dirty.
void Camera_Build2D(Camera* camera, float centreX, float centreY);
// Perspective view that fills the screen with the view area at depth 0; clears dirty.
void Camera_Build3D(Camera* camera, float centreX, float centreY);
// Rebuild at the view centre, in 3D when the projection has a perspective term.
void Camera_RebuildMatrices(Camera* camera);
// Once per frame per visible view: the update script, or the target follow.
// Returns the camera found again by id afterwards (null when a script destroyed it).
Camera* Camera_Update(Camera* camera);
// Rebuilds a dirty camera and hands its view area and matrices to the device.
void Camera_Apply(Camera* camera);
// Run the begin or end script; each returns the camera found again by id
// afterwards, null when the script destroyed it.
Camera* Camera_RunBeginScript(Camera* camera);
Camera* Camera_RunEndScript(Camera* camera);
// The six matrices and the view area and angle of source.
void Camera_CopyTransform(Camera* camera, const Camera* source);
// The projection multiplied by the Y flip unless the device's Y direction is -1.
void Camera_DeviceProjection(const Camera* camera, Matrix& out);

inline int32_t Camera_GetId(const Camera* camera) { return camera->id; }
inline bool Camera_IsOrthographic(const Camera* camera) { return camera->is2D != 0; }
inline bool Camera_IsDirty(const Camera* camera) { return camera->dirty != 0; }
// The active camera is two-dimensional (sprite and tiled drawing ask); true without one.
bool Camera_ActiveIs2D();

// ---------------------------------------------------------------------------
// Built-ins

// Registers the 47 camera_* and view_* built-ins.
void Graphics_Support_Init();
