/*
 * Checks loading a shared library at run time against the C maths library, whose results can be
 * compared with direct calls. Opening takes a list of candidate names and yields one library or an
 * error text. Functions are then bound into typed pointers, singly or through a binder that
 * remembers its first miss.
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
    // Starts non-null on purpose, so the null check below proves that a failed Bind clears the
    // pointer rather than leaving it as it was.
    int (*none)() = reinterpret_cast<int (*)()>(1);
    EXPECT_FALSE(lib->Bind("bp_no_such_symbol", none));
    EXPECT_EQ(none, nullptr);
}

// A table bound by a Binder: complete when every name is found; otherwise the first missing
// name is told, and what follows it is not looked up.
TEST(SharedLibraryTest, ABinderStopsAtTheFirstMissingFunctionAndNamesIt) {
    std::string error;
    auto lib = engine::SharedLibrary::Open({"libm.so.6"}, error);
    ASSERT_TRUE(lib) << error;
    double (*cosine)(double) = nullptr;
    double (*sine)(double) = nullptr;
    {
        engine::SharedLibrary::Binder bind(*lib);
        bind("cos", cosine);
        bind("sin", sine);
        EXPECT_TRUE(bind.Complete(error));
        EXPECT_TRUE(cosine && sine);
    }
    int (*none)() = nullptr;
    double (*after)(double) = nullptr;
    engine::SharedLibrary::Binder bind(*lib);
    bind("bp_no_such_symbol", none);
    // "tan" does exist in the maths library, so a pointer still null here shows the binder
    // stopped, not that the name was missing.
    bind("tan", after);
    EXPECT_FALSE(bind.Complete(error));
    EXPECT_EQ(error, "libm.so.6 has no bp_no_such_symbol");
    EXPECT_EQ(after, nullptr) << "not looked up past the first missing";
}

TEST(SharedLibraryTest, NamesWhatFailedWhenNoneOpens) {
    std::string error;
    EXPECT_FALSE(engine::SharedLibrary::Open({"libbp-no-such-library.so.9", "libbp-nor-this.so.1"}, error));
    EXPECT_NE(error.find("libbp-no-such-library.so.9"), std::string::npos) << error;
    EXPECT_NE(error.find("libbp-nor-this.so.1"), std::string::npos) << error;
}

}  // namespace
