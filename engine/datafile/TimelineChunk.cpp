// The TMLN chunk's reader: each entry into a time line of the object module's table.
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/object/TimelineTable.h"

namespace {

// Clears the time line, then reads the moments of the TMLN entry at file
// offset `entry`. False for a corrupt entry (times out of order included).
bool ReadTimeLineEntry(CTimeLine& t, DataReader& file, uint64_t entry) {
    t.Clear();
    uint32_t count = 0;
    if (!file.Check(entry + 4, 4, "time line entry")) return false;
    count = file.U32(entry + 4);
    if (!file.CheckArray(entry + 8, count, 8, "time line moments")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t item = entry + 8 + 8 * uint64_t(i);
        const int32_t time = file.I32(item);
        const uint32_t actions = file.U32(item + 4);
        if (i > 0 && time <= t.GetMomentTime(int32_t(i) - 1))
            return file.Fail("time line moment %u: time %d does not follow %d", i, time,
                             t.GetMomentTime(int32_t(i) - 1));
        if (actions == 0) return file.Fail("time line moment %u: no action list", i);
        ObjectEvent* e = t.AppendEventMoment(time);
        if (!e) return file.Fail("time line: no memory for %u moments", count);
        if (!Object_ReadEventActions(*e, file, actions)) return false;
    }
    return true;
}

}  // namespace

bool TimeLine_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "time line list", TimeLine_Reset, [&chunk](int32_t i, uint64_t entry) {
        CTimeLine* t = new CTimeLine();
        TimeLine_Put(i, t, nullptr);
        const char* name = chunk.file.StringRef(entry, "time line name");
        if (chunk.file.Failed() || !ReadTimeLineEntry(*t, chunk.file, entry)) return false;
        TimeLine_Put(i, t, name);
        return true;
    });
}
