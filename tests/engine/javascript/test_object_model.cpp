#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

using namespace jstest;

namespace {

class ObjectModelTest : public ObjectRuntimeTest {};

TEST_F(ObjectModelTest, OrdinaryObjectStartsWithObjectPrototypeAndHooks) {
    ZNObjectBase* o = NewObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->prototype, JS_ObjectPrototype);
    EXPECT_TRUE(JS_HasClass(o, "Object"));
    EXPECT_TRUE(o->IsExtensible());
    EXPECT_EQ(JS_GetOwnPropertyHookOf(o), &JS_OrdinaryGetOwnProperty);
    EXPECT_EQ(JS_DeleteHookOf(o), &JS_OrdinaryDelete);
    EXPECT_EQ(JS_DefineOwnPropertyHookOf(o), &JS_OrdinaryDefineOwnProperty);
}

}  // namespace
