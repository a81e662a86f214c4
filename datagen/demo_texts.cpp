#include "datagen/demo_texts.h"

#include "datagen/demo_levels.h"
#include "datagen/demo_menu.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace wx::datagen {

namespace {

// The game's table holds entries 0 to 2000.
constexpr size_t EntryCount = 2001;

// The loader copies the team names from here on, one per team, named as the characters of each colour look.
constexpr int32_t FirstTeamName = 1820;
constexpr std::array<std::u16string_view, 9> TeamNames = {
    u"Red team",    u"Blue team", u"Green team", u"Yellow team", u"Purple team",
    u"Orange team", u"Cyan team", u"Pink team",  u"Grey team",
};

// The display names of the first 20 entries of the built-in level table follow each other from here on.
constexpr int32_t FirstLevelName = 1840;
constexpr size_t NamedLevels = 20;

// The names of the language list, whether the game offers the language or not.
constexpr int32_t FirstLanguageName = 1891;
constexpr std::array<std::u16string_view, 9> LanguageNames = {
    u"English", u"Czech", u"Slovak", u"Italian", u"Spanish", u"French", u"Deutsch", u"Polski", u"Russian",
};

std::u16string Placeholder(size_t number) {
    const std::string digits = "T" + std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::vector<LanguageEntry> EnglishTexts() {
    std::vector<std::u16string> texts(EntryCount);
    auto set = [&texts](int32_t number, std::u16string_view text) { texts.at(static_cast<size_t>(number)) = text; };

    // The start-up messages and their buttons.
    set(841, u"Open download page");
    set(905, u"This computer offers no 3D graphics that Wobbix Tournament can use. The game will close now.");
    set(1365, u"Do you want to play Wobbix Tournament in full screen?");
    set(1366, u"Yes");
    set(1367, u"No");
    set(1368, u"Do not ask again");
    set(1442, u"Wobbix Tournament is already running.");
    set(1884, u"A firewall may block Wobbix Tournament. Let the game through it if you want to play on a local "
              u"network or over the internet; your system should ask you about it.");
    set(1888, u"OK");
    // The control hints shown over a local player's character.
    set(1470, u"Jump!");
    set(1471, u"Brake!");
    // The loading line, and the tutorial's captions in the order of its step windows (the last one stays
    // once the tutorial is done).
    set(0, u"Loading...");
    set(1777, u"Welcome to Wobbix Tournament! Watch how a Wobbix moves.");
    set(1778, u"Roll left and right with the arrow keys.");
    set(1779, u"Now it is your turn: roll to the left and to the right.");
    set(1780, u"Press the jump key to jump. Hold it for a higher jump.");
    set(1781, u"Try it yourself: jump over the hill.");
    set(1782, u"The brake key makes your Wobbix stick to the ground.");
    set(1783, u"Brake on the slope to stop rolling down.");
    set(1784, u"In Touch Last, touch the one who touched you last.");
    set(1785, u"Catch the other Wobbix before time runs out!");
    set(1786, u"In Diamonds, collect more diamonds than the others.");
    set(1787, u"In a Race, pass every checkpoint and be first at the finish.");
    set(1788, u"In Capture the Flag, bring the enemy flag to your base.");
    set(1789, u"Well done! The tournament is waiting for you.");

    // The match cues over the characters: the match type at the start, the leader, the laps and the captures.
    // A leader or lap message puts the score or a team's or player's name between the entries, with blanks.
    set(1105, u"Touch last! Hold the Secret when the time runs out.");
    set(1106, u"Collect the diamonds!");
    set(1107, u"Race! Take the checkpoints in their order.");
    set(1108, u"Capture the flag!");
    set(1804, u"Your team leads with");
    set(1805, u"points!");
    set(1806, u"You lead with");
    set(1807, u"points!");
    set(1808, u"leads with");
    set(1809, u"points.");
    set(1810, u"leads with");
    set(1811, u"points.");
    set(1812, u"You captured the flag!");
    set(1813, u"captured the flag!");
    for (int32_t lap = 1; lap <= 9; ++lap) {
        const std::u16string number(1, static_cast<char16_t>(u'0' + lap));
        set(1199 + lap, u"completed lap " + number + u".");
        set(1219 + lap, u"You completed lap " + number + u"!");
        set(1239 + lap, u"Your team completed lap " + number + u"!");
    }

    // The on-screen display: the mode titles of the score table, its units, the name tags' units, the
    // captions of time races, free play and practice, the desynchronisation warning and the chat's texts.
    set(1101, u"Touch last");
    set(1102, u"Diamonds");
    set(1103, u"Race");
    set(1104, u"Capture the flag");
    set(1597, u"points");
    set(1598, u"laps");
    set(1599, u"flags");
    set(1800, u"1 lap");
    set(1801, u"laps");
    set(1802, u"1 flag");
    set(1803, u"flags");
    set(1446, u"Time race");
    set(987, u"Free play");
    set(1791, u"Practice");
    set(1794, u"Out of sync with the host!");
    set(1795, u"Chat works only in a network game.");
    set(1796, u"Say:");

    // The computer players' names, handed out in this order, and the default player name of each team id.
    constexpr std::array<std::u16string_view, 20> botNames = {
        u"Bubbles", u"Rolly",   u"Squish",   u"Bouncer", u"Gummy",  u"Wobbler", u"Jelly",
        u"Springy", u"Pudding", u"Blob",     u"Boing",   u"Noodle", u"Squeak",  u"Plop",
        u"Zippy",   u"Mochi",   u"Dumpling", u"Bounce",  u"Wiggle", u"Tumble",
    };
    for (size_t n = 0; n < botNames.size(); ++n) {
        set(1060 + static_cast<int32_t>(n), botNames[n]);
    }
    constexpr std::array<std::u16string_view, 9> defaultNames = {
        u"Red", u"Blue", u"Green", u"Yellow", u"Purple", u"Orange", u"Cyan", u"Pink", u"Grey",
    };
    for (size_t team = 0; team < defaultNames.size(); ++team) {
        set(1090 + static_cast<int32_t>(team), defaultNames[team]);
    }

    for (size_t team = 0; team < TeamNames.size(); ++team) {
        set(FirstTeamName + static_cast<int32_t>(team), TeamNames[team]);
    }
    const std::span<const BuiltInLevel> levels = BuiltInLevels();
    for (size_t level = 0; level < NamedLevels && level < levels.size(); ++level) {
        set(FirstLevelName + static_cast<int32_t>(level), levels[level].DisplayName);
    }
    for (size_t language = 0; language < LanguageNames.size(); ++language) {
        set(FirstLanguageName + static_cast<int32_t>(language), LanguageNames[language]);
    }

    // The menu's captions and the texts its pages show by number. The menu reuses some entries above (the
    // team names, "Yes", "No", "OK"), which keep their texts.
    for (const std::vector<LanguageEntry>& group : {DemoMenuTexts(), DemoMenuNetworkTexts()}) {
        for (const LanguageEntry& entry : group) {
            if (texts.at(static_cast<size_t>(entry.Number)).empty()) {
                set(entry.Number, entry.Text);
            }
        }
    }

    std::vector<LanguageEntry> entries;
    entries.reserve(EntryCount);
    for (size_t number = 0; number < EntryCount; ++number) {
        std::u16string text = texts[number].empty() ? Placeholder(number) : std::move(texts[number]);
        entries.push_back({static_cast<int32_t>(number), std::move(text)});
    }
    return entries;
}

} // namespace wx::datagen
