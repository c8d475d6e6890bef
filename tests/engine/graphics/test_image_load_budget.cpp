// The budget every picture under way shares: shares held at once where
// there is room, refused without waiting, waited for (holding nothing) by
// the decodes that may wait, oldest first, and given up on the abort flag.
// Nothing here waits on a clock: each step waits for the state it needs.
#include "engine/graphics/ImageLoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace test_image_load_budget {

// A budget of 1000 bytes for a test, the real one back after it.
class ImageLoadBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ImageLoadBudget_HeldBytes(), 0);
        ImageLoadBudget_SetCapacity(1000);
        ImageLoadBudget_ResetPeak();
    }
    void TearDown() override {
        ImageLoadBudget_SetCapacity(0);
        EXPECT_EQ(ImageLoadBudget_HeldBytes(), 0);
        EXPECT_EQ(ImageLoadBudget_Waiting(), 0);
    }
    // Until `n` shares wait (another thread's Hold has got that far). The
    // limit only keeps a broken build from hanging.
    static bool UntilWaiting(int32_t n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ImageLoadBudget_Waiting() != n && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        return ImageLoadBudget_Waiting() == n;
    }
};

TEST_F(ImageLoadBudgetTest, SharesHoldWhatFitsAndTheRestIsRefusedWithoutWaiting) {
    EXPECT_EQ(ImageLoadBudget_Capacity(), 1000);
    ImageLoadShare a, b, c;
    EXPECT_EQ(a.Hold(600, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(b.Hold(400, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 1000);
    EXPECT_EQ(c.Hold(1, false, nullptr), ImageDecodeError::kNoRoom);
    EXPECT_EQ(c.Bytes(), 0);
    // More than the whole budget is refused at once, waiting or not.
    EXPECT_EQ(c.Hold(1001, true, nullptr), ImageDecodeError::kNoRoom);
    // A share holds one amount: a new Hold gives back the old one first.
    EXPECT_EQ(a.Hold(100, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 500);
    EXPECT_EQ(c.Hold(500, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(ImageLoadBudget_PeakBytes(), 1000);
    b.Release();
    EXPECT_EQ(b.Bytes(), 0);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 600);
    // Holding nothing, or 0 bytes, takes nothing.
    EXPECT_EQ(b.Hold(0, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 600);
}

// A waiting share holds nothing meanwhile (what it held went first), so two
// waiting decodes never wait on each other; a later waiter waits behind an
// older one even where its own bytes would fit, and room made by a release
// lets them go in turn.
TEST_F(ImageLoadBudgetTest, WaitingSharesHoldNothingAndGoOldestFirstOnceThereIsRoom) {
    ImageLoadShare main;
    ASSERT_EQ(main.Hold(900, false, nullptr), ImageDecodeError::kNone);
    ImageLoadShare first, second;
    ASSERT_EQ(first.Hold(50, false, nullptr), ImageDecodeError::kNone);
    std::atomic<int> firstDone{0}, secondDone{0};
    std::thread one([&] {
        EXPECT_EQ(first.Hold(600, true, nullptr), ImageDecodeError::kNone);
        ++firstDone;
    });
    ASSERT_TRUE(UntilWaiting(1));
    // The first waiter's 50 bytes went when it began to wait.
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 900);
    std::thread two([&] {
        EXPECT_EQ(second.Hold(50, true, nullptr), ImageDecodeError::kNone);
        ++secondDone;
    });
    // 50 bytes would fit beside the 900, but the older waiter goes first.
    ASSERT_TRUE(UntilWaiting(2));
    EXPECT_EQ(firstDone + secondDone, 0);
    main.Release();
    one.join();
    two.join();
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 650);
    EXPECT_EQ(ImageLoadBudget_PeakBytes(), 950);
    // A share that does not wait takes room that is there.
    ImageLoadShare now;
    EXPECT_EQ(now.Hold(350, false, nullptr), ImageDecodeError::kNone);
    EXPECT_EQ(now.Hold(351, false, nullptr), ImageDecodeError::kNoRoom);
    first.Release();
    second.Release();
    now.Release();
}

// A waiter whose bytes do not fit beside what the older ones took waits on
// until they release theirs.
TEST_F(ImageLoadBudgetTest, AWaiterGoesOnceThereIsRoomForItsWholeShare) {
    ImageLoadShare main;
    ASSERT_EQ(main.Hold(1000, false, nullptr), ImageDecodeError::kNone);
    ImageLoadShare first, second;
    std::atomic<int> firstDone{0}, secondDone{0};
    std::thread one([&] {
        EXPECT_EQ(first.Hold(600, true, nullptr), ImageDecodeError::kNone);
        ++firstDone;
    });
    ASSERT_TRUE(UntilWaiting(1));
    std::thread two([&] {
        EXPECT_EQ(second.Hold(500, true, nullptr), ImageDecodeError::kNone);
        ++secondDone;
    });
    ASSERT_TRUE(UntilWaiting(2));
    main.Release();
    one.join();
    ASSERT_TRUE(UntilWaiting(1));
    EXPECT_EQ(secondDone.load(), 0);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 600);
    first.Release();
    two.join();
    EXPECT_EQ(firstDone + secondDone, 2);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 500);
    second.Release();
}

TEST_F(ImageLoadBudgetTest, AWaitingShareGivesUpOnTheAbortFlag) {
    ImageLoadShare main;
    ASSERT_EQ(main.Hold(1000, false, nullptr), ImageDecodeError::kNone);
    std::atomic<bool> abort{false};
    ImageLoadShare waiting;
    ImageDecodeError result = ImageDecodeError::kNone;
    std::thread worker([&] { result = waiting.Hold(10, true, &abort); });
    ASSERT_TRUE(UntilWaiting(1));
    abort = true;
    worker.join();
    EXPECT_EQ(result, ImageDecodeError::kAborted);
    EXPECT_EQ(waiting.Bytes(), 0);
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 1000);
    // A flag already set gives up at once when there is no room.
    EXPECT_EQ(waiting.Hold(10, true, &abort), ImageDecodeError::kAborted);
}

// The texture a picture's fill makes: each side rounded up to a power of two
// no larger than the device's side, past which it keeps no pixels.
TEST(ImageLoadTextureBytes, SidesRoundUpToPowersOfTwoWithinTheDevicesSide) {
    const int64_t record = ImageLoad_TextureBytes(1, 1, 16384) - (4 + 16);
    EXPECT_GT(record, 0);
    EXPECT_EQ(ImageLoad_TextureBytes(4096, 4096, 16384), int64_t{4096} * 4096 * 4 + 16 + record);
    EXPECT_EQ(ImageLoad_TextureBytes(4097, 3000, 16384), int64_t{8192} * 4096 * 4 + 16 + record);
    EXPECT_EQ(ImageLoad_TextureBytes(3, 5, 16384), int64_t{4} * 8 * 4 + 16 + record);
    EXPECT_EQ(ImageLoad_TextureBytes(5000, 10, 4096), record);
}

}  // namespace test_image_load_budget
