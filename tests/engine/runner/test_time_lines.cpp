// Instance time-line values: the getters answer -1 until a record exists and
// never make one; the setters make it and store single precision.
#include "engine/runner/TimeLines.h"

#include <gtest/gtest.h>

#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"

namespace time_lines {

TEST(TimeLineValues, GettersAnswerMinusOneWithoutARecordAndSettersMakeIt) {
    MemoryManager::Init();
    CInstance* instance = new CInstance(0.0f, 0.0f, kFirstInstanceId, -1, false);
    EXPECT_EQ(Instance_GetTimelinePosition(instance), -1.0);
    EXPECT_EQ(Instance_GetTimelineSpeed(instance), -1.0);
    EXPECT_EQ(instance->pathTimeline, nullptr);  // reading made nothing
    Instance_SetTimeLinePosition(instance, 0.1f);
    ASSERT_NE(instance->pathTimeline, nullptr);
    EXPECT_EQ(Instance_GetTimelinePosition(instance), static_cast<double>(0.1f));
    EXPECT_NE(Instance_GetTimelinePosition(instance), 0.1);
    EXPECT_EQ(Instance_GetTimelineSpeed(instance), 1.0);  // a fresh record's speed
    Instance_SetTimeLinePrevious(instance, 3.0f);
    EXPECT_EQ(instance->pathTimeline->timelinePositionPrevious, 3.0f);
    delete instance;
}

}  // namespace time_lines
