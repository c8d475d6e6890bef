// What the popup panel's draw tests share: a popup-case run (the real main
// menu brought to rest, a popup opened as its opener does) whose case sets
// what the GUI draw reads right before its first frame's draw and reads at
// its second step what that draw made. The numbers a case may change are
// kept before its draw and put back before the next frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"

namespace popupdraw {

// Globals and controller variables (numbers) kept and put back.
struct Snapshot {
    std::vector<const VariableRefEntry*> globals, own;
    std::vector<double> g, o;
    bool pending = false;

    void Keep(CInstance* c) {
        g.clear();
        o.clear();
        for (const VariableRefEntry* v : globals) g.push_back(script::GetGlobal(*v));
        for (const VariableRefEntry* v : own) o.push_back(script::Get(c, *v));
        pending = true;
    }
    void PutBack(CInstance* c) {
        for (size_t i = 0; i < globals.size() && i < g.size(); ++i) script::SetGlobal(*globals[i], g[i]);
        for (size_t i = 0; i < own.size() && i < o.size(); ++i) script::Set(c, *own[i], o[i]);
        pending = false;
    }
};

struct DrawRun {
    popupcase::PopupCaseRun run;
    std::vector<hudtest::Statement> statements;
    std::vector<std::function<void(CInstance*)>> sets;  // by case
    Snapshot saved;
    // Before each case's own set, in its frame's GUI draw.
    std::function<void(CInstance*)> prepare;

    explicit DrawRun(Snapshot kept) : saved(std::move(kept)) {
        gameharness::GameHarness& h = run.run.harness;
        h.beforeFirstRoom = [this] { hudtest::TraceStatements(&statements); };
        h.WatchEvent(game::event::o_MainController_Draw_64, [this](CInstance* self, CInstance*) {
            if (!InCaseFrame()) return;
            saved.Keep(self);
            if (prepare) prepare(self);
            if (sets[run.current - 1]) sets[run.current - 1](self);
        });
        auto inner = run.run.before;
        run.run.before = [this, inner](int32_t frame) {
            if (saved.pending)
                if (CInstance* c = controllerstep::Controller()) saved.PutBack(c);
            if (inner) inner(frame);
        };
    }
    DrawRun(const DrawRun&) = delete;
    DrawRun& operator=(const DrawRun&) = delete;

    int32_t Now() const { return run.run.harness.FramesStarted() - 1; }
    // Whether the frame under way is a case's first, the one its draw is read from.
    bool InCaseFrame() const { return run.Active() && Now() == run.start; }

    void Add(const std::string& name, double kind, std::function<void(CInstance*)> set,
             std::function<std::string(CInstance*)> read) {
        popupcase::Case k;
        k.name = name;
        k.kind = kind;
        k.steps = 2;
        k.read = [read](int32_t step, CInstance* c, const std::string&) { return step == 1 ? read(c) : std::string(); };
        run.cases.push_back(std::move(k));
        sets.push_back(std::move(set));
    }

    // The popup block's statements of the case's frame that pass `keep`.
    std::vector<const hudtest::Statement*> PopupStatements(CInstance* c,
                                                           const std::function<bool(const hudtest::Statement&)>& keep) {
        std::vector<const hudtest::Statement*> out;
        for (const hudtest::Statement& s : statements)
            if (s.call.frame == run.start && s.call.instance == c->id && s.line >= 0 &&
                std::string(hudtest::BlockOfLine(s.line)) == "popup" && keep(s))
                out.push_back(&s);
        return out;
    }
};

}  // namespace popupdraw
