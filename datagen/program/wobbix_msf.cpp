// wobbix-msf: packs a folder into an archive, lists an archive and writes one of its files to stdout.
// Listing and extracting go through the game's own archive reader, so the tool shows what the game sees.
//
// Exit status: 0 when it did what was asked; 1 when a folder or an archive cannot be read or written, or
// the archive holds no such file; 2 on a usage error. --help prints the usage and exits 0.

#include "core/mass_file.h"
#include "datagen/archive_writer.h"
#include "platform/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int FailureStatus = 1;

constexpr const char* Usage = "usage: wobbix-msf pack DIR ARCHIVE\n"
                              "       wobbix-msf list ARCHIVE\n"
                              "       wobbix-msf cat ARCHIVE NAME\n"
                              "  pack  writes the files below DIR into ARCHIVE, each under its path below DIR\n"
                              "  list  prints every folder of ARCHIVE and, below it, each file's size and name\n"
                              "  cat   writes the file NAME (folder and name, as in Levels\\Logo.map) to stdout\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "wobbix-msf: %s\n", message.c_str());
    return FailureStatus;
}

int Pack(const std::string& dir, const std::string& archive) {
    wx::datagen::ArchiveWriter writer;
    std::vector<std::string> topLevelFiles;
    if (!wx::datagen::PackFolder(dir, writer, &topLevelFiles)) {
        return Fail("cannot read the folder " + dir);
    }
    if (!topLevelFiles.empty()) {
        std::string names;
        for (const std::string& name : topLevelFiles) {
            names += (names.empty() ? "" : ", ") + name;
        }
        return Fail("files directly in " + dir + " lie in the data root, where the game never looks: " + names);
    }
    if (!writer.WriteTo(archive)) {
        return Fail("cannot write " + archive);
    }
    return 0;
}

bool OpenArchive(const std::string& path, wx::TMassFileFile& archive, std::string& error) {
    if (!archive.Open(path)) {
        error = "cannot open " + path;
        return false;
    }
    if (!archive.ReadDirectory()) {
        error = "the directory of " + path + " is damaged";
        return false;
    }
    return true;
}

int List(const std::string& path) {
    wx::TMassFileFile archive;
    std::string error;
    bool complete = OpenArchive(path, archive, error);
    // A damaged directory is still listed as far as it could be read.
    for (const wx::TMassDirHeader& dir : archive.Directories()) {
        std::printf("%s\n", dir.Name.c_str());
        for (const wx::TMassFileHeader& file : dir.Files) {
            std::printf("%12d  %s\n", file.Size, file.Name.c_str());
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return Fail("cannot write the listing");
    }
    return complete ? 0 : Fail(error);
}

int Cat(const std::string& path, const std::string& name) {
    wx::TMassFileFile archive;
    std::string error;
    if (!OpenArchive(path, archive, error)) {
        return Fail(error);
    }
    std::vector<uint8_t> bytes;
    if (!archive.Extract(name, bytes)) {
        return Fail(path + " holds no file " + name);
    }
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) ||
        std::fflush(stdout) != 0) {
        return Fail("cannot write " + name);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (wx::AsksForHelp(argc, argv)) {
        return wx::ShowUsage(Usage);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (wx::IsFlag(arg)) {
            return wx::UsageError(Usage);
        }
    }
    if (args.size() == 3 && args[0] == "pack") {
        return Pack(args[1], args[2]);
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 3 && args[0] == "cat") {
        return Cat(args[1], args[2]);
    }
    return wx::UsageError(Usage);
}
