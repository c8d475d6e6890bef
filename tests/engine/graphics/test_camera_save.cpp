// The camera save section: a round trip, and sections that are cut short or
// carry ids and counts out of range fail the load without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/io/ByteStream.h"
#include "engine/object/InstanceSave.h"
#include "tests/engine/graphics/CameraTestSupport.h"

namespace test_camera_save {

using camera_test_support::CameraTest;

// Saves the cameras now in the manager and returns a copy of the bytes, because the stream ends
// with this function. End() gives the length of what was written.
std::vector<uint8_t> WriteSection() {
    ByteStream stream;
    ByteStreamSaveBuffer writer(stream);
    CameraManager_WriteToBuffer(writer);
    EXPECT_TRUE(writer.WritesOk());
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + writer.End());
}

// Loads into the shared manager, so the cameras there are replaced, and hands back the load's own
// verdict. The byte count is passed as the limit, which lets the reader notice a section that ends
// early.
bool ReadSection(const std::vector<uint8_t>& bytes) {
    ByteStream stream;
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so the stream is rewound before the reader starts.
    stream.SetPosition(0);
    ByteStreamSaveBuffer reader(stream, static_cast<int64_t>(bytes.size()));
    return CameraManager_ReadFromBuffer(reader);
}

void PutS32(std::vector<uint8_t>& bytes, int32_t v) {
    uint8_t b[4];
    // The bytes go in as they lie in memory, in the machine's own byte order.
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
}

// A presence word and a camera record with that id and all fields 0.
void PutCamera(std::vector<uint8_t>& bytes, int32_t id) {
    PutS32(bytes, 1);
    PutS32(bytes, id);
    // 96 words are six matrices of 16, 9 are the floats (rectangle, speeds, borders, angle) and 6
    // the integers (target, three scripts, is2D, dirty). That makes 111 words or 444 bytes, and
    // 452 with the presence word and the id. This must follow any change of the saved record.
    for (int32_t i = 0; i < 96 + 9 + 6; ++i) PutS32(bytes, 0);
}

TEST_F(CameraTest, ASavedSectionReadsBackEveryCameraAtItsId) {
    Camera* a = NewCamera(10, 20, 300, 200, 30);
    a->speedX = 4, a->speedY = -1, a->borderX = 16, a->borderY = 8;
    a->target = 100007, a->beginScript = 1, a->endScript = -1, a->updateScript = 2;
    // Made between the other two and destroyed before the save, so the section has an empty slot
    // in the middle.
    Camera* gap = CameraManager_CreateCamera();
    Camera* c = NewCamera(0, 0, 64, 64);
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1, 1, 1, 100);
    Camera_SetProjection(c, perspective);
    c->dirty = 1;
    const int32_t gapId = gap->id;
    CameraManager_DestroyCamera(gapId);
    // Copies are needed because the pointers must not be used once CameraManager_Clear() has run.
    const Camera savedA = *a;
    const Camera savedC = *c;
    const std::vector<uint8_t> bytes = WriteSection();

    // The load replaces what is there: a camera that was not saved goes.
    CameraManager_Clear();
    // These fill the low slots with other contents, so the load has to overwrite cameras and also
    // empty the slot of the gap.
    NewCamera(1, 1, 1, 1);
    NewCamera(1, 1, 1, 1);
    NewCamera(1, 1, 1, 1);
    Camera* extra = CameraManager_CreateCamera();  // slot 3: not in the save
    const int32_t extraId = extra->id;
    ASSERT_TRUE(ReadSection(bytes));
    EXPECT_EQ(CameraManager_GetCamera(gapId), nullptr);
    EXPECT_EQ(CameraManager_GetCamera(extraId), nullptr);

    for (const Camera* saved : {&savedA, &savedC}) {
        const Camera* loaded = CameraManager_GetCamera(saved->id);
        ASSERT_NE(loaded, nullptr) << saved->id;
        // Compares six matrices in one go, starting at projection, so it relies on them lying next
        // to each other in Camera. The match is bit for bit.
        EXPECT_EQ(std::memcmp(&loaded->projection, &saved->projection, sizeof(Matrix) * 6), 0);
        EXPECT_EQ(loaded->viewX, saved->viewX);
        EXPECT_EQ(loaded->viewY, saved->viewY);
        EXPECT_EQ(loaded->viewWidth, saved->viewWidth);
        EXPECT_EQ(loaded->viewHeight, saved->viewHeight);
        EXPECT_EQ(loaded->speedX, saved->speedX);
        EXPECT_EQ(loaded->speedY, saved->speedY);
        EXPECT_EQ(loaded->borderX, saved->borderX);
        EXPECT_EQ(loaded->borderY, saved->borderY);
        EXPECT_EQ(loaded->angle, saved->angle);
        EXPECT_EQ(loaded->target, saved->target);
        EXPECT_EQ(loaded->beginScript, saved->beginScript);
        EXPECT_EQ(loaded->endScript, saved->endScript);
        EXPECT_EQ(loaded->updateScript, saved->updateScript);
        EXPECT_EQ(loaded->is2D, saved->is2D);
        EXPECT_EQ(loaded->dirty, saved->dirty);
        EXPECT_EQ(loaded->roomOwned, 0);  // not saved
    }
    EXPECT_FALSE(Camera_IsOrthographic(CameraManager_GetCamera(savedC.id)));
    // Written again, the loaded cameras give the same bytes.
    EXPECT_EQ(WriteSection(), bytes);
}

TEST_F(CameraTest, AnEmptyManagerSavesAndLoadsAsEmpty) {
    const std::vector<uint8_t> bytes = WriteSection();
    // Just the capacity word; no presence words follow it.
    EXPECT_EQ(bytes.size(), 4u);
    NewCamera(0, 0, 1, 1);
    ASSERT_TRUE(ReadSection(bytes));
    EXPECT_EQ(CameraManager_GetCamera(0), nullptr);
}

TEST_F(CameraTest, EveryCutOfASavedSectionFailsTheLoad) {
    NewCamera(10, 20, 300, 200);
    CameraManager_CreateCamera();
    const std::vector<uint8_t> bytes = WriteSection();
    // The cuts fall in the capacity, the presence words, the ids and the fields of both cameras.
    // Each load starts from whatever the failed one before it left in the manager, and the full
    // section must still load at the end.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ReadSection(cut)) << length << " of " << bytes.size() << " bytes";
    }
    EXPECT_TRUE(ReadSection(bytes));
}

TEST_F(CameraTest, IdsAndCountsOutOfRangeFailTheLoad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        Case c{"negative capacity", {}};
        PutS32(c.bytes, -1);
        cases.push_back(c);
    }
    {
        Case c{"capacity beyond the bytes that follow", {}};
        // A million slots need at least 4,000,000 bytes of presence words, while only 452 follow.
        PutS32(c.bytes, 1000000);
        PutCamera(c.bytes, 0);
        cases.push_back(c);
    }
    {
        Case c{"capacity near the int32 limit", {}};
        // Four bytes for each slot would not fit in an int32, so a size check done in 32 bits
        // would overflow.
        PutS32(c.bytes, INT32_MAX);
        cases.push_back(c);
    }
    {
        Case c{"id at the capacity", {}};
        // With capacity 2 the valid ids are 0 and 1, so 2 is the first one outside. The closing 0
        // fills the second slot, which leaves the id as the only fault.
        PutS32(c.bytes, 2);
        PutCamera(c.bytes, 2);
        PutS32(c.bytes, 0);
        cases.push_back(c);
    }
    {
        Case c{"huge id", {}};
        PutS32(c.bytes, 1);
        PutCamera(c.bytes, INT32_MAX);
        cases.push_back(c);
    }
    {
        Case c{"negative id", {}};
        PutS32(c.bytes, 1);
        PutCamera(c.bytes, -3);
        cases.push_back(c);
    }
    {
        Case c{"a presence word that is neither 0 nor 1", {}};
        PutS32(c.bytes, 1);
        PutS32(c.bytes, 7);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ReadSection(c.bytes));
    }
    // The same layout with sound values loads.
    std::vector<uint8_t> good;
    // Three slots follow: one absent, then ids 1 and 2. This shows that the cases above fail for
    // their values and not for the layout built by PutCamera().
    PutS32(good, 3);
    PutS32(good, 0);
    PutCamera(good, 1);
    PutCamera(good, 2);
    ASSERT_TRUE(ReadSection(good));
    EXPECT_EQ(CameraManager_GetCamera(0), nullptr);
    EXPECT_NE(CameraManager_GetCamera(1), nullptr);
    EXPECT_NE(CameraManager_GetCamera(2), nullptr);
}

}  // namespace test_camera_save
