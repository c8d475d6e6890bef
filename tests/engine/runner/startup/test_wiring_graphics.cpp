// The graphics device through the real start-up: a headless game gets the
// null device, its texture pages become texture slots of the right sizes,
// each frame is opened, closed and presented with the screen texture drawn
// onto the back buffer, and shut-down releases every device object.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/graphics/NullGPUDevice.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tools/datafile/WriteTextureGroups.h"

namespace wiring_graphics {

struct PageSeen {
    int32_t slot;
    bool exists;
    int32_t width;
    int32_t height;
};

struct FrameSeen {
    bool device;
    bool recording;
    int32_t presents;  // on the device, before this frame's present
    int32_t draws;
    int32_t sceneDepth;
};

std::vector<PageSeen> g_pages;
std::vector<int32_t> g_groupTextures;  // of the group "grp_tall" as the game sees them
std::vector<FrameSeen> g_frames;
std::vector<BatchVertex> g_blit;  // the last draw before the third frame's step
uint32_t g_blitTopology = 0;
bool g_blitUsedScreen = false;

void Look(CInstance*, CInstance*) {
    if (g_pages.empty()) {
        for (int32_t i = 0; i < Texture_PageCount(); ++i) {
            const int32_t slot = Texture_Page(i)->textureId;
            const TextureSlot* s = Texture_Exists(slot) ? Texture_GetSlot(slot) : nullptr;
            g_pages.push_back({slot, s != nullptr, s ? s->width : 0, s ? s->height : 0});
        }
        if (const TextureGroup* group = TextureGroup_FindByName("grp_tall"))
            g_groupTextures.assign(group->textures, group->textures + group->fileTextureCount);
    }
    NullGPUDevice* device = NullGPUDevice_Last();
    RecordingGPUDevice* recording = RecordingGPUDevice_Last();
    g_frames.push_back({Graphics_Device() != nullptr && Graphics_Device() == device, recording != nullptr,
                        device ? device->PresentCount() : -1, device ? device->DrawCalls() : -1,
                        Graphics_Display().sceneDepth});
    if (g_frames.size() == 3 && recording && recording->DrawCount() > 0) {
        const int32_t last = recording->DrawCount() - 1;
        g_blit = recording->DrawVertices<BatchVertex>(last);
        g_blitTopology = recording->DrawAt(last).draw.topology;
        GPUTexture* screen = Texture_ScreenTexture();
        g_blitUsedScreen = screen && recording->DrawTexture(last, 0) == Texture_GetDeviceTexture(screen);
    }
    if (g_frames.size() == 3) rungame::EndGame(0);
}

class GraphicsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_pages.clear();
        g_groupTextures.clear();
        g_frames.clear();
        g_blit.clear();
        g_blitTopology = 0;
        g_blitUsedScreen = false;
        liveBefore_ = NullGPUDevice_LiveObjects();
        NullGPUDevice_ResetFactoryRules();
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        rungame::RunnerGameTest::TearDown();
    }
    void AddGame() {
        AddSprite("spr_wide", 20, 12);
        AddSprite("spr_tall", 8, 40, 2);
        TextureGroupDesc group;
        group.name = "grp_tall";
        group.textures = {"page_spr_tall"};
        desc.extraChunks.push_back(TextureGroupsChunk({group}));
        AddObject("o_look", {{kEventStep, 0, Look}});
        RoomDesc& room = AddRoom("rm_one");
        Place(room, "o_look", 0, 0);
    }
    int32_t liveBefore_ = 0;
};

TEST_F(GraphicsWiring, AHeadlessGameRunsOnTheNullDeviceWithItsPagesAsSlots) {
    AddGame();
    const int64_t presentsBefore = Display_PresentCount();
    ASSERT_EQ(Run(), 0) << output;

    ASSERT_EQ(g_pages.size(), 2u);
    EXPECT_TRUE(g_pages[0].exists);
    EXPECT_TRUE(g_pages[1].exists);
    EXPECT_NE(g_pages[0].slot, g_pages[1].slot);
    EXPECT_EQ(g_pages[0].width, 20);
    EXPECT_EQ(g_pages[0].height, 12);
    EXPECT_EQ(g_pages[1].width, 16);  // two 8 x 40 frames side by side
    EXPECT_EQ(g_pages[1].height, 40);
    // The group's page number became the slot made for that page.
    EXPECT_EQ(g_groupTextures, std::vector<int32_t>{g_pages[1].slot});

    ASSERT_EQ(g_frames.size(), 3u);
    for (size_t i = 0; i < g_frames.size(); ++i) {
        EXPECT_TRUE(g_frames[i].device) << i;
        EXPECT_FALSE(g_frames[i].recording) << i;
        EXPECT_EQ(g_frames[i].sceneDepth, 1) << i;  // the frame is open while it steps
    }
    // Each frame before the step's presents once.
    EXPECT_EQ(g_frames[1].presents, g_frames[0].presents + 1);
    EXPECT_EQ(g_frames[2].presents, g_frames[1].presents + 1);
    EXPECT_GE(Display_PresentCount() - presentsBefore, 3);

    // Shut-down released the device and all it made, and took its factory back.
    EXPECT_EQ(Graphics_Device(), nullptr);
    EXPECT_EQ(NullGPUDevice_Last(), nullptr);
    EXPECT_EQ(NullGPUDevice_LiveObjects(), liveBefore_);
    EXPECT_EQ(GPUDevice_Factory(), nullptr);
    EXPECT_EQ(Texture_Exists(g_pages[0].slot), false);
}

TEST_F(GraphicsWiring, ThePresentDrawsTheScreenTextureOntoTheBackBufferAsOneStrip) {
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    AddGame();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_frames.size(), 3u);
    EXPECT_TRUE(g_frames[2].recording);
    EXPECT_TRUE(g_blitUsedScreen);
    EXPECT_EQ(g_blitTopology, uint32_t(kTopology_TriangleStrip));
    ASSERT_EQ(g_blit.size(), 4u);
    struct Corner {
        float x, y, u, v;
    };
    const Corner corners[4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_blit[i].x, corners[i].x) << i;
        EXPECT_EQ(g_blit[i].y, corners[i].y) << i;
        EXPECT_EQ(g_blit[i].u, corners[i].u) << i;
        EXPECT_EQ(g_blit[i].v, corners[i].v) << i;
        EXPECT_EQ(g_blit[i].colour, 0xFFFFFFFFu) << i;
    }
    // The factory the test installed stays; the device went with shut-down.
    EXPECT_EQ(GPUDevice_Factory(), &RecordingGPUDevice_Factory);
    EXPECT_EQ(RecordingGPUDevice_Last(), nullptr);
    EXPECT_EQ(NullGPUDevice_LiveObjects(), liveBefore_);
}

uint32_t g_drawColour = 0;
void SeeDrawColour(CInstance*, CInstance*) {
    g_drawColour = Draw_GetColour();
    rungame::EndGame(0);
}

TEST_F(GraphicsWiring, TheOptionsDrawColourIsTheGamesFirstDrawColour) {
    // A game without the setting starts in black, also after one that had it.
    const char* colours[] = {"0xFF0000", nullptr, "0x00FF80"};
    bool first = true;
    for (const char* colour : colours) {
        SCOPED_TRACE(colour ? colour : "none");
        if (!first) StartNewGame();
        first = false;
        if (colour) {
            desc.options = OptionsDesc{};
            desc.options->drawColour = colour;
        }
        AddObject("o_see", {{kEventStep, 0, SeeDrawColour}});
        Place(AddRoom("rm_see"), "o_see", 0, 0);
        g_drawColour = 0x12345678u;
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_drawColour, (colour ? uint32_t(std::stoul(colour, nullptr, 16)) : 0u) | 0xFF000000u);
    }
}

double g_displayAA = -1;
void SeeDisplayAA(CInstance* self, CInstance*) {
    g_displayAA = rungame::ReadBuiltIn(self, "display_aa");
    rungame::EndGame(0);
}

// The null device supports 2, 4 and 8 samples and not 16.
TEST_F(GraphicsWiring, DisplayAaIsTheDevicesSupportedSampleCounts) {
    AddObject("o_aa", {{kEventStep, 0, SeeDisplayAA}});
    Place(AddRoom("rm_aa"), "o_aa", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_displayAA, 2 + 4 + 8);
}

}  // namespace wiring_graphics
