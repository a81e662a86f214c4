/*
 * Checks which addresses OpenWebPage passes on, and that the system opener reports whether its
 * launcher started. Each table row installs a recording opener, makes one call and compares both
 * the result and the recorded addresses with the row's verdict.
 */
#include "platform/web.h"

#include <gtest/gtest.h>
#include <string>

namespace wx {
namespace {

struct AddressCase {
    const char* Name;
    const char* Address;
    bool Accepted;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << c.Name;
}

class WebAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyPlainHttpAddressesReachTheOpener) {
    const AddressCase& c = GetParam();
    RecordingWebOpener recorder;
    SetWebOpener(&recorder);
    EXPECT_EQ(OpenWebPage(c.Address), c.Accepted);
    // The recorder is a local, so the global pointer to it is cleared before the test returns. The
    // check above is an EXPECT, which carries on after a failure and so cannot skip this line.
    SetWebOpener(nullptr);
    if (c.Accepted) {
        ASSERT_EQ(recorder.Opened.size(), 1u);
        // An accepted address must arrive unchanged: the upper-case scheme stays upper case and
        // the query keeps its ampersand.
        EXPECT_EQ(recorder.Opened[0], c.Address);
    } else {
        EXPECT_TRUE(recorder.Opened.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    testing::Values(AddressCase{"HttpsWithQuery", "https://www.example.com/download?x=1&y=2", true},
                    AddressCase{"PlainHttp", "http://example.com", true},
                    AddressCase{"UpperCaseScheme", "HTTPS://EXAMPLE.COM/", true},
                    AddressCase{"FileScheme", "file:///etc/passwd", false},
                    AddressCase{"JavascriptScheme", "javascript:alert(1)", false},
                    AddressCase{"OptionLike", "-x", false}, AddressCase{"LongOption", "--help", false},
                    AddressCase{"SchemeOnly", "http://", false}, AddressCase{"Empty", "", false},
                    AddressCase{"FtpScheme", "ftp://example.com", false},
                    AddressCase{"Blank", "https://example.com/a b", false},
                    AddressCase{"Newline", "https://example.com/\nrm -rf", false},
                    AddressCase{"Tab", "https://example.com/\t", false},
                    AddressCase{"Delete", "https://example.com/\x7f", false},
                    AddressCase{"LeadingBlank", " https://example.com", false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.Name); });

TEST(WebOpenerTest, TheSystemOpenerStartsTheLauncherWithoutAShell) {
    // "true" stands in for the browser launcher; a missing launcher is a failure the caller sees.
    EXPECT_TRUE(SystemWebOpener("true").Open("https://example.com/"));
    EXPECT_FALSE(SystemWebOpener("no-such-launcher-wobbix").Open("https://example.com/"));
}

} // namespace
} // namespace wx
