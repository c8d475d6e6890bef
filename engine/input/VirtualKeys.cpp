// The virtual-key table: options.ini loading, the per-frame hit test, the
// overlay drawing and the saved-game section.
#include "engine/input/VirtualKeys.h"

#include <cstdio>
#include <cstring>

#include "engine/code/Constants.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/Utf8.h"
#include "engine/code/ValueConvert.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Transform.h"
#include "engine/input/InputState.h"
#include "engine/io/IniFile.h"
#include "engine/object/InstanceSave.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"

namespace {

// Keeps a fixed table of on-screen buttons, each a rectangle in GUI coordinates tied to a key or a
// mouse button. Slots are filled from an ini file or a saved game; once per frame the press
// records are tested against them and the outcome is written into the ordinary input state, so key
// and button checks need not know the source. A bit mask of the slots hit last time turns plain
// hits into pressed, held and released. The table must be created before slots can be used, and a
// slot counts as free when its flags are 0.
VirtualKey g_slots[kVirtualKeySlots];
// Slots in use by the table, not buttons defined: the full size after creation, or the saved count
// after a load.
int32_t g_count = 0;
bool g_exists = false;
char* g_textureName = nullptr;
// Bit i is set when slot i was hit in the last hit test. Creating, freeing or loading the table
// resets it, so old hits cannot cause a release in a new table.
uint32_t g_previousMask = 0;

void ClearSlots() {
    std::memset(g_slots, 0, sizeof(g_slots));
    // The index is the one field that is not zero in an empty slot; it repeats the slot's
    // position.
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) g_slots[i].index = static_cast<int16_t>(i);
}

void SetTextureName(const char* text) {
    // Frees the old name first and nulls the pointer, so a null text or a failed allocation leaves
    // no dangling name behind.
    MM_FREE(g_textureName);
    g_textureName = nullptr;
    if (!text) return;
    const size_t n = std::strlen(text);
    g_textureName = static_cast<char*>(MM_ALLOC(n + 1, false));
    if (g_textureName) std::memcpy(g_textureName, text, n + 1);
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The low 8 bits of the named built-in constant; 0 when there is none.
int32_t ConstantLow8(const char* name) {
    const ScriptValue* value = Constant_Find(name);
    // Masking keeps the result within 0 to 255, which fits the key arrays.
    return value ? (ScriptValue_ToInt32(*value) & 0xFF) : 0;
}

bool IsWhiteSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Yields a key code, with 0 for "no key". Names starting with VK_ are looked up as constants;
// other text counts by its first character alone, so "A" and "Apple" both give 65. The MB_ test
// must come before that, or a mouse button name would be taken for the letter M, code 77.
int32_t KeyFromText(const char* text) {
    if (!text) return 0;
    if (StartsWith(text, "VK_")) return ConstantLow8(text);
    if (StartsWith(text, "MB_")) return 0;
    const char* cursor = text;
    const uint32_t first = UTF8_DecodeChar(cursor);
    return IsWhiteSpace(first) ? 0 : static_cast<int32_t>(first & 0xFF);
}

int32_t ButtonFromText(const char* text) { return text && StartsWith(text, "MB_") ? ConstantLow8(text) : 0; }

// The window-to-GUI transform; the identity until the GUI projection was
// first built (its last element is then still 0).
void WindowToGui(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
    const float* m = Frame_State().guiInverse;
    // Also avoids mapping each point to 0,0 through a matrix that is still all zeros.
    if (m[15] == 0.0f) {
        *gx = x;
        *gy = y;
        return;
    }
    // Elements 12 and 13 hold the translation, so a point is a row vector multiplied from the
    // left. There is no division by w.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    *gx = Real_ToInt32(fx * m[0] + fy * m[4] + m[12]);
    *gy = Real_ToInt32(fx * m[1] + fy * m[5] + m[13]);
}

// Over four frames with no hit, hit, hit, no hit, this sets nothing, pressed, held, released.
// Flags are only set and never cleared here, so several slots may share a key and real input on
// that key is kept.
void Edges(uint8_t* pressed, uint8_t* held, uint8_t* released, bool hit, bool edge) {
    if (hit && edge) *pressed = 1;
    if (hit && !edge) *held = 1;
    if (!hit && edge) *released = 1;
}

// One mask bit is needed per firing slot, so the limit must not exceed the 32 bits of the mask.
// Slots beyond it can still be drawn.
int32_t FiringSlots() { return g_count < kVirtualKeyFiringSlots ? g_count : kVirtualKeyFiringSlots; }

}  // namespace

void VirtualKey_CreateTable() {
    // An existing table is left as it is, so callers may use this as a precondition without losing
    // slots.
    if (g_exists) return;
    ClearSlots();
    g_count = kVirtualKeySlots;
    g_previousMask = 0;
    g_exists = true;
}

void VirtualKey_FreeTable() {
    ClearSlots();
    g_count = 0;
    g_previousMask = 0;
    g_exists = false;
    SetTextureName(nullptr);
}

bool VirtualKey_TableExists() { return g_exists; }
int32_t VirtualKey_Count() { return g_exists ? g_count : 0; }

VirtualKey* VirtualKey_Get(int32_t slot) {
    // Null without a table or outside 0 to count - 1; callers must test the result.
    return g_exists && slot >= 0 && slot < g_count ? &g_slots[slot] : nullptr;
}

int32_t VirtualKey_FindFreeSlot() {
    if (!g_exists) return -1;
    for (int32_t i = 0; i < g_count; ++i) {
        // Zero flags alone mark a free slot, which is why deleting only clears the flags. The
        // other fields keep old values until the slot is filled again.
        if (g_slots[i].flags == 0) return i;
    }
    return -1;
}

void VirtualKey_Delete(int32_t slot) {
    if (VirtualKey* k = VirtualKey_Get(slot)) k->flags = 0;
}

void VirtualKey_ClearAll() {
    for (int32_t i = 0; i < VirtualKey_Count(); ++i) g_slots[i].flags = 0;
}

const char* VirtualKey_TextureName() { return g_textureName; }
uint32_t VirtualKey_PreviousMask() { return g_previousMask; }

// ---------------------------------------------------------------------------
// options.ini

void IO_LoadVirtualButtons(IniFile* ini) {
    // Buttons are added to those already in the table, since creation does nothing when it exists.
    // A missing NUM_BUTTONS reads as 0 and adds none.
    if (!ini) return;
    VirtualKey_CreateTable();
    const int32_t buttons = ini->ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    if (IniKey* texture = ini->FindKey("IO_VIRTUAL_BUTTONS", "TEXTURE")) SetTextureName(texture->value);
    for (int32_t n = 0; n < buttons; ++n) {
        const int32_t slot = VirtualKey_FindFreeSlot();
        // Every later button would be skipped too.
        if (slot < 0) break;
        char section[32];
        // Sections count from 0: IO_BUTTON_0, IO_BUTTON_1 and so on. The longest name has 20
        // characters, well within the buffer.
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", n);
        VirtualKey& k = g_slots[slot];
        k.x = ini->ReadInt(section, "X", 0);
        k.y = ini->ReadInt(section, "Y", 0);
        k.w = ini->ReadInt(section, "W", 0);
        k.h = ini->ReadInt(section, "H", 0);
        k.u = ini->ReadInt(section, "U", 0);
        k.v = ini->ReadInt(section, "V", 0);
        // Right and bottom are stored so that the hit test need not add each time, and are
        // exclusive: x 10 with w 20 gives 30 and covers 10 to 29. Whoever changes x, y, w or h
        // must update them too.
        k.right = Int32_Add(k.x, k.w);
        k.bottom = Int32_Add(k.y, k.h);
        const IniKey* key = ini->FindKey(section, "KEY");
        k.key = KeyFromText(key ? key->value : nullptr);
        const IniKey* button = ini->FindKey(section, "BUTTON");
        k.button = ButtonFromText(button ? button->value : nullptr);
        // Set last, once the slot is complete. The visible flag is not set here, so a loaded
        // button reacts without being drawn.
        k.flags = kVirtualKeyInUse;
    }
}

// ---------------------------------------------------------------------------
// Per frame

void IO_HitTestVirtualKeys() {
    if (!g_exists) return;
    const int32_t slots = FiringSlots();
    uint32_t mask = 0;
    PressRecord* records = IO_FramePressRecords();
    for (int32_t r = 0; r < kPressRecords; ++r) {
        PressRecord& record = records[r];
        // Only records with a negative state are tested. Setting the state to 0 afterwards marks
        // the record as handled, so it is skipped next time unless it is made negative again.
        if (record.state >= 0) continue;
        int32_t gx = 0, gy = 0;
        WindowToGui(record.x, record.y, &gx, &gy);
        for (int32_t i = 0; i < slots; ++i) {
            const VirtualKey& k = g_slots[i];
            if (!(k.flags & kVirtualKeyInUse)) continue;
            // All slots are checked without stopping at the first match, so overlapping buttons
            // fire together, while two presses on one button set its bit just once.
            if (k.x <= gx && gx < k.right && k.y <= gy && gy < k.bottom) mask |= 1u << i;
        }
        record.state = 0;
    }
    // The XOR leaves the bits that differ. With 011 before and 110 now it gives 101: slot 0 is
    // released, slot 1 held and slot 2 pressed.
    const uint32_t changed = mask ^ g_previousMask;
    InputState& state = IO_MutableInputState();
    InputMouseDevice& mouse = state.mouse[0];
    for (int32_t i = 0; i < slots; ++i) {
        const VirtualKey& k = g_slots[i];
        if (!(k.flags & kVirtualKeyInUse)) continue;
        const bool hit = (mask >> i) & 1u;
        const bool edge = (changed >> i) & 1u;
        if (k.key != 0) {
            // Keys read from an ini file lie in 0 to 255, but a saved game stores the number
            // unchecked, so it is tested before it indexes the arrays.
            if (k.key < 0 || k.key >= kInputKeyCount) continue;
            Edges(&state.keyPressed[k.key], &state.keyDown[k.key], &state.keyReleased[k.key], hit, edge);
        } else if (k.button >= 1 && k.button <= kInputMouseButtons) {
            // Button numbers start at 1, the arrays at 0. A slot with a key never gets here, so
            // the key wins when both are set.
            const int32_t b = k.button - 1;
            Edges(&mouse.pressed[b], &mouse.held[b], &mouse.released[b], hit, edge);
        }
    }
    g_previousMask = mask;
}

void IO_DrawVirtualKeys() {
    bool any = false;
    for (int32_t i = 0; i < VirtualKey_Count() && !any; ++i) any = (g_slots[i].flags & kVirtualKeyVisible) != 0;
    // Leaves before any graphics state is touched when there is nothing to draw.
    if (!any) return;

    IRunnerGraphics& gr = RunnerHost_Graphics();
    int32_t backWidth = 0, backHeight = 0;
    gr.BackBufferSize(&backWidth, &backHeight);
    const FrameState& frame = Frame_State();
    // A negative GUI size means that none was set, and the back buffer's size stands in for it.
    const float guiWidth = frame.guiWidth < 0.0f ? static_cast<float>(backWidth) : frame.guiWidth;
    const float guiHeight = frame.guiHeight < 0.0f ? static_cast<float>(backHeight) : frame.guiHeight;
    // Nothing to map onto.
    if (backWidth <= 0 || backHeight <= 0 || !(guiWidth > 0.0f) || !(guiHeight > 0.0f)) return;
    const WindowDrawRect rect = Window_GetDrawRect();
    const float left = static_cast<float>(rect.left), top = static_cast<float>(rect.top);
    // Takes the margin off both sides, so the picture is assumed to be centred. With a back buffer
    // 1280 wide and left 160 the span is 960; a GUI x of 320 out of 640 then lands at 0.5 * 960 +
    // 160 = 640.
    const float spanX = static_cast<float>(backWidth) - 2.0f * left;
    const float spanY = static_cast<float>(backHeight) - 2.0f * top;

    // Window space: world and view the identity, a projection from back-buffer pixels (y down).
    static constexpr int32_t kKinds[3] = {kMatrix_World, kMatrix_View, kMatrix_Projection};
    float saved[3][16];
    for (int32_t i = 0; i < 3; ++i) gr.GetMatrix(kKinds[i], saved[i]);
    float identity[16] = {};
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    float projection[16] = {};
    // Maps x from 0..width to -1..1 and y from 0..height to 1..-1; the minus sign makes y run
    // downwards.
    projection[0] = 2.0f / static_cast<float>(backWidth);
    projection[5] = -2.0f / static_cast<float>(backHeight);
    projection[10] = 1.0f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    projection[15] = 1.0f;
    gr.SetMatrix(kMatrix_World, identity);
    gr.SetMatrix(kMatrix_View, identity);
    gr.SetMatrix(kMatrix_Projection, projection);
    gr.InvalidateViewBounds();
    gr.BackupStates();
    gr.SetState(kRSZTestEnable, 0);
    gr.SetState(kRSCullMode, 0);
    gr.SetViewport(0, 0, backWidth, backHeight);

    for (int32_t i = 0; i < VirtualKey_Count(); ++i) {
        const VirtualKey& k = g_slots[i];
        if (!(k.flags & kVirtualKeyVisible)) continue;
        void* memory = gr.AllocVertices(kPrim_TriangleList, -1, sizeof(BatchVertex), 6);
        // Breaks out rather than returning, so the matrices and states changed above are still
        // restored.
        if (!memory) break;
        const float x0 = static_cast<float>(k.x) / guiWidth * spanX + left;
        const float x1 = static_cast<float>(k.right) / guiWidth * spanX + left;
        const float y0 = static_cast<float>(k.y) / guiHeight * spanY + top;
        const float y1 = static_cast<float>(k.bottom) / guiHeight * spanY + top;
        // Top-left, top-right, bottom-right; bottom-right, bottom-left, top-left.
        const float xs[6] = {x0, x1, x1, x1, x0, x0};
        const float ys[6] = {y0, y0, y1, y1, y1, y0};
        BatchVertex* v = static_cast<BatchVertex*>(memory);
        for (int32_t c = 0; c < 6; ++c) v[c] = BatchVertex{0.0f, 0.0f, 0xFFFFFFFFu, xs[c], ys[c], 0.5f};
    }
    // Must run before the matrices are put back, or the batched quads would be drawn with the
    // restored ones.
    gr.FlushBatch();

    for (int32_t i = 0; i < 3; ++i) gr.SetMatrix(kKinds[i], saved[i]);
    gr.InvalidateViewBounds();
    gr.RestoreStates();
    // The earlier viewport was not saved; it is set to the application's size instead.
    int32_t appWidth = 0, appHeight = 0;
    gr.ApplicationSize(&appWidth, &appHeight);
    gr.SetViewport(0, 0, appWidth, appHeight);
}

// ---------------------------------------------------------------------------
// Saved games

void IO_WriteVirtualKeys(InstanceSaveBuffer& b) {
    b.WriteS32(kVirtualKeySaveMarker);
    // 0 without a table, so the section is then just the marker and a zero.
    const int32_t count = VirtualKey_Count();
    b.WriteS32(count);
    for (int32_t i = 0; i < count; ++i) {
        const VirtualKey& k = g_slots[i];
        // Two 16-bit values, flags first: one little-endian 32-bit word.
        b.WriteU32(static_cast<uint32_t>(k.flags) | static_cast<uint32_t>(static_cast<uint16_t>(k.index)) << 16);
        // The order must match the list in IO_ReadVirtualKeys exactly, with right and bottom ahead
        // of w and h. Each slot takes eleven 32-bit words, counting the one with flags and index.
        for (int32_t v : {k.x, k.y, k.right, k.bottom, k.w, k.h, k.u, k.v, k.key, k.button}) b.WriteS32(v);
    }
}

bool IO_ReadVirtualKeys(InstanceSaveBuffer& b) {
    int32_t marker = 0, count = 0;
    if (!b.ReadS32(marker) || marker != kVirtualKeySaveMarker) return false;
    // The table holds 128 slots; a larger count would overflow it.
    if (!b.ReadS32(count) || count < 0 || count > kVirtualKeySlots) return false;
    // Everything is read before anything is kept, so a section cut short changes nothing.
    VirtualKey read[kVirtualKeySlots] = {};
    for (int32_t i = 0; i < count; ++i) {
        VirtualKey& k = read[i];
        uint32_t pair = 0;
        if (!b.ReadU32(pair)) return false;
        // Undoes the packing of the writer: 0x00050003 gives flags 3 and index 5.
        k.flags = static_cast<uint16_t>(pair);
        k.index = static_cast<int16_t>(static_cast<uint16_t>(pair >> 16));
        for (int32_t* v : {&k.x, &k.y, &k.right, &k.bottom, &k.w, &k.h, &k.u, &k.v, &k.key, &k.button}) {
            if (!b.ReadS32(*v)) return false;
        }
    }
    VirtualKey_CreateTable();
    // Needed when a table already existed: slots past the loaded count would otherwise keep their
    // old contents.
    ClearSlots();
    std::memcpy(g_slots, read, sizeof(VirtualKey) * static_cast<size_t>(count));
    // The table shrinks to the saved count, and searches for a free slot look only that far. The
    // texture name is not in the section and stays as it was.
    g_count = count;
    // With no earlier hits on record, a button under a finger right after loading counts as newly
    // pressed.
    g_previousMask = 0;
    return true;
}
