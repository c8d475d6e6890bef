// The DirectInput gamepads over a fake controller system: the pool pads in
// slots 4..11, the last enumerated controller in slot 4, mapped and raw
// reads, lost devices, re-scans and -nodirectinput.
#include "engine/input/GamepadDInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/GamepadXInput.h"
#include "engine/runner/CommandLine.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace gamepad_dinput {

// ---------------------------------------------------------------------------
// A controller system with a list of DirectInput devices the test edits.

struct FakeDevice {
    // The instance GUID names one physical device and is what DInputOpen looks up. The product
    // GUID names the model, so several devices may share it.
    uint8_t instance[16] = {};
    uint8_t product[16] = {};
    std::string instanceName;
    std::string productName;
    std::vector<DInputObjectInstance> objects;
    uint8_t state[kDInputStateBytes] = {};
    // Returned as it stands by DInputPoll. With anything but kDInputOk the caller's state buffer
    // is left untouched.
    int32_t pollResult = kDInputOk;
    // Hides the device from enumeration and nothing else: a detached entry can still be opened,
    // polled and closed through its handle.
    bool attached = true;
    bool xinput = false;      // the system says a standard pad serves it
    bool openFails = false;
    bool objectsFail = false;
};

// Stands in for the platform and counts the calls the tests check. Handles are positions in the
// device list, so a test must unplug a device by clearing its attached flag; erasing the entry
// would make open handles point at another device.
class FakeSystem final : public IGamepadSystem {
public:
    bool DInputCreate() override {
        ++creates;
        return createOk;
    }
    void DInputRelease() override { ++releases; }
    bool DInputEnumerate(EnumCallback found, void* context) override {
        ++enumerations;
        // Devices are reported in list order, which the slot tests depend on. The callbacks run
        // even when enumerateOk is false, so a failed enumeration may already have opened devices
        // that have to be closed again.
        for (const FakeDevice& d : devices) {
            if (!d.attached) continue;
            DInputDeviceInstance instance;
            std::memcpy(instance.instanceGuid, d.instance, 16);
            std::memcpy(instance.productGuid, d.product, 16);
            std::snprintf(instance.instanceName, sizeof instance.instanceName, "%s", d.instanceName.c_str());
            std::snprintf(instance.productName, sizeof instance.productName, "%s", d.productName.c_str());
            found(instance, context);
        }
        return enumerateOk;
    }
    bool DInputIsXInputDevice(const uint8_t productGuid[16]) override {
        // Matches on the product alone, so one flagged entry answers for each device of that
        // model, attached or not.
        for (const FakeDevice& d : devices)
            if (d.xinput && std::memcmp(d.product, productGuid, 16) == 0) return true;
        return false;
    }
    // Only a successful open is counted, so opens and closes can be compared directly to find a
    // leaked handle.
    void* DInputOpen(const uint8_t instanceGuid[16]) override {
        for (size_t i = 0; i < devices.size(); ++i) {
            if (std::memcmp(devices[i].instance, instanceGuid, 16) != 0) continue;
            if (devices[i].openFails) return nullptr;
            ++opens;
            // The handle is the index plus one, because index 0 would otherwise become a null
            // pointer and read as a failed open.
            return reinterpret_cast<void*>(static_cast<intptr_t>(i + 1));
        }
        return nullptr;
    }
    int32_t DInputObjects(void* device, DInputObjectInstance* out, int32_t max) override {
        FakeDevice& d = Of(device);
        if (d.objectsFail) return -1;
        // Cut to the room the caller offers: with 300 objects listed, no more than max entries are
        // written and the count returned is the shortened one.
        const int32_t n = std::min(static_cast<int32_t>(d.objects.size()), max);
        for (int32_t i = 0; i < n; ++i) out[i] = d.objects[static_cast<size_t>(i)];
        return n;
    }
    int32_t DInputPoll(void* device, uint8_t state[kDInputStateBytes]) override {
        FakeDevice& d = Of(device);
        if (d.pollResult == kDInputOk) std::memcpy(state, d.state, kDInputStateBytes);
        return d.pollResult;
    }
    void DInputClose(void* device) override {
        ++closes;
        closed.push_back(Of(device).instanceName);
    }

    // Undoes the plus one of DInputOpen. There is no range check, so the handle must come from
    // DInputOpen and the list must not have shrunk since.
    FakeDevice& Of(void* handle) { return devices[static_cast<size_t>(reinterpret_cast<intptr_t>(handle) - 1)]; }

    std::vector<FakeDevice> devices;
    bool createOk = true;
    bool enumerateOk = true;
    int32_t creates = 0, releases = 0, enumerations = 0, opens = 0, closes = 0;
    std::vector<std::string> closed;
};

// Vendor and product ids go in low byte first, followed by six zeros and the letters PIDVID.
// Vendor 0x1000 with product 0x2000 starts 00 10 00 20, which is how the mapping strings in these
// tests have to spell it.
void ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]) {
    const uint8_t bytes[16] = {static_cast<uint8_t>(vendor), static_cast<uint8_t>(vendor >> 8),
                               static_cast<uint8_t>(product), static_cast<uint8_t>(product >> 8),
                               0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    std::memcpy(out, bytes, 16);
}

// A device with `buttons` buttons, the first `axes` of X, Y, Z, Rx, Ry, Rz and `hats` POVs.
FakeDevice MakeDevice(uint8_t serial, uint16_t vendor, uint16_t product, const std::string& name, int32_t buttons = 4,
                      int32_t axes = 2, int32_t hats = 1) {
    FakeDevice d;
    // The serial is all that tells two devices made here apart. Reusing one would make DInputOpen
    // return the first match for both.
    d.instance[0] = serial;
    d.instance[15] = 0xA5;
    ProductGuid(vendor, product, d.product);
    d.instanceName = name + " #" + std::to_string(serial);
    d.productName = name;
    // The axis number is the object's second field: 0 is X and 5 is Rz. Buttons and hats carry -1
    // there, as they have no axis.
    for (int32_t i = 0; i < axes; ++i) d.objects.push_back({kDInputObjectAxis, i});
    for (int32_t i = 0; i < buttons; ++i) d.objects.push_back({kDInputObjectButton, -1});
    for (int32_t i = 0; i < hats; ++i) d.objects.push_back({kDInputObjectHat, -1});
    // Sets the low word of all four POV values to 0xFFFF, which means centred. A POV left at zero
    // would read as 0 degrees, that is, a hat held up.
    for (int32_t i = 0; i < 4; ++i) d.state[kDInputPovOffset + 4 * i] = d.state[kDInputPovOffset + 4 * i + 1] = 0xFF;
    return d;
}

void PutInt32(uint8_t* state, int32_t offset, int32_t value) {
    // Converted to unsigned first so that the shifts work on plain bits. -1000 is 0xFFFFFC18 and
    // is stored as 18 FC FF FF.
    const auto v = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i) state[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------
// The pad events the game would see: "event_type" and "pad_index" of each.

std::vector<std::string> g_events;

std::string Entry(const CDS_HashMap* map, const char* key) {
    ScriptValue k;
    k.InitUnset();
    k.SetString(key);
    const DsMapEntry* entry = map->Find(k);
    // The key is needed for the lookup only. The entry belongs to the map, so it can still be read
    // after the key is freed.
    k.Free();
    if (!entry) return "<none>";
    if (const char* text = entry->value.GetStringText()) return text;
    return std::to_string(static_cast<int>(entry->value.real));
}

void OnSystemEvent(CInstance*, CInstance*) {
    // The map is fetched while the event is being delivered, and its fields are copied into a
    // string at once so that nothing refers to it later.
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    g_events.push_back(map ? Entry(map, "event_type") + " " + Entry(map, "pad_index") : "no map");
}
const ScriptTableEntry kRows[] = {{"system", nullptr, OnSystemEvent}};

// Puts the fake system in place around each test and drains the event queue on request. Nothing
// starts by itself: a test edits system_ first and then calls Start.
class DInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        listener_.Begin(kRows, 1, {kAsyncEventSystem});
        Runner_ResetSettings();
        // Keeps the system that was installed before, so TearDown can put it back.
        previous_ = Gamepad_SetSystem(&system_);
    }
    void TearDown() override {
        // Shutdown comes first because it closes devices and releases the interface through the
        // installed system, which must still be the fake. The old system has to be back before
        // system_ is destroyed with the fixture.
        Gamepad_Shutdown();
        Async_FreeRequests();
        Gamepad_SetSystem(previous_);
        Runner_ResetSettings();
        listener_.End();
    }

    // Window creation's two steps.
    void Start() {
        // The pool must exist before the devices are looked for, since each device found takes its
        // pad from it.
        DInput_CreatePool();
        DInput_Init();
    }
    // Delivers what is queued and returns just that. Each call therefore covers the time since the
    // last one, and a test can call it for its effect alone to discard earlier events.
    std::vector<std::string> Events() {
        g_events.clear();
        Async_ProcessRequests();
        return g_events;
    }
    static std::vector<std::string> Descriptions() {
        std::vector<std::string> out;
        // Tells two cases apart: "<empty>" is a slot with no pad in it, while an empty string is a
        // pool pad that no device uses.
        for (int32_t slot = kDInputFirstSlot; slot < Gamepad_Count(); ++slot)
            out.emplace_back(Gamepad_Get(slot) ? Gamepad_Get(slot)->Description() : "<empty>");
        return out;
    }
    static int32_t ListLength() {
        int32_t n = 0;
        for (DInputDevice* d = DInput_Devices(); d; d = d->next) ++n;
        return n;
    }

    FakeSystem system_;
    IGamepadSystem* previous_ = nullptr;
    runnertest::ConsoleCapture console_;
    asynctest::AsyncListener listener_;
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(DInputTest, WithoutControllersSlotsFourToElevenHoldTheIdlePoolPads) {
    struct Case {
        const char* what;
        bool createOk;
        bool enumerateOk;
        int32_t releases;
    };
    const Case cases[] = {
        {"no controller", true, true, 0},
        {"no interface", false, true, 0},
        {"enumeration fails", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so the address handed to Gamepad_SetSystem stays valid while the
        // counters and the device list start over.
        system_ = FakeSystem();
        system_.createOk = c.createOk;
        system_.enumerateOk = c.enumerateOk;
        system_.devices.push_back(MakeDevice(1, 0x1234, 0x0001, "Pad"));
        // Only the first case hides the controller. In the other two it is plugged in, which shows
        // that a failed start leaves the pads idle even when a device is there.
        if (c.createOk && c.enumerateOk) system_.devices[0].attached = false;
        Start();
        ASSERT_EQ(Gamepad_Count(), 12);
        for (int32_t j = 0; j < kDInputPoolSize; ++j) {
            EXPECT_EQ(Gamepad_Get(kDInputFirstSlot + j), DInput_PoolPad(j));
            EXPECT_FALSE(DInput_PoolPad(j)->Connected());
        }
        EXPECT_EQ(Descriptions(), std::vector<std::string>(8, ""));
        EXPECT_EQ(DInput_Devices(), nullptr);
        EXPECT_EQ(DInput_FreePadCount(), 8);
        // Counted before shutdown: a failed enumeration gives the interface back at once, a
        // successful one keeps it, and without an interface there is nothing to release.
        EXPECT_EQ(system_.releases, c.releases);
        EXPECT_EQ(system_.closes, system_.opens);  // a failed enumeration lets go of what it opened
        DInput_Poll();
        EXPECT_EQ(Events(), std::vector<std::string>{});
        // Ends this round so that the next case starts from nothing. TearDown calls it once more
        // after the last case.
        Gamepad_Shutdown();
    }
}

TEST_F(DInputTest, TheLastEnumeratedControllerGetsSlotFour) {
    system_.devices = {MakeDevice(1, 0x1111, 1, "One"), MakeDevice(2, 0x2222, 2, "Two"), MakeDevice(3, 0x3333, 3, "Three")};
    Start();
    // Each device found goes to the head of the list and pads are then handed out from the head,
    // so the order is reversed. Three takes slot 4, Two slot 5, One slot 6, and 8 - 3 = 5 pads
    // stay free.
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Three", "Two", "One", "", "", "", "", ""}));
    EXPECT_EQ(DInput_FreePadCount(), 5);
    ASSERT_EQ(ListLength(), 3);
    EXPECT_EQ(DInput_Devices()->pad, Gamepad_Get(4));
    // Vendor 0x3333 gives 3333, product 3 gives 0300 with the low byte first, and the tail is
    // PIDVID in hex.
    EXPECT_STREQ(Gamepad_Get(4)->GUIDText(), "33330300000000000000504944564944");
    // Connected only once a read succeeds; the list's order gives the events' order.
    EXPECT_FALSE(Gamepad_Get(4)->Connected());
    EXPECT_EQ(Events(), std::vector<std::string>{});
    DInput_Poll();
    EXPECT_TRUE(Gamepad_Get(4)->Connected());
    EXPECT_FALSE(Gamepad_Get(7)->Connected());
    EXPECT_EQ(Events(), (std::vector<std::string>{"gamepad discovered 4", "gamepad discovered 5",
                                                  "gamepad discovered 6"}));
    // A pad that is already connected is not announced again by the next read.
    DInput_Poll();
    EXPECT_EQ(Events(), std::vector<std::string>{});
}

TEST_F(DInputTest, ANinthControllerStaysListedWithoutAPad) {
    for (uint8_t i = 1; i <= 9; ++i) system_.devices.push_back(MakeDevice(i, 0x1000, i, "Pad " + std::to_string(i)));
    Start();
    EXPECT_EQ(ListLength(), 9);
    EXPECT_EQ(DInput_FreePadCount(), 0);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"Pad 9", "Pad 8", "Pad 7", "Pad 6", "Pad 5", "Pad 4", "Pad 3",
                                                        "Pad 2"}));
    // The first device enumerated ends up at the tail, so Pad 1 is the one left over when the
    // eight pads run out.
    DInputDevice* last = DInput_Devices();
    while (last->next) last = last->next;
    EXPECT_EQ(last->pad, nullptr);
    EXPECT_STREQ(last->productName, "Pad 1");
    DInput_Poll();
    // Nine devices are read, but the one without a pad has no slot to report and raises no event.
    EXPECT_EQ(Events().size(), 8u);
}

TEST_F(DInputTest, AMappedProductIsDescribedByTheMappingsName) {
    // Loaded before Start because the descriptions are checked before the first poll.
    ASSERT_GT(Gamepad_ParseMappingText(kGamepadBuiltinMappings, static_cast<int32_t>(std::strlen(kGamepadBuiltinMappings))),
              0);
    // The mapped device is enumerated first and so sits in slot 5, while the plain one takes slot
    // 4. Below, devices[0] therefore belongs to Gamepad_Get(5).
    system_.devices = {MakeDevice(1, 0x054c, 0x05c4, "Wireless Controller", 14, 6, 1),
                       MakeDevice(2, 0x4321, 0x0042, "Plain Stick")};
    Start();
    EXPECT_EQ(Descriptions()[0], "Plain Stick");
    EXPECT_EQ(Descriptions()[1], "Sony DualShock 4");
    ASSERT_NE(Gamepad_Get(5)->Mapping(), nullptr);
    EXPECT_EQ(Gamepad_Get(4)->Mapping(), nullptr);
    system_.devices[0].state[kDInputButtonOffset + 1] = 1;  // the mapping's "a"
    // Offset 12 is axis 3, at four bytes an axis. The full value 1000 reads as 1.0 on the axis and
    // as 1.0 on the button.
    PutInt32(system_.devices[0].state, 12, 1000);            // its "lefttrigger"
    DInput_Poll();
    // The layout's 17 buttons, then the raw buttons it leaves (6, 7 and 8);
    // the triggers are axes 3 and 4 read as buttons, which leaves them among
    // the raw axes after the sticks' 4.
    EXPECT_EQ(Gamepad_Get(5)->ButtonCount(), 20);
    EXPECT_EQ(Gamepad_Get(5)->AxisCount(), 6);
    EXPECT_EQ(Gamepad_Get(5)->ButtonValue(0), 1.0f);
    EXPECT_EQ(Gamepad_Get(5)->ButtonValue(6), 1.0f);
    // An axis read as a button is moved from -1..1 to 0..1, so a resting 0 becomes (0 + 1) / 2 =
    // 0.5.
    EXPECT_EQ(Gamepad_Get(5)->ButtonValue(7), 0.5f);  // a resting axis read as a button
    EXPECT_EQ(Gamepad_Get(5)->AxisValue(4), 1.0f);     // raw axis 3, the pulled trigger
    EXPECT_EQ(Gamepad_Get(5)->AxisValue(5), 0.0f);     // raw axis 4
    EXPECT_EQ(Gamepad_Get(5)->HatCount(), 0);
    EXPECT_EQ(Gamepad_Get(4)->ButtonCount(), 4);
}

// Each entry but the last is refused for a different reason: a fixed product id, the system's
// answer, a failed open or a failed object listing.
TEST_F(DInputTest, StandardPadsAndDevicesThatFailAreLeftOut) {
    system_.devices = {MakeDevice(1, 0x045E, 0x028E, "Fixed standard pad"), MakeDevice(2, 0x045E, 0x02A1, "Fixed two"),
                       MakeDevice(3, 0x28DE, 0x11FF, "Fixed three"), MakeDevice(4, 0x0001, 0x0001, "System says standard"),
                       MakeDevice(5, 0x0002, 0x0002, "Cannot open"), MakeDevice(6, 0x0003, 0x0003, "No objects"),
                       MakeDevice(7, 0x0004, 0x0004, "Kept")};
    system_.devices[3].xinput = true;
    system_.devices[4].openFails = true;
    system_.devices[5].objectsFail = true;
    Start();
    ASSERT_EQ(ListLength(), 1);
    EXPECT_STREQ(DInput_Devices()->productName, "Kept");
    EXPECT_EQ(Descriptions()[0], "Kept");
    // Only the device that opened and then failed to list its objects needs closing. The one that
    // could not be opened gave no handle.
    EXPECT_EQ(system_.closed, std::vector<std::string>{"No objects #6"});
}

TEST_F(DInputTest, ObjectsGetStateOffsetsAndAreNumberedPerKindInOffsetOrder) {
    FakeDevice d = MakeDevice(1, 0x1000, 0x2000, "Odd", 0, 0, 0);
    // Eleven objects are listed out of order. The one of kind Other and the axis numbered -1 have
    // no place in the state block and are dropped, which leaves nine.
    d.objects = {{kDInputObjectHat, -1},    {kDInputObjectButton, -1}, {kDInputObjectAxis, 1},
                 {kDInputObjectAxis, kDInputAxisSlider}, {kDInputObjectButton, -1}, {kDInputObjectAxis, 0},
                 {kDInputObjectOther, -1},  {kDInputObjectAxis, -1},   {kDInputObjectHat, -1},
                 {kDInputObjectAxis, 5},    {kDInputObjectAxis, kDInputAxisSlider}};
    system_.devices = {d};
    Start();
    const DInputDevice* r = DInput_Devices();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->buttonCount, 2);
    // Axes 0, 1 and 5 plus the two sliders. Sliders count as axes as well as in their own total.
    EXPECT_EQ(r->axisCount, 5);
    EXPECT_EQ(r->sliderCount, 2);
    EXPECT_EQ(r->hatCount, 2);
    ASSERT_EQ(r->objectCount, 9);
    // Axes sit at four times their number (0, 4, 20), sliders at 24 and 28, hats from 32 in steps
    // of four, and buttons from 48 one byte apart. Numbering restarts at 0 for each kind, so axis
    // 5 of the device becomes index 2.
    const int32_t offsets[] = {0, 4, 20, 24, 28, 32, 36, 48, 49};
    const int32_t kinds[] = {1, 1, 1, 1, 1, 2, 2, 0, 0};
    const int32_t indexes[] = {0, 1, 2, 3, 4, 0, 1, 0, 1};
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r->objects[i].offset, offsets[i]);
        EXPECT_EQ(r->objects[i].kind, kinds[i]);
        EXPECT_EQ(r->objects[i].index, indexes[i]);
    }
}

TEST_F(DInputTest, AtMostTheObjectTableIsFilled) {
    // More buttons than the object table holds. The surplus is dropped and the device is still
    // accepted.
    FakeDevice d = MakeDevice(1, 0x1000, 0x2000, "Many buttons", 300, 0, 0);
    system_.devices = {d};
    Start();
    ASSERT_NE(DInput_Devices(), nullptr);
    EXPECT_EQ(DInput_Devices()->objectCount, kDInputMaxObjects);
    EXPECT_EQ(DInput_Devices()->buttonCount, kDInputMaxObjects);
    // Buttons past the state's 128 button bytes read 0, never past the block.
    std::memset(system_.devices[0].state + kDInputButtonOffset, 1, 128);
    DInput_Poll();
    CGamepad* pad = Gamepad_Get(4);
    EXPECT_EQ(pad->ButtonCount(), kDInputMaxObjects);
    // Button 127 owns the last of the 128 bytes set above. Button 128 is still counted but has no
    // byte behind it.
    EXPECT_EQ(pad->ButtonValue(127), 1.0f);
    EXPECT_EQ(pad->ButtonValue(128), 0.0f);
}

TEST_F(DInputTest, ResetZeroesEveryFieldAndFreesNothing) {
    // Raw memory with no constructor run, filled with a pattern so that a field Reset misses stays
    // visible. Its pointers are garbage at this point, so a Reset that tried to free them would
    // fail here.
    auto* record = static_cast<DInputDevice*>(MM_ALLOC(sizeof(DInputDevice), false));
    std::memset(static_cast<void*>(record), 0x5A, sizeof(DInputDevice));
    EXPECT_EQ(record->Reset(), record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    size_t nonZero = 0;
    for (size_t i = 0; i < sizeof(DInputDevice); ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    EXPECT_EQ(record->next, nullptr);
    EXPECT_EQ(record->instanceName, nullptr);
    // The record was never put in the device list, so shutdown won't free it.
    MM_FREE(record);
}

// ---------------------------------------------------------------------------
// Values

TEST_F(DInputTest, AxisValuesAreTheLowSixteenBitsOverAThousand) {
    struct Case {
        int32_t offset;
        int32_t raw;
        float expected;
    };
    // The low word is taken as signed: -1000 keeps FC18 there and gives -1.0. With 0x00010000 |
    // 1000 the upper word is ignored and the result is still 1.0.
    const Case cases[] = {{0, 1000, 1.0f},     {4, -1000, -1.0f},           {8, 500, 0.5f},
                          {28, -250, -0.25f},  {12, 0x00010000 | 1000, 1.0f}, {20, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        uint8_t state[kDInputStateBytes] = {};
        PutInt32(state, c.offset, c.raw);
        EXPECT_FLOAT_EQ(DInput_AxisValue(state, c.offset), c.expected);
    }
    uint8_t state[kDInputStateBytes];
    // The block is filled so that a stray read would show: 0x1010 is 4112 and would give 4.112.
    // Offset 32 is just past the last slider, and the other two lie outside the block altogether.
    std::memset(state, 0x10, sizeof state);
    EXPECT_EQ(DInput_AxisValue(state, 32), 0.0f);
    EXPECT_EQ(DInput_AxisValue(state, -4), 0.0f);
    EXPECT_EQ(DInput_AxisValue(state, 1000), 0.0f);
}

TEST_F(DInputTest, PovHundredthsBecomeHatBits) {
    struct Case {
        uint32_t pov;
        int32_t bits;
    };
    // Each of the eight directions covers 4500 hundredths centred on its angle, so up ends at 2249
    // and up-right starts at 2250. From 33750 it wraps round to up, and 40500 is 4500 after a full
    // turn. Bits are 1 up, 2 right, 4 down, 8 left; a low word of 0xFFFF is centred whatever the
    // upper word holds.
    const Case cases[] = {{0xFFFF, 0},  {0xFFFFFFFF, 0}, {0x0001FFFF, 0}, {0, 1},     {2249, 1},  {2250, 3},
                          {4500, 3},    {9000, 2},       {13500, 6},     {18000, 4},  {22500, 12}, {27000, 8},
                          {31500, 9},   {33749, 9},      {33750, 1},     {35999, 1},  {40500, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pov);
        EXPECT_EQ(DInput_HatValue(c.pov), c.bits);
    }
}

TEST_F(DInputTest, AnUnmappedDeviceFillsItsPadWithItsOwnCounts) {
    FakeDevice d = MakeDevice(1, 0x1000, 0x2000, "Raw", 3, 2, 1);
    // A button byte of 0x80 counts as pressed, just like the 1 used in other tests, and both read
    // as 1.0.
    d.state[kDInputButtonOffset + 1] = 0x80;
    PutInt32(d.state, 0, -1000);
    PutInt32(d.state, 4, 600);
    PutInt32(d.state, kDInputPovOffset, 4500);
    system_.devices = {d};
    Start();
    DInput_Poll();
    CGamepad* pad = Gamepad_Get(4);
    ASSERT_TRUE(pad->Connected());
    EXPECT_EQ(pad->ButtonCount(), 3);
    EXPECT_EQ(pad->AxisCount(), 2);
    EXPECT_EQ(pad->HatCount(), 1);
    EXPECT_EQ(pad->ButtonValue(0), 0.0f);
    EXPECT_EQ(pad->ButtonValue(1), 1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(0), -1.0f);
    EXPECT_FLOAT_EQ(pad->AxisValue(1), 0.6f);
    EXPECT_EQ(pad->HatValue(0), kHatUp | kHatRight);
    // Held on the next read: pressed only once.
    EXPECT_TRUE(pad->ButtonPressed(1));
    DInput_Poll();
    EXPECT_TRUE(pad->ButtonDown(1));
    EXPECT_FALSE(pad->ButtonPressed(1));
}

TEST_F(DInputTest, AMappingPutsTheLayoutFirstThenTheUnusedRawValues) {
    // a: button 2, b: hat down, x: axis 1 as a button, leftx: axis 0, lefty:
    // button 1 as an axis, rightx: an axis the device lacks, righty: hat up,
    // back: button 0.
    Gamepad_AddHardwareMapping(Gamepad_ParseMappingString(
        "00100020000000000000504944564944,Mapped,a:b2,b:h0.4,x:a1,leftx:a0,lefty:b1,rightx:a7,righty:h0.1,back:b0,"));
    // The product ids have to match the GUID at the start of the mapping string. Two raw buttons
    // and two raw axes are left over on purpose, to check what follows the layout.
    FakeDevice d = MakeDevice(1, 0x1000, 0x2000, "Raw name", 4, 3, 1);
    d.state[kDInputButtonOffset + 0] = 1;
    d.state[kDInputButtonOffset + 1] = 1;
    d.state[kDInputButtonOffset + 3] = 1;
    PutInt32(d.state, 0, 250);
    PutInt32(d.state, 4, 500);
    PutInt32(d.state, 8, -750);
    PutInt32(d.state, kDInputPovOffset, 18000);  // down
    system_.devices = {d};
    Start();
    CGamepad* pad = Gamepad_Get(4);
    EXPECT_STREQ(pad->Description(), "Mapped");
    DInput_Poll();
    ASSERT_TRUE(pad->Connected());
    // 17 layout buttons, then raw buttons 1 and 3 (a button read as an axis
    // stays unused); 4 layout axes, then raw axes 1 and 2 (an axis read as a
    // button stays unused too).
    ASSERT_EQ(pad->ButtonCount(), 19);
    ASSERT_EQ(pad->AxisCount(), 6);
    EXPECT_EQ(pad->HatCount(), 0);
    // a is button 2, not pressed. b is the hat held down. x is axis 1 at 0.5, so (0.5 + 1) / 2 =
    // 0.75. Button 0 arrives through back at index 16, and raw buttons 1 and 3 follow at 17 and
    // 18.
    const float buttons[19] = {0, 1, 0.75f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 19; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(pad->ButtonValue(i), buttons[i]);
    }
    // leftx is 0.25, lefty is 1.0 from the held button, rightx is 0 because the device has no axis
    // 7, and righty is 0 as the hat isn't up. Raw axis 1 then shows its plain 0.5 although x uses
    // it too.
    const float axes[6] = {0.25f, 1.0f, 0.0f, 0.0f, 0.5f, -0.75f};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(pad->AxisValue(i), axes[i]);
    }
    // The hat turned up: b falls, righty rises.
    PutInt32(system_.devices[0].state, kDInputPovOffset, 0);
    DInput_Poll();
    EXPECT_EQ(pad->ButtonValue(1), 0.0f);
    EXPECT_EQ(pad->AxisValue(3), 1.0f);
    EXPECT_TRUE(pad->ButtonReleased(1));
}

// ---------------------------------------------------------------------------
// Losing and finding devices

TEST_F(DInputTest, ADeviceThatCannotBeReadIsLost) {
    system_.devices = {MakeDevice(1, 0x1000, 0x2000, "Stick", 2, 1, 0)};
    system_.devices[0].state[kDInputButtonOffset] = 1;
    Start();
    // Drops anything start-up printed, so the checks below see only what polling writes.
    console_.output.text.clear();
    DInput_Poll();
    CGamepad* pad = Gamepad_Get(4);
    ASSERT_TRUE(pad->Connected());
    EXPECT_EQ(Events(), std::vector<std::string>{"gamepad discovered 4"});

    // Access denied: skipped this frame, nothing changes.
    system_.devices[0].pollResult = kDInputAccessDenied;
    // Access denied leaves the last values in place, so the held button still reads 1.0 and the
    // game sees no false release.
    DInput_Poll();
    EXPECT_TRUE(pad->Connected());
    EXPECT_EQ(pad->ButtonValue(0), 1.0f);
    EXPECT_EQ(console_.output.text, "");

    // Any other failure would do for this step. The code is written out because the console line
    // prints it in hex.
    system_.devices[0].pollResult = static_cast<int32_t>(0x8007001Eu);
    DInput_Poll();
    EXPECT_FALSE(pad->Connected());
    EXPECT_EQ(pad->ButtonValue(0), 0.0f);
    EXPECT_EQ(console_.output.text, "Lost device -> Stick #1 - 8007001e\n");
    EXPECT_EQ(Events(), std::vector<std::string>{"gamepad lost 4"});
    // The record stays in the list with its state cleared, so no old button press is left in it.
    const DInputDevice* r = DInput_Devices();
    size_t nonZero = 0;
    for (uint8_t b : r->state) nonZero += b != 0;
    EXPECT_EQ(nonZero, 0u);

    system_.devices[0].pollResult = kDInputOk;
    // A later successful read brings the same device back in the same slot, with no re-scan
    // needed.
    DInput_Poll();
    EXPECT_TRUE(pad->Connected());
    EXPECT_EQ(Events(), std::vector<std::string>{"gamepad discovered 4"});
}

TEST_F(DInputTest, ARescanKeepsKnownDevicesAddsNewOnesAndDropsVanishedOnes) {
    system_.devices = {MakeDevice(1, 0x1000, 1, "A"), MakeDevice(2, 0x1000, 2, "B")};
    system_.devices.push_back(MakeDevice(3, 0x1000, 3, "C"));
    system_.devices.push_back(MakeDevice(4, 0x1000, 4, "D"));
    // C and D are in the list from the start but hidden, so plugging them in later doesn't shift
    // the positions that serve as handles.
    system_.devices[2].attached = false;
    system_.devices[3].attached = false;
    Start();
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"B", "A", "", "", "", "", "", ""}));
    DInput_Poll();
    // Discards the two discovery events, so the next check sees only what the re-scan causes.
    Events();
    DInputDevice* recordB = DInput_Devices();
    const int32_t opens = system_.opens;

    // A goes, C comes: B keeps its record, C takes the top free pad (slot 6)
    // and heads the list; A's pad in slot 5 is lost, emptied and freed.
    system_.devices[0].attached = false;
    system_.devices[2].attached = true;
    DInput_Reenumerate();
    // Only C is opened; a device already known is not opened a second time.
    EXPECT_EQ(system_.opens, opens + 1);
    EXPECT_EQ(system_.closed, std::vector<std::string>{"A #1"});
    ASSERT_EQ(ListLength(), 2);
    EXPECT_STREQ(DInput_Devices()->productName, "C");
    EXPECT_EQ(DInput_Devices()->next, recordB);
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"B", "", "C", "", "", "", "", ""}));
    EXPECT_FALSE(Gamepad_Get(5)->Connected());
    EXPECT_EQ(Events(), std::vector<std::string>{"gamepad lost 5"});
    // Six were free before, C took one and A gave one back. C got slot 6 and not A's slot 5, so
    // new devices are given pads before the vanished ones return theirs.
    EXPECT_EQ(DInput_FreePadCount(), 6);
    DInput_Poll();
    EXPECT_EQ(Events(), std::vector<std::string>{"gamepad discovered 6"});

    // D comes: the pad A gave back is on top, so D lands in slot 5.
    system_.devices[3].attached = true;
    DInput_Reenumerate();
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"B", "D", "C", "", "", "", "", ""}));
    EXPECT_EQ(ListLength(), 3);

    // Nothing changed: nothing happens.
    DInput_Reenumerate();
    EXPECT_EQ(ListLength(), 3);
    // D has its pad by now but hasn't been read, so no discovery event has been raised for it.
    EXPECT_EQ(Events(), std::vector<std::string>{});

    // A failed look keeps what is known.
    system_.enumerateOk = false;
    // B really is gone here, but a failed enumeration can't be told from an empty one by its
    // device list, so nothing is dropped on the strength of it.
    system_.devices[1].attached = false;
    DInput_Reenumerate();
    EXPECT_EQ(ListLength(), 3);
}

TEST_F(DInputTest, ARescanWithAFullPoolKeepsTheNewDeviceWithoutAPad) {
    for (uint8_t i = 1; i <= 9; ++i) system_.devices.push_back(MakeDevice(i, 0x1000, i, "Pad " + std::to_string(i)));
    // Held back so that the other eight use up the whole pool during Start.
    system_.devices[8].attached = false;
    Start();
    EXPECT_EQ(DInput_FreePadCount(), 0);
    system_.devices[8].attached = true;
    DInput_Reenumerate();
    ASSERT_EQ(ListLength(), 9);
    // The newcomer still goes to the head of the list, ahead of devices that do have pads.
    EXPECT_EQ(DInput_Devices()->pad, nullptr);
    EXPECT_STREQ(DInput_Devices()->productName, "Pad 9");
    DInput_Poll();  // a padless device is read without harm
    // A padless device that vanishes gives nothing back.
    system_.devices[8].attached = false;
    DInput_Reenumerate();
    EXPECT_EQ(ListLength(), 8);
    // Still none free: the eight remaining devices keep their pads, and a device without one must
    // not add to the count.
    EXPECT_EQ(DInput_FreePadCount(), 0);
}

TEST_F(DInputTest, WithoutTheInterfaceARescanDoesNothing) {
    system_.createOk = false;
    Start();
    // Added after Start, so only the re-scan could find it. The count below stays at zero, so
    // neither call went as far as enumerating.
    system_.devices = {MakeDevice(1, 0x1000, 1, "Late")};
    DInput_Reenumerate();
    EXPECT_EQ(system_.enumerations, 0);
    EXPECT_EQ(DInput_Devices(), nullptr);
}

TEST_F(DInputTest, NoDirectInputGivesFourSlotsAndNoDevices) {
    // Has to be set before Start, since the interface must not even be created. TearDown resets
    // the settings for the next test.
    Runner_Settings().noDirectInput = true;
    system_.devices = {MakeDevice(1, 0x1000, 1, "Ignored")};
    Start();
    EXPECT_EQ(Gamepad_Count(), 4);
    EXPECT_EQ(system_.creates, 0);
    EXPECT_EQ(system_.enumerations, 0);
    // With the option set, no pool pad is entered in a slot, which is why the count stops at four.
    for (int32_t j = 0; j < kDInputPoolSize; ++j) EXPECT_EQ(Gamepad_SlotOf(DInput_PoolPad(j)), -1);
}

TEST_F(DInputTest, ShutDownReleasesTheDevicesAndThePool) {
    system_.devices = {MakeDevice(1, 0x1000, 1, "A"), MakeDevice(2, 0x1000, 2, "B")};
    Start();
    // Called by hand so the result can be examined; TearDown repeats it after the second start.
    Gamepad_Shutdown();
    EXPECT_EQ(system_.closes, 2);
    EXPECT_EQ(system_.releases, 1);
    EXPECT_EQ(DInput_Devices(), nullptr);
    EXPECT_EQ(DInput_PoolPad(0), nullptr);
    EXPECT_EQ(DInput_FreePadCount(), 0);
    EXPECT_FALSE(DInput_HasObject());
    EXPECT_EQ(Gamepad_Count(), 0);
    // A new start begins afresh.
    Start();
    EXPECT_EQ(Descriptions(), (std::vector<std::string>{"B", "A", "", "", "", "", "", ""}));
}

TEST_F(DInputTest, TheThreeFixedProductsAreAlwaysStandardPads) {
    uint8_t guid[16];
    // The fake has no devices at this point and answers false for each GUID, so a true result can
    // only come from the fixed ids.
    for (const auto& ids : {std::pair<uint16_t, uint16_t>{0x28DE, 0x11FF}, {0x045E, 0x02A1}, {0x045E, 0x028E}}) {
        ProductGuid(ids.first, ids.second, guid);
        EXPECT_TRUE(DInput_IsXInputDevice(guid));
    }
    // One above a fixed product id, from the same vendor, so the whole id has to match. The same
    // GUID is accepted further down once the system vouches for it.
    ProductGuid(0x045E, 0x028F, guid);
    EXPECT_FALSE(DInput_IsXInputDevice(guid));
    FakeDevice d = MakeDevice(1, 0x045E, 0x028F, "Told");
    d.xinput = true;
    system_.devices = {d};
    EXPECT_TRUE(DInput_IsXInputDevice(guid));
}

}  // namespace gamepad_dinput
