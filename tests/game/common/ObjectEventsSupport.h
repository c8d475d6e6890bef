// What the event-binding tests share: the events an object of the game data
// file has of its own (not inherited), with their code rows, in the order the
// tests' lines name them, each event's name as its row spells it, and what
// the object takes from its parents.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/Calls.h"
#include "engine/object/ObjectDef.h"

namespace objectevents {

// Pre-create, Create, Step, Alarm, Draw, Destroy, Other (the animation end), then the rest.
inline int32_t EventRank(int32_t type) {
    switch (type) {
        case 14: return 0;
        case 0: return 1;
        case 3: return 2;
        case 2: return 3;
        case 8: return 4;
        case 1: return 5;
        case 7: return 6;
        default: return 7 + type;
    }
}
// "Create_0", "Alarm_1", "Other_7": the part of the row's name after the object.
inline std::string EventName(int32_t type, int32_t number) {
    static const std::map<int32_t, const char*> names = {{14, "PreCreate"}, {0, "Create"}, {3, "Step"},  {2, "Alarm"},
                                                         {8, "Draw"},       {1, "Destroy"}, {7, "Other"}};
    const auto it = names.find(type);
    const std::string kind = it == names.end() ? "Event" + std::to_string(type) : std::string(it->second);
    return kind + "_" + std::to_string(number);
}

// The name of a row of a table (the harness's copy), or "none".
inline std::string RowName(const std::vector<ScriptTableEntry>& rows, int32_t code) {
    return code >= 0 && size_t(code) < rows.size() && rows[size_t(code)].name ? rows[size_t(code)].name : "none";
}

struct OwnEvent {
    int32_t type, number, code;
};
inline std::vector<OwnEvent> OwnEvents(const ObjectDef* def, int32_t index) {
    std::vector<OwnEvent> own;
    int cursor = 0;
    int32_t type = 0, number = 0;
    ObjectEvent* event = nullptr;
    while (def->Events().Next(cursor, &type, &number, &event))
        if (event && event->definingObject == index) own.push_back({type, number, event->codeIndex});
    std::sort(own.begin(), own.end(), [](const OwnEvent& a, const OwnEvent& z) {
        return std::make_pair(EventRank(a.type), a.number) < std::make_pair(EventRank(z.type), z.number);
    });
    return own;
}

// What is amiss in what the object takes from its parents, "" when nothing:
// every event an ancestor defines and no nearer object does is the
// ancestor's own handler in the object's map (the engine merges them at
// load, so an object without the event runs its parent's), and making it
// finds no pre-create, of its own or inherited (no object of the game
// defines one: each ran only its parent's, which the merge does anyway).
inline std::string InheritanceNotes(const ObjectDef* def, int32_t index) {
    std::string notes;
    if (const ObjectEvent* pre = def->FindEvent(14, 0))
        notes += " (pre-create of object " + std::to_string(pre->definingObject) + ")";
    std::vector<int32_t> nearer = {index};
    for (const ObjectDef* a = def->parent; a; a = a->parent) {
        int cursor = 0;
        int32_t type = 0, number = 0;
        ObjectEvent* event = nullptr;
        while (a->Events().Next(cursor, &type, &number, &event)) {
            if (!event || event->definingObject != a->Index()) continue;
            const ObjectEvent* found = def->FindEvent(type, number);
            const bool ownOrNearer =
                found && std::find(nearer.begin(), nearer.end(), found->definingObject) != nearer.end();
            if (found != event && !ownOrNearer)
                notes += std::string(" (lacks ") + (a->Name() ? a->Name() : "?") + "'s " + EventName(type, number) + ")";
        }
        nearer.push_back(a->Index());
    }
    return notes;
}

}  // namespace objectevents
