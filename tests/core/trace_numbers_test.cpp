// The error log names the last functions entered by their trace numbers, so a number must lead back to
// one function: every number is used once in the whole program, and within a source file the functions
// of one base count up by one in the order the file lists them. The test reads the sources as they are
// in the tree: the bases of core/trace.h's TraceUnit, the aliases a file defines for itself
// ("constexpr int32_t TraceDraw = TraceWobbix + 900;") and every call "Trace(Base + n)" outside comments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace wx {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the quote at offset ends a number's digit group (1'000) rather than opening a character.
bool IsDigitSeparator(const std::string& text, size_t offset) {
    size_t start = offset;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) != 0 || text[start - 1] == '\'' ||
                         text[start - 1] == '.' || text[start - 1] == '_')) {
        --start;
    }
    return start < offset && std::isdigit(static_cast<unsigned char>(text[start])) != 0;
}

// The text with every comment, string and character literal blanked out; line breaks and offsets stay, so
// a match still has its line.
std::string CodeOnly(const std::string& text) {
    std::string code = text;
    auto blank = [&code](size_t from, size_t to) {
        for (size_t i = from; i < to && i < code.size(); ++i) {
            if (code[i] != '\n') {
                code[i] = ' ';
            }
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        size_t end = i + 1;
        if (c == '/' && next == '/') {
            end = std::min(text.find('\n', i), text.size());
        } else if (c == '/' && next == '*') {
            const size_t close = text.find("*/", i + 2);
            end = close == std::string::npos ? text.size() : close + 2;
        } else if (c == 'R' && next == '"' && (i == 0 || std::isalnum(static_cast<unsigned char>(text[i - 1])) == 0)) {
            // R"delimiter( ... )delimiter"
            const size_t open = text.find('(', i + 2);
            const std::string close =
                open == std::string::npos ? std::string() : ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t found = open == std::string::npos ? std::string::npos : text.find(close, open);
            end = found == std::string::npos ? text.size() : found + close.size();
        } else if (c == '"' || (c == '\'' && !IsDigitSeparator(text, i))) {
            end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
        } else {
            i = end;
            continue;
        }
        blank(i, end);
        i = end;
    }
    return code;
}

int LineOf(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The source files of the program's own code: every .cpp and .h below the top folders of the tree, but
// the tests and any build folder.
std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.front() == '.' || name == "tests" || name.rfind("build", 0) == 0 ||
            fs::exists(top.path() / "CMakeCache.txt")) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct TraceCall {
    std::string Place;
    std::string Base;
    int64_t Number;
};

class TraceNumbersTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string header = CodeOnly(ReadText(Root / "core" / "trace.h"));
        std::smatch unit;
        ASSERT_TRUE(std::regex_search(header, unit, std::regex(R"(enum\s+TraceUnit\s*:\s*int32_t\s*\{([^}]*)\})")))
            << "core/trace.h holds no TraceUnit";
        const std::string entries = unit[1];
        const std::regex entry(R"((Trace\w+)\s*=\s*(\d+))");
        for (std::sregex_iterator it(entries.begin(), entries.end(), entry), end; it != end; ++it) {
            Units[(*it)[1]] = std::stoll((*it)[2]);
        }
        ASSERT_FALSE(Units.empty());
    }

    // Every call of the tree, each with its resolved number; an unknown base is a failure.
    std::vector<TraceCall> Calls() {
        const std::regex alias(R"(constexpr\s+int32_t\s+(Trace\w+)\s*=\s*(Trace\w+)\s*(?:\+\s*(\d+)\s*)?;)");
        const std::regex call(R"(\bTrace\s*\(\s*(Trace\w+)\s*(?:\+\s*(\d+)\s*)?\))");
        std::vector<TraceCall> calls;
        for (const fs::path& file : SourceFiles(Root)) {
            const std::string code = CodeOnly(ReadText(file));
            const std::string shown = fs::relative(file, Root).string();
            std::map<std::string, int64_t> bases(Units.begin(), Units.end());
            for (std::sregex_iterator it(code.begin(), code.end(), alias), end; it != end; ++it) {
                const auto found = bases.find((*it)[2]);
                const std::string place =
                    shown + ":" + std::to_string(LineOf(code, static_cast<size_t>(it->position())));
                if (found == bases.end()) {
                    ADD_FAILURE() << place << ": the alias " << (*it)[1] << " stands on the unknown base " << (*it)[2];
                    continue;
                }
                bases[(*it)[1]] = found->second + ((*it)[3].matched ? std::stoll((*it)[3]) : 0);
            }
            for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
                const std::string place =
                    shown + ":" + std::to_string(LineOf(code, static_cast<size_t>(it->position())));
                const auto found = bases.find((*it)[1]);
                if (found == bases.end()) {
                    ADD_FAILURE() << place << ": Trace(" << (*it)[1] << " ...) names no trace base";
                    continue;
                }
                calls.push_back({place, shown + " " + std::string((*it)[1]),
                                 found->second + ((*it)[2].matched ? std::stoll((*it)[2]) : 0)});
            }
        }
        return calls;
    }

    const fs::path Root = WOBBIX_SOURCE_DIR;
    std::map<std::string, int64_t> Units;
};

TEST_F(TraceNumbersTest, EveryTraceNumberLeadsBackToOneFunction) {
    const std::vector<TraceCall> calls = Calls();
    ASSERT_FALSE(calls.empty()) << "no trace calls found below " << Root;
    std::map<int64_t, std::string> firstUse;
    for (const TraceCall& call : calls) {
        const auto [used, fresh] = firstUse.emplace(call.Number, call.Place);
        EXPECT_TRUE(fresh) << call.Place << ": the trace number " << call.Number << " is used before at "
                           << used->second;
    }
}

TEST_F(TraceNumbersTest, WithinAFileTheNumbersOfABaseCountUpByOneInTheOrderOfTheFunctions) {
    std::map<std::string, const TraceCall*> previous;
    const std::vector<TraceCall> calls = Calls();
    for (const TraceCall& call : calls) {
        const auto found = previous.find(call.Base);
        if (found != previous.end() && call.Number != found->second->Number + 1) {
            ADD_FAILURE() << call.Place << ": the trace number " << call.Number << " follows " << found->second->Number
                          << " at " << found->second->Place << "; it should be " << found->second->Number + 1;
        }
        previous[call.Base] = &call;
    }
}

} // namespace
} // namespace wx
