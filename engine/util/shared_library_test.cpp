/*
 * Loads the C maths library, calls a function resolved from it, and checks that a missing symbol
 * and a missing library are reported without a crash.
 */
#include "engine/util/shared_library.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SharedLibrary, ResolvesEntryPointsOfALibraryThatIsThereAndSaysWhyNotOtherwise) {
    SharedLibrary libm("libm.so.6");
    ASSERT_TRUE(libm.loaded()) << libm.error();
    EXPECT_EQ(libm.error(), "");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(libm.Resolve(cosine, "cos"));
    EXPECT_EQ(cosine(0.0), 1.0);
    void (*missing)() = nullptr;
    EXPECT_FALSE(libm.Resolve(missing, "okey_no_such_entry_point"));
    EXPECT_EQ(missing, nullptr);

    SharedLibrary absent("libokey-no-such-library.so.0");
    EXPECT_FALSE(absent.loaded());
    EXPECT_NE(absent.error().find("libokey-no-such-library.so.0"), std::string::npos) << absent.error();
    // The pointer still holds the address found above, so this shows that a failed lookup resets
    // it to null.
    EXPECT_FALSE(absent.Resolve(cosine, "cos"));
    EXPECT_EQ(cosine, nullptr);
}

}  // namespace
}  // namespace engine
