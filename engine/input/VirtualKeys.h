// Virtual keys: on-screen rectangles in GUI coordinates that act as a key or
// a mouse button while a press lies on them. A table of 128 slots (handle =
// slot + 1) filled by options.ini or the scripts, hit-tested once per frame
// against the frame's press records, drawn after each frame and carried by
// saved games. Main thread only.
#pragma once

#include <cstdint>

class IniFile;
class InstanceSaveBuffer;

inline constexpr int32_t kVirtualKeySlots = 128;
// Presses are gathered in a 32-bit mask, so only slots 0..31 ever fire.
inline constexpr int32_t kVirtualKeyFiringSlots = 32;
inline constexpr uint16_t kVirtualKeyInUse = 0x1;
inline constexpr uint16_t kVirtualKeyVisible = 0x2;
// The first value of the saved-game section.
inline constexpr int32_t kVirtualKeySaveMarker = 852;

struct VirtualKey {
    uint16_t flags;
    int16_t index;  // the slot's own index
    int32_t x, y;   // top-left corner, GUI coordinates
    int32_t right, bottom;
    int32_t w, h;
    int32_t u, v;     // texture position from options.ini: kept and saved, not drawn
    int32_t key;      // key code produced (0: none)
    int32_t button;   // mouse button 1..3 produced when key is 0
};

// The table lives from the first of IO_LoadVirtualButtons or IO_Init of a run
// (the game's options.ini is read before the input starts) until
// VirtualKey_FreeTable. Creating it when it exists does nothing.
void VirtualKey_CreateTable();
void VirtualKey_FreeTable();
bool VirtualKey_TableExists();
// The table's count: 128, or what a loaded saved game gave it.
int32_t VirtualKey_Count();
// Slot 0..count-1, or null (no table, slot out of range).
VirtualKey* VirtualKey_Get(int32_t slot);
// The first slot whose flags are 0, or -1.
int32_t VirtualKey_FindFreeSlot();
void VirtualKey_Delete(int32_t slot);
// Every slot's flags to 0 (room changes).
void VirtualKey_ClearAll();
// options.ini's texture name, or null.
const char* VirtualKey_TextureName();
// Bit i: slot i was under a press in the last hit test.
uint32_t VirtualKey_PreviousMask();

// Reads section IO_VIRTUAL_BUTTONS and its IO_BUTTON_n sections of options.ini.
void IO_LoadVirtualButtons(IniFile* ini);
// Turns the frame's active press records into key and mouse-button edges of
// the frame state, and consumes the records.
void IO_HitTestVirtualKeys();
// Fills each visible slot's rectangle in white over the finished frame.
void IO_DrawVirtualKeys();

// The saved-game section: 852, the count, then every slot. Reading refuses
// (false, table unchanged) a wrong marker, a count outside 0..128 or a cut
// short section.
void IO_WriteVirtualKeys(InstanceSaveBuffer& buffer);
bool IO_ReadVirtualKeys(InstanceSaveBuffer& buffer);
