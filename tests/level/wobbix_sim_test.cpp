// The level player run as a user runs it, on the demo data.

#include "datagen/demo_levels.h"
#include "support/demo_data.h"
#include "support/subprocess.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

using test::ReadText;

// Each test starts the simulator as a separate program on the demo data and judges it by its exit
// status and by the text it leaves in two files. Run does this and puts the text into Output and
// Errors, which the tests then search for event, score, rank and hash lines. Every call of Run
// replaces both strings, so a test that compares two runs copies Output before it starts the
// second. BestScore, Scores and LinesOf turn the printed lines into values that can be compared.
class WobbixSimTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so without demo data a test reports
    // this message and not a series of failed runs.
    void SetUp() override { ASSERT_TRUE(test::DemoDataWritten()) << "the demo data tool failed"; }

    // The data root goes in front of the caller's arguments, so a test passes only what it varies.
    // The two files are read after the program has ended, and the status is handed back unchanged:
    // the tests expect 0 for a completed run, 1 for a level or replay that can't be found and 2
    // for wrong usage.
    int Run(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {WOBBIX_SIM_PATH, "--data", Root.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const int status = test::RunProgram(argv, Scratch.Path() / "out", Scratch.Path() / "err");
        Output = ReadText(Scratch.Path() / "out");
        Errors = ReadText(Scratch.Path() / "err");
        return status;
    }

    const fs::path Root = test::DemoDataRoot();
    // Belongs to one fixture object, and so to one test; all runs of that test write to the same
    // two file names in it.
    test::TempFolder Scratch{"wobbix-sim"};
    std::string Output;
    std::string Errors;
};

TEST_F(WobbixSimTest, ALevelOrAReplayNamedByItsArchivePathItsFileNameOrItsBareNamePlaysTheSameRun) {
    const std::string menuLevel(datagen::BuiltInLevels()[datagen::MenuBackgroundLevelIndex].MapFile);
    // The name without its extension. Only the last dot counts, and a name with no dot would stay
    // whole.
    const std::string menuBase = menuLevel.substr(0, menuLevel.rfind('.'));
    struct Forms {
        const char* What;
        std::vector<std::vector<std::string>> Runs;
    };
    // The forms differ in folder, extension, kind of slash and letter case, yet each list must
    // resolve to one file. A replay is given together with its level, so those rows have four
    // arguments where the level rows have two.
    const std::vector<Forms> forms = {
        {"level",
         {
             {"--level", "Levels\\Logo.map"},
             {"--level", "Logo.map"},
             {"--level", "Logo"},
             {"--level", "levels/LOGO"},
         }},
        {"replay",
         {
             {"--level", menuBase, "--replay", "Wzvs\\Menu.wzv"},
             {"--level", "Levels\\" + menuLevel, "--replay", "Menu.wzv"},
             {"--level", menuLevel, "--replay", "Menu"},
         }},
    };
    for (const Forms& kind : forms) {
        // Starts empty for each kind, so a level run is compared with level runs only, and a
        // replay run with replay runs.
        std::string first;
        // Taken by value because the step arguments are appended to it below.
        for (std::vector<std::string> run : kind.Runs) {
            SCOPED_TRACE(std::string(kind.What) + " " + run[1] + (run.size() > 2 ? " " + run.back() : ""));
            run.insert(run.end(), {"--steps", "60", "--every", "30"});
            ASSERT_EQ(Run(run), 0) << Errors;
            // Besides proving that the run reached its end, this guarantees that Output isn't
            // empty, so an empty "first" can only mean that no run of this kind has been stored
            // yet.
            ASSERT_NE(Output.find("hash "), std::string::npos) << Output;
            if (first.empty()) {
                first = Output;
            }
            EXPECT_EQ(Output, first);
        }
    }
}

TEST_F(WobbixSimTest, ALevelOrAReplayThatIsNotInTheArchivesEndsWithStatusOneNamingItsPath) {
    // The bare name is reported as the full archive path, with folder and extension added.
    EXPECT_EQ(Run({"--level", "Nowhere", "--steps", "1"}), 1);
    EXPECT_NE(Errors.find("Levels\\Nowhere.map"), std::string::npos) << Errors;
    // The level exists this time, so the failure has to come from the replay.
    EXPECT_EQ(Run({"--level", "Logo", "--replay", "Nowhere", "--steps", "1"}), 1);
    EXPECT_NE(Errors.find("Wzvs\\Nowhere.wzv"), std::string::npos) << Errors;
    // Looks at the second run only, since Run has replaced the output of the first.
    EXPECT_EQ(Output.find("hash"), std::string::npos);
}

// What the match type counts, as the simulator prints it: the largest "score SLOT VALUE" of the run.
int32_t BestScore(const std::string& output) {
    // Stays -1 when there is no score line at all, which fails a check for more than 0 just as a
    // score of 0 does.
    int32_t best = -1;
    size_t at = 0;
    while ((at = output.find("score ", at)) != std::string::npos) {
        // "score " is six characters long, so the search starts at the slot and finds the space
        // behind it. In "score 3 12" that space is at 7, and the number is read from 8; stoi stops
        // at the line's end.
        const size_t value = output.find(' ', at + 6);
        best = std::max(best, std::stoi(output.substr(value + 1)));
        // Moving on to the space behind the slot leaves the current match behind, so the loop
        // advances with each line.
        at = value;
    }
    return best;
}

TEST_F(WobbixSimTest, AScriptedMatchScoresOnADiamondARaceAndAFlagDemoLevelAndPrintsItsEvents) {
    struct Match {
        const char* Level;
        const char* Mode;
        const char* Steps;
        // An event line of the goal: "event STEP NAME CHARACTER VALUE" holds this text.
        const char* Goal;
        // The script; empty: every slot rolls right and jumps.
        const char* Input;
    };
    // The race course runs right and back: the players turn round once they have passed its far end.
    const Match matches[] = {
        {"MED1_BacBac", "diamonds", "3000", " pickup ", ""},
        {"TUK1_TukTuk", "race", "6000", " lap ", "0:0:2,1:0:2,2:0:2,3:0:2,0:1500:1,1:1500:1,2:1500:1,3:1500:1"},
        {"TUK1_TukTuk", "flag", "6000", " capture ", ""},
    };
    for (const Match& match : matches) {
        SCOPED_TRACE(std::string(match.Level) + " " + match.Mode);
        std::vector<std::string> args = {"--level", match.Level, "--mode",  match.Mode,
                                         "--steps", match.Steps, "--events"};
        // Looks at the first character, so Input must be an empty string and never null. In the
        // race script an entry such as "1:1500:1" gives slot, step and control value: all four
        // slots get 2 at step 0 and 1 at step 1500.
        if (*match.Input != 0) {
            args.insert(args.end(), {"--input", match.Input});
        }
        ASSERT_EQ(Run(args), 0) << Errors;
        EXPECT_NE(Output.find(match.Goal), std::string::npos) << Output;
        EXPECT_GT(BestScore(Output), 0) << Output;
        // Four players, each with its score line before the hash.
        EXPECT_NE(Output.find("score 3 "), std::string::npos);
        EXPECT_LT(Output.find("score 3 "), Output.find("hash "));
    }
    // An unknown mode counts as wrong usage, status 2 with the usage text, unlike a missing level,
    // which ends with 1.
    EXPECT_EQ(Run({"--level", "Logo", "--mode", "tag", "--steps", "1"}), 2);
    EXPECT_NE(Errors.find("usage: wobbix-sim"), std::string::npos) << Errors;
}

TEST_F(WobbixSimTest, AScriptedTouchLastMatchOnADemoLevelWithABuckShowsThePlayersChangingPlacesAndTheSecretStolen) {
    ASSERT_EQ(Run({"--level", "SUR2_Flop", "--mode", "touch", "--steps", "2000", "--events"}), 0) << Errors;
    // The Buck is taken early: all four players change places, each with another.
    int32_t exchanges = 0;
    for (size_t at = Output.find(" exchange "); at != std::string::npos; at = Output.find(" exchange ", at + 1)) {
        exchanges += 1;
    }
    EXPECT_EQ(exchanges, 4) << Output;
    // Later a player touching the Secret's holder takes it (kind 21).
    EXPECT_NE(Output.find(" steal "), std::string::npos) << Output;
    // The search begins at the first steal, so an earlier line ending in 21 doesn't count. The
    // space in front keeps out 121, and the line break keeps out 210.
    EXPECT_NE(Output.find(" 21\n", Output.find(" steal ")), std::string::npos);
}

// The lines of a run that start with the word, without their step.
std::vector<std::string> LinesOf(const std::string& output, const std::string& word) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();) {
        // A last line without a line break gives npos, which is cut to the size of the text; "at"
        // then lands past the end and the loop stops.
        const size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        // With the space added, "quest" doesn't match a line that starts with a longer word such
        // as "quests".
        if (line.starts_with(word + " ")) {
            // Finds the space behind the step number. "quest 120 started friend" has it at 9, and
            // the word plus the rest from there gives "quest started friend". A matching line must
            // have text after its step.
            const size_t step = line.find(' ', word.size() + 1);
            lines.push_back(word + line.substr(step));
        }
        at = end + 1;
    }
    return lines;
}

TEST_F(WobbixSimTest, RollingRightThroughTheQuestLevelStartsAndCompletesEveryQuestAndPlaysItsSpeeches) {
    const std::vector<std::string> args = {"--level", "Quests", "--steps", "1500", "--events"};
    ASSERT_EQ(Run(args), 0) << Errors;
    const std::vector<std::string> quests = LinesOf(Output, "quest");
    for (const char* name : {"welcome", "diamond", "fountain", "walk on", "friend", "thanks"}) {
        SCOPED_TRACE(name);
        const auto started = std::find(quests.begin(), quests.end(), std::string("quest started ") + name);
        const auto completed = std::find(quests.begin(), quests.end(), std::string("quest completed ") + name);
        ASSERT_NE(started, quests.end()) << Output;
        ASSERT_NE(completed, quests.end()) << Output;
        // Both iterators point into the same list, which keeps the printed order, so this compares
        // which line came first.
        EXPECT_LT(started, completed);
        EXPECT_EQ(std::count(quests.begin(), quests.end(), *completed), 1);
    }
    // The speech on the diamond's object, then the friend's face, which starts "walk on".
    EXPECT_EQ(LinesOf(Output, "speech"),
              (std::vector<std::string>{"speech Animations\\0051.gms", "speech Animations\\0045.gms"}));
    // The friend waits for the diamond and the walk.
    const auto friendStarted = std::find(quests.begin(), quests.end(), "quest started friend");
    // The loop above has already shown that these lines exist, so real positions are compared here
    // and not the end of the list.
    EXPECT_GT(friendStarted, std::find(quests.begin(), quests.end(), "quest completed diamond"));
    EXPECT_GT(friendStarted, std::find(quests.begin(), quests.end(), "quest completed walk on"));

    // The same run again prints the same.
    const std::string first = Output;
    ASSERT_EQ(Run(args), 0) << Errors;
    EXPECT_EQ(Output, first);
}

// The "score SLOT VALUE" lines of a run, by slot.
std::vector<int32_t> Scores(const std::string& output) {
    std::vector<int32_t> scores;
    size_t at = 0;
    while ((at = output.find("score ", at)) != std::string::npos) {
        const size_t value = output.find(' ', at + 6);
        // The slot's length is what lies between the six characters of "score " and the next
        // space: in "score 10 7" the space is at 8, so two characters are read.
        const auto slot = static_cast<size_t>(std::stoi(output.substr(at + 6, value - at - 6)));
        // Grows the list but never shrinks it. If slot 3 comes first, the size becomes 4 and slots
        // 0 to 2 hold -1 until their own lines are read.
        scores.resize(std::max(scores.size(), slot + 1), -1);
        // A later line for the same slot overwrites the earlier one, so the last value counts,
        // where BestScore keeps the largest.
        scores[slot] = std::stoi(output.substr(value + 1));
        at = value;
    }
    return scores;
}

TEST_F(WobbixSimTest, ComputerPlayersSteerThemselvesToTheDiamondsAndPlayTheSameRunTwice) {
    // Eight computer players behind the scripted person of slot 0; with nine, slot 0 steers itself too.
    for (const char* bots : {"8", "9"}) {
        SCOPED_TRACE(bots);
        const std::vector<std::string> args = {"--level", "MED1_BacBac", "--mode",  "diamonds",
                                               "--bots",  bots,          "--steps", "3000"};
        ASSERT_EQ(Run(args), 0) << Errors;
        const std::vector<int32_t> scores = Scores(Output);
        // Nine slots in both cases: eight computer players and the scripted one, or nine computer
        // players.
        ASSERT_EQ(scores.size(), 9u) << Output;
        // With eight computer players slot 0 is left out, because its score says nothing about how
        // they steer.
        for (size_t slot = std::string(bots) == "9" ? 0 : 1; slot < scores.size(); ++slot) {
            EXPECT_GT(scores[slot], 0) << "slot " << slot << "\n" << Output;
        }
        const std::string first = Output;
        ASSERT_EQ(Run(args), 0) << Errors;
        EXPECT_EQ(Output, first);
    }
    // The lowest skill plays too, only slower.
    ASSERT_EQ(Run({"--level", "MED1_BacBac", "--mode", "diamonds", "--bots", "3", "--skill", "0", "--steps", "3000"}),
              0)
        << Errors;
    EXPECT_GT(BestScore(Output), 0) << Output;
    // Player counts just outside 1 to 9, a skill that is too high, and an option without its
    // value. The faulty arguments go last, so the bare "--bots" really has nothing behind it.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--bots", "0"}, {"--bots", "10"}, {"--bots", "2", "--skill", "5"}, {"--bots"}}) {
        std::vector<std::string> args = {"--level", "Logo", "--steps", "1"};
        args.insert(args.end(), wrong.begin(), wrong.end());
        EXPECT_EQ(Run(args), 2) << wrong.front();
        EXPECT_NE(Errors.find("usage: wobbix-sim"), std::string::npos) << Errors;
    }
}

TEST_F(WobbixSimTest, AMatchRunsThroughTheGameManagerFromTheLobbyToItsWinner) {
    struct Match {
        const char* Level;
        const char* Mode;
    };
    for (const Match match : {Match{"MED2_Swap", "touch"}, Match{"MED2_Swap", "diamonds"}, Match{"TUK1_TukTuk", "race"},
                              Match{"TUK1_TukTuk", "flag"}}) {
        SCOPED_TRACE(std::string(match.Level) + " " + match.Mode);
        ASSERT_EQ(Run({"--level", match.Level, "--match", "--mode", match.Mode, "--bots", "3", "--steps", "30000"}), 0)
            << Errors;
        const size_t winner = Output.find("winner ");
        ASSERT_NE(winner, std::string::npos) << Output;
        // Skips the seven characters of "winner "; stoi then reads the team up to the line's end.
        const int32_t team = std::stoi(Output.substr(winner + 7));
        EXPECT_GE(team, 0) << Output;
        // The winning team ranks first, and the ranks come before the winner and the hash.
        EXPECT_NE(Output.find("rank " + std::to_string(team) + " 0\n"), std::string::npos) << Output;
        EXPECT_LT(Output.find("rank 0 "), winner);
        EXPECT_LT(winner, Output.find("hash "));
    }
}

TEST_F(WobbixSimTest, AMatchThroughTheGameManagerPrintsItsCuesAndTheNarratorSpeaksAlikeInEveryRun) {
    const std::vector<std::string> args = {"--level", "MED1_BacBac", "--match", "--mode", "diamonds",
                                           "--bots",  "3",           "--steps", "20000",  "--events"};
    ASSERT_EQ(Run(args), 0) << Errors;
    // The countdown's voices and sound, and the "Go" spoken by the narrator as the world starts.
    for (const char* line : {"cue 0 voice Dubb\\Start_Three.ogg\n", "cue 0 sound Pinks2\\321srat1.ogg\n",
                             "cue 0 queued Dubb\\Start_Go.ogg\n", "cue 1 played Dubb\\Start_Go.ogg\n",
                             // The match type at step 120, over every character, and its narration.
                             "cue 120 queued Dubb\\CollectDiamonds.ogg\n", "cue 120 message 3 Collect the diamonds!\n",
                             "cue 121 played Dubb\\CollectDiamonds.ogg\n"}) {
        EXPECT_NE(Output.find(line), std::string::npos) << line << Output;
    }
    // The leader's whistle and the final one with the winner's caption, before the result.
    EXPECT_NE(Output.find(" whistle Pinks\\swist-double.ogg\n"), std::string::npos) << Output;
    // The position is kept because the final whistle must come before the result as well as be
    // printed.
    const size_t end = Output.find(" whistle Pinks\\theend.ogg\n");
    ASSERT_NE(end, std::string::npos) << Output;
    EXPECT_LT(end, Output.find("winner "));
    // Only the beginning of the file name is checked, so the test doesn't depend on which
    // finishing line is chosen.
    EXPECT_NE(Output.find(" queued Dubb\\Finish_"), std::string::npos) << Output;
    const std::string first = Output;
    ASSERT_EQ(Run(args), 0) << Errors;
    EXPECT_EQ(Output, first);
}

TEST_F(WobbixSimTest, TheTutorialPrintsItsScriptCommandsAsTheyBeginAndRunsToTheMenu) {
    ASSERT_EQ(Run({"--level", "tutorial", "--events", "--steps", "10000"}), 0) << Errors;
    std::istringstream lines(Output);
    std::string line;
    int32_t expected = 1;
    // Lies below the first possible step, so a command that begins at step 0 passes the order
    // check.
    int32_t previousTick = -1;
    int32_t lineTick = -1;
    std::string lastName;
    std::vector<int32_t> lines264To268;
    bool stopped = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string what;
        int32_t tick = 0;
        // A script line reads "script STEP begin NUMBER NAME VALUE". Lines of other kinds may not
        // fit this pattern, which does no harm, as they are dropped by their first word before the
        // step is used.
        words >> kind >> tick >> what;
        if (kind != "script") {
            continue;
        }
        // The stop line has no number or name, so it is handled before those are read.
        // previousTick still holds the step at which "menu" began.
        if (what == "stop") {
            EXPECT_EQ(lastName, "menu");
            EXPECT_EQ(tick, previousTick + 1) << "the menu command takes one step";
            stopped = true;
            continue;
        }
        int32_t number = 0;
        std::string name;
        // Remains 0 for a command printed without a value.
        int32_t value = 0;
        words >> number >> name >> value;
        ASSERT_EQ(what, "begin") << line;
        ASSERT_EQ(number, expected) << line;
        EXPECT_GE(tick, previousTick) << line;
        // Comes before lineTick is updated, so when two such commands follow each other the wait
        // is measured from the earlier one. A line begun at step 500 allows the next command at
        // 601 at the earliest.
        if (lastName == "play_wob_anim") {
            // The instructor's line is heard: the command waits for its face animation to end.
            EXPECT_GT(tick - lineTick, 100) << line;
        }
        if (name == "play_wob_anim") {
            lines264To268.push_back(value);
            lineTick = tick;
        }
        lastName = name;
        previousTick = tick;
        expected += 1;
    }
    // Counts one past the last command, so 52 means that commands 1 to 51 all began, in order and
    // without a gap.
    EXPECT_EQ(expected, 52) << Output;
    EXPECT_TRUE(stopped) << Output;
    EXPECT_EQ(lines264To268, (std::vector<int32_t>{264, 265, 266, 267, 268}));
    EXPECT_NE(Output.find("script 0 begin 1 init_wz 1\n"), std::string::npos) << Output;
}

} // namespace
} // namespace wx
