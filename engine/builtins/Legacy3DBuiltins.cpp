// The legacy 3D built-ins: settings, fog, projections, world transforms,
// primitives and shapes (engine/graphics/Legacy3D.h), and the d3d_model_*
// names over the model table (engine/graphics/Model3D.h).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/CrMath.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Legacy3D.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Model3D.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"

namespace {

// Pi / 180 in single precision: 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = 0.017453292f;

inline float F(int argc, const ScriptValue* args, int n) { return Arg_GivenFloat(argc, args, n); }
inline int32_t I(int argc, const ScriptValue* args, int n) { return Arg_GivenInt32(argc, args, n); }
// The value passes through the signed reading and keeps its bits, so -1 becomes 0xFFFFFFFF. Colour
// words are read this way.
inline uint32_t C(int argc, const ScriptValue* args, int n) { return static_cast<uint32_t>(I(argc, args, n)); }

// A texture argument: a pointer value keeps its bits, a number its integer;
// either is only ever looked up, never followed.
int64_t Texture(int argc, const ScriptValue* args, int n) {
    // A missing texture gives -1, the same value F_D3dPrimitiveBegin passes for an untextured
    // primitive.
    if (n >= argc) return -1;
    if (args[n].Kind() == kKindPtr) return static_cast<int64_t>(Arg_GetPtr(args, n));
    return Arg_GetInt64(args, n);
}

// World = T, or world = world x T, and the culling box goes stale.
void SetWorld(const Matrix& t, bool add) {
    // Points are row vectors, as F_D3dTransformVertex shows, so putting T on the right applies it
    // after the transforms already there. With a scaling by 2 in place, adding a translation of 10
    // takes x = 3 to 3 * 2 + 10 = 16; the other order would give 26.
    if (add) {
        Matrix world, product;
        GR_3D_GetMatrix(kMatrix_World, world);
        Matrix_Multiply(product, world, t);
        GR_3D_SetMatrix(kMatrix_World, product);
    } else {
        GR_3D_SetMatrix(kMatrix_World, t);
    }
    // Runs for both branches, since replacing the world matrix moves what is drawn just as adding
    // to it does.
    Graphics_InvalidateViewBounds();
}

// Elements 12 to 14 are the last row, which is added to a transformed point as its offset.
void Translation(int argc, ScriptValue* args, bool add) {
    Matrix t;
    Matrix_Identity(t);
    t.m[12] = F(argc, args, 0);
    t.m[13] = F(argc, args, 1);
    t.m[14] = F(argc, args, 2);
    SetWorld(t, add);
}

// The three factors sit on the diagonal and the fourth diagonal element stays 1. A factor of 0
// flattens everything along that axis.
void Scaling(int argc, ScriptValue* args, bool add) {
    Matrix t;
    Matrix_Identity(t);
    t.m[0] = F(argc, args, 0);
    t.m[5] = F(argc, args, 1);
    t.m[10] = F(argc, args, 2);
    SetWorld(t, add);
}

// One body serves the three axes, with the matrix builder passed in. The angle goes to the builder
// exactly as the script gave it; only the camera routines in this file multiply by
// kDegreesToRadians.
void Rotation(void (*build)(Matrix&, float), int argc, ScriptValue* args, bool add) {
    Matrix t;
    build(t, F(argc, args, 0));
    SetWorld(t, add);
}

void RotationAxis(int argc, ScriptValue* args, bool add) {
    float axis[3] = {F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)};
    Matrix t;
    // The angle changes sign here, so a script's 30 reaches the builder as -30. Rotation hands its
    // angle on with the sign unchanged, so the two helpers are not interchangeable.
    Matrix_BuildRotationAxis(t, axis, -F(argc, args, 3));
    SetWorld(t, add);
}

// Reads arguments 0 to 8 as eye, target and up vector and sets the view matrix only. The caller
// must invalidate the view bounds afterwards and deal with the projection itself.
void LookAt(int argc, ScriptValue* args) {
    const float from[3] = {F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)};
    const float to[3] = {F(argc, args, 3), F(argc, args, 4), F(argc, args, 5)};
    const float up[3] = {F(argc, args, 6), F(argc, args, 7), F(argc, args, 8)};
    Matrix view;
    Matrix_BuildLookAt(view, from, to, up);
    GR_3D_SetMatrix(kMatrix_View, view);
}

// The 2D-style cameras: looking along +z at the centre of (x, y, w, h), the
// up vector turned by the angle; eye distance and projection by the caller.
void CentredCamera(int argc, ScriptValue* args, bool orthographic) {
    const float x = F(argc, args, 0), y = F(argc, args, 1), w = F(argc, args, 2), h = F(argc, args, 3);
    const float angle = F(argc, args, 4) * kDegreesToRadians;
    // For the rectangle (0, 0, 640, 480) the camera looks at (320, 240).
    const float cx = x + w / 2, cy = y + h / 2;
    // The orthographic eye stands half the far distance in front of z = 0, so depths from -15999
    // to 16000 are covered. The perspective eye stands w away: a view 1 wide and h / w high at
    // distance 1 has grown to w by h there, so the given rectangle fills the view at z = 0.
    const float eye[3] = {cx, cy, orthographic ? -16000.0f : -w};
    const float target[3] = {cx, cy, 0.0f};
    // Angle 0 gives (0, -1, 0), so smaller y values are at the top; angle 90 gives (-1, 0, 0).
    const float up[3] = {CrMath_SinF(-angle), CrMath_CosF(-angle), 0.0f};
    Matrix view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    GR_3D_SetMatrix(kMatrix_View, view);
    // The record repeats the mode and the depth range that go into the matrix below. The range is
    // written out in both places, so a change to one must be made to the other.
    Projection3DRecord& p = GR_3D_Projection();
    p.orthographic = orthographic;
    p.zNear = 1.0f;
    p.zFar = 32000.0f;
    if (orthographic)
        Matrix_BuildOrtho(projection, w, -h, 1.0f, 32000.0f);  // y grows downwards
    else
        Matrix_BuildPerspective(projection, 1.0f, h / w, 1.0f, 32000.0f);
    GR_3D_SetMatrix(kMatrix_Projection, projection);
    // View and projection have both changed by now, so a culling box worked out earlier no longer
    // fits. The flag set next must agree with the mode in the record.
    Graphics_InvalidateViewBounds();
    Graphics_OrthoProjection = orthographic;
}

// ---- models ----

void AddCommand(int argc, ScriptValue* args, int32_t type, int32_t values) {
    // Argument 0 is the model index, which is why slot k is read from argument k + 1. An index
    // that names no model drops the command without an error.
    Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    if (!model) return;
    // Slots past the given count stay 0, so a command with few values never carries stray data
    // into the model.
    uint32_t slots[10] = {};
    for (int32_t k = 0; k < values && k < 10; ++k) {
        // ModelCommand_SlotIsInteger decides how the 32 bits of a slot are filled. Whoever reads
        // the command must apply the same rule, as the slot itself does not record its kind.
        if (ModelCommand_SlotIsInteger(type, k)) {
            // Closed is a boolean, read as one.
            const bool closedSlot = (type == kModelCmd_Cylinder || type == kModelCmd_Cone) && k == 8;
            slots[k] = closedSlot ? (Arg_GivenBool(argc, args, k + 1) ? 1u : 0u) : C(argc, args, k + 1);
        } else {
            const float f = F(argc, args, k + 1);
            // Copies the bits of the float rather than converting it: 1.0 is stored as 0x3F800000,
            // not as 1.
            std::memcpy(&slots[k], &f, sizeof f);
        }
    }
    model->Add(type, slots);
}

// The context is the open FILE that F_D3dModelSave passes. False tells the model's writer that the
// line could not be written.
bool WriteFileLine(void* context, const char* line) { return std::fputs(line, static_cast<FILE*>(context)) >= 0; }

// The context must be an IBuffer, as F_D3dModelSaveBuffer passes it; the cast does not check this.
bool WriteBufferLine(void* context, const char* line) {
    static_cast<IBuffer*>(context)->WriteString(line);
    return true;
}

}  // namespace

namespace builtins3d {

// Two parameter lists for the built-ins below: ARGS names the result, while NO_RESULT leaves it
// unnamed, so such a routine cannot set it. Both are undefined at the end of the namespace.
#define ARGS ScriptValue &result, CInstance *, CInstance *, int argc, ScriptValue *args
#define NO_RESULT ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args

// ---- settings ----

void F_D3dSetShading(NO_RESULT) { D3D_SetShading(Arg_GivenBool(argc, args, 0)); }
void F_D3dSetCulling(NO_RESULT) { D3D_SetCulling(Arg_GivenBool(argc, args, 0)); }
void F_D3dSetZwriteenable(NO_RESULT) { D3D_SetZWriteEnable(Arg_GivenBool(argc, args, 0)); }
void F_D3dSetFog(NO_RESULT) {
    // The last two values are read as integers, unlike the depth range of the projections, which
    // is read as floats.
    D3D_SetFog(Arg_GivenBool(argc, args, 0), C(argc, args, 1), I(argc, args, 2), I(argc, args, 3));
}

// ---- projections ----

void F_D3dSetProjection(NO_RESULT) {
    // Only the view changes here. The projection matrix, its record and the orthographic flag stay
    // as the previous projection call left them.
    LookAt(argc, args);
    Graphics_InvalidateViewBounds();
}

void F_D3dSetProjectionExt(NO_RESULT) {
    // Uses up arguments 0 to 8; the view angle, the aspect, the near and the far distance follow
    // as 9 to 12.
    LookAt(argc, args);
    Projection3DRecord& p = GR_3D_Projection();
    p.orthographic = false;
    p.zNear = F(argc, args, 11);
    p.zFar = F(argc, args, 12);
    Matrix projection;
    // The record must be filled before this call, because the near and far distances are taken
    // from it. The view angle comes in degrees: 60 is passed on as about 1.047.
    Matrix_BuildPerspectiveFov(projection, F(argc, args, 9) * kDegreesToRadians, F(argc, args, 10), p.zNear, p.zFar);
    GR_3D_SetMatrix(kMatrix_Projection, projection);
    Graphics_InvalidateViewBounds();
    Graphics_OrthoProjection = false;
}

// Both cameras take the same five arguments, x, y, width, height and angle, and differ only in the
// flag.
void F_D3dSetProjectionOrtho(NO_RESULT) { CentredCamera(argc, args, true); }
void F_D3dSetProjectionPerspective(NO_RESULT) { CentredCamera(argc, args, false); }

// ---- world transforms ----

void F_D3dTransformSetIdentity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    Matrix t;
    Matrix_Identity(t);
    // False replaces the world matrix, so this is how a script drops all the transforms it has
    // added.
    SetWorld(t, false);
}
// Each Set and Add pair shares one helper and differs only in the last flag. Set discards earlier
// transforms; Add places its own after them, so the order of a script's Add calls matters.
void F_D3dTransformSetTranslation(NO_RESULT) { Translation(argc, args, false); }
void F_D3dTransformAddTranslation(NO_RESULT) { Translation(argc, args, true); }
void F_D3dTransformSetScaling(NO_RESULT) { Scaling(argc, args, false); }
void F_D3dTransformAddScaling(NO_RESULT) { Scaling(argc, args, true); }
void F_D3dTransformSetRotationX(NO_RESULT) { Rotation(Matrix_BuildRotationX, argc, args, false); }
void F_D3dTransformSetRotationY(NO_RESULT) { Rotation(Matrix_BuildRotationY, argc, args, false); }
void F_D3dTransformSetRotationZ(NO_RESULT) { Rotation(Matrix_BuildRotationZ, argc, args, false); }
void F_D3dTransformAddRotationX(NO_RESULT) { Rotation(Matrix_BuildRotationX, argc, args, true); }
void F_D3dTransformAddRotationY(NO_RESULT) { Rotation(Matrix_BuildRotationY, argc, args, true); }
void F_D3dTransformAddRotationZ(NO_RESULT) { Rotation(Matrix_BuildRotationZ, argc, args, true); }
void F_D3dTransformSetRotationAxis(NO_RESULT) { RotationAxis(argc, args, false); }
void F_D3dTransformAddRotationAxis(NO_RESULT) { RotationAxis(argc, args, true); }

void F_D3dTransformVertex(ARGS) {
    Matrix w;
    GR_3D_GetMatrix(kMatrix_World, w);
    const float x = F(argc, args, 0), y = F(argc, args, 1), z = F(argc, args, 2);
    double out[3];
    // The point is multiplied by the first three rows and the fourth is added as the offset, with
    // no division by a fourth component. With only a translation of (10, 0, 0) in the world
    // matrix, (1, 2, 3) becomes (11, 2, 3).
    for (int32_t c = 0; c < 3; ++c) out[c] = x * w.At(0, c) + y * w.At(1, c) + z * w.At(2, c) + w.At(3, c);
    Graphics_ReturnArray(result, 3, out);
}

// ---- primitives ----

void F_D3dPrimitiveBegin(NO_RESULT) { GR_3D_PrimitiveBegin(I(argc, args, 0), -1); }
// When the script leaves the texture out, Texture gives -1 and the call equals the untextured
// begin above.
void F_D3dPrimitiveBeginTexture(NO_RESULT) { GR_3D_PrimitiveBegin(I(argc, args, 0), Texture(argc, args, 1)); }
void F_D3dPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { GR_3D_PrimitiveEnd(); }

// The vertex routines down to the shapes take their arguments in one fixed order: position,
// normal, texture coordinates, colour, alpha. A group its name does not mention is left out and
// the later ones move up.
void F_D3dVertex(NO_RESULT) { GR_3D_Vertex(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)); }
void F_D3dVertexColour(NO_RESULT) {
    // The colour is the only value read as an integer word; reading it as a float would lose low
    // bits, since a float holds just 24 significant bits.
    GR_3D_VertexColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), C(argc, args, 3), F(argc, args, 4));
}
void F_D3dVertexTexture(NO_RESULT) {
    GR_3D_VertexTexture(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}
void F_D3dVertexTextureColour(NO_RESULT) {
    GR_3D_VertexTextureColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                              F(argc, args, 4), C(argc, args, 5), F(argc, args, 6));
}
void F_D3dVertexNormal(NO_RESULT) {
    GR_3D_VertexNormal(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                       F(argc, args, 5));
}
void F_D3dVertexNormalColour(NO_RESULT) {
    GR_3D_VertexNormalColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                             F(argc, args, 4), F(argc, args, 5), C(argc, args, 6), F(argc, args, 7));
}
void F_D3dVertexNormalTexture(NO_RESULT) {
    GR_3D_VertexNormalTexture(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                              F(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7));
}
// The fullest form: 0 to 2 position, 3 to 5 normal, 6 and 7 texture coordinates, 8 colour, 9
// alpha.
void F_D3dVertexNormalTextureColour(NO_RESULT) {
    GR_3D_VertexNormalTextureColour(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                                    F(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7),
                                    C(argc, args, 8), F(argc, args, 9));
}

// ---- shapes ----

void F_D3dDrawBlock(NO_RESULT) {
    // In each shape routine the texture is argument 6 and goes through Texture, so a pointer value
    // keeps its bits instead of being read as a float.
    GR_3D_DrawBlock(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                    F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}
// Argument 9 is the closed flag, read as a boolean, and 10 is an integer.
void F_D3dDrawCylinder(NO_RESULT) {
    GR_3D_DrawCylinder(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                       F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8),
                       Arg_GivenBool(argc, args, 9), I(argc, args, 10));
}
void F_D3dDrawCone(NO_RESULT) {
    GR_3D_DrawCone(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                   F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8),
                   Arg_GivenBool(argc, args, 9), I(argc, args, 10));
}
void F_D3dDrawEllipsoid(NO_RESULT) {
    // An ellipsoid has no closed flag, so its integer is argument 9, where the cylinder and the
    // cone have 10.
    GR_3D_DrawEllipsoid(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                        F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8),
                        I(argc, args, 9));
}
void F_D3dDrawWall(NO_RESULT) {
    GR_3D_DrawWall(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                   F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}
void F_D3dDrawFloor(NO_RESULT) {
    GR_3D_DrawFloor(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                    F(argc, args, 5), Texture(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}

// ---- models ----

void F_D3dModelCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The returned number is the index that the other model routines expect as argument 0.
    result.SetReal(Model3D_Create());
}
void F_D3dModelDestroy(NO_RESULT) { Model3D_Destroy(I(argc, args, 0)); }
void F_D3dModelClear(NO_RESULT) {
    if (Graphics3DModel* m = Model3D_Get(I(argc, args, 0))) m->Clear();
}

void F_D3dModelLoad(ARGS) {
    Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    const char* name = argc > 1 ? Arg_GetString(args, 1) : nullptr;
    // The model is emptied before the file is looked for, so a failed load leaves it empty rather
    // than with its old shapes.
    if (model) model->Clear();
    size_t length = 0;
    char* bytes = nullptr;
    // A file in the save area hides one of the same name in the game's folder.
    if (name && LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (name && LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    // Covers a missing name, a file found in neither place and a read that gave nothing; each of
    // them returns false.
    if (!bytes) {
        DebugConsole_Output("d3d_model_load - unable to find file %s\n", name ? name : "");
        result.SetBool(false);
        return;
    }
    // The result tells whether the file was read, not whether the model exists: with an unknown
    // index the bytes are skipped and the script still gets true.
    if (model) model->ReadText(reinterpret_cast<const uint8_t*>(bytes), static_cast<int64_t>(length));
    MM_FREE(bytes);
    result.SetBool(true);
}

void F_D3dModelSave(NO_RESULT) {
    const Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    const char* name = argc > 1 ? Arg_GetString(args, 1) : nullptr;
    if (!model || !name) return;
    char path[1024];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    // An empty path means the name led to no place in the save area, and nothing is written.
    if (path[0] == 0) return;
    // Opening a file for writing does not create its folders, so they must be there first. Mode
    // "w" then empties a file that already exists.
    File_CreatePathDirectories(path);
    FILE* file = SaveArea_FOpen(path, "w");
    if (!file) return;
    model->WriteText(true, WriteFileLine, file);
    std::fclose(file);
}

void F_D3dModelLoadBuffer(NO_RESULT) {
    Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    if (!model) return;
    DebugConsole_Output("Calling d3d_model_load_buffer\n");
    IBuffer* buffer = Buffer_Get(I(argc, args, 1));
    // A missing buffer still empties the model, much as a failed d3d_model_load does.
    if (!buffer) {
        model->Clear();
        return;
    }
    // Reads from the first byte up to the used size; the buffer's current position plays no part
    // and is not moved here.
    model->ReadText(buffer->data, buffer->usedSize);
}

void F_D3dModelSaveBuffer(NO_RESULT) {
    const Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    IBuffer* buffer = Buffer_Get(I(argc, args, 1));
    if (!model || !buffer) return;
    model->WriteText(false, WriteBufferLine, buffer);
    // The position goes back to the start, so a script can read the text at once without a seek of
    // its own.
    buffer->Seek(kBufferSeekStart, 0);
}

void F_D3dModelDraw(NO_RESULT) {
    Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    // The texture is given at drawing time and is not part of the model, so one model can be drawn
    // with different textures.
    if (model) model->Draw(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), Texture(argc, args, 4));
}

void F_D3dModelPrimitiveBegin(NO_RESULT) {
    Graphics3DModel* model = Model3D_Get(I(argc, args, 0));
    if (!model) return;
    // The kind is kept as a number, like every other non-colour slot.
    uint32_t slots[10] = {};
    // This is why AddCommand is not used: the kind is first read as an integer and then stored as
    // the bits of a float, so 4 is kept as 4.0. AddCommand would store one form or the other
    // without the integer step.
    const float kind = static_cast<float>(I(argc, args, 1));
    std::memcpy(&slots[0], &kind, sizeof kind);
    model->Add(kModelCmd_PrimitiveBegin, slots);
}
// The last number is how many script arguments follow the model index. An end command has none, so
// its slots are all 0.
void F_D3dModelPrimitiveEnd(NO_RESULT) { AddCommand(argc, args, kModelCmd_PrimitiveEnd, 0); }
void F_D3dModelVertex(NO_RESULT) { AddCommand(argc, args, kModelCmd_Vertex, 3); }
// Three coordinates, the colour and the alpha make 5. The count must match the command's layout: a
// smaller one would leave the last slots at 0.
void F_D3dModelVertexColour(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexColour, 5); }
void F_D3dModelVertexTexture(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexTexture, 5); }
void F_D3dModelVertexTextureColour(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexTextureColour, 7); }
void F_D3dModelVertexNormal(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexNormal, 6); }
void F_D3dModelVertexNormalColour(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexNormalColour, 8); }
void F_D3dModelVertexNormalTexture(NO_RESULT) { AddCommand(argc, args, kModelCmd_VertexNormalTexture, 8); }
void F_D3dModelVertexNormalTextureColour(NO_RESULT) {
    // Fills all ten slots, the most a command can hold.
    AddCommand(argc, args, kModelCmd_VertexNormalTextureColour, 10);
}
// Six coordinates and two more values. The model shapes take no texture argument, so their values
// lie one after the other, without the gap at argument 6 that the d3d_draw_* shapes have.
void F_D3dModelBlock(NO_RESULT) { AddCommand(argc, args, kModelCmd_Block, 8); }
// The closed flag is slot 8, which comes from argument 9; AddCommand reads that slot as a boolean
// for this command and for the cone.
void F_D3dModelCylinder(NO_RESULT) { AddCommand(argc, args, kModelCmd_Cylinder, 10); }
void F_D3dModelCone(NO_RESULT) { AddCommand(argc, args, kModelCmd_Cone, 10); }
void F_D3dModelEllipsoid(NO_RESULT) { AddCommand(argc, args, kModelCmd_Ellipsoid, 9); }
void F_D3dModelWall(NO_RESULT) { AddCommand(argc, args, kModelCmd_Wall, 8); }
void F_D3dModelFloor(NO_RESULT) { AddCommand(argc, args, kModelCmd_Floor, 8); }

#undef ARGS
#undef NO_RESULT

}  // namespace builtins3d
