#include "platform/single_instance.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace wx {
namespace {

const std::string GameKey = "Wobbix Tournament         ";

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Temp.Path().empty());
        Folder = Temp.Path().string();
        Runtime.emplace("XDG_RUNTIME_DIR", Folder);
    }

    // What a second process sees when it tries the lock for key: its exit status is the status number.
    static InstanceStatus StatusInOtherProcess(const std::string& key, const std::string& fallback) {
        const pid_t child = fork();
        if (child == 0) {
            SingleInstanceLock lock;
            _exit(static_cast<int>(lock.Acquire(key, fallback)));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? static_cast<InstanceStatus>(WEXITSTATUS(status)) : InstanceStatus::Unknown;
    }

    test::TempFolder Temp{"wobbix-instance", "/tmp"};
    std::string Folder;
    // Declared after the folder, so that the old runtime folder is back before this one is removed.
    std::optional<test::ScopedEnv> Runtime;
};

TEST_F(SingleInstanceTest, ASecondProcessSeesTheFirstUntilItLetsGo) {
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(GameKey, "/nonexistent/"), InstanceStatus::Acquired);
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(StatusInOtherProcess(GameKey, "/nonexistent/"), InstanceStatus::HeldByOther);
    // The caption without the blanks is some other program.
    EXPECT_EQ(StatusInOtherProcess("Wobbix Tournament", "/nonexistent/"), InstanceStatus::Acquired);

    lock.Release();
    EXPECT_EQ(StatusInOtherProcess(GameKey, "/nonexistent/"), InstanceStatus::Acquired);
}

TEST_F(SingleInstanceTest, AProcessThatEndsLeavesNoStaleLock) {
    EXPECT_EQ(StatusInOtherProcess(GameKey, ""), InstanceStatus::Acquired);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(GameKey, ""), InstanceStatus::Acquired);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheFallbackFolderHoldsTheLock) {
    unsetenv("XDG_RUNTIME_DIR");
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(GameKey, Folder), InstanceStatus::Acquired);
    EXPECT_TRUE(std::filesystem::exists(Folder + "/" + SingleInstanceLock::LockFileName(GameKey)));
    EXPECT_EQ(StatusInOtherProcess(GameKey, Folder + "/"), InstanceStatus::HeldByOther);

    SingleInstanceLock nowhere;
    EXPECT_EQ(nowhere.Acquire(GameKey, ""), InstanceStatus::Unknown);
    EXPECT_EQ(nowhere.Acquire(GameKey, "relative/folder"), InstanceStatus::Unknown);
}

TEST(SingleInstanceName, TheKeyNeverBecomesAPath) {
    for (const char* key : {"../../etc/passwd", "a/b", "Wobbix Tournament         ", "\n-x"}) {
        const std::string name = SingleInstanceLock::LockFileName(key);
        EXPECT_EQ(name.find('/'), std::string::npos) << key;
        EXPECT_EQ(name.find(' '), std::string::npos) << key;
        EXPECT_EQ(name.rfind("wobbix-instance-", 0), 0u) << key;
    }
    EXPECT_NE(SingleInstanceLock::LockFileName("a b"), SingleInstanceLock::LockFileName("a_b"));
    EXPECT_EQ(SingleInstanceLock::LockFileName(""), "");
    EXPECT_EQ(SingleInstanceLock::LockFileName(std::string(SingleInstanceLock::MaxKeyLength + 1, 'k')), "");
}

} // namespace
} // namespace wx
