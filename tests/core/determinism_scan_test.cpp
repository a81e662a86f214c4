// Scans the simulation sources for what would make peers compute different worlds: the C library's
// transcendental functions (which differ between libraries and CPUs), long double (whose size differs
// between targets) and rounding of halves away from zero.
//
// How it works: a small lexer blanks out comments, string and character literals (keeping the line
// breaks, so line numbers stay right), then walks the identifiers. A listed name counts when it is
// qualified by std:: or the global ::, or when it is called unqualified; a member (a.sin, p->cos) or a
// name qualified by another scope (Wave::sin) is ours and passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Comments, string and character literals become spaces; line breaks stay.
std::string BlankCommentsAndLiterals(const std::string& text) {
    // The copy keeps the length of text, so an index means the same place in both. The lexer reads
    // text and writes to out, so what it has blanked can't confuse the steps that follow.
    std::string out = text;
    size_t i = 0;
    const size_t n = text.size();
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k) {
            if (out[k] != '\n') {
                out[k] = ' ';
            }
        }
    };
    const auto isIdentifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            // The stop is the line break itself, which the next turn of the loop steps over like
            // an ordinary character.
            const size_t end = text.find('\n', i);
            const size_t stop = end == std::string::npos ? n : end;
            blank(i, stop);
            i = stop;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' && (i == 0 || !isIdentifierChar(text[i - 1]))) {
            // Raw string R"delimiter( ... )delimiter"
            const size_t open = text.find('(', i + 2);
            // Without a parenthesis the delimiter has no end, so the rest of the text counts as
            // literal.
            if (open == std::string::npos) {
                blank(i, n);
                break;
            }
            // R"x( closes at )x" and R"( at )", so a bare quote or parenthesis inside the literal
            // doesn't end it.
            const std::string closing = ")" + text.substr(i + 2, open - (i + 2)) + "\"";
            const size_t end = text.find(closing, open + 1);
            const size_t stop = end == std::string::npos ? n : end + closing.size();
            blank(i, stop);
            i = stop;
        } else if (c == '"' || c == '\'') {
            // A quote after a digit inside a number is a digit separator (1'000'000).
            if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))) {
                // Walks back to the start of the token to tell a number from a prefix. At the
                // second quote of 1'000'000 it reaches the 1, a digit, so the quote is a
                // separator; in u8'a' it reaches the u, so a character literal begins.
                size_t start = i;
                while (start > 0 && (isIdentifierChar(text[start - 1]) || text[start - 1] == '\'')) {
                    --start;
                }
                if (std::isdigit(static_cast<unsigned char>(text[start]))) {
                    // The separator stays in the output, which is why the number loop of
                    // ScanSource accepts quotes too.
                    ++i;
                    continue;
                }
            }
            size_t k = i + 1;
            // A backslash takes the next character with it, so '\'' ends at its third quote and a
            // literal continued over a line break goes on. A plain line break ends an unclosed
            // literal, which limits the damage to one line.
            while (k < n && text[k] != c && text[k] != '\n') {
                k += text[k] == '\\' ? 2 : 1;
            }
            // A backslash as the last character puts k past the end, hence the limit.
            const size_t stop = std::min(n, k + 1);
            blank(i, stop);
            i = stop;
        } else {
            ++i;
        }
    }
    return out;
}

// Line counts from 1. What is the text for the report; a function found behind a bare :: is
// written with std:: as well.
struct TFinding {
    int Line;
    std::string What;
};

// The set is built at the first call and shared from then on. Each base name goes in with its
// float and long double forms, as sin, sinf and sinl. Lookups compare whole words, so DetSin and
// sin_table don't match.
const std::set<std::string>& ForbiddenFunctions() {
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        for (const char* base : {"sin", "cos",  "tan",   "asin", "acos", "atan",  "atan2", "sinh", "cosh", "tanh",
                                 "exp", "exp2", "expm1", "log",  "log2", "log10", "log1p", "pow",  "cbrt", "hypot"}) {
            result.insert(base);
            result.insert(std::string(base) + "f");
            result.insert(std::string(base) + "l");
        }
        // Rounding halves away from zero; the simulation rounds halves to even.
        for (const char* name :
             {"round", "roundf", "roundl", "lround", "lroundf", "lroundl", "llround", "llroundf", "llroundl"}) {
            result.insert(name);
        }
        return result;
    }();
    return names;
}

// One forward pass over the blanked text. Words are judged by what stands directly before and
// after them, without knowledge of declarations or macros.
std::vector<TFinding> ScanSource(const std::string& text) {
    const std::string code = BlankCommentsAndLiterals(text);
    std::vector<TFinding> findings;
    const auto isIdentifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const auto skipSpaceBack = [&](size_t k) { // index one past the previous non-space character
        while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1]))) {
            --k;
        }
        return k;
    };
    int line = 1;
    // The last word, kept across spaces and line breaks and cleared by punctuation. So
    // "sizeof(long), double(m)" isn't taken for a long double, while a pair split over two lines
    // is found, on the line of its second word.
    std::string previousIdentifier;
    size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        // A number is taken whole, so that its suffix, exponent or hexadecimal letters aren't read
        // as a word.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < code.size() && (isIdentifierChar(code[i]) || code[i] == '.' || code[i] == '\'')) {
                ++i;
            }
            continue;
        }
        if (!isIdentifierChar(c)) {
            if (!std::isspace(static_cast<unsigned char>(c))) {
                previousIdentifier.clear();
            }
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < code.size() && isIdentifierChar(code[i])) {
            ++i;
        }
        const std::string word = code.substr(start, i - start);
        if (word == "double" && previousIdentifier == "long") {
            findings.push_back({line, "long double"});
        }
        // The language allows the two words in either order.
        if (word == "long" && previousIdentifier == "double") {
            findings.push_back({line, "long double"});
        }
        previousIdentifier = word;
        if (ForbiddenFunctions().count(word) == 0) {
            continue;
        }
        // What stands before the name: a member access, a scope, or nothing.
        const size_t before = skipSpaceBack(start);
        bool member = false;
        bool ours = false;
        bool library = false;
        if (before >= 1 && code[before - 1] == '.') {
            member = true;
        } else if (before >= 2 && code[before - 2] == '-' && code[before - 1] == '>') {
            member = true;
        } else if (before >= 2 && code[before - 2] == ':' && code[before - 1] == ':') {
            // For "y = ::cosf(x)" the character before the colons is no part of a name, so the
            // scope is empty and means the global one.
            const size_t scopeEnd = skipSpaceBack(before - 2);
            size_t scopeStart = scopeEnd;
            while (scopeStart > 0 && isIdentifierChar(code[scopeStart - 1])) {
                --scopeStart;
            }
            const std::string scope = code.substr(scopeStart, scopeEnd - scopeStart);
            if (scope.empty() || scope == "std") {
                library = true;
            } else {
                ours = true;
            }
        }
        if (member || ours) {
            continue;
        }
        // A separate index looks ahead, so that i stays behind the word and the main loop still
        // counts the line breaks passed here.
        size_t after = i;
        while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) {
            ++after;
        }
        const bool called = after < code.size() && code[after] == '(';
        // A qualified name counts without a call, since &std::exp hands the library function on.
        // An unqualified one needs the parenthesis, because a variable may bear the same name.
        if (library || called) {
            findings.push_back({line, (library ? "std::" : "") + word});
        }
    }
    return findings;
}

TEST(DeterminismScan, TheScannerTellsLibraryCallsFromOurOwnNames) {
    struct TCase {
        const char* Source;
        size_t Findings;
    };
    // The rows that must be found come first, those that must pass after them.
    const TCase cases[] = {
        {"y = std::sin(x);", 1},
        {"y = sin(x);", 1},
        {"y = ::cosf(x);", 1},
        {"y = std::pow (a, b);", 1},
        {"auto f = &std::exp;", 1},
        {"y = std :: log10(x);", 1},
        {"y = sinh(x) + tanh(x);", 2},
        {"int n = 1'000'000; y = atan2(a, b);", 1},
        {"char q = '\\''; y = hypot(a, b);", 1},
        {"y = std::round(x);", 1},
        {"long double wide;", 1},
        {"long  /* wide */ double wide;", 1},
        {"y = DetSin(x) + DetAtan2(a, b);", 0},
        {"y = wave.sin + p->cos(x) + s.exp();", 0},
        {"y = Wave::sin(x);", 0},
        {"// y = std::sin(x);\ny = 1;", 0},
        {"/* std::cos(x) */ y = 1;", 0},
        {"const char* s = \"sin(x)\";", 0},
        {"const char* s = R\"(cos(x) \"pow(\" )\";", 0},
        {"float sinValue = sin_table[3]; double cosine = 1.0;", 0},
        {"long long count; double value;", 0},
        {"n = sizeof(long), double(m);", 0},
        {"y = std::nearbyint(x) + std::sqrt(x) + std::floor(x);", 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ScanSource(c.Source).size(), c.Findings) << c.Source;
    }
    const std::vector<TFinding> lines = ScanSource("int a;\n// sin(x)\n\n  b = std::exp(c);\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Line, 4);
}

std::vector<std::filesystem::path> SimulationSources() {
    const std::filesystem::path root = WOBBIX_SOURCE_DIR;
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"core", "media", "world", "level"}) {
        const std::filesystem::path directory = root / folder;
        if (!std::filesystem::exists(directory)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h" || extension == ".hpp")) {
                files.push_back(entry.path());
            }
        }
    }
    // The deterministic maths is where the polynomials replace the library, by name.
    const std::filesystem::path ownMaths = root / "core" / "det_math.cpp";
    // The comparison is of whole paths, and it matches because both sides are built from the same
    // root and folder. The header det_math.h isn't excluded.
    files.erase(std::remove(files.begin(), files.end(), ownMaths), files.end());
    // Directory iteration has no set order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DeterminismScan, SimulationSourcesCallNoLibraryTranscendentalsNorLongDouble) {
    const std::vector<std::filesystem::path> files = SimulationSources();
    // With an empty list the scan would pass without having read anything.
    ASSERT_FALSE(files.empty());
    const std::filesystem::path root = WOBBIX_SOURCE_DIR;
    std::ostringstream report;
    size_t count = 0;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::ostringstream text;
        // An empty file inserts nothing and sets the fail state of text; str() then gives an empty
        // string, which has no findings.
        text << in.rdbuf();
        for (const TFinding& finding : ScanSource(text.str())) {
            report << std::filesystem::relative(file, root).string() << ":" << finding.Line << ": " << finding.What
                   << "\n";
            ++count;
        }
    }
    // The findings of all files are gathered before this check, so one failing run lists them
    // together.
    EXPECT_EQ(count, 0u) << "use core/det_math.h (DetSin, RoundInt, ...) and double instead:\n" << report.str();
}

} // namespace
