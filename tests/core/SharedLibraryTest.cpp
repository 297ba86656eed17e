/*
 * Opens a shared library from a list of candidate names and checks which one was taken, that a
 * function bound from it gives the right result, and that a failure names both candidates.
 */
#include "engine/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SharedLibraryTest, OpensTheFirstNameThatLoadsAndBindsItsFunctions) {
    std::string error;
    auto lib = engine::SharedLibrary::Open({"libbp-no-such-library.so.9", "libm.so.6"}, error);
    ASSERT_TRUE(lib) << error;
    EXPECT_EQ(lib->Name(), "libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(lib->Bind("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
    // Starts non-null, so the null check below shows that a failed Bind clears the pointer.
    int (*none)() = reinterpret_cast<int (*)()>(1);
    EXPECT_FALSE(lib->Bind("bp_no_such_symbol", none));
    EXPECT_EQ(none, nullptr);
}

TEST(SharedLibraryTest, NamesWhatFailedWhenNoneOpens) {
    std::string error;
    EXPECT_FALSE(engine::SharedLibrary::Open({"libbp-no-such-library.so.9", "libbp-nor-this.so.1"}, error));
    EXPECT_NE(error.find("libbp-no-such-library.so.9"), std::string::npos) << error;
    EXPECT_NE(error.find("libbp-nor-this.so.1"), std::string::npos) << error;
}

}  // namespace
