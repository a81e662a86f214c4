/*
 * Checks which arguments make ShowGameUsageIfAsked report a request for help, and that it then
 * prints exactly GameUsage and otherwise nothing.
 */
#include "core/game_usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wx {
namespace {

TEST(GameUsage, OnlyHelpAsTheFirstArgumentPrintsTheUsageAndEndsTheProgram) {
    struct Case {
        std::vector<std::string> Args;
        bool Asked;
    };
    const std::vector<Case> cases = {
        {{"wobbix", "--help"}, true},
        {{"wobbix", "--help", "unblock"}, true},
        {{"wobbix"}, false},
        {{"wobbix", "unblock"}, false},
        // Only the first argument is read; the others keep being ignored.
        {{"wobbix", "unblock", "--help"}, false},
        {{"wobbix", "--helpme"}, false},
        {{"wobbix", "-h"}, false},
    };
    // A copy, since argv needs writable pointers into the strings and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        std::vector<char*> argv;
        for (std::string& arg : c.Args) {
            argv.push_back(arg.data());
        }
        // By the C convention argv ends with a null pointer that argc does not count.
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        const bool asked = ShowGameUsageIfAsked(static_cast<int>(c.Args.size()), argv.data());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(printed, c.Asked ? std::string(GameUsage) : std::string());
    }
    // rfind from position 0 can match only at the very start, so 0 means that the text begins with
    // this line.
    EXPECT_EQ(std::string(GameUsage).rfind("usage: wobbix [unblock]\n", 0), 0u);
}

} // namespace
} // namespace wx
