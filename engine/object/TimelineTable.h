// Time lines and the time-line table. A time line is a list of moments in
// strictly ascending time, each running an event's code or a script; the
// table (time-line index to CTimeLine and name) is filled by the data file's
// TMLN reader and extended by timeline_add. Deleting a time line empties its
// slot. In object, beside the object events its moments are.
//
// TMLN entry: +0 name (string reference), +4 u32 moment count n, then n
// moment items {i32 time, u32 file offset of the moment's action list}; an
// action list has the form of an object event's (u32 count, then offsets of
// the action records; the first record's u32 at +32 is the code index).
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"
#include "engine/platform/cARRAY.h"

struct ObjectEvent;

struct TimeLineMoment {
    int32_t time;
    ObjectEvent* event;   // owned; null for a script moment
    int32_t scriptIndex;  // -1 for an event moment
};

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine() { Clear(); }
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Appends a moment at that time running a new event (owned by the time
    // line; the caller fills it); null when memory ran out. The caller keeps
    // the times ascending.
    ObjectEvent* AppendEventMoment(int32_t time);
    // Deletes the event records and empties the moments.
    void Clear();
    // Sets the event context to (index, time line, moment time) for each
    // moment in turn, so that errors name the time line; always true.
    bool Prepare(int32_t index);

    int32_t GetMomentCount() const { return m_moments.Length(); }
    // 0, null or -1 outside 0 to count - 1.
    int32_t GetMomentTime(int32_t i) const;
    ObjectEvent* GetMomentEvent(int32_t i) const;
    int32_t GetMomentScript(int32_t i) const;
    // Index of the moment with exactly that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // 0 for an empty time line; the count when x is above the last time; else
    // the first index whose time is at least x.
    int32_t MomentAtOrAfter(double x) const;
    // -1 for an empty time line or x below the first time; else the last
    // index whose time is at most x.
    int32_t MomentAtOrBefore(double x) const;
    // A new moment in time order running the script; nothing when a moment
    // with that time exists.
    void AddMomentScript(int32_t time, int32_t script);
    // The moment with exactly that time runs the script from now on.
    void SetMomentScript(int32_t time, int32_t script);
    // Removes the moment with exactly that time; later moments move down.
    void RemoveMoment(int32_t time);

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    cARRAY_STRUCTURE<TimeLineMoment> m_moments;
};

// Start of every chunk pass: empties the table.
void TimeLine_InitTables();
// Empties the table and makes room for count time lines (the chunk's list);
// false when memory ran out.
bool TimeLine_Reset(int32_t count);
// Puts the time line into slot index (owned by the table) with a copy of the
// name, replacing whatever the slot held.
void TimeLine_Put(int32_t index, CTimeLine* timeLine, const char* name);
// Prepares every present time line in index order; false on the first failure.
bool TimeLine_Prepare();
// The time line being prepared, for error reports; -1 outside preparation.
int32_t TimeLine_CurrentIndex();
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_IsValid(int32_t index);
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_FindIndex(const char* name);  // lowest index with that exact name
int32_t TimeLine_Count();
int32_t TimeLine_CountUsed();
// Appends an empty time line named "__newtimeline" and its index.
int32_t TimeLine_New();
// Destroys the time line and empties its slot; later time lines keep their
// indices, so instances running them go on with the right one. False for an
// absent index.
bool TimeLine_Delete(int32_t index);
void TimeLine_FreeAll();
void TimeLine_Shutdown();
