// wobbix-mkdata DATAROOT: writes the demo data set into DATAROOT. Each part of the data set has its own
// function that adds its files to the base archive.
//
// Exit status: 0 when the data set was written; 1 when the folder cannot be made or a part of the data set
// cannot be built or written; 2 on a usage error. --help prints the usage and exits 0.

#include "datagen/archive_writer.h"
#include "datagen/demo_figures.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_menu.h"
#include "datagen/demo_objects.h"
#include "datagen/demo_overlay_textures.h"
#include "datagen/demo_replays.h"
#include "datagen/demo_solid_world.h"
#include "datagen/demo_sounds.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_textures.h"
#include "datagen/language_writer.h"
#include "platform/command_line.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using wx::datagen::ArchiveWriter;

constexpr const char* Usage = "usage: wobbix-mkdata DATAROOT\n"
                              "  writes the demo data set (the archive Wobbix.msf) into the folder DATAROOT,\n"
                              "  which is made when it does not exist\n";

bool AddLanguageFiles(ArchiveWriter& archive) {
    const std::vector<wx::datagen::LanguageEntry> english = wx::datagen::EnglishTexts();
    auto file = wx::datagen::KeyLineLanguageFile(english);
    return file && archive.AddFile("Languages\\WobbixEN.txt", std::move(*file));
}

// The game refuses to start unless every level of the built-in table is there, and it loads the logo
// and the tutorial by name.
// The menu background level plays its replay as soon as it is loaded.
bool AddLevels(ArchiveWriter& archive) {
    return wx::datagen::AddDemoLevels(archive) && wx::datagen::AddDemoReplays(archive);
}

// The textures the menus and the on-screen display show from the first frame, the previews of the
// built-in levels on the setup screens, the start-up and quit splashes, and the font every text is drawn with.
bool AddTextures(ArchiveWriter& archive) {
    return wx::datagen::AddDemoTextures(archive) && wx::datagen::AddDemoLevelPreviews(archive) &&
           wx::datagen::AddDemoOverlayTextures(archive);
}

bool AddFont(ArchiveWriter& archive) {
    return wx::datagen::AddDemoFont(archive);
}

} // namespace

int main(int argc, char** argv) {
    if (wx::AsksForHelp(argc, argv)) {
        return wx::ShowUsage(Usage);
    }
    // A flag is never taken for a folder: "--verbose" would otherwise become one.
    if (argc != 2 || wx::IsFlag(argv[1])) {
        return wx::UsageError(Usage);
    }
    const std::filesystem::path dataRoot(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(dataRoot, error);
    if (error || !std::filesystem::is_directory(dataRoot, error)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot create the folder %s\n", argv[1]);
        return 1;
    }

    ArchiveWriter archive;
    if (!AddLanguageFiles(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the language files\n");
        return 1;
    }
    if (!AddLevels(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the levels\n");
        return 1;
    }
    if (!AddTextures(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the textures\n");
        return 1;
    }
    if (!AddFont(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the font\n");
        return 1;
    }
    if (!wx::datagen::AddDemoSounds(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the sounds\n");
        return 1;
    }
    if (!wx::datagen::AddDemoObjects(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the objects\n");
        return 1;
    }
    if (!wx::datagen::AddDemoSolidWorld(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the solid world\n");
        return 1;
    }
    if (!wx::datagen::AddDemoFigures(archive)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the figures\n");
        return 1;
    }
    if (!archive.AddFile("Objects\\WX_Menu.mnu", wx::datagen::DemoMenuFileBytes())) {
        std::fprintf(stderr, "wobbix-mkdata: cannot build the menu\n");
        return 1;
    }
    const std::string archivePath = (dataRoot / wx::datagen::ArchiveFileName(1)).string();
    if (!archive.WriteTo(archivePath)) {
        std::fprintf(stderr, "wobbix-mkdata: cannot write %s\n", archivePath.c_str());
        return 1;
    }
    return 0;
}
