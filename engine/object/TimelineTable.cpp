// Time lines and the time-line table.
#include "engine/object/TimelineTable.h"

#include "engine/code/ResourceTable.h"
#include "engine/code/RunState.h"
#include "engine/object/ObjectDef.h"

namespace {

// Keeps each time line as a list of moments in time order, and keeps the time lines in a table
// that gives them an index and a name. Exact lookups scan the list and nearest lookups bisect it,
// so both edits and searches rely on the order staying intact. The table functions pass straight
// to g_timeLines, which owns its entries. Preparation walks that table and publishes the index it
// has reached in g_currentIndex.
ResourceTable<CTimeLine> g_timeLines("timeline");
int32_t g_currentIndex = -1;

}  // namespace

// ---------------------------------------------------------------------------
// CTimeLine

void CTimeLine::Clear() {
    // The list holds plain pointers, so the events have to go before the list forgets them. Script
    // moments hold null, which delete ignores.
    for (TimeLineMoment& m : m_moments) delete m.event;
    m_moments.Clear();
}

ObjectEvent* CTimeLine::AppendEventMoment(int32_t time) {
    ObjectEvent* e = new ObjectEvent();
    // Until Add succeeds nothing else refers to the event, so a failed Add has to delete it here.
    if (m_moments.Add(TimeLineMoment{time, e, -1}) < 0) {
        delete e;
        return nullptr;
    }
    return e;
}

bool CTimeLine::Prepare(int32_t index) {
    // The loop overwrites the shared context for each moment; the caller's record is put back
    // before returning.
    const EventContextRecord saved = EventContext;
    for (const TimeLineMoment& m : m_moments) EventContext = {index, kEventContextTimeLine, m.time};
    EventContext = saved;
    return true;
}

int32_t CTimeLine::GetMomentTime(int32_t i) const {
    // 0 can also be a real moment time, so a caller that must tell the two apart checks the index
    // against the count first.
    return (i >= 0 && i < m_moments.Length()) ? m_moments[i].time : 0;
}

ObjectEvent* CTimeLine::GetMomentEvent(int32_t i) const {
    return (i >= 0 && i < m_moments.Length()) ? m_moments[i].event : nullptr;
}

int32_t CTimeLine::GetMomentScript(int32_t i) const {
    return (i >= 0 && i < m_moments.Length()) ? m_moments[i].scriptIndex : -1;
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < m_moments.Length(); ++i)
        if (m_moments[i].time == time) return i;
    return -1;
}

int32_t CTimeLine::MomentAtOrAfter(double x) const {
    const int32_t n = m_moments.Length();
    int32_t lo = 0, hi = n;  // first index whose time >= x lies in [lo, hi]
    while (lo < hi) {
        // With times 10, 20, 30 and x = 20: mid 1 is not below x, so hi = 1; mid 0 is below, so lo
        // = 1, the answer. With x = 31 lo climbs to 3, the count.
        const int32_t mid = lo + (hi - lo) / 2;
        if (double(m_moments[mid].time) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int32_t CTimeLine::MomentAtOrBefore(double x) const {
    const int32_t n = m_moments.Length();
    int32_t lo = 0, hi = n;  // first index whose time > x
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        // Equal times move lo up too, so the search ends one past the match. With times 10, 20, 30
        // and x = 25, lo ends at 2 and 1 is returned.
        if (double(m_moments[mid].time) <= x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

void CTimeLine::AddMomentScript(int32_t time, int32_t script) {
    if (FindMoment(time) >= 0) return;
    // Found before Add, while the list is still in order; the entry added at the end would upset
    // the search.
    const int32_t at = MomentAtOrAfter(double(time));
    const int32_t n = m_moments.Length();
    if (m_moments.Add(TimeLineMoment{time, nullptr, script}) < 0) return;
    // Add has only made room at the end. Copying from the top down keeps each moment from being
    // overwritten before it has moved: adding 20 to 10, 30 gives at = 1, moves 30 to index 2 and
    // puts 20 at index 1.
    for (int32_t i = n; i > at; --i) m_moments[i] = m_moments[i - 1];
    m_moments[at] = TimeLineMoment{time, nullptr, script};
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    delete m_moments[i].event;
    // Cleared so that Clear or a later edit does not delete the same event twice.
    m_moments[i].event = nullptr;
    m_moments[i].scriptIndex = script;
}

void CTimeLine::RemoveMoment(int32_t time) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    delete m_moments[i].event;
    m_moments.RemoveAt(i);
}

// ---------------------------------------------------------------------------
// Table

bool TimeLine_Reset(int32_t count) {
    g_timeLines.FreeAll();
    return g_timeLines.SetCount(count);
}

void TimeLine_Put(int32_t index, CTimeLine* timeLine, const char* name) { g_timeLines.Set(index, timeLine, name); }

bool TimeLine_Prepare() {
    for (int32_t i = 0; i < g_timeLines.Count(); ++i) {
        CTimeLine* t = g_timeLines.Get(i);
        if (!t) continue;
        // Set before Prepare runs, so that an error raised inside it can name the time line; both
        // ways out set it back to -1.
        g_currentIndex = i;
        if (!t->Prepare(i)) {
            g_currentIndex = -1;
            return false;
        }
    }
    g_currentIndex = -1;
    return true;
}

int32_t TimeLine_CurrentIndex() { return g_currentIndex; }
void TimeLine_InitTables() { g_timeLines.FreeAll(); }
CTimeLine* TimeLine_Get(int32_t index) { return g_timeLines.Get(index); }
bool TimeLine_IsValid(int32_t index) { return g_timeLines.IsValid(index); }
const char* TimeLine_GetName(int32_t index) { return g_timeLines.GetName(index); }
int32_t TimeLine_FindIndex(const char* name) { return g_timeLines.FindFirst(name); }
int32_t TimeLine_Count() { return g_timeLines.Count(); }
int32_t TimeLine_CountUsed() { return g_timeLines.CountUsed(); }
int32_t TimeLine_New() { return g_timeLines.Append(new CTimeLine()); }
bool TimeLine_Delete(int32_t index) { return g_timeLines.Delete(index); }
void TimeLine_FreeAll() { g_timeLines.FreeAll(); }
void TimeLine_Shutdown() { g_timeLines.FreeAll(); }
