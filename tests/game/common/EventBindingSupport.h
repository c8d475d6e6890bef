// What the event-binding tests of objects whose events hold no logic of
// their own share: each object is made in a running level as its creator
// makes it (instance_create_depth, nothing set afterwards) and each of its
// own events is performed on it; a line per object names each event with the
// script its own event function called (and that function's line). An
// object has no pre-create of its own: it takes its parents' events from
// the engine's merge, which the line's notes would name otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "tests/game/common/ObjectEventsSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace eventbinding {

using controllerstep::Call;
using objectevents::EventName;

using gametest::Live;

// An object with the scripts its own events run ("Create_0", "Alarm_2",
// "Draw_0", "Other_7": the animation end); no events: its parents' only.
struct Binding {
    const char* object;
    std::vector<std::pair<std::string, std::string>> events;
};

inline std::string ExpectedLine(const Binding& b) {
    std::string line = std::string(b.object) + ":";
    for (const char* event : {"Create_0", "Step_0", "Step_2", "Alarm_0", "Alarm_1", "Alarm_2", "Draw_0", "Destroy_0", "Other_7"})
        for (const auto& [e, script] : b.events)
            if (e == event) line += " " + e + "=" + script + " line 2";
    return line;
}

// The objects in groups whose scripts fit the harness's watches.
inline std::vector<std::vector<const Binding*>> Groups(const std::vector<Binding>& bindings) {
    std::vector<std::vector<const Binding*>> groups(1);
    std::set<std::string> scripts;
    for (const Binding& b : bindings) {
        std::set<std::string> more = scripts;
        for (const auto& e : b.events) more.insert(e.second);
        if (more.size() > 28) {  // the level run watches three rows of its own
            groups.emplace_back();
            more.clear();
            for (const auto& e : b.events) more.insert(e.second);
        }
        groups.back().push_back(&b);
        scripts = std::move(more);
    }
    return groups;
}

// Who called event_inherited for the object being made, and under which line.
struct Seen {
    int32_t object = -1;
    double id = -1;
    std::vector<std::pair<std::string, std::string>> calls;  // the calling event function, what ran
};
inline std::shared_ptr<Seen> g_seen;
inline BuiltinRoutine g_inherited = nullptr;
inline std::string Caller() {
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name ? std::string(head->name) + " line " + std::to_string(head->line) : "?";
}
inline void NotedInherited(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_seen && self && self->objectIndex == g_seen->object && (g_seen->id < 0 || self->id == g_seen->id))
        g_seen->calls.emplace_back(Caller(), "inherited");
    g_inherited(result, self, other, argc, args);
}

// Makes each object of the group in a running level (`prepare` readies it,
// with the controller) and performs each of its own events on it. Noted
// besides: an event row of another name or without code, and what it does not
// take from its parents as the engine merges them (a pre-create among them).
inline std::string RunGroup(const std::vector<const Binding*>& group, const std::function<void(CInstance*)>& prepare) {
    runstatetest::LevelRun run;
    auto seen = std::make_shared<Seen>();
    const auto mine = [seen](CInstance* self) {
        return self && self->objectIndex == seen->object && (seen->id < 0 || self->id == seen->id);
    };
    std::set<std::string> scripts;
    for (const Binding* b : group)
        for (const auto& e : b->events) scripts.insert(e.second);
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, mine, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    if (mine(self)) seen->calls.emplace_back(Caller(), script + (argc ? " with arguments" : ""));
                                });
    run.setUp = [&run, &group, &prepare, seen](int32_t, CInstance* c) {
        prepare(c);
        g_seen = seen;
        controllerstep::Replace("event_inherited", NotedInherited, &g_inherited);
        const auto rowName = [&run](int32_t code) { return objectevents::RowName(run.harness.Rows(), code); };
        for (const Binding* b : group) {
            const int32_t index = Object_FindIndex(b->object);
            const ObjectDef* def = Object_Get(index);
            if (!def) {
                run.harness.Report(std::string(b->object) + ": no such object");
                continue;
            }
            const std::vector<objectevents::OwnEvent> own = objectevents::OwnEvents(def, index);
            const std::string prefix = std::string("tsl_Object_") + b->object + "_";
            const auto ranBy = [&](const std::string& event) {
                std::string ran;
                for (const auto& [caller, what] : seen->calls) {
                    const size_t at = caller.find(" line ");
                    if (caller.substr(0, at) == prefix + event)
                        ran += (ran.empty() ? "" : "+") + what + caller.substr(at);
                }
                return ran;
            };
            std::string notes = objectevents::InheritanceNotes(def, index);
            seen->object = index;
            seen->id = -1;
            seen->calls.clear();
            const double id = Call(c, "instance_create_depth", {240, 150, 0, double(index)});
            seen->id = id;
            const auto creation = seen->calls;
            std::string line = std::string(b->object) + ":";
            for (const objectevents::OwnEvent& e : own) {
                const std::string event = EventName(e.type, e.number);
                line += " " + event;
                if (rowName(e.code) != prefix + event) notes += " (" + event + " row " + rowName(e.code) + ")";
                if (!gametest::RowHasCode(e.code)) notes += " (" + event + " row has no code)";
                if (e.type == 0) {
                    seen->calls = creation;
                    const std::string ran = ranBy(event);
                    line += ran.empty() ? "" : "=" + ran;
                    continue;
                }
                CInstance* self = Live(id);
                if (!self) {
                    line += " gone";
                    continue;
                }
                seen->calls.clear();
                Call(self, "event_perform", {double(e.type), double(e.number)});
                const std::string ran = ranBy(event);
                line += ran.empty() ? "" : "=" + ran;
            }
            seen->object = -1;
            if (CInstance* self = Live(id)) Call(self, "instance_destroy", {});
            run.harness.Report(line + notes);
        }
        g_seen.reset();
        controllerstep::Replace("event_inherited", g_inherited);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(5);
}

// The lines of every object of the catalogue, group by group.
inline std::string RunAll(const std::vector<Binding>& bindings, const std::function<void(CInstance*)>& prepare) {
    std::string got;
    for (const auto& group : Groups(bindings)) got += RunGroup(group, prepare);
    return got;
}

// The lines RunAll must give, and the number of event functions they name.
inline std::string ExpectedLines(const std::vector<Binding>& bindings, size_t* functions) {
    std::string expected;
    *functions = 0;
    for (const Binding& b : bindings) {
        expected += ExpectedLine(b) + "\n";
        *functions += b.events.size();
    }
    return expected;
}

}  // namespace eventbinding
