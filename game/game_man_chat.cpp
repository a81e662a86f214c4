// The chat lines the game shows over the level: typed chat and the notices of players joining, leaving and
// pausing, each decorated by its kind and shown for a time that grows with its length.

#include "game/game_man.h"

#include "core/det_math.h"
#include "core/texts.h"
#include "core/trace.h"

#include <array>
#include <cstdint>
#include <string>

namespace wx {

namespace {

// A line stays up for this many steps plus this many per 15 code units of its text; in a match less, so
// that the play stays in view.
constexpr int32_t ChatStepsInMatch = 200;
constexpr int32_t ChatStepsInMenus = 300;
constexpr double ChatUnitsPerPeriod = 15.0;
constexpr int32_t ChatKindCreatedGame = 6;

// The language text put after the name, by kind; 0 for a kind shown as it is.
constexpr std::array<int32_t, 8> KindTexts{0, 1814, 1815, 1816, 1817, 1818, 1819, 1839};

std::u16string Text(int32_t entry) {
    return entry >= 0 && entry < LanguageTextCount ? LanguageTexts[static_cast<size_t>(entry)] : std::u16string();
}

std::u16string Decorated(const std::u16string& text, int32_t kind) {
    if (kind <= 0 || kind >= static_cast<int32_t>(KindTexts.size())) {
        return text;
    }
    const std::u16string notice = Text(KindTexts[static_cast<size_t>(kind)]);
    if (kind != ChatKindCreatedGame) {
        return text + u" " + notice;
    }
    // "name~game": the creator, the notice and the game's name in quotation marks when it has one.
    const size_t split = text.find(u'~');
    if (split == std::u16string::npos) {
        return text + u" " + notice;
    }
    std::u16string line = text.substr(0, split) + u" " + notice;
    const std::u16string game = text.substr(split + 1);
    if (!game.empty()) {
        line += u" \"" + game + u"\"";
    }
    return line;
}

} // namespace

void TGameMan::AddChatLine(const std::u16string& text, int32_t kind) {
    Trace(TraceGameManChat + 0);
    TChatLine line;
    line.Text = Decorated(text, kind);
    line.Kind = kind;
    const int32_t base = InMatch ? ChatStepsInMatch : ChatStepsInMenus;
    line.TimeLeft =
        base + RoundInt(static_cast<double>(line.Text.size()) * static_cast<double>(base) / ChatUnitsPerPeriod);
    if (static_cast<int32_t>(ChatLines.size()) >= ChatLineCapacity) {
        ChatLines.erase(ChatLines.begin());
    }
    ChatLines.push_back(std::move(line));
}

void TGameMan::PostChatMessage(const std::u16string& text, int32_t kind) {
    Trace(TraceGameManChat + 1);
    if (text.empty()) {
        return;
    }
    // The lines go to the other machines once sessions exist; until then a line is shown here only.
    AddChatLine(text, kind);
}

} // namespace wx
