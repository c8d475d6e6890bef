// Steps of the stand-in interpreter (StandInInterpreter.h) that stand for
// what a script's code does: global and member reads through getters,
// method calls on a receiver (a primitive boxed first), keyed stores as the
// interpreter's store makes them, and a run inside a try statement whose
// catch block reports what was thrown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace scriptsteps {

namespace si = standin;
using jstest::Value;

// Pushes a global name's value (through getters).
inline si::Step PushGlobal(std::string name) {
    return [name](si::Run& r) {
        Value v;
        JS_Get(JS_GlobalObject, v.Raw(), name.c_str());
        r.Push(v.v);
    };
}

// The object a member is read from: an object as it is, a primitive boxed.
inline void Receiver(const ScriptValue& value, Value& boxed) {
    if (value.Kind() == kKindObject)
        boxed.Raw().CopyFrom(value);
    else
        F_JS_ToObject(boxed.Raw(), value);
}

// Replaces the top value by its member's value.
inline si::Step GetMember(std::string name) {
    return [name](si::Run& r) {
        ScriptValue top = r.Pop();
        Value boxed;
        Receiver(top, boxed);
        top.Free();
        Value v;
        v.Raw().SetUndefined();
        if (boxed.v.Kind() == kKindObject && boxed.v.obj) JS_Get(boxed.v.obj, v.Raw(), name.c_str());
        r.Push(v.v);
    };
}

// Replaces the top object by its member, read as the interpreter reads a
// member of an object by name: the first cell set along the prototype chain;
// an accessor (a built-in variable's, say) gives its getter's answer with
// the object as this.
inline si::Step ReadMember(std::string name) {
    return [name](si::Run& r) {
        ScriptValue top = r.Pop();
        Value v;
        v.Raw().SetUndefined();
        ZNObjectBase* object = top.Kind() == kKindObject ? top.obj : nullptr;
        for (ZNObjectBase* p = object; p; p = p->prototype) {
            const ScriptValue* cell = JS_FindOwnCellByName(p, name.c_str());
            if (!cell || cell->Kind() == kKindUnset) continue;
            v.Raw().CopyFrom(*cell);
            break;
        }
        if ((v.v.Kind() == kKindObject || v.v.Kind() == kKindAccessor) && v.v.obj &&
            v.v.obj->objectKind == kObjectKindAccessor) {
            const ScriptValue accessor = v.v;  // objects are not counted: a plain copy
            v.v.InitUnset();
            v.v.SetUndefined();
            JS_CallCppBuiltin(object, v.v, accessor);
        }
        top.Free();
        r.Push(v.v);
    };
}

// Stack: object, value. object.name = value as the interpreter stores a
// member of an object by name: through an accessor when the object or a
// prototype holds one under the name (a built-in variable's, say), with the
// object as this; otherwise the ordinary assignment.
inline si::Step WriteMember(std::string name) {
    return [name](si::Run& r) {
        ScriptValue value = r.Pop();
        ScriptValue target = r.Pop();
        ZNObjectBase* object = target.Kind() == kKindObject ? target.obj : nullptr;
        const ScriptValue* accessor = nullptr;
        for (ZNObjectBase* p = object; p; p = p->prototype) {
            const ScriptValue* cell = JS_FindOwnCellByName(p, name.c_str());
            if (!cell || cell->Kind() == kKindUnset) continue;
            if ((cell->Kind() == kKindObject || cell->Kind() == kKindAccessor) && cell->obj &&
                cell->obj->objectKind == kObjectKindAccessor)
                accessor = cell;
            break;
        }
        if (accessor)
            JS_CallCppBuiltin2(object, value, *accessor);
        else if (object)
            JS_PutProperty(object, value, name.c_str(), false);
        value.Free();
        target.Free();
    };
}

// Stack: receiver, then argc arguments. Calls receiver.name(arguments) and
// pushes the result.
inline si::Step CallMethod(std::string name, int argc) {
    return [name, argc](si::Run& r) {
        std::vector<ScriptValue> args(static_cast<size_t>(argc));
        for (int i = argc - 1; i >= 0; --i) args[static_cast<size_t>(i)] = r.Pop();
        ScriptValue receiver = r.Pop();
        Value boxed;
        Receiver(receiver, boxed);
        receiver.Free();
        ZNObjectBase* thisObject = boxed.v.Kind() == kKindObject ? boxed.v.obj : nullptr;
        Value function;
        function.Raw().SetUndefined();
        if (thisObject) JS_Get(thisObject, function.Raw(), name.c_str());
        r.Call(function.v, thisObject, argc, args.data());
        for (ScriptValue& v : args) v.Free();
    };
}

// Stack: object, key, value. object[key] = value, as the interpreter stores
// a keyed member: a setter when the name has one, else the assignment.
inline si::Step SetKeyed() {
    return [](si::Run& r) {
        ScriptValue value = r.Pop();
        ScriptValue key = r.Pop();
        ScriptValue object = r.Pop();
        Value name;
        if (object.Kind() == kKindObject && object.obj && JS_ToString(name.Raw(), key) == ConversionStatus_Done) {
            Value found;
            JS_GetProperty(object.obj, found.Raw(), name.v.GetStringText());
            if (JS_IsObjectOfKind(found.v, kObjectKindAccessor))
                JS_CallCppBuiltin2(object.obj, value, found.v);
            else
                JS_PutProperty(object.obj, value, name.v.GetStringText(), false);
        }
        value.Free();
        key.Free();
        object.Free();
    };
}

// The text a script would see of a value.
inline std::string TextOf(const ScriptValue& value) {
    Value text;
    if (JS_ToString(text.Raw(), value) != ConversionStatus_Done || text.v.Kind() != kKindString) return "<no text>";
    return text.v.GetStringText() ? text.v.GetStringText() : "";
}

// Runs the steps, with self as the running code's self, inside a try
// statement: the value they leave on top as text, or "throws " and what the
// catch block received (an error by its name).
inline std::string Outcome(si::Interpreter& vm, std::vector<si::Step> body, ZNObjectBase* self) {
    std::string outcome = "<nothing>";
    std::vector<si::Step> steps;
    const int32_t catchStep = static_cast<int32_t>(body.size()) + 4;
    steps.push_back(si::TryHook(catchStep, -1));
    for (si::Step& s : body) steps.push_back(std::move(s));
    steps.push_back(si::TryUnhook());
    steps.push_back(si::Do([&outcome](si::Run& r) {
        ScriptValue v = r.Pop();
        outcome = TextOf(v);
        v.Free();
        r.PushNumber(0);
    }));
    steps.push_back(si::Return());  // the catch block follows
    steps.push_back(si::TryUnhook());
    steps.push_back(si::Do([&outcome](si::Run& r) {
        ScriptValue e = r.Pop();
        if (e.Kind() == kKindObject && e.obj && JS_IsObjectOfKind(e, kObjectKindPlain) &&
            jstest::GetText(e.obj, "name") != "<unset>")
            outcome = "throws " + jstest::GetText(e.obj, "name");
        else
            outcome = "throws " + TextOf(e);
        e.Free();
    }));
    steps.push_back(si::FinishCatch());
    steps.push_back(si::PushNumber(0));
    steps.push_back(si::Return());
    CCode* code = vm.MakeCode(std::move(steps));
    Value result;
    result.Raw().SetUndefined();
    vm.Run(code, result, self);
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal.front();
    return outcome;
}

}  // namespace scriptsteps
