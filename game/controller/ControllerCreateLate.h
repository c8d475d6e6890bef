// The later phases of the controller's creation: menu and settings defaults,
// the collection log's counts and texts, the item pools, the player slots,
// the per-platform layouts and popups, and the loading, camera and grids
// that end in the first state. The creation script runs them in this order
// on the controller, each numbering its own statements in `frame`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

class CInstance;

namespace controller {

void CreateMenuDefaults(CInstance* self, CInstance* other, script::Frame& frame);
void CreateLogCounts(CInstance* self, CInstance* other, script::Frame& frame);
void CreatePools(CInstance* self, CInstance* other, script::Frame& frame);
void CreateMapsAndSlots(CInstance* self, CInstance* other, script::Frame& frame);
void CreateControllerLayouts(CInstance* self, CInstance* other, script::Frame& frame);
// The same with the platform read through `osType` each time the phase reads
// os_type, so each platform's column can be shown.
void CreateControllerLayoutsOn(CInstance* self, CInstance* other, script::Frame& frame, double (*osType)(CInstance*));
double EngineOsType(CInstance* self);
void CreateLoadingAndCamera(CInstance* self, CInstance* other, script::Frame& frame);
// Reads gamedata.sav, or sets a first run's values without one; gives the
// number of entries of maps_list that name an area.
double LoadSaveFile(CInstance* self, CInstance* other, script::Frame& frame);
// Puts the loaded options and bindings into effect, the seeds, the online
// run's values and the three service objects.
void CompleteCreation(CInstance* self, CInstance* other, script::Frame& frame, double unlockedAreas);

// The date text of the screenshot names: the six parts as whole numbers
// without padding, year month day "_" hour minute second.
void DateAndTimeText(CInstance* self, CInstance* other, ScriptValue& out, double year, double month, double day,
                     double hour, double minute, double second);

namespace late {

// Numbers the statements of a phase from its first line on; a statement the
// source places on a line of its own jumps there first. Never past the
// phase's last line, so a report names a line of the phase.
class Lines {
public:
    Lines(script::Frame& frame, int32_t first, int32_t last) : frame_(frame), next_(first), last_(last) {}
    void operator()() { frame_.Line(std::min(next_++, last_)); }
    void At(int32_t line) {
        next_ = line;
        (*this)();
    }

private:
    script::Frame& frame_;
    int32_t next_;
    int32_t last_;
};

inline void SetText(CInstance* self, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::Write(self, v.slot, *t, element);
}
inline void SetGlobalText(const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::WriteGlobal(v.slot, *t, element);
}

}  // namespace late
}  // namespace controller
