/*
 * Checks that the library's root is the data root with the folder name appended as it stands: the
 * data root brings its own trailing separator, and an empty one leaves just the folder.
 */
#include "tools/obj_lib.h"

#include <gtest/gtest.h>

#include <string>

namespace wx {
namespace {

TEST(ObjectLibrary, TheRootIsTheDataRootFollowedByTheObjectsFolder) {
    struct Case {
        std::string DataRoot;
        std::string Root;
    };
    const Case cases[] = {
        {"/opt/wobbix/", "/opt/wobbix/Objects\\"},
        {"", "Objects\\"},
    };
    for (const Case& c : cases) {
        TObjLib objLib(c.DataRoot);
        EXPECT_EQ(objLib.Root(), c.Root);
        EXPECT_FALSE(objLib.IsPreviewImage(0));
    }
}

} // namespace
} // namespace wx
