// The graphics device through the real start-up: a headless game gets the
// null device, its texture pages become texture slots of the right sizes,
// each frame is opened, drawn into the back buffer itself, closed and
// presented with nothing copied onto it, and shut-down releases every device
// object.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Surface.h"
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

// What the device did between the first two presents before the third frame's step.
struct PresentedFrame {
    bool screenIsBackBuffer = false;
    int32_t drawsIntoBack = 0;    // draws whose target is the back buffer
    int32_t drawsOfBack = 0;      // draws that sample it
    int32_t copiesIntoBack = 0;   // texel copies, region copies and resolves into it
    int32_t drawsOfApplication = 0;  // draws into it that sample the application surface
};
PresentedFrame g_presented;

void SeePresentedFrame(RecordingGPUDevice& device) {
    DevTexture2D* back = Graphics_Display().backBuffer;
    const std::vector<GPURecord>& records = device.Records();
    std::vector<size_t> presents;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].kind == GPURecordKind::Present) presents.push_back(i);
    if (presents.size() < 2) return;
    const GPUTexture* app = Texture_GetHandle(Surface_GetTexture(Surface_GetApplicationSurface()));
    PresentedFrame seen;
    seen.screenIsBackBuffer = Texture_ScreenIsBackBuffer();
    for (size_t i = presents[presents.size() - 2] + 1; i < presents.back(); ++i) {
        const GPURecord& r = records[i];
        if ((r.kind == GPURecordKind::CopyTexels || r.kind == GPURecordKind::CopySubresourceRegion ||
             r.kind == GPURecordKind::ResolveSubresource) &&
            r.object == back)
            ++seen.copiesIntoBack;
        if (r.kind != GPURecordKind::Draw) continue;
        bool intoBack = false, ofBack = false, ofApp = false;
        for (int32_t t = 0; t < r.draw.targetCount; ++t)
            intoBack = intoBack || (r.draw.targets[t] && NullGPUDevice::TargetTexture(r.draw.targets[t]) == back);
        for (DevTexture2D* sampled : r.draw.textures) {
            ofBack = ofBack || (sampled && sampled == back);
            ofApp = ofApp || (sampled && app && app->d3d && sampled == app->d3d->texture);
        }
        seen.drawsIntoBack += intoBack ? 1 : 0;
        seen.drawsOfBack += ofBack ? 1 : 0;
        seen.drawsOfApplication += intoBack && ofApp ? 1 : 0;
    }
    g_presented = seen;
}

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
    if (g_frames.size() == 3 && recording) SeePresentedFrame(*recording);
    if (g_frames.size() == 3) rungame::EndGame(0);
}

class GraphicsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_pages.clear();
        g_groupTextures.clear();
        g_frames.clear();
        g_presented = PresentedFrame{};
        liveBefore_ = NullGPUDevice_LiveObjects();
        NullGPUDevice_ResetFactoryRules();
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        rungame::RunnerGameTest::TearDown();
    }
    void AddGame() {
        AddSprite("s_wide", 20, 12);
        AddSprite("s_tall", 8, 40, 2);
        TextureGroupDesc group;
        group.name = "grp_tall";
        group.textures = {"page_s_tall"};
        desc.extraChunks.push_back(TextureGroupsChunk({group}));
        AddObject("o_look", {{kEventStep, 0, Look}});
        RoomDesc& room = AddRoom("r_one");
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

// The application surface is drawn into the back buffer itself; between two
// presents nothing samples the back buffer or copies a window's worth onto it.
TEST_F(GraphicsWiring, TheFrameIsDrawnIntoTheBackBufferAndThePresentCopiesNothing) {
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    AddGame();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_frames.size(), 3u);
    EXPECT_TRUE(g_frames[2].recording);
    EXPECT_TRUE(g_presented.screenIsBackBuffer);
    EXPECT_GE(g_presented.drawsIntoBack, 1);
    EXPECT_EQ(g_presented.drawsOfApplication, 1);
    EXPECT_EQ(g_presented.drawsOfBack, 0);
    EXPECT_EQ(g_presented.copiesIntoBack, 0);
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
        Place(AddRoom("r_see"), "o_see", 0, 0);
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
    Place(AddRoom("r_aa"), "o_aa", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_displayAA, 2 + 4 + 8);
}

}  // namespace wiring_graphics
