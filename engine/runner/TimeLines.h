// The frame's time-line phase: each instance running a time line advances its
// position by its speed and performs the moments it passed; one moment is
// performed with the time line named in the event context.
#pragma once

#include <cstdint>

class CInstance;

void Runner_TimeLineStep();
void Event_PerformTimeLineMoment(CInstance* self, CInstance* other, int32_t timeLineIndex, int32_t momentIndex);
// Make the instance's record when missing, then set the field.
void Instance_SetTimeLinePosition(CInstance* instance, float x);
void Instance_SetTimeLinePrevious(CInstance* instance, float x);
// -1 when the instance has no path and time-line record (none is made).
double Instance_GetTimelinePosition(const CInstance* instance);
double Instance_GetTimelineSpeed(const CInstance* instance);
