// Virtual keys: the hit test turning presses into key and button edges, the
// options.ini loader, the overlay drawing and the saved-game section.
#include "engine/input/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/code/Constants.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/input/InputState.h"
#include "engine/io/ByteStream.h"
#include "engine/io/IniFile.h"
#include "engine/object/InstanceSave.h"
#include "engine/runstate/RunnerHost.h"

namespace virtual_keys {

class VirtualKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualKey_FreeTable();
        Frame_ResetState();
        IO_Init();
        IO_Update();
    }
    void TearDown() override {
        IO_Shutdown();
        Frame_ResetState();
        IO_Init();
    }

    static VirtualKey& Add(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, int32_t button = 0) {
        VirtualKey* k = VirtualKey_Get(slot);
        EXPECT_NE(k, nullptr);
        k->flags = kVirtualKeyInUse;
        k->x = x;
        k->y = y;
        k->w = w;
        k->h = h;
        k->right = x + w;
        k->bottom = y + h;
        k->key = key;
        k->button = button;
        return *k;
    }

    // One frame as the runner runs it (a press follows the pointer's moves,
    // so tests send a move with each press): the pacer's copy of the press records, then the update.
    static void Frame() {
        IO_CopyPendingPressRecords();
        IO_Update();
    }
};

struct Edges {
    bool pressed, held, released;
};
Edges KeyEdges(int32_t key) { return {IO_KeyPressed(key), IO_KeyIsDown(key), IO_KeyReleased(key)}; }
Edges ButtonEdges(int32_t button) {
    return {Mouse_ButtonPressed(button, 0), Mouse_ButtonHeld(button, 0), Mouse_ButtonReleased(button, 0)};
}
void ExpectEdges(Edges got, Edges want, int frame) {
    EXPECT_EQ(got.pressed, want.pressed) << "frame " << frame;
    EXPECT_EQ(got.held, want.held) << "frame " << frame;
    EXPECT_EQ(got.released, want.released) << "frame " << frame;
}

TEST_F(VirtualKeyTest, TableStartsWithEveryIndexSetAndFreeSlotsFound) {
    ASSERT_TRUE(VirtualKey_TableExists());
    EXPECT_EQ(VirtualKey_Count(), kVirtualKeySlots);
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) EXPECT_EQ(VirtualKey_Get(i)->index, i);
    EXPECT_EQ(VirtualKey_Get(kVirtualKeySlots), nullptr);
    EXPECT_EQ(VirtualKey_Get(-1), nullptr);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), 0);
    Add(0, 0, 0, 1, 1, 65);
    Add(1, 0, 0, 1, 1, 66);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), 2);
    VirtualKey_Delete(0);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), 0);
    VirtualKey_Delete(500);  // out of range: nothing
    VirtualKey_ClearAll();
    EXPECT_EQ(VirtualKey_Get(1)->flags, 0);
    // Creating it again keeps what it holds.
    Add(3, 0, 0, 1, 1, 65);
    VirtualKey_CreateTable();
    EXPECT_EQ(VirtualKey_Get(3)->flags, kVirtualKeyInUse);
    VirtualKey_FreeTable();
    EXPECT_EQ(VirtualKey_FindFreeSlot(), -1);
    EXPECT_EQ(VirtualKey_Count(), 0);
}

// A press held on slot 0 over frames: pressed first, then held, then released
// once the button goes up, then nothing.
TEST_F(VirtualKeyTest, SlotZeroReportsPressedThenHeldThenReleased) {
    Add(0, 10, 10, 20, 20, 90);
    Add(1, 100, 10, 20, 20, 0, 3);
    struct Step {
        void (*messages)();
        Edges key;     // slot 0's key 90
        Edges button;  // slot 1's middle button
    };
    const Step steps[] = {
        {[] {
             Input_OnMouseMove(15, 15);
             Input_OnMouseDown(1, 15, 15);
         },
         {true, false, false},
         {false, false, false}},
        // A move reaches the press records one frame later (the pacer copies them before the update).
        {[] { Input_OnMouseMove(105, 12); }, {false, true, false}, {false, false, false}},
        {[] {}, {false, false, true}, {true, false, false}},
        {[] {}, {false, false, false}, {false, true, false}},
        {[] { Input_OnMouseUp(1, 105, 12); }, {false, false, false}, {false, false, true}},
        {[] {}, {false, false, false}, {false, false, false}},
    };
    int frame = 0;
    for (const Step& s : steps) {
        s.messages();
        Frame();
        ExpectEdges(KeyEdges(90), s.key, frame);
        ExpectEdges(ButtonEdges(3), s.button, frame);
        ++frame;
    }
}

TEST_F(VirtualKeyTest, OnlyTheFirstThirtyTwoSlotsFire) {
    for (int32_t i = 0; i < 40; ++i) Add(i, 1000, 1000, 1, 1, 1);  // in use, out of the way
    Add(31, 0, 0, 10, 10, 70);
    Add(40, 20, 0, 10, 10, 71);
    Add(8, 1000, 1000, 1, 1, 72);  // the slot a wrapped shift of 40 would name
    void (*const messages[])() = {[] {
                                      Input_OnMouseMove(25, 5);
                                      Input_OnMouseDown(1, 25, 5);
                                  },
                                  [] {}, [] { Input_OnMouseUp(1, 25, 5); }};
    int frame = 0;
    for (auto m : messages) {
        m();
        Frame();
        ExpectEdges(KeyEdges(71), {false, false, false}, frame);
        ExpectEdges(KeyEdges(72), {false, false, false}, frame);
        ++frame;
    }
    EXPECT_EQ(VirtualKey_PreviousMask(), 0u);
    Input_OnMouseDown(1, 5, 5);
    Frame();
    ExpectEdges(KeyEdges(70), {true, false, false}, frame);
    EXPECT_EQ(VirtualKey_PreviousMask(), 1u << 31);
}

TEST_F(VirtualKeyTest, HitAreaIncludesTheTopLeftAndExcludesTheBottomRight) {
    Add(0, 10, 20, 5, 5, 80);
    struct Case {
        int32_t x, y;
        bool hit;
    };
    const Case cases[] = {{10, 20, true}, {14, 24, true}, {15, 22, false}, {12, 25, false}, {9, 22, false}};
    for (const Case& c : cases) {
        IO_Init();
        IO_Update();
        Input_OnMouseDown(1, c.x, c.y);
        Frame();
        EXPECT_EQ(IO_KeyPressed(80), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(VirtualKeyTest, PressPointGoesThroughTheWindowToGuiTransform) {
    Add(0, 10, 10, 10, 10, 81);
    float* m = Frame_State().guiInverse;
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = 0.5f;  // window 2:1 onto the GUI, shifted by 3 in x
    m[5] = 0.5f;
    m[10] = m[15] = 1.0f;
    m[12] = 3.0f;
    Input_OnMouseDown(1, 8, 24);  // GUI (7, 12): left of the key
    Frame();
    EXPECT_FALSE(IO_KeyPressed(81));
    Input_OnMouseUp(1, 8, 24);
    Frame();
    Input_OnMouseDown(1, 16, 24);  // GUI (11, 12)
    Frame();
    EXPECT_TRUE(IO_KeyPressed(81));
}

TEST_F(VirtualKeyTest, KeysAndButtonsOutOfRangeGiveNoEdgesAndRecordsAreConsumed) {
    Add(0, 0, 0, 10, 10, 300);
    Add(1, 0, 0, 10, 10, 0, 4);
    Input_OnMouseDown(1, 5, 5);
    Frame();
    for (int32_t k = 0; k < kInputKeyCount; ++k) EXPECT_FALSE(IO_KeyPressed(k)) << k;
    EXPECT_EQ(VirtualKey_PreviousMask(), 3u);
    EXPECT_EQ(IO_FramePressRecords()[0].state, 0);
    EXPECT_EQ(IO_PendingPressRecords()[0].state, kPressActive);
}

TEST_F(VirtualKeyTest, WithoutATableNothingIsTestedOrConsumed) {
    VirtualKey_FreeTable();
    Input_OnMouseDown(1, 5, 5);
    Frame();
    EXPECT_EQ(IO_FramePressRecords()[0].state, kPressActive);
}

// ---------------------------------------------------------------------------
// options.ini

class VirtualButtonIniTest : public VirtualKeyTest {
protected:
    void SetUp() override {
        VirtualKeyTest::SetUp();
        Constant_RegisterBuiltins();
    }
    void TearDown() override {
        Constant_FreeAll();
        VirtualKeyTest::TearDown();
    }
};

TEST_F(VirtualButtonIniTest, ButtonsComeFromTheirSections) {
    IniFile ini;
    ini.OpenFromString(
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=8\nTEXTURE=pad.png\n"
        "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_LEFT\n"
        "[IO_BUTTON_1]\nKEY=A\n"
        "[IO_BUTTON_2]\nKEY=vk_left\n"
        "[IO_BUTTON_3]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
        "[IO_BUTTON_4]\nKEY=VK_NO_SUCH_KEY\nBUTTON=mb_left\n"
        "[IO_BUTTON_5]\nKEY=\" A\"\n"
        "[IO_BUTTON_6]\nBUTTON=MB_MIDDLE\n"
        "[IO_BUTTON_7]\nKEY=\xC3\xA9\n");
    VirtualKey_FreeTable();  // the loader runs before the input starts
    IO_LoadVirtualButtons(&ini);
    ASSERT_TRUE(VirtualKey_TableExists());
    ASSERT_NE(VirtualKey_TextureName(), nullptr);
    EXPECT_STREQ(VirtualKey_TextureName(), "pad.png");
    struct Want {
        int32_t key, button;
    };
    const Want want[] = {{37, 0}, {'A', 0}, {'v', 0}, {0, 2}, {0, 0}, {0, 0}, {0, 3}, {0xE9, 0}};
    for (int32_t i = 0; i < 8; ++i) {
        const VirtualKey& k = *VirtualKey_Get(i);
        EXPECT_EQ(k.flags, kVirtualKeyInUse) << i;
        EXPECT_EQ(k.key, want[i].key) << i;
        EXPECT_EQ(k.button, want[i].button) << i;
    }
    const VirtualKey& first = *VirtualKey_Get(0);
    EXPECT_EQ(first.x, 10);
    EXPECT_EQ(first.y, 20);
    EXPECT_EQ(first.right, 40);
    EXPECT_EQ(first.bottom, 60);
    EXPECT_EQ(first.u, 5);
    EXPECT_EQ(first.v, 6);
    EXPECT_EQ(VirtualKey_Get(8)->flags, 0);
    // The input's start keeps what options.ini gave.
    IO_Init();
    EXPECT_EQ(VirtualKey_Get(0)->key, 37);
}

TEST_F(VirtualButtonIniTest, ButtonsBeyondTheFreeSlotsAreSkipped) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2147483647\n[IO_BUTTON_129]\nKEY=Z\n");
    Add(5, 0, 0, 1, 1, 1);
    IO_LoadVirtualButtons(&ini);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), -1);
    // Slot 5 was taken, so button n went to slot n or n + 1; button 129 found none.
    EXPECT_EQ(VirtualKey_Get(5)->key, 1);
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) EXPECT_NE(VirtualKey_Get(i)->key, 'Z') << i;
    // No section and no file: nothing.
    IniFile empty;
    VirtualKey_ClearAll();
    IO_LoadVirtualButtons(&empty);
    IO_LoadVirtualButtons(nullptr);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), 0);
}

// ---------------------------------------------------------------------------
// Drawing

struct Drawn {
    std::vector<std::vector<float>> matrices;  // set, in order
    int32_t allocs = 0, primitive = -1, texture = 0, stride = 0, count = 0, flushes = 0, restores = 0;
    BatchVertex vertices[64];
};
Drawn g_drawn;

class DrawGraphics : public IRunnerGraphics {
public:
    void GetMatrix(int32_t kind, float out[16]) override {
        for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(kind * 100 + i);
    }
    void SetMatrix(int32_t, const float m[16]) override { g_drawn.matrices.emplace_back(m, m + 16); }
    void RestoreStates() override { ++g_drawn.restores; }
    void* AllocVertices(int32_t primitive, int32_t texture, int32_t stride, int32_t count) override {
        g_drawn.primitive = primitive;
        g_drawn.texture = texture;
        g_drawn.stride = stride;
        g_drawn.count = count;
        return &g_drawn.vertices[6 * g_drawn.allocs++];
    }
    void FlushBatch() override { ++g_drawn.flushes; }
    void BackBufferSize(int32_t* w, int32_t* h) override {
        *w = 200;
        *h = 100;
    }
};

TEST_F(VirtualKeyTest, VisibleSlotsAreFilledInWhiteInWindowSpace) {
    DrawGraphics graphics;
    IRunnerGraphics* old = RunnerHost_SetGraphics(&graphics);
    g_drawn = Drawn{};
    Add(0, 10, 5, 20, 10, 65);
    IO_DrawVirtualKeys();
    EXPECT_EQ(g_drawn.allocs, 0) << "no slot visible: nothing drawn";
    EXPECT_TRUE(g_drawn.matrices.empty());

    VirtualKey_Get(0)->flags |= kVirtualKeyVisible;
    Frame_State().guiWidth = 100.0f;  // GUI 100x50 onto a 200x100 back buffer
    Frame_State().guiHeight = 50.0f;
    IO_DrawVirtualKeys();
    RunnerHost_SetGraphics(old);
    ASSERT_EQ(g_drawn.allocs, 1);
    EXPECT_EQ(g_drawn.primitive, kPrim_TriangleList);
    EXPECT_EQ(g_drawn.stride, 24);
    EXPECT_EQ(g_drawn.count, 6);
    EXPECT_LT(g_drawn.texture, 0);
    const float want[6][2] = {{20, 10}, {60, 10}, {60, 30}, {60, 30}, {20, 30}, {20, 10}};
    for (int i = 0; i < 6; ++i) {
        const BatchVertex& v = g_drawn.vertices[i];
        EXPECT_FLOAT_EQ(v.x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, want[i][1]) << i;
        EXPECT_FLOAT_EQ(v.z, 0.5f) << i;
        EXPECT_EQ(v.colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }
    EXPECT_EQ(g_drawn.flushes, 1);
    EXPECT_EQ(g_drawn.restores, 1);
    // The three matrices put back as they were.
    ASSERT_EQ(g_drawn.matrices.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        const float first = g_drawn.matrices[i][0];
        EXPECT_EQ(static_cast<int>(first) % 100, 0);
        EXPECT_FLOAT_EQ(g_drawn.matrices[i][15], first + 15.0f);
    }
}

// ---------------------------------------------------------------------------
// Saved games

struct SavedBytes {
    ByteStream stream{1024};
    ByteStreamSaveBuffer buffer{stream, 0};
};

int32_t S32At(const uint8_t* p, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}

TEST_F(VirtualKeyTest, SavedFormRoundTripsEverySlot) {
    VirtualKey& k = Add(3, 1, 2, 3, 4, 65);
    k.u = 7;
    k.v = 8;
    k.flags |= kVirtualKeyVisible;
    SavedBytes saved;
    IO_WriteVirtualKeys(saved.buffer);
    ASSERT_EQ(saved.buffer.End(), 8 + 128 * 44);
    const uint8_t* bytes = saved.stream.GetBuffer();
    EXPECT_EQ(S32At(bytes, 0), 852);
    EXPECT_EQ(S32At(bytes, 4), 128);
    const size_t slot3 = 8 + 3 * 44;
    EXPECT_EQ(bytes[slot3], 3);  // flags (16 bits), then the index (16 bits)
    EXPECT_EQ(bytes[slot3 + 1], 0);
    EXPECT_EQ(bytes[slot3 + 2], 3);
    const int32_t fields[10] = {1, 2, 4, 6, 3, 4, 7, 8, 65, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(S32At(bytes, slot3 + 4 + 4 * i), fields[i]) << i;

    VirtualKey_ClearAll();
    Add(9, 0, 0, 1, 1, 1);
    ByteStream in;
    in.SetBorrowed(true);
    in.Init(const_cast<uint8_t*>(bytes), saved.buffer.End());
    ByteStreamSaveBuffer reader(in);
    ASSERT_TRUE(IO_ReadVirtualKeys(reader));
    EXPECT_EQ(VirtualKey_Get(9)->flags, 0);
    const VirtualKey& back = *VirtualKey_Get(3);
    EXPECT_EQ(back.flags, kVirtualKeyInUse | kVirtualKeyVisible);
    EXPECT_EQ(back.index, 3);
    EXPECT_EQ(back.bottom, 6);
    EXPECT_EQ(back.v, 8);
    EXPECT_EQ(back.key, 65);
}

// Untrusted saves: each is refused and leaves the table as it was.
TEST_F(VirtualKeyTest, BadSavedSectionsAreRefused) {
    struct Case {
        const char* what;
        int32_t marker, count, slotsWritten;
        size_t cutBytes;
    };
    const Case cases[] = {
        {"wrong marker", 851, 128, 128, 0},
        {"count above 128", 852, 129, 129, 0},
        {"negative count", 852, -1, 0, 0},
        {"cut short", 852, 128, 128, 20},
        {"count only", 852, 2, 0, 0},
    };
    for (const Case& c : cases) {
        VirtualKey_ClearAll();
        Add(2, 1, 1, 1, 1, 42);
        SavedBytes saved;
        saved.buffer.WriteS32(c.marker);
        saved.buffer.WriteS32(c.count);
        for (int32_t i = 0; i < c.slotsWritten; ++i)
            for (int32_t w = 0; w < 11; ++w) saved.buffer.WriteS32(w == 0 ? 1 : 99);
        ByteStream in;
        in.SetBorrowed(true);
        in.Init(const_cast<uint8_t*>(saved.stream.GetBuffer()), saved.buffer.End() - int64_t(c.cutBytes));
        ByteStreamSaveBuffer reader(in);
        EXPECT_FALSE(IO_ReadVirtualKeys(reader)) << c.what;
        EXPECT_EQ(VirtualKey_Count(), 128) << c.what;
        EXPECT_EQ(VirtualKey_Get(2)->key, 42) << c.what;
        EXPECT_EQ(VirtualKey_Get(0)->flags, 0) << c.what;
    }
}

TEST_F(VirtualKeyTest, ASmallerSavedCountBecomesTheTablesCount) {
    SavedBytes saved;
    saved.buffer.WriteS32(852);
    saved.buffer.WriteS32(2);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t w = 0; w < 11; ++w) saved.buffer.WriteS32(w == 0 ? 1 : 10 * i + w);
    ByteStream in;
    in.SetBorrowed(true);
    in.Init(const_cast<uint8_t*>(saved.stream.GetBuffer()), saved.buffer.End());
    ByteStreamSaveBuffer reader(in);
    ASSERT_TRUE(IO_ReadVirtualKeys(reader));
    EXPECT_EQ(VirtualKey_Count(), 2);
    EXPECT_EQ(VirtualKey_Get(1)->key, 19);
    EXPECT_EQ(VirtualKey_Get(2), nullptr);
    EXPECT_EQ(VirtualKey_FindFreeSlot(), -1);
}

}  // namespace virtual_keys
