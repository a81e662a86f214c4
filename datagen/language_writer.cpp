/*
 * Encodes numbered texts as a language file in one of two layouts and returns nothing when a text
 * would not survive the layout. Both writers start with the byte-order mark and send every line
 * through Line, which adds the line ending. In the key-line layout a number stands directly before
 * its text; in the export layout the two are matched by position alone.
 */
#include "datagen/language_writer.h"

#include "datagen/typed_writer.h"

namespace wx::datagen {

namespace {

constexpr uint16_t ByteOrderMark = 0xFEFF;

// Either character alone counts, not just the pair "\r\n".
bool HoldsLineBreak(std::u16string_view text) {
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

std::u16string Digits(int32_t number) {
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

void Line(TypedWriter& out, std::u16string_view text) {
    for (char16_t unit : text) {
        out.Word(static_cast<uint16_t>(unit));
    }
    out.Word(u'\r').Word(u'\n');
}

} // namespace

std::optional<std::vector<uint8_t>> KeyLineLanguageFile(std::span<const LanguageEntry> entries,
                                                        const KeyLineOptions& options) {
    TypedWriter out;
    out.Word(ByteOrderMark);
    for (size_t i = 0; i < entries.size(); ++i) {
        const LanguageEntry& entry = entries[i];
        if (HoldsLineBreak(entry.Text)) {
            return std::nullopt;
        }
        // Extras go before the second and later entries, so the first line stays a "~" key. With
        // all options on, 5 "Hi" and 7 "Yo" give the lines ~5, Hi, # 7, an empty line, 7, Yo.
        if (i > 0) {
            if (options.CommentLines) {
                Line(out, u"# " + Digits(entry.Number));
            }
            if (options.EmptyLines) {
                Line(out, u"");
            }
        }
        const bool plain = options.PlainDigitKeys && i > 0;
        Line(out, (plain ? u"" : u"~") + Digits(entry.Number));
        Line(out, entry.Text);
    }
    return out.Take();
}

std::optional<std::vector<uint8_t>> ExportLanguageFile(std::span<const LanguageEntry> entries) {
    TypedWriter out;
    out.Word(ByteOrderMark);
    for (const LanguageEntry& entry : entries) {
        // Comparing addresses picks out the first entry; later texts may begin with "~".
        const bool readAsKeyLines = &entry == entries.data() && entry.Text.starts_with(u'~');
        if (entry.Text.empty() || HoldsLineBreak(entry.Text) || readAsKeyLines) {
            return std::nullopt;
        }
        Line(out, entry.Text);
    }
    // The numbers must keep the order of the texts: 5 "Hi" and 7 "Yo" give Hi, Yo, 5, 7.
    for (const LanguageEntry& entry : entries) {
        Line(out, Digits(entry.Number));
    }
    return out.Take();
}

} // namespace wx::datagen
