// The DirectInput back-end: device records, the pad pool, start-up, the
// per-frame read, mappings applied to raw values, and the re-scan.
#include "engine/input/GamepadDInput.h"

#include <algorithm>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ScriptValue.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadXInput.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerSettings.h"

namespace {

// Keeps a linked list of controller records, lends each a pad from a fixed pool and turns every
// frame's state block into pad state. DInput_Init fills the list through EnumDevice and SetupAll,
// then XInput_InitSlots leads back to DInput_AssignGamepads, which hands out the pads, so
// DInput_CreatePool has to run first. DInput_Poll passes each block through ReadRaw, which uses
// the object table built by SetupDevice, and on to the pad directly or through
// DInput_ApplyMapping. DInput_Reenumerate updates the same list and free stack when devices come
// and go.
DInputDevice* g_devices = nullptr;
bool g_hasObject = false;
bool g_poolMade = false;
// Owns the pads. The free stack and the records only borrow them, and DInput_Shutdown is the one
// place that deletes them.
CGamepad* g_pool[kDInputPoolSize] = {};
// The free stack: the top is g_free[g_freeCount - 1].
CGamepad* g_free[kDInputPoolSize] = {};
int32_t g_freeCount = 0;

// Scratch of one device's read, kept static so a frame allocates nothing.
// The object table caps every count at kDInputMaxObjects.
float g_rawButtons[kDInputMaxObjects];
float g_rawAxes[kDInputMaxObjects];
int32_t g_rawHats[kDInputMaxObjects];
// Room for the 17 standard buttons plus every raw button, 17 + 256 = 273, so a mapping that uses
// no raw button still fits.
float g_outButtons[17 + kDInputMaxObjects];
float g_outAxes[4 + kDInputMaxObjects];
// Marks set by MappedButton and MappedAxis and cleared at the start of each DInput_ApplyMapping;
// they are valid for one device at a time.
bool g_usedButtons[kDInputMaxObjects];
bool g_usedAxes[kDInputMaxObjects];

// Products always served as standard pads: vendor, product.
constexpr uint16_t kXInputProducts[3][2] = {{0x28DE, 0x11FF}, {0x045E, 0x02A1}, {0x045E, 0x028E}};

// Lays out a DirectInput product GUID: both ids low byte first, six zero bytes, then the six
// letters without their terminator, 4 + 6 + 6 = 16. Vendor 0x045E with product 0x028E starts 5E 04
// 8E 02.
void ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]) {
    out[0] = static_cast<uint8_t>(vendor & 0xFF);
    out[1] = static_cast<uint8_t>(vendor >> 8);
    out[2] = static_cast<uint8_t>(product & 0xFF);
    out[3] = static_cast<uint8_t>(product >> 8);
    std::memset(out + 4, 0, 6);
    std::memcpy(out + 10, "PIDVID", 6);
}

// The names the system hands over are fixed-size buffers: copy up to their end.
char* CopyName(const char (&name)[260]) {
    char buffer[260];
    std::memcpy(buffer, name, sizeof buffer);
    // A name that fills the whole buffer has no terminator; this costs it the last character but
    // keeps the duplicate from reading past the end.
    buffer[sizeof buffer - 1] = '\0';
    return String_Duplicate(buffer);
}

// Does not return the record's pad to the stack. A caller that keeps the pool alive must push the
// pad itself before calling this.
void FreeRecord(DInputDevice* record) {
    if (record->device) Gamepad_System().DInputClose(record->device);
    MM_FREE(record->instanceName);
    MM_FREE(record->productName);
    MM_FREE(record);
}

void FreeList(DInputDevice* list) {
    while (list) {
        // Read before the record is freed, because the link lives inside it.
        DInputDevice* next = list->next;
        FreeRecord(list);
        list = next;
    }
}

// Null when all eight pads are lent out; a device left without one stays in the list and is still
// polled, but its input goes nowhere.
CGamepad* PopPad() { return g_freeCount > 0 ? g_free[--g_freeCount] : nullptr; }

void PushPad(CGamepad* pad) {
    if (g_freeCount < kDInputPoolSize) g_free[g_freeCount++] = pad;
}

// A pad serving a record: its product's GUID (and so its mapping) and the
// mapping's name, else the product name, as its description.
void AttachPad(DInputDevice* record, CGamepad* pad) {
    record->pad = pad;
    pad->SetGUID(record->productGuid);
    // Asked for only after SetGUID, so that it belongs to the new product and not to one this pad
    // served earlier.
    const GamepadMapping* mapping = pad->Mapping();
    pad->SetDescription(mapping && mapping->name ? mapping->name : record->productName);
}

// The object table from the device's objects: buttons, the six axes and the
// sliders, and the POV hats, each at its place in the state block.
bool SetupDevice(DInputDevice* record) {
    DInputObjectInstance found[kDInputMaxObjects];
    int32_t count = Gamepad_System().DInputObjects(record->device, found, kDInputMaxObjects);
    // Makes SetupAll close and free the record. A count of zero is no failure: such a device is
    // kept with an empty table.
    if (count < 0) return false;
    count = std::min(count, kDInputMaxObjects);
    int32_t buttons = 0, axes = 0, sliders = 0, hats = 0, n = 0;
    for (int32_t i = 0; i < count && n < kDInputMaxObjects; ++i) {
        // Filled in place, but n moves on only at the end of the loop body. The `continue` of a
        // skipped object therefore leaves this entry to be overwritten by the next one.
        DInputObject& entry = record->objects[n];
        switch (found[i].kind) {
            case kDInputObjectButton:
                // Buttons take one byte each. The index 0 is a placeholder until
                // DInput_NumberObjects runs.
                entry = {kDInputButtonOffset + buttons, kDInputKindButton, 0};
                ++buttons;
                break;
            case kDInputObjectAxis:
                if (found[i].axisType >= 0 && found[i].axisType <= 5) {
                    // Axis types 0..5 take offsets 0..20, four bytes each, which puts the first
                    // slider at 24 and the second at 28. A third would get 32, outside the range
                    // ReadRaw accepts, so its value stays 0.
                    entry = {4 * found[i].axisType, kDInputKindAxis, 0};
                } else if (found[i].axisType == kDInputAxisSlider) {
                    entry = {kDInputSliderOffset + 4 * sliders, kDInputKindAxis, 0};
                    ++sliders;
                } else {
                    continue;
                }
                ++axes;
                break;
            case kDInputObjectHat:
                // Four hats fit, at 32, 36, 40 and 44, before the buttons start at 48.
                entry = {kDInputPovOffset + 4 * hats, kDInputKindHat, 0};
                ++hats;
                break;
            default:
                continue;
        }
        ++n;
    }
    record->objectCount = n;
    record->buttonCount = buttons;
    record->axisCount = axes;
    record->sliderCount = sliders;
    record->hatCount = hats;
    record->caps = {buttons, axes, hats};
    // Needs objectCount already set, since it sorts and numbers just that many entries.
    DInput_NumberObjects(record);
    return true;
}

// The tail points into the context itself while the list is empty, so a context must be passed by
// address: a copy would append to the original's list.
struct EnumContext {
    DInputDevice* found = nullptr;  // new records in enumeration order
    DInputDevice** tail = &found;
    bool* seen = nullptr;  // on a re-scan: per known record, in list order
};

// Called back for each attached device. It only collects new records in the context and leaves
// g_devices alone, so a failed enumeration can be undone by freeing the collected list.
void EnumDevice(const DInputDeviceInstance& instance, void* context) {
    EnumContext& ctx = *static_cast<EnumContext*>(context);
    if (ctx.seen) {
        int32_t k = 0;
        // k counts in step with the list, so seen[k] stands for the k-th record;
        // DInput_Reenumerate walks the same order when it reads the marks.
        for (DInputDevice* d = g_devices; d; d = d->next, ++k) {
            if (std::memcmp(d->instanceGuid, instance.instanceGuid, 16) == 0) {
                ctx.seen[k] = true;
                return;
            }
        }
    }
    // Tested before the device is opened, so a pad that belongs to the XInput side never gets a
    // record here.
    if (DInput_IsXInputDevice(instance.productGuid)) return;
    void* handle = Gamepad_System().DInputOpen(instance.instanceGuid);
    if (!handle) return;
    // The zeroing matters: a null next ends the list, a null pad means none is lent, and the
    // counts start at 0.
    DInputDevice* record = static_cast<DInputDevice*>(MM_ALLOC(sizeof(DInputDevice), false))->Reset();
    std::memcpy(record->instanceGuid, instance.instanceGuid, 16);
    std::memcpy(record->productGuid, instance.productGuid, 16);
    record->device = handle;
    record->instanceName = CopyName(instance.instanceName);
    record->productName = CopyName(instance.productName);
    *ctx.tail = record;
    ctx.tail = &record->next;
}

// Sets up every record of the list, dropping those that fail; the list order is kept.
DInputDevice* SetupAll(DInputDevice* list) {
    DInputDevice* head = nullptr;
    DInputDevice** tail = &head;
    while (list) {
        // Saved and then cut, because a failing record is freed and a good one must end the new
        // list until another follows it.
        DInputDevice* next = list->next;
        list->next = nullptr;
        if (SetupDevice(list)) {
            *tail = list;
            tail = &list->next;
        } else {
            FreeRecord(list);
        }
        list = next;
    }
    return head;
}

// The raw values of one read: buttons, axes (offsets 0..28) and hats.
void ReadRaw(const DInputDevice* record) {
    // Cleared first, so an object that fails a range check below reads as released, centred or 0
    // instead of keeping the value of the device read before.
    std::fill_n(g_rawButtons, record->buttonCount, 0.0f);
    std::fill_n(g_rawAxes, record->axisCount, 0.0f);
    std::fill_n(g_rawHats, record->hatCount, 0);
    for (int32_t i = 0; i < record->objectCount; ++i) {
        const DInputObject& o = record->objects[i];
        switch (o.kind) {
            case kDInputKindButton:
                // Only 128 buttons have a byte in the block. Button number 128 would lie at offset
                // 176 and fails this test, so it reads 0.
                if (o.index < record->buttonCount && o.offset >= kDInputButtonOffset && o.offset < kDInputButtonOffset + 128)
                    g_rawButtons[o.index] = record->state[o.offset] ? 1.0f : 0.0f;
                break;
            case kDInputKindAxis:
                if (o.index < record->axisCount && o.offset >= 0 && o.offset <= 28)
                    g_rawAxes[o.index] = DInput_AxisValue(record->state, o.offset);
                break;
            case kDInputKindHat:
                if (o.index < record->hatCount && o.offset >= kDInputPovOffset && o.offset < kDInputButtonOffset) {
                    const uint8_t* p = record->state + o.offset;
                    // Put together byte by byte, low byte first, so neither alignment nor the
                    // host's byte order matters.
                    const uint32_t pov = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
                    g_rawHats[o.index] = DInput_HatValue(pov);
                }
                break;
            default:
                break;
        }
    }
}

// Value of one button element, 0..1. A source the device does not have gives 0 and is not marked
// as used.
float MappedButton(const DInputDevice* d, const GamepadMappingValue& v, const float* buttons, const float* axes,
                   const int32_t* hats) {
    switch (v.kind) {
        case 1:
            // An axis read as a button stays among the raw axes too.
            if (v.index < 0 || v.index >= d->axisCount) return 0.0f;
            // Moves -1..1 to 0..1: a trigger resting at -1 gives 0, while an axis resting at its
            // centre gives 0.5.
            return (axes[v.index] + 1.0f) / 2.0f;
        case 2:
            if (v.index < 0 || v.index >= d->buttonCount) return 0.0f;
            // Keeps this button out of the raw ones that DInput_ApplyMapping appends after the
            // standard 17.
            g_usedButtons[v.index] = true;
            return buttons[v.index];
        case 3:
            if (v.index < 0 || v.index >= d->hatCount) return 0.0f;
            // One shared bit is enough, so a diagonal, which has two bits set, presses both of its
            // d-pad buttons.
            return (hats[v.index] & v.hatMask) ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

// Counterpart of MappedButton for the four stick axes. Here only an axis source is marked; a
// button that drives an axis stays among the raw buttons too.
float MappedAxis(const DInputDevice* d, const GamepadMappingValue& v, const float* buttons, const float* axes,
                 const int32_t* hats) {
    switch (v.kind) {
        case 1:
            if (v.index < 0 || v.index >= d->axisCount) return 0.0f;
            g_usedAxes[v.index] = true;
            return axes[v.index];
        case 2:
            if (v.index < 0 || v.index >= d->buttonCount) return 0.0f;
            // Gives 0 or 1 as it is, so an axis driven by a button never goes negative.
            return buttons[v.index];
        case 3:
            if (v.index < 0 || v.index >= d->hatCount) return 0.0f;
            return (hats[v.index] & v.hatMask) ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}

}  // namespace

// For freshly allocated memory only: on a record in use it would lose the device handle, both
// names and the link to the rest of the list.
DInputDevice* DInputDevice::Reset() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    return this;
}

bool DInput_IsXInputDevice(const uint8_t productGuid[16]) {
    // The fixed table goes first, so these products are recognised whatever the system would
    // answer.
    for (const auto& ids : kXInputProducts) {
        uint8_t guid[16];
        ProductGuid(ids[0], ids[1], guid);
        if (std::memcmp(guid, productGuid, 16) == 0) return true;
    }
    return Gamepad_System().DInputIsXInputDevice(productGuid);
}

void DInput_NumberObjects(DInputDevice* device) {
    const int32_t n = std::clamp(device->objectCount, 0, kDInputMaxObjects);
    // Stable, so objects that share an offset keep their order and get the same numbers each time.
    // A slider at 24 found before X at 0 and Y at 4 ends up as axis 2, after X as 0 and Y as 1.
    std::stable_sort(device->objects, device->objects + n,
                     [](const DInputObject& a, const DInputObject& b) { return a.offset < b.offset; });
    int32_t next[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        DInputObject& o = device->objects[i];
        // One counter per kind; the result is the position in that kind's raw array. With at most
        // 256 objects it stays within 0..255 and fits the byte.
        if (o.kind >= 0 && o.kind < 3) o.index = static_cast<uint8_t>(next[o.kind]++);
    }
}

float DInput_AxisValue(const uint8_t state[kDInputStateBytes], int32_t offset) {
    if (offset < 0 || offset > 28) return 0.0f;
    // The low half of the little-endian int32 holds the whole -1000..1000 range.
    const uint16_t low = static_cast<uint16_t>(state[offset] | state[offset + 1] << 8);
    // The cast to int16_t brings the sign back: -500 is stored as 0xFFFFFE0C, its low half 0xFE0C
    // reads as -500 again, and the result is -0.5.
    return static_cast<float>(static_cast<int16_t>(low)) / 1000.0f;
}

int32_t DInput_HatValue(uint32_t pov) {
    static constexpr int32_t kDirections[8] = {kHatUp,   kHatUp | kHatRight,   kHatRight, kHatDown | kHatRight,
                                               kHatDown, kHatDown | kHatLeft, kHatLeft,  kHatUp | kHatLeft};
    if ((pov & 0xFFFF) == 0xFFFF) return 0;
    // Adding half a sector centres each direction on its angle: 9000 gives 11250 / 4500 = 2,
    // right, and 35000 wraps to 1250 and gives 0, up. The sum is 64-bit so that a huge value
    // cannot overflow before the remainder is taken.
    return kDirections[((static_cast<uint64_t>(pov) + 2250) % 36000) / 4500];
}

void DInput_ApplyMapping(DInputDevice* device, const float* buttons, const float* axes, const int32_t* hats) {
    CGamepad* pad = device->pad;
    const GamepadMapping* mapping = pad ? pad->Mapping() : nullptr;
    // Without a pad or a mapping nothing is touched; DInput_Poll takes its unmapped branch in that
    // case.
    if (!mapping) return;
    const int32_t buttonCount = std::clamp(device->buttonCount, 0, kDInputMaxObjects);
    const int32_t axisCount = std::clamp(device->axisCount, 0, kDInputMaxObjects);
    std::fill_n(g_usedButtons, buttonCount, false);
    std::fill_n(g_usedAxes, axisCount, false);
    // Elements 0..15 are buttons and 16..19 the stick axes; the last button, "back", is element 20
    // and goes to position 16.
    for (int32_t e = 0; e < 16; ++e) g_outButtons[e] = MappedButton(device, mapping->values[e], buttons, axes, hats);
    g_outButtons[16] = MappedButton(device, mapping->values[20], buttons, axes, hats);
    for (int32_t e = 0; e < 4; ++e) g_outAxes[e] = MappedAxis(device, mapping->values[16 + e], buttons, axes, hats);
    // Leftovers follow the standard ones, and only now are all used marks set. A device with 12
    // buttons of which the mapping uses 11 gives 17 + 1 = 18.
    int32_t nb = 17, na = 4;
    for (int32_t i = 0; i < buttonCount; ++i)
        if (!g_usedButtons[i]) g_outButtons[nb++] = buttons[i];
    for (int32_t i = 0; i < axisCount; ++i)
        if (!g_usedAxes[i]) g_outAxes[na++] = axes[i];
    // SetState takes no counts, so the pad must have its new size first.
    pad->Resize(nb, na);
    pad->SetState(g_outButtons, g_outAxes);
}

void DInput_CreatePool() {
    // A second run would overwrite the pointers to pads that slots and records still use.
    if (g_poolMade) return;
    for (int32_t i = 0; i < kDInputPoolSize; ++i) g_pool[i] = new CGamepad(kDInputPadButtons, kDInputPadAxes);
    // Pool pad 0 on top, so the k-th record of the list gets the pad of slot 4 + k.
    for (int32_t i = 0; i < kDInputPoolSize; ++i) g_free[i] = g_pool[kDInputPoolSize - 1 - i];
    g_freeCount = kDInputPoolSize;
    g_poolMade = true;
}

void DInput_Init() {
    if (Runner_Settings().noDirectInput) {
        // No DirectInput pads are wanted here, and no device is opened.
        XInput_InitSlots(0);
        return;
    }
    IGamepadSystem& system = Gamepad_System();
    // With the object already made, the list is kept as it is and only the slots are set up again.
    if (!g_hasObject && system.DInputCreate()) {
        g_hasObject = true;
        EnumContext ctx;
        if (system.DInputEnumerate(EnumDevice, &ctx)) {
            // Each at the head: the list runs from the last enumerated to the first.
            DInputDevice* list = SetupAll(ctx.found);
            while (list) {
                DInputDevice* next = list->next;
                list->next = g_devices;
                g_devices = list;
                list = next;
            }
        } else {
            // The devices opened before the failure are closed while the object they came from
            // still exists.
            FreeList(ctx.found);
            system.DInputRelease();
            g_hasObject = false;
        }
    }
    // Comes after the list is built, because the assignment it triggers walks g_devices.
    XInput_InitSlots(kDInputPoolSize);
}

// Devices enumerated as A, B, C are listed C, B, A, so with a full stack C gets pool pad 0.
// Records that already have a pad keep it but still count towards the limit.
void DInput_AssignGamepads(int32_t firstSlot, int32_t count) {
    count = std::clamp(count, 0, kDInputPoolSize);
    int32_t taken = 0;
    for (DInputDevice* d = g_devices; d && taken < count; d = d->next, ++taken) {
        if (d->pad) continue;
        if (CGamepad* pad = PopPad()) AttachPad(d, pad);
    }
    // Slots are tied to pool pads, not to devices: with a first slot of 4, pool pad 3 sits in slot
    // 7 whether or not a device uses it.
    for (int32_t j = 0; j < count; ++j) Gamepad_SetSlot(firstSlot + j, g_pool[j]);
}

void DInput_Poll() {
    IGamepadSystem& system = Gamepad_System();
    for (DInputDevice* d = g_devices; d; d = d->next) {
        const int32_t result = system.DInputPoll(d->device, d->state);
        // Denied access is not a loss: the pad keeps its last state and stays connected.
        if (result == kDInputAccessDenied) continue;
        if (result != kDInputOk) {
            // The record stays listed, so the next frame tries the device again and a good read
            // reconnects the pad. Until then the message is printed each frame.
            std::memset(d->state, 0, sizeof d->state);
            if (d->pad) d->pad->SetConnected(false);
            Console_Output()->Output("Lost device -> %s - %08x\n", d->instanceName ? d->instanceName : "",
                                     static_cast<uint32_t>(result));
            continue;
        }
        if (!d->pad) continue;
        ReadRaw(d);
        // The two branches give the pad different sizes, so each resizes it before setting the
        // state; a mapped pad gets its hats only through the elements that read them.
        if (d->pad->Mapping()) {
            DInput_ApplyMapping(d, g_rawButtons, g_rawAxes, g_rawHats);
        } else {
            d->pad->Resize(d->buttonCount, d->axisCount, d->hatCount);
            d->pad->SetState(g_rawButtons, g_rawAxes, g_rawHats);
        }
        d->pad->SetConnected(true);
    }
}

void DInput_Reenumerate() {
    if (!g_hasObject) return;
    int32_t known = 0;
    for (DInputDevice* d = g_devices; d; d = d->next) ++known;
    // One extra entry keeps the size above zero when no device is known. All entries must start
    // false, since an unmarked one means the device is gone.
    bool* seen = static_cast<bool*>(MM_ALLOC(static_cast<size_t>(known) + 1, true));
    EnumContext ctx;
    ctx.seen = seen;
    if (!Gamepad_System().DInputEnumerate(EnumDevice, &ctx)) {
        // A failed look leaves the devices as they were.
        FreeList(ctx.found);
        MM_FREE(seen);
        return;
    }
    // New devices take pool pads in enumeration order, before the vanished
    // ones give theirs back.
    DInputDevice* added = SetupAll(ctx.found);
    // With all eight pads lent out, a new device gets none in this scan, even if a vanished one
    // frees a pad further down.
    for (DInputDevice* d = added; d; d = d->next)
        if (CGamepad* pad = PopPad()) AttachPad(d, pad);
    // Known devices not found again: pad lost and back on the stack.
    DInputDevice** link = &g_devices;
    // Relies on g_devices being unchanged since the marks were set, which is why the new records
    // are linked in only afterwards. If B of A, B, C is gone, link stays at A's next, now C, and
    // seen[2] still meets C.
    for (int32_t k = 0; k < known; ++k) {
        DInputDevice* record = *link;
        if (seen[k]) {
            link = &record->next;
            continue;
        }
        *link = record->next;
        // Done before FreeRecord, which would drop the last reference to the borrowed pad.
        if (CGamepad* pad = record->pad) {
            pad->SetDescription("");
            pad->SetConnected(false);
            PushPad(pad);
        }
        FreeRecord(record);
    }
    MM_FREE(seen);
    // Each new one at the head of the list.
    while (added) {
        DInputDevice* next = added->next;
        added->next = g_devices;
        g_devices = added;
        added = next;
    }
}

void DInput_Shutdown() {
    // Closes every device before the object is released.
    FreeList(g_devices);
    g_devices = nullptr;
    if (g_hasObject) Gamepad_System().DInputRelease();
    g_hasObject = false;
    if (!g_poolMade) return;
    for (CGamepad*& pad : g_pool) {
        const int32_t slot = Gamepad_SlotOf(pad);
        // The slot is emptied before the delete; otherwise it would keep a dead pointer that
        // Gamepad_Shutdown would destroy again.
        if (slot >= 0) Gamepad_SetSlot(slot, nullptr);
        delete pad;
        pad = nullptr;
    }
    // The stack still holds pointers to deleted pads; a count of 0 keeps PopPad from handing them
    // out.
    g_freeCount = 0;
    g_poolMade = false;
}

DInputDevice* DInput_Devices() { return g_devices; }

CGamepad* DInput_PoolPad(int32_t index) {
    return index >= 0 && index < kDInputPoolSize ? g_pool[index] : nullptr;
}

int32_t DInput_FreePadCount() { return g_freeCount; }

bool DInput_HasObject() { return g_hasObject; }
