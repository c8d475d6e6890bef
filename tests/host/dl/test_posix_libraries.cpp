// The dlopen back-end: absolute paths only, symbols found or not, and the
// loader's text kept for the last failure.
#include "host/dl/PosixLibraries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_posix_libraries {

// Finds the fixture from the running test binary's own folder, so the working directory does not
// matter. Empty when the link cannot be read or the library is not there.
std::string FixtureLibrary() {
    char exe[4096];
    // readlink writes no terminator; the byte held back leaves room for the one added below.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    const std::filesystem::path p = std::filesystem::path(exe).parent_path() / "../../engine/system/ext_fixture/libdll_fixture.so";
    std::error_code error;
    // With an error code, canonical returns an empty path for a missing file instead of throwing.
    return std::filesystem::canonical(p, error).string();
}

TEST(PosixLibrariesTest, OpensByAbsolutePathAndFindsExports) {
    PosixLibraries libs;
    const std::string path = FixtureLibrary();
    ASSERT_FALSE(path.empty());
    void* handle = libs.Open(path.c_str());
    ASSERT_NE(handle, nullptr) << libs.LastError();
    auto add = reinterpret_cast<double (*)(double, double)>(libs.Symbol(handle, "add2"));
    ASSERT_NE(add, nullptr);
    // Both operands and the sum are exact in binary, so plain equality holds.
    EXPECT_EQ(add(2.0, 3.5), 5.5);
    EXPECT_EQ(libs.Symbol(handle, "no_such_symbol"), nullptr);
    EXPECT_NE(std::string(libs.LastError()).find("no_such_symbol"), std::string::npos) << libs.LastError();
    EXPECT_EQ(libs.Symbol(handle, nullptr), nullptr);
    EXPECT_EQ(libs.Symbol(nullptr, "add2"), nullptr);
    libs.Close(handle);
    libs.Close(nullptr);  // ignored
}

TEST(PosixLibrariesTest, RefusesNamesTheLoaderWouldSearchFor) {
    PosixLibraries libs;
    // The loader could find libc.so.6 by itself, so a null here shows the name was refused for its
    // form.
    for (const char* name : {"libc.so.6", "libdll_fixture.so", "./libdll_fixture.so", ""}) {
        EXPECT_EQ(libs.Open(name), nullptr) << name;
        EXPECT_STREQ(libs.LastError(), "not an absolute path");
    }
    EXPECT_EQ(libs.Open(nullptr), nullptr);
    // Absolute, so it gets past the path check and the error text names the file.
    EXPECT_EQ(libs.Open("/nonexistent/libnothing.so"), nullptr);
    EXPECT_NE(std::string(libs.LastError()).find("libnothing.so"), std::string::npos) << libs.LastError();
}

}  // namespace test_posix_libraries
