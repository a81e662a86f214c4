/*
 * Checks that SingleInstanceLock lets one process at a time hold the lock for a key in a user
 * folder. The fixture makes a private user folder and points XDG_RUNTIME_DIR at a temporary one. A
 * test takes the lock in its own process, then StatusInOtherProcess forks a child that tries the
 * same and sends its InstanceStatus back as the exit status. The file name derived from the key is
 * tested separately, without a fixture.
 */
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
#include <vector>

namespace wx {
namespace {

// The trailing blanks belong to the key: the same caption without them names a different lock.
const std::string GameKey = "Wobbix Tournament         ";

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Temp.Path().empty());
        Folder = Temp.Path().string() + "/user";
        ASSERT_TRUE(std::filesystem::create_directory(Folder));
        // Set only once the folder exists. The optional delays the change of the environment until
        // SetUp and undoes it when the fixture is destroyed.
        Runtime.emplace("XDG_RUNTIME_DIR", Temp.Path().string());
    }

    // What a second process sees when it tries the lock for key in userFolder, with runtimeFolder as its
    // XDG_RUNTIME_DIR (nullptr: none): its exit status is the status number.
    static InstanceStatus StatusInOtherProcess(const std::string& key, const std::string& userFolder,
                                               const char* runtimeFolder = "/tmp") {
        const pid_t child = fork();
        if (child == 0) {
            // The variable changes only in the child's copy of the environment, so the parent and
            // later cases are unaffected.
            if (runtimeFolder != nullptr) {
                setenv("XDG_RUNTIME_DIR", runtimeFolder, 1);
            } else {
                unsetenv("XDG_RUNTIME_DIR");
            }
            SingleInstanceLock lock;
            // _exit runs no destructors, so the child neither removes the temporary folder it
            // shares with the parent nor releases its lock explicitly. The end of the process has
            // to do that.
            _exit(static_cast<int>(lock.Acquire(key, userFolder)));
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit status to convert and counts as Unknown, which
        // none of the callers expect.
        return WIFEXITED(status) ? static_cast<InstanceStatus>(WEXITSTATUS(status)) : InstanceStatus::Unknown;
    }

    test::TempFolder Temp{"wobbix-instance", "/tmp"};
    std::string Folder;
    // Declared after the folder, so that the old runtime folder is back before this one is removed.
    std::optional<test::ScopedEnv> Runtime;
};

TEST_F(SingleInstanceTest, ASecondProcessSeesTheFirstUntilItLetsGo) {
    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(GameKey, Folder), InstanceStatus::Acquired);
    EXPECT_TRUE(lock.Held());
    // The default runtime folder, /tmp, is not the one the fixture set, so the lock is already
    // found across different runtime folders here.
    EXPECT_EQ(StatusInOtherProcess(GameKey, Folder), InstanceStatus::HeldByOther);
    // The caption without the blanks is some other program.
    EXPECT_EQ(StatusInOtherProcess("Wobbix Tournament", Folder), InstanceStatus::Acquired);

    lock.Release();
    EXPECT_EQ(StatusInOtherProcess(GameKey, Folder), InstanceStatus::Acquired);
}

TEST_F(SingleInstanceTest, AProcessThatEndsLeavesNoStaleLock) {
    // The child gets the lock and ends without calling Release; the parent must then be able to
    // take it although the child may have left a file behind.
    EXPECT_EQ(StatusInOtherProcess(GameKey, Folder), InstanceStatus::Acquired);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(GameKey, Folder), InstanceStatus::Acquired);
}

// Two copies that write the same settings file must find each other, whatever runtime folder each was
// started with; copies with user folders of their own write different settings and may both run.
TEST_F(SingleInstanceTest, EveryCopyWritingTheSameSettingsFindsTheLockWhateverItsRuntimeFolder) {
    const std::string otherRuntime = Temp.Path().string() + "/other-runtime";
    ASSERT_TRUE(std::filesystem::create_directory(otherRuntime));
    const std::string linkedFolder = Temp.Path().string() + "/linked";
    // The link gives the same folder a second path, so comparing path texts would not be enough to
    // find the lock.
    std::filesystem::create_directory_symlink(Folder, linkedFolder);
    const std::string ownFolder = Temp.Path().string() + "/own";
    ASSERT_TRUE(std::filesystem::create_directory(ownFolder));

    SingleInstanceLock lock;
    ASSERT_EQ(lock.Acquire(GameKey, Folder), InstanceStatus::Acquired);
    // The lock file lies in the user folder itself, which is why copies sharing that folder meet
    // regardless of XDG_RUNTIME_DIR.
    EXPECT_TRUE(std::filesystem::exists(Folder + "/" + SingleInstanceLock::LockFileName(GameKey)));

    struct Case {
        const char* Name;
        std::string UserFolder;
        // A null pointer makes the child unset the variable, which is a different case from an
        // empty value.
        const char* RuntimeFolder;
        InstanceStatus Expected;
    };
    const std::vector<Case> cases = {
        {"the same runtime folder", Folder, Temp.Path().c_str(), InstanceStatus::HeldByOther},
        {"another runtime folder", Folder + "/", otherRuntime.c_str(), InstanceStatus::HeldByOther},
        {"no runtime folder", Folder, nullptr, InstanceStatus::HeldByOther},
        {"the user folder through a link", linkedFolder, otherRuntime.c_str(), InstanceStatus::HeldByOther},
        {"a user folder of its own", ownFolder, Temp.Path().c_str(), InstanceStatus::Acquired},
    };
    // The parent holds its lock through all the cases, so Acquired in the last one shows that a
    // separate user folder means a separate lock.
    for (const Case& c : cases) {
        EXPECT_EQ(StatusInOtherProcess(GameKey, c.UserFolder, c.RuntimeFolder), c.Expected) << c.Name;
    }
}

TEST_F(SingleInstanceTest, AUserFolderThatCannotHoldTheLockTellsNothing) {
    SingleInstanceLock nowhere;
    // An empty, a relative and a missing folder each give Unknown rather than HeldByOther, so a
    // caller can tell "cannot say" from "already running". The same object is used again after
    // each failure and must stay unheld.
    for (const std::string& folder : {std::string(), std::string("relative/folder"), Folder + "/missing"}) {
        EXPECT_EQ(nowhere.Acquire(GameKey, folder), InstanceStatus::Unknown) << folder;
        EXPECT_FALSE(nowhere.Held()) << folder;
    }
}

TEST(SingleInstanceName, TheKeyNeverBecomesAPath) {
    for (const char* key : {"../../etc/passwd", "a/b", "Wobbix Tournament         ", "\n-x"}) {
        const std::string name = SingleInstanceLock::LockFileName(key);
        EXPECT_EQ(name.find('/'), std::string::npos) << key;
        EXPECT_EQ(name.find(' '), std::string::npos) << key;
        // A match at position 0 is a test for the prefix; it also keeps a key such as
        // "../../etc/passwd" from deciding how the name begins.
        EXPECT_EQ(name.rfind("wobbix-instance-", 0), 0u) << key;
    }
    // Replacing unsuitable characters by an underscore alone would give both keys the same name,
    // and two programs would then block each other.
    EXPECT_NE(SingleInstanceLock::LockFileName("a b"), SingleInstanceLock::LockFileName("a_b"));
    EXPECT_EQ(SingleInstanceLock::LockFileName(""), "");
    // One character over the limit gives an empty name, as an empty key does, instead of a
    // shortened name that another long key could share.
    EXPECT_EQ(SingleInstanceLock::LockFileName(std::string(SingleInstanceLock::MaxKeyLength + 1, 'k')), "");
}

} // namespace
} // namespace wx
