// A small interpreter for the object runtime's tests, standing in for the
// bytecode interpreter: a code record's "instructions" are C++ steps, run
// one after another by a loop over a real VMExecContext with VMCallRecord records,
// a value stack growing downward and the try-hook stack of each frame. After
// every step the loop applies the unwinding rule: deliver the pending
// exception when the handler is in this run, otherwise return from every
// frame and end the run so the native caller sees the throw.
//
// Steps address each other by index; step i sits at byte offset 4 * i.
//
//   standin::Interpreter vm;                        // installs itself, restores on destruction
//   CCode* code = vm.MakeCode({standin::PushNumber(1), standin::Return()});
//   CScriptRef* f = vm.MakeFunction(code);          // a script function object
//   vm.Run(code, result);                           // or JS_CallFunction(self, out, f, ...)
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/GCHooks.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace standin {

class Run;
using Step = std::function<void(Run&)>;

inline constexpr int kStackCells = 512;

// One code record's steps (owned by the interpreter).
struct Program {
    std::vector<Step> steps;
    CCode* code = nullptr;
};

// A frame of a run: the interpreter's record plus what the stand-in keeps for it.
struct Frame : VMCallRecord {
    const Program* program = nullptr;
    CInstance* self = nullptr;
    std::vector<ScriptValue> args;       // owned copies (frames entered by a call step)
    const ScriptValue* argsView = nullptr;
    int32_t argc = 0;
    ZNObjectBase* arguments = nullptr;
    bool ownsLocals = false;             // made here: released at return unless kept
    int32_t savedKeepCount = 0;          // the caller's keep count while this frame runs
    ~Frame() {
        for (ScriptValue& v : args) v.Free();
    }
};

class Interpreter;

// One run of the loop (one VMExecContext).
class Run {
public:
    Run(Interpreter& vm, ScriptValue& result) : m_vm(vm), m_result(result) {
        m_stack = std::make_unique<ScriptValue[]>(kStackCells);
        for (int i = 0; i < kStackCells; ++i) m_stack[i].InitUnset();
        context.stackTop = StackEnd();
    }
    ~Run() {
        while (!m_frames.empty()) PopFrameRecord();
        for (ScriptValue* p = context.stackTop; p < StackEnd(); ++p) p->Free();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    VMExecContext context;

    // --- the value stack (grows downward; stackTop is the top value) ---
    ScriptValue* StackEnd() { return m_stack.get() + kStackCells; }
    int Depth() { return static_cast<int>(StackEnd() - context.stackTop); }
    void Push(const ScriptValue& v) {
        if (context.stackTop <= m_stack.get()) {
            ADD_FAILURE() << "stand-in value stack overflow";
            return;
        }
        --context.stackTop;
        context.stackTop->CopyFrom(v);
    }
    void PushNumber(double d) {
        ScriptValue v;
        v.InitUnset();
        v.SetReal(d);
        Push(v);
    }
    // The top value, taken off the stack: the caller owns it (release it).
    ScriptValue Pop() {
        ScriptValue v;
        v.InitUnset();
        v.SetUndefined();
        if (context.stackTop >= CurrentFrame()->stackBase || context.stackTop >= StackEnd()) {
            ADD_FAILURE() << "stand-in value stack underflow";
            return v;
        }
        v = *context.stackTop;
        context.stackTop->InitUnset();
        ++context.stackTop;
        return v;
    }
    void Drop() {
        ScriptValue v = Pop();
        v.Free();
    }
    ScriptValue& Top() { return *context.stackTop; }

    // --- the current call ---
    Frame* CurrentFrame() { return static_cast<Frame*>(context.frame); }
    CInstance* Self() { return CurrentFrame()->self; }
    ZNObjectBase* SelfObject() { return JS_This(Self()); }
    int32_t Argc() { return CurrentFrame()->argc; }
    // Argument i, or undefined past the count.
    const ScriptValue& Arg(int32_t i) {
        static ScriptValue undefinedValue = [] {
            ScriptValue v;
            v.InitUnset();
            v.SetUndefined();
            return v;
        }();
        Frame* f = CurrentFrame();
        if (i < 0 || i >= f->argc) return undefinedValue;
        return f->argsView ? f->argsView[i] : f->args[static_cast<size_t>(i)];
    }
    ZNObjectBase* Locals() { return context.locals; }
    ZNObjectBase* Arguments() { return CurrentFrame()->arguments; }

    // A variable: the locals object, then its outer scopes.
    void SetLocal(const char* name, const ScriptValue& v) {
        ZNObjectBase* locals = context.locals;
        const int32_t id = Variable_GetSlotIndex(locals, name);
        ScriptValue* cell = locals->FindOrAllocSlot(id);
        GC_PushOwner(locals);
        cell->Assign(v);
        GC_PopOwner();
        if (v.Kind() == kKindObject && v.obj) GC_WriteBarrier(locals, v.obj);
    }
    // Owned copy (undefined when no scope has the name).
    ScriptValue GetLocal(const char* name) {
        ScriptValue out;
        out.InitUnset();
        for (ZNObjectBase* s = context.locals; s; s = s->scope) {
            const int32_t id = Variable_FindSlotIndex(s, name);
            if (id < 0) continue;
            const ScriptValue* cell = s->FindSlot(id);
            if (cell && cell->Kind() != kKindUnset) {
                out.CopyFrom(*cell);
                return out;
            }
        }
        out.SetUndefined();
        return out;
    }

    // --- control ---
    void Jump(int32_t stepIndex) { context.pc = stepIndex * 4; }
    // Calls a script function inside this run (a new frame, as the call
    // instruction does) when it is a stand-in script and not bound; any other
    // callable goes through JS_CallFunction (a nested run for scripts). The
    // callee's result is pushed when it returns.
    inline void Call(const ScriptValue& function, ZNObjectBase* thisObject, int argc, const ScriptValue* args);
    // Calls a built-in routine with the values and pushes its result.
    inline void CallBuiltin(BuiltinRoutine routine, int argc, ScriptValue* args);
    // Returns from the current frame with the value (copied).
    inline void Return(const ScriptValue& value);

    bool finished = false;
    Interpreter& Vm() { return m_vm; }

private:
    friend class Interpreter;
    inline void EnterFrame(const Program* program, CInstance* self, ZNObjectBase* locals, bool ownsLocals, int argc,
                           const ScriptValue* args, bool copyArgs, ZNObjectBase* arguments);
    inline ScriptValue* ReturnFromFrame(const ScriptValue* value);
    inline void PopFrameRecord();
    inline void Loop();

    Interpreter& m_vm;
    ScriptValue& m_result;
    std::unique_ptr<ScriptValue[]> m_stack;
    std::vector<std::unique_ptr<Frame>> m_frames;
};

// Installs the stand-in as the interpreter (and its runs as collector roots)
// for its lifetime.
class Interpreter {
public:
    Interpreter() {
        VMInterpreterHooks hooks;
        hooks.execScript = ExecScriptHook;
        hooks.returnFromFrame = ReturnFromFrameHook;
        hooks.runningSelfOther = RunningSelfOtherHook;
        m_previousHooks = VM_SetInterpreterHooks(hooks);
        Current() = this;
        InstallRoots();
        JSScriptSource source;
        source.lookup = LookupScript;
        JS_SetScriptSource(source);
    }
    ~Interpreter() {
        JS_SetScriptSource(JSScriptSource{});
        GC_SetDataStructureRoots(GCDataStructureRoots{});
        VM_SetInterpreterHooks(m_previousHooks);
        Current() = nullptr;
        for (auto& p : m_programs) {
            if (p->code) {
                p->code->detached = true;
                delete p->code;
            }
        }
    }
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // The collector's data-structure roots become the runs' values, the
    // pinned objects and whatever alsoVisit names (by default the library
    // objects the shared fixture keeps). Done again at every run and every
    // function made, as the fixture's set-up replaces the roots after this
    // object is constructed.
    GCRootEnumerator alsoVisit = jstest::VisitLibraryObjects;
    void InstallRoots() {
        GCDataStructureRoots roots;
        roots.objects = VisitRoots;
        GC_SetDataStructureRoots(roots);
    }

    static Interpreter*& Current() {
        static Interpreter* current = nullptr;
        return current;
    }

    // A code record whose body is the steps; argCount is its declared
    // argument count, flags its flag byte (kCodeFlagUsesArguments, kCodeFlagKeepsLocals).
    CCode* MakeCode(std::vector<Step> steps, int32_t argCount = 0, int32_t flags = 0, const char* name = "stand_in") {
        auto program = std::make_unique<Program>();
        program->steps = std::move(steps);
        CCode* code = new CCode(-1, false);
        code->detached = true;
        code->name = name;
        code->argCount = argCount;
        code->argFlags = flags;
        code->bytecode = new VMBuffer;
        const size_t words = program->steps.size() + 1;  // one trailing word past the last step
        code->bytecode->size = static_cast<int32_t>(program->steps.size() * 4);
        code->bytecode->code = static_cast<uint8_t*>(MM_ALLOC(words * 4, true));
        auto* w = reinterpret_cast<uint32_t*>(code->bytecode->code);
        for (size_t i = 0; i < words; ++i) w[i] = 0x5100u + static_cast<uint32_t>(i);  // recognisable words
        program->code = code;
        m_programs.push_back(std::move(program));
        return code;
    }
    const Program* FindProgram(const CCode* code) const {
        for (const auto& p : m_programs)
            if (p->code == code) return p.get();
        return nullptr;
    }

    // A script function object for the code, made as the runtime makes one
    // for a script: prototype Function.prototype, class "Function", the
    // ordinary hooks, has-instance and construct hooks, "length" = the
    // declared argument count, a prototype object in reserved slot 0. Made
    // while a run is going, it captures that run's locals (keep count + 1).
    // Pinned as a collector root until the interpreter goes (unpin: Unpin).
    CScriptRef* MakeFunction(CCode* code) {
        InstallRoots();
        // The runtime's own maker, through the script source installed here.
        for (size_t i = 0; i < m_programs.size(); ++i) {
            if (m_programs[i]->code != code) continue;
            ScriptValue reference;
            reference.InitUnset();
            reference.SetReal(static_cast<double>(i) + 100000.0);
            ScriptValue made;
            made.InitUnset();
            JS_MakeScriptFunction(made, reference);
            if (made.Kind() == kKindObject && made.obj && made.obj->objectKind == kObjectKindFunction) {
                m_pinned.push_back(made.obj);
                return static_cast<CScriptRef*>(made.obj);
            }
            break;
        }
        return MakeFunctionHere(code);
    }
    // The same object made here, for when the runtime's maker is missing.
    CScriptRef* MakeFunctionHere(CCode* code) {
        CScriptRef* f = new CScriptRef(0, kKindUnset);
        if (!f) return nullptr;
        GC_PushOwner(f);
        JS_InitFunctionObject(f, nullptr);
        f->constructHook = JS_ConstructScriptFunction;
        f->code = code;
        // The runtime never looks inside the script record; any distinct address stands for one.
        f->script = reinterpret_cast<CScript*>(const_cast<Program*>(FindProgram(code)));
        f->capturedScope.InitUnset();
        f->capturedScope.kind = kKindObject;
        f->capturedScope.obj = nullptr;
        if (g_VMCurrentContext && g_VMCurrentContext->locals) {
            f->capturedScope.obj = g_VMCurrentContext->locals;
            ++g_VMCurrentContext->localsKeepCount;
            GC_WriteBarrier(f, g_VMCurrentContext->locals);
        }
        f->AddReal("length", code ? code->argCount : 0, 0);
        ZNObjectBase* proto = ZNObjectBase_Alloc(0, kKindUnset, false);
        if (proto) {
            proto->className = "FunctionPrototype";
            JS_SetHooks(proto, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
            proto->prototype = JS_ObjectPrototype;
            if (JS_ObjectPrototype) GC_WriteBarrier(proto, JS_ObjectPrototype);
            proto->AddObject("constructor", f, kAttrHidden);
            f->reservedSlots[0].Free();
            f->reservedSlots[0].kind = kKindObject;
            f->reservedSlots[0].obj = proto;
            f->reservedSlots[0].flags = kAttrHidden;
            GC_WriteBarrier(f, proto);
        }
        GC_PopOwner();
        m_pinned.push_back(f);
        return f;
    }
    void Pin(ZNObjectBase* object) {
        InstallRoots();
        m_pinned.push_back(object);
    }
    void Unpin(ZNObjectBase* object) {
        for (auto it = m_pinned.begin(); it != m_pinned.end(); ++it)
            if (*it == object) {
                m_pinned.erase(it);
                return;
            }
    }

    // Runs the code as the runtime would (VM_ExecScript), self as self and
    // other; result is a value the caller owns.
    void Run(CCode* code, ScriptValue& result, ZNObjectBase* self = nullptr, int argc = 0,
             ScriptValue* args = nullptr) {
        VM_ExecScript(code, JS_AsSelf(self), JS_AsSelf(self), result, nullptr, argc, args, 0, nullptr);
    }

    // Observations.
    int runsStarted = 0;
    int runsEndedByUnwinding = 0;
    int framesReturnedWhileUnwinding = 0;
    int deliveries = 0;
    std::vector<ZNObjectBase*> localsFreed;  // locals released at a frame's return

    std::vector<standin::Run*> runs;  // live runs, innermost last

private:
    static void ExecScriptHook(CCode* code, CInstance* self, CInstance*, ScriptValue& result, ZNObjectBase* locals,
                               int32_t argc, ScriptValue* args, int32_t, ZNObjectBase* arguments) {
        Interpreter* vm = Current();
        const Program* program = vm ? vm->FindProgram(code) : nullptr;
        if (!program) return;
        vm->InstallRoots();
        ++vm->runsStarted;
        standin::Run run(*vm, result);
        run.context.previous = g_VMCurrentContext;
        g_VMCurrentContext = &run.context;
        vm->runs.push_back(&run);
        bool owns = false;
        if (!locals) {
            locals = ZNObjectBase_CreateLocals(0);
            owns = true;
        }
        run.EnterFrame(program, self, locals, owns, argc, args, false, arguments);
        run.Loop();
        vm->runs.pop_back();
        g_VMCurrentContext = run.context.previous;
    }
    // Script index i is the i-th code record made here.
    static bool LookupScript(int32_t scriptIndex, CScript** script, CCode** code, const char** name) {
        Interpreter* vm = Current();
        if (!vm || scriptIndex < 0 || static_cast<size_t>(scriptIndex) >= vm->m_programs.size()) return false;
        Program* program = vm->m_programs[static_cast<size_t>(scriptIndex)].get();
        if (script) *script = reinterpret_cast<CScript*>(program);
        if (code) *code = program->code;
        if (name) *name = program->code->name;
        return true;
    }
    static ScriptValue* ReturnFromFrameHook(VMCallRecord*, VMExecContext* context) {
        Interpreter* vm = Current();
        if (!vm) return nullptr;
        for (standin::Run* r : vm->runs)
            if (&r->context == context) return r->ReturnFromFrame(nullptr);
        return nullptr;
    }
    // The running code's self, as the interpreter reports it: the innermost
    // run's current frame (a frame keeps no other of its own: self stands in).
    static bool RunningSelfOtherHook(CInstance** self, CInstance** other) {
        Interpreter* vm = Current();
        if (!vm || vm->runs.empty() || !vm->runs.back()->CurrentFrame()) return false;
        *self = vm->runs.back()->CurrentFrame()->self;
        *other = *self;
        return true;
    }
    static void VisitRoots(GCObjectVisitor visit, void* ctx) {
        Interpreter* vm = Current();
        if (!vm) return;
        if (vm->alsoVisit) vm->alsoVisit(visit, ctx);
        for (ZNObjectBase* o : vm->m_pinned) visit(o, ctx);
        for (standin::Run* r : vm->runs) {
            for (ScriptValue* p = r->context.stackTop; p < r->StackEnd(); ++p) GC_VisitValueObject(*p, visit, ctx);
            GC_VisitValueObject(r->m_result, visit, ctx);
            for (auto& f : r->m_frames) {
                if (f->locals) visit(f->locals, ctx);
                if (f->arguments) visit(f->arguments, ctx);
                if (f->self) visit(JS_This(f->self), ctx);
                for (ScriptValue& v : f->args) GC_VisitValueObject(v, visit, ctx);
                if (f->argsView)
                    for (int i = 0; i < f->argc; ++i) GC_VisitValueObject(f->argsView[i], visit, ctx);
            }
        }
    }

    VMInterpreterHooks m_previousHooks;
    std::vector<std::unique_ptr<Program>> m_programs;
    std::vector<ZNObjectBase*> m_pinned;
};

// ---------------------------------------------------------------------------
// Run internals

inline void Run::EnterFrame(const Program* program, CInstance* self, ZNObjectBase* locals, bool ownsLocals, int argc,
                            const ScriptValue* args, bool copyArgs, ZNObjectBase* arguments) {
    auto frame = std::make_unique<Frame>();
    frame->caller = context.frame;
    frame->program = program;
    frame->code = program->code;
    frame->self = self;
    frame->locals = locals;
    frame->ownsLocals = ownsLocals;
    frame->arguments = arguments;
    frame->argc = argc;
    if (copyArgs) {
        frame->args.resize(static_cast<size_t>(argc));
        for (int i = 0; i < argc; ++i) {
            frame->args[static_cast<size_t>(i)].InitUnset();
            frame->args[static_cast<size_t>(i)].CopyFrom(args[i]);
        }
    } else {
        frame->argsView = args;
    }
    frame->stackBase = context.stackTop;
    frame->returnPc = context.pc;
    frame->savedKeepCount = context.localsKeepCount;
    if (context.frame) ++context.callDepth;
    context.frame = frame.get();
    context.locals = locals;
    context.localsKeepCount = 0;
    context.pc = 0;
    context.codeWords = reinterpret_cast<const uint32_t*>(program->code->bytecode->code);
    context.instruction = context.codeWords[0];
    m_frames.push_back(std::move(frame));
}

// Drops the innermost frame record: its hooks, and its locals when made here and not kept.
inline void Run::PopFrameRecord() {
    Frame* f = m_frames.back().get();
    JS_ReleaseTryHooks(f);
    if (f->ownsLocals && f->locals && context.localsKeepCount == 0 &&
        (JS_CodeFlags(f->code) & (kCodeFlagKeepsLocals | kCodeFlagUsesArguments)) == 0) {
        m_vm.localsFreed.push_back(f->locals);
        GC_ForgetObject(f->locals);
        GC_FreeObject(f->locals, false);
    }
    context.frame = f->caller;
    context.localsKeepCount = f->savedKeepCount;
    m_frames.pop_back();
}

// Returns from the current frame; with a value, the value goes to the caller
// (its stack, or the run's result for the first frame). Gives the caller's
// stack position.
inline ScriptValue* Run::ReturnFromFrame(const ScriptValue* value) {
    Frame* f = CurrentFrame();
    if (!f) return nullptr;
    // Values the callee left on the stack are dropped.
    for (ScriptValue* p = context.stackTop; p < f->stackBase; ++p) {
        p->Free();
        p->InitUnset();
    }
    context.stackTop = f->stackBase;
    ScriptValue* position = f->stackBase;
    const bool first = f->caller == nullptr;
    if (first && value) m_result.Assign(*value);
    context.pc = f->returnPc;
    PopFrameRecord();
    if (first) {
        finished = true;
        return position;
    }
    --context.callDepth;
    Frame* caller = CurrentFrame();
    context.locals = caller->locals;
    context.codeWords = reinterpret_cast<const uint32_t*>(caller->program->code->bytecode->code);
    context.instruction = context.codeWords[context.pc / 4];
    if (value) Push(*value);
    return position;
}

inline void Run::Return(const ScriptValue& value) {
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(value);
    ReturnFromFrame(&copy);
    copy.Free();
}

inline void Run::Call(const ScriptValue& function, ZNObjectBase* thisObject, int argc, const ScriptValue* args) {
    if (function.Kind() == kKindObject && function.obj && function.obj->objectKind == kObjectKindFunction) {
        auto* f = static_cast<CScriptRef*>(function.obj);
        const Program* program = m_vm.FindProgram(static_cast<CCode*>(f->code));
        const bool bound = f->boundSelf.Kind() == kKindObject && f->boundSelf.obj;
        if (program && f->script && !bound) {
            ZNObjectBase* locals = ZNObjectBase_CreateLocals(0);
            if (locals && f->capturedScope.Kind() == kKindObject) locals->scope = f->capturedScope.obj;
            // Missing declared arguments read as undefined.
            std::vector<ScriptValue> padded(static_cast<size_t>(std::max(argc, program->code->argCount)));
            for (size_t i = 0; i < padded.size(); ++i) {
                padded[i].InitUnset();
                if (static_cast<int>(i) < argc) padded[i].CopyFrom(args[i]);
                else padded[i].SetUndefined();
            }
            ZNObjectBase* arguments = nullptr;
            if (JS_CodeFlags(program->code) & kCodeFlagUsesArguments) {
                ScriptValue a;
                a.InitUnset();
                JS_CreateArguments(a, f, static_cast<int>(padded.size()), padded.data());
                if (a.Kind() == kKindObject) arguments = a.obj;
            }
            EnterFrame(program, JS_AsSelf(thisObject), locals, true, static_cast<int>(padded.size()), padded.data(),
                       true, arguments);
            for (ScriptValue& v : padded) v.Free();
            return;
        }
    }
    ScriptValue out;
    out.InitUnset();
    out.SetUndefined();
    std::vector<ScriptValue> copies(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        copies[static_cast<size_t>(i)].InitUnset();
        copies[static_cast<size_t>(i)].CopyFrom(args[i]);
    }
    const int status = JS_Call(thisObject, out, function, argc, copies.data());
    for (ScriptValue& v : copies) v.Free();
    if (status == 1) {
        JS_ThrowTypeError("not a function");
        out.Free();
        return;
    }
    Push(out);
    out.Free();
}

inline void Run::CallBuiltin(BuiltinRoutine routine, int argc, ScriptValue* args) {
    ScriptValue out;
    out.InitUnset();
    out.SetUndefined();
    routine(out, Self(), Self(), argc, args);
    Push(out);
    out.Free();
}

inline void Run::Loop() {
    while (!finished) {
        Frame* f = CurrentFrame();
        const auto& steps = f->program->steps;
        const int32_t index = context.pc / 4;
        if (context.pc < 0 || index >= static_cast<int32_t>(steps.size())) {
            // Running off the end returns undefined.
            ScriptValue u;
            u.InitUnset();
            u.SetUndefined();
            ReturnFromFrame(&u);
        } else {
            context.instruction = context.codeWords[index];
            context.pc += 4;
            steps[static_cast<size_t>(index)](*this);
        }
        if (!JS_Unwinding) continue;
        if (JS_HandlerContext == &context) {
            // Deliver: the thrown value on top of the handler frame's stack.
            ScriptValue* slot = JS_UnwoundStackTop - 1;
            for (ScriptValue* p = context.stackTop; p < JS_UnwoundStackTop; ++p) {
                p->Free();
                p->InitUnset();
            }
            slot->CopyFrom(JS_PendingException);
            context.stackTop = slot;
            JS_Unwinding = 0;
            ++m_vm.deliveries;
            finished = false;
            continue;
        }
        // The handler is further out (or there is none left): leave this run.
        ++m_vm.runsEndedByUnwinding;
        while (!finished && context.callDepth > 0) {
            ReturnFromFrame(nullptr);
            ++m_vm.framesReturnedWhileUnwinding;
            PushNumber(0);
        }
        if (!finished) ReturnFromFrame(nullptr);
        return;
    }
}

// ---------------------------------------------------------------------------
// Step makers

inline Step Do(std::function<void(Run&)> body) { return body; }
inline Step PushNumber(double d) {
    return [d](Run& r) { r.PushNumber(d); };
}
inline Step PushString(std::string text) {
    return [text](Run& r) {
        ScriptValue v;
        v.InitUnset();
        v.SetNewString(text.c_str());
        r.Push(v);
        v.Free();
    };
}
inline Step PushUndefined() {
    return [](Run& r) {
        ScriptValue v;
        v.InitUnset();
        v.SetUndefined();
        r.Push(v);
    };
}
inline Step PushObject(ZNObjectBase* object) {
    return [object](Run& r) {
        ScriptValue v;
        v.InitUnset();
        v.kind = kKindObject;
        v.flags = 0;
        v.obj = object;
        r.Push(v);
    };
}
inline Step PushArg(int i) {
    return [i](Run& r) { r.Push(r.Arg(i)); };
}
inline Step PushLocal(std::string name) {
    return [name](Run& r) {
        ScriptValue v = r.GetLocal(name.c_str());
        r.Push(v);
        v.Free();
    };
}
// Pops the top into a local variable.
inline Step SetLocal(std::string name) {
    return [name](Run& r) {
        ScriptValue v = r.Pop();
        r.SetLocal(name.c_str(), v);
        v.Free();
    };
}
inline Step Pop() {
    return [](Run& r) { r.Drop(); };
}
inline Step Jump(int32_t stepIndex) {
    return [stepIndex](Run& r) { r.Jump(stepIndex); };
}
// Stack: function, this, then argc arguments (last on top). Pushes the result.
inline Step Call(int argc) {
    return [argc](Run& r) {
        std::vector<ScriptValue> args(static_cast<size_t>(argc));
        for (int i = argc - 1; i >= 0; --i) args[static_cast<size_t>(i)] = r.Pop();
        ScriptValue thisValue = r.Pop();
        ScriptValue function = r.Pop();
        ZNObjectBase* thisObject = thisValue.Kind() == kKindObject ? thisValue.obj : nullptr;
        r.Call(function, thisObject, argc, args.data());
        for (ScriptValue& v : args) v.Free();
        thisValue.Free();
        function.Free();
    };
}
// Calls a built-in routine with argc values popped (last on top); pushes the result.
inline Step Builtin(BuiltinRoutine routine, int argc) {
    return [routine, argc](Run& r) {
        std::vector<ScriptValue> args(static_cast<size_t>(argc) + 1);
        for (int i = argc - 1; i >= 0; --i) args[static_cast<size_t>(i)] = r.Pop();
        r.CallBuiltin(routine, argc, args.data());
        for (int i = 0; i < argc; ++i) args[static_cast<size_t>(i)].Free();
    };
}
// The exception intrinsics, as the bytecode calls them (result dropped where
// the bytecode drops it).
inline Step Throw() {
    return [](Run& r) {
        ScriptValue v = r.Pop();
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_ThrowRoutine(out, r.Self(), r.Self(), 1, &v);
        out.Free();
        v.Free();
    };
}
// Step indices of the catch and finally blocks, -1 for none.
inline Step TryHook(int32_t catchStep, int32_t finallyStep) {
    return [catchStep, finallyStep](Run& r) {
        ScriptValue args[2];
        args[0].InitUnset();
        args[0].SetReal(catchStep < 0 ? -1 : catchStep * 4);
        args[1].InitUnset();
        args[1].SetReal(finallyStep < 0 ? -1 : finallyStep * 4);
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_TryHookRoutine(out, r.Self(), r.Self(), 2, args);
        out.Free();
    };
}
// The same with raw byte offsets (for offsets no step has).
inline Step TryHookBytes(int32_t catchOffset, int32_t finallyOffset) {
    return [catchOffset, finallyOffset](Run& r) {
        ScriptValue args[2];
        args[0].InitUnset();
        args[0].SetReal(catchOffset);
        args[1].InitUnset();
        args[1].SetReal(finallyOffset);
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_TryHookRoutine(out, r.Self(), r.Self(), 2, args);
        out.Free();
    };
}
inline Step TryUnhook() {
    return [](Run& r) {
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_TryUnhookRoutine(out, r.Self(), r.Self(), 0, nullptr);
        out.Free();
    };
}
inline Step FinishCatch() {
    return [](Run& r) {
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_FinishCatchRoutine(out, r.Self(), r.Self(), 0, nullptr);
        out.Free();
    };
}
inline Step FinishFinally() {
    return [](Run& r) {
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        JS_FinishFinallyRoutine(out, r.Self(), r.Self(), 0, nullptr);
        out.Free();
    };
}
// Returns the top value (undefined when the frame's stack is empty).
inline Step Return() {
    return [](Run& r) {
        ScriptValue v;
        v.InitUnset();
        if (r.context.stackTop < r.CurrentFrame()->stackBase) v = r.Pop();
        else v.SetUndefined();
        r.Return(v);
        v.Free();
    };
}

}  // namespace standin
