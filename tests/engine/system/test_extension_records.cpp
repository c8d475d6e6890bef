// The extension package records: defaults, setters, the resizing of their
// arrays and the search for a function by name.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/function/RandomSeed.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/ExtensionPackage.h"

namespace extension_records {

// A file with functions named as given.
void NameFunctions(CExtensionFile* file, std::initializer_list<const char*> names) {
    file->SetFunctionCount(static_cast<int32_t>(names.size()));
    int32_t i = 0;
    for (const char* name : names) {
        file->GetFunction(i)->SetName(name);
        file->GetFunction(i)->SetId(100 + i);
        ++i;
    }
}

TEST(ExtensionRecords, NewFunctionHasItsDefaults) {
    CExtensionFunction f;
    EXPECT_EQ(f.GetName(), nullptr);
    EXPECT_EQ(f.GetExternalName(), nullptr);
    EXPECT_EQ(f.GetKind(), 0);
    EXPECT_EQ(f.GetArgCount(), -1);
    EXPECT_EQ(f.GetReturnType(), kExtensionTypeUnset);
    EXPECT_EQ(f.GetBlock(), nullptr);
    EXPECT_EQ(f.GetPackage(), nullptr);
    for (int32_t i = 0; i < kExtensionMaxArguments; ++i) EXPECT_EQ(f.GetArgType(i), kExtensionTypeUnset) << i;
}

TEST(ExtensionRecords, ArgumentTypesOutsideTheSixteenAreIgnoredAndReadAsUnset) {
    CExtensionFunction f;
    f.SetArgType(0, kExtensionTypeString);
    f.SetArgType(15, kExtensionTypeReal);
    f.SetArgType(16, kExtensionTypeString);
    f.SetArgType(-1, kExtensionTypeString);
    EXPECT_EQ(f.GetArgType(0), kExtensionTypeString);
    EXPECT_EQ(f.GetArgType(15), kExtensionTypeReal);
    EXPECT_EQ(f.GetArgType(16), kExtensionTypeUnset);
    EXPECT_EQ(f.GetArgType(-1), kExtensionTypeUnset);
    EXPECT_EQ(f.GetArgType(1), kExtensionTypeUnset);
}

TEST(ExtensionRecords, SettersKeepTheirOwnCopiesAndReplaceThem) {
    CExtensionFunction f;
    char name[] = "first";
    f.SetName(name);
    name[0] = 'X';  // the record holds its own copy
    EXPECT_STREQ(f.GetName(), "first");
    f.SetName("second");
    EXPECT_STREQ(f.GetName(), "second");
    f.SetName(nullptr);
    EXPECT_EQ(f.GetName(), nullptr);
    f.SetExternalName("ext_second");
    f.SetKind(3);
    f.SetId(42);
    f.SetArgCount(2);
    f.SetReturnType(kExtensionTypeString);
    EXPECT_STREQ(f.GetExternalName(), "ext_second");
    EXPECT_EQ(f.GetKind(), 3);
    EXPECT_EQ(f.GetId(), 42);
    EXPECT_EQ(f.GetArgCount(), 2);
    EXPECT_EQ(f.GetReturnType(), kExtensionTypeString);
    f.SetBlock(MM_ALLOC(32, true));  // released with the record
    f.SetBlock(MM_ALLOC(16, true));  // the first one is released now
    EXPECT_NE(f.GetBlock(), nullptr);

    CExtensionConstant c;
    EXPECT_EQ(c.GetName(), nullptr);
    EXPECT_EQ(c.GetValue(), nullptr);
    c.SetName("k");
    c.SetValue("12");
    EXPECT_STREQ(c.GetName(), "k");
    EXPECT_STREQ(c.GetValue(), "12");

    CExtensionFile file;
    file.SetFileName("lib.so");
    file.SetKind(1);
    file.SetInitFunction("start");
    file.SetFinalFunction("stop");
    EXPECT_STREQ(file.GetFileName(), "lib.so");
    EXPECT_EQ(file.GetKind(), 1);
    EXPECT_STREQ(file.GetInitFunction(), "start");
    EXPECT_STREQ(file.GetFinalFunction(), "stop");
}

TEST(ExtensionRecords, NewPackageIsNamedTempWithTheEnginesNextRandomNumber) {
    Random_SetSeed(1234);
    const int32_t expected = Random_Below(999);
    Random_SetSeed(1234);
    CExtensionPackage package;
    EXPECT_EQ(std::string(package.GetName()), "temp" + std::to_string(expected));
    EXPECT_EQ(package.GetFileCount(), 0);
    EXPECT_EQ(package.GetFile(0), nullptr);
    EXPECT_EQ(package.GetSecondName(), nullptr);
    EXPECT_EQ(package.GetThirdName(), nullptr);
    // The draw was the generator's: the next one differs from a fresh seed's first.
    Random_SetSeed(1234);
    Random_Below(999);
    const uint32_t after = Random_Next();
    Random_SetSeed(1234);
    CExtensionPackage again;
    EXPECT_EQ(Random_Next(), after);
}

TEST(ExtensionRecords, ShrinkingTheFilesKeepsTheFirstWithItsFunctions) {
    CExtensionPackage package;
    package.SetFileCount(3);
    ASSERT_EQ(package.GetFileCount(), 3);
    EXPECT_EQ(package.GetFileCapacity(), 3);
    CExtensionFile* first = package.GetFile(0);
    first->SetFileName("one.so");
    NameFunctions(first, {"a", "b"});
    NameFunctions(package.GetFile(2), {"c"});

    package.SetFileCount(1);
    EXPECT_EQ(package.GetFileCount(), 1);
    EXPECT_EQ(package.GetFileCapacity(), 1);
    EXPECT_EQ(package.GetFile(0), first);
    EXPECT_STREQ(first->GetFileName(), "one.so");
    ASSERT_EQ(first->GetFunctionCount(), 2);
    EXPECT_STREQ(first->GetFunction(1)->GetName(), "b");
    EXPECT_EQ(package.GetFile(1), nullptr);
    EXPECT_EQ(package.Find("c"), nullptr);  // went with the third file
}

TEST(ExtensionRecords, GrowingGivesNewRecordsTheirDefaultsAndKeepsTheOld) {
    CExtensionFile file;
    NameFunctions(&file, {"a", "b"});
    file.SetFunctionCount(4);
    ASSERT_EQ(file.GetFunctionCount(), 4);
    EXPECT_EQ(file.GetFunctionCapacity(), 4);
    EXPECT_STREQ(file.GetFunction(0)->GetName(), "a");
    EXPECT_STREQ(file.GetFunction(1)->GetName(), "b");
    EXPECT_EQ(file.GetFunction(3)->GetName(), nullptr);
    EXPECT_EQ(file.GetFunction(3)->GetArgCount(), -1);

    file.SetConstantCount(2);
    ASSERT_EQ(file.GetConstantCount(), 2);
    EXPECT_EQ(file.GetConstantCapacity(), 2);
    EXPECT_EQ(file.GetConstant(1)->GetName(), nullptr);
    file.GetConstant(1)->SetName("k");

    file.SetFunctionCount(-5);  // clamped to none
    EXPECT_EQ(file.GetFunctionCount(), 0);
    EXPECT_EQ(file.GetFunctionCapacity(), 0);
    EXPECT_EQ(file.GetFunction(0), nullptr);
    file.SetFunctionCount(1);
    EXPECT_EQ(file.GetFunction(0)->GetName(), nullptr);
}

TEST(ExtensionRecords, IndexesOutsideTheCountGiveNull) {
    CExtensionFile file;
    file.SetFunctionCount(2);
    file.SetConstantCount(1);
    struct Case {
        int32_t index;
        bool function, constant;
    };
    for (const Case& c : {Case{-1, false, false}, Case{0, true, true}, Case{1, true, false}, Case{2, false, false},
                          Case{1000, false, false}}) {
        EXPECT_EQ(file.GetFunction(c.index) != nullptr, c.function) << c.index;
        EXPECT_EQ(file.GetConstant(c.index) != nullptr, c.constant) << c.index;
    }
    CExtensionPackage package;
    package.SetFileCount(1);
    EXPECT_EQ(package.GetFile(-1), nullptr);
    EXPECT_NE(package.GetFile(0), nullptr);
    EXPECT_EQ(package.GetFile(1), nullptr);
}

TEST(ExtensionRecords, FindTakesTheEarliestFileAndComparesExactly) {
    CExtensionPackage package;
    package.SetFileCount(3);
    NameFunctions(package.GetFile(0), {"alpha"});
    NameFunctions(package.GetFile(1), {"beta", "shared"});
    NameFunctions(package.GetFile(2), {"shared", "gamma"});
    package.GetFile(2)->SetFunctionCount(3);  // a nameless record matches nothing

    EXPECT_EQ(package.Find("shared"), package.GetFile(1)->GetFunction(1));
    EXPECT_EQ(package.Find("gamma"), package.GetFile(2)->GetFunction(1));
    EXPECT_EQ(package.Find("alpha"), package.GetFile(0)->GetFunction(0));
    EXPECT_EQ(package.Find("Shared"), nullptr);
    EXPECT_EQ(package.Find("share"), nullptr);
    EXPECT_EQ(package.Find(""), nullptr);
    EXPECT_EQ(package.Find(nullptr), nullptr);
}

}  // namespace extension_records
