// The "extensions" section of a JSON description: packages written as the
// EXTN chunk and read back by the loader's main pass, and the messages for
// sections that are wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/system/ExtensionPackage.h"
#include "engine/system/Extensions.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonExtensions.h"

namespace description_json_extensions {

// Parses an "extensions" section, writes it, loads the bytes and inspects the packages through the
// engine's accessors; a second test checks the messages for malformed sections. Section, chunk
// handler and hooks are process-wide, so SetUp installs or clears them and TearDown puts them back
// for whatever test runs next. Registration has to precede both parsing, which looks up the
// section, and loading, which needs the EXTN handler.
class ExtensionsJsonTest : public dftest::LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        DescriptionJsonExtensions_Register();
        // Each setter returns the hook it replaces, which is kept so that TearDown can restore it.
        m_oldLookup = Function_SetExtensionLookup(nullptr);
        m_oldDispatch = Calls_SetExtensionDispatch(nullptr);
        Extension_RegisterChunk();
    }
    void TearDown() override {
        // Loaded packages outlive the test body, so they are released here and cannot add to a
        // later test's package count.
        Extension_FreeAll();
        DataFile_RegisterChunk("EXTN", nullptr);  // skipped again, as before
        Function_SetExtensionLookup(m_oldLookup);
        Calls_SetExtensionDispatch(m_oldDispatch);
        DescriptionJson_UnregisterSection("extensions");
        LoadTest::TearDown();
    }
    static std::string Parse(const std::string& json, GameDescription* d) {
        std::string error;
        return DescriptionJson_Parse(json, "/tmp", d, &error) ? "" : error;
    }

private:
    FunctionNameLookup m_oldLookup = nullptr;
    ExtensionDispatchHook m_oldDispatch = nullptr;
};

TEST_F(ExtensionsJsonTest, PackagesAreWrittenAndReadBackByTheLoader) {
    GameDescription d;
    // The first function leaves out externalName and returnType to exercise their defaults, while
    // the second sets them. The package Empty has no files key at all, which must load as zero
    // files.
    ASSERT_EQ(Parse(R"({"extensions": [
        {"name": "Display", "secondName": "two", "files": [
            {"fileName": "libdisplay.so", "initFunction": "display_init", "finalFunction": "display_quit", "kind": 1,
             "functions": [
                {"name": "display_mouse_lock", "id": 2, "argTypes": [0, 0, 0, 0]},
                {"name": "display_name", "id": 3, "externalName": "name_of", "returnType": 1, "argTypes": [1],
                 "callType": 12}]}]},
        {"name": "Empty"}]})",
                    &d),
              "");
    ASSERT_TRUE(Load(Write(d))) << dftest::g_outputConsole.text << dftest::g_console;
    ASSERT_EQ(Extension_PackageCount(), 2);
    const CExtensionPackage* display = Extension_GetPackage(0);
    EXPECT_STREQ(display->GetName(), "Display");
    EXPECT_STREQ(display->GetSecondName(), "two");
    // A name left out of the JSON comes back as null, not as an empty string.
    EXPECT_EQ(display->GetThirdName(), nullptr);
    ASSERT_EQ(display->GetFileCount(), 1);
    const CExtensionFile* file = display->GetFile(0);
    EXPECT_STREQ(file->GetFileName(), "libdisplay.so");
    EXPECT_STREQ(file->GetInitFunction(), "display_init");
    EXPECT_STREQ(file->GetFinalFunction(), "display_quit");
    EXPECT_EQ(file->GetKind(), 1);
    ASSERT_EQ(file->GetFunctionCount(), 2);
    const CExtensionFunction* lock = file->GetFunction(0);
    EXPECT_STREQ(lock->GetExternalName(), "display_mouse_lock");  // the script's name by default
    EXPECT_EQ(lock->GetId(), 2);
    // The JSON has no argument count; it follows from the four entries of argTypes.
    EXPECT_EQ(lock->GetArgCount(), 4);
    // The return type is real when returnType is left out.
    EXPECT_EQ(lock->GetReturnType(), kExtensionTypeReal);
    const CExtensionFunction* name = file->GetFunction(1);
    EXPECT_STREQ(name->GetExternalName(), "name_of");
    // The function's callType is read back through GetKind; the kind key with value 1 belongs to
    // the file.
    EXPECT_EQ(name->GetKind(), 12);
    EXPECT_EQ(name->GetReturnType(), kExtensionTypeString);
    EXPECT_EQ(name->GetArgType(0), kExtensionTypeString);
    EXPECT_EQ(Extension_GetPackage(1)->GetFileCount(), 0);
    // The lookup goes by the script's name, not by name_of, and gives the id 3 rather than the
    // position 1 in the file.
    EXPECT_EQ(Extension_FindFunction("display_name"), 3);
}

TEST_F(ExtensionsJsonTest, WrongSectionsAreReportedWithTheirPlace) {
    // Numbers must be refused rather than bent to fit: 1.5 may not become 1, and 4294967296 is 2
    // to the power 32, which cut to 32 bits would pass as the valid type 0. The second argument is
    // the wrong one there, hence argTypes[1].
    const std::pair<const char*, const char*> cases[] = {
        {R"({"extensions": {}})", "extensions must be an array"},
        {R"({"extensions": [{"files": []}]})", "extensions[0].name is required"},
        {R"({"extensions": [{"name": "p", "colour": 1}]})", "extensions[0].colour is not a known field"},
        {R"({"extensions": [{"name": "p", "files": [{"kind": 1}]}]})", "extensions[0].files[0].fileName is required"},
        {R"({"extensions": [{"name": "p", "files": [{"fileName": "a", "functions": [{"name": "f"}]}]}]})",
         "extensions[0].files[0].functions[0].id is required"},
        {R"({"extensions": [{"name": "p", "files": [{"fileName": "a", "functions": [{"name": "f", "id": 1.5}]}]}]})",
         "extensions[0].files[0].functions[0].id must be an integer"},
        {R"({"extensions": [{"name": "p", "files": [{"fileName": "a", "functions": [{"name": "f", "id": 1,
            "argTypes": [0, 4294967296]}]}]}]})",
         "extensions[0].files[0].functions[0].argTypes[1] is out of range"},
    };
    for (const auto& [json, message] : cases) {
        // A new description for each case keeps the remains of a failed parse out of the next one.
        GameDescription d;
        const std::string error = Parse(json, &d);
        EXPECT_NE(error.find(message), std::string::npos) << json << " -> " << error;
    }
}

}  // namespace description_json_extensions
