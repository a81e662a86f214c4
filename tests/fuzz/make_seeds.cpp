// Writes the seed inputs of the fuzz targets with the data writers: make_seeds DIR puts a few valid typed
// streams (each behind the script of reads that its fields call for) into DIR/stream, a few archives
// into DIR/archive, a few level files into DIR/level, one of every game message into DIR/message, a few
// game saves into DIR/game_save and a few menu files into DIR/menu.
//
// Exit status: 0 when every seed was written; 1 when a writer made nothing or a seed cannot be written; 2
// on a usage error. --help prints the usage and exits 0.

#include "datagen/archive_writer.h"
#include "datagen/demo_menu.h"
#include "datagen/game_message_writer.h"
#include "datagen/game_save_writer.h"
#include "datagen/level_writer.h"
#include "datagen/menu_writer.h"
#include "datagen/object_group_writer.h"
#include "datagen/typed_writer.h"
#include "fuzz/stream_ops.h"
#include "platform/command_line.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace {

using wx::datagen::ArchiveDamage;
using wx::datagen::ArchiveWriter;
using wx::datagen::TypedWriter;
using wx::fuzz::StreamOp;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: make_seeds DIR\n"
    "  writes the seed inputs of the fuzzers into DIR/stream, DIR/archive, DIR/level, DIR/message,\n"
    "  DIR/game_save and DIR/menu\n";

bool WriteSeed(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A stream seed: the script's length, the script, then the stream's data.
Bytes StreamSeed(std::initializer_list<uint8_t> script, const Bytes& data) {
    Bytes seed = {static_cast<uint8_t>(script.size())};
    seed.insert(seed.end(), script.begin(), script.end());
    seed.insert(seed.end(), data.begin(), data.end());
    return seed;
}

constexpr uint8_t Op(StreamOp op) {
    return static_cast<uint8_t>(op);
}

std::vector<Bytes> StreamSeeds() {
    std::vector<Bytes> seeds;
    {
        TypedWriter data;
        data.Byte(200).Bool(true).Int16(-300).Word(60000).Int32(-7).Cardinal(4000000000u).Single(0.25f);
        data.Color(0x80102030u).Double(0.5).Raw8(0x0102030405060708u).Color4f(1.0f, 0.5f, 0.25f, 1.0f);
        data.String("Logo").WideString(u"Wobbix \u00dc").String("Levels\\Logo.map");
        seeds.push_back(
            StreamSeed({Op(StreamOp::Byte), Op(StreamOp::Boolean), Op(StreamOp::SmallInt), Op(StreamOp::Word),
                        Op(StreamOp::Integer), Op(StreamOp::Cardinal), Op(StreamOp::Single), Op(StreamOp::Color),
                        Op(StreamOp::Double), Op(StreamOp::Int64), Op(StreamOp::Color4f), Op(StreamOp::String),
                        Op(StreamOp::WideString), Op(StreamOp::String2)},
                       data.Data()));
    }
    {
        // A picture with every channel, then one without green and alpha, read into buffers that fit
        // and into one that is smaller than the count.
        std::vector<uint32_t> picture;
        for (uint32_t i = 0; i < 64; ++i) {
            picture.push_back(i < 40 ? 0xFF00FF00u : 0x80000000u | i * 0x010305u);
        }
        TypedWriter data;
        data.RleImage(picture).RleImage(picture, {true, false, true, false}).RleImage(picture);
        seeds.push_back(StreamSeed({Op(StreamOp::RLEImage), 0, Op(StreamOp::RLEImage), 0, Op(StreamOp::RLEImage), 16},
                                   data.Data()));
    }
    {
        // A packed channel unpacked directly, then a block read, a part, a seek back and a skip.
        Bytes channel(300, 7);
        for (size_t i = 100; i < 150; ++i) {
            channel[i] = static_cast<uint8_t>(i);
        }
        const Bytes packed = wx::datagen::RlePack(channel);
        TypedWriter data;
        data.Bytes(packed).Int32(12345).String("tail");
        const auto packedLength = static_cast<uint16_t>(packed.size());
        seeds.push_back(StreamSeed({Op(StreamOp::RLEUnpack),
                                    static_cast<uint8_t>(packedLength),
                                    static_cast<uint8_t>(packedLength >> 8),
                                    0x2C,
                                    0x01,
                                    Op(StreamOp::Read),
                                    4,
                                    0,
                                    Op(StreamOp::SubStream),
                                    0,
                                    0,
                                    0,
                                    0,
                                    8,
                                    0,
                                    0,
                                    0,
                                    Op(StreamOp::Seek),
                                    0xFC,
                                    0xFF,
                                    0xFF,
                                    0xFF,
                                    1,
                                    Op(StreamOp::Skip),
                                    4,
                                    0,
                                    0,
                                    0,
                                    Op(StreamOp::String)},
                                   data.Data()));
    }
    return seeds;
}

std::vector<Bytes> ArchiveSeeds() {
    std::vector<Bytes> seeds;
    ArchiveWriter writer;
    writer.AddFile("Levels\\Logo.map", Bytes{'l', 'o', 'g', 'o'});
    writer.AddFile("Levels\\Race.map", Bytes(100, 0x5A));
    writer.AddFile("Languages\\WobbixEN.txt", Bytes{'1', '\r', '\n', 'O', 'K', '\r', '\n'});
    writer.AddFile("Objects\\Animations\\Walk.gms", Bytes{'w', 'a', 'l', 'k', 0, '\r', '\n', 0x1A});
    seeds.push_back(writer.Build());
    ArchiveDamage damage;
    damage.File = "Levels\\Race.map";
    damage.ExtraFiles = 3;
    seeds.push_back(writer.Build(damage));
    seeds.push_back(ArchiveWriter().Build());
    // A directory larger than the window the reader fills at a time, so that the fuzzer also cuts and
    // damages records across a refill.
    ArchiveWriter large;
    for (int i = 0; i < 3000; ++i) {
        large.AddFile("Objects\\Generated\\Piece" + std::to_string(i) + ".gms", Bytes{static_cast<uint8_t>(i)});
    }
    seeds.push_back(large.Build());
    return seeds;
}

// Level files: the demo style with every section the writers know, one with object groups that name its
// objects (and some that it does not hold), one without platforms, and one that ends after its winds.
std::vector<Bytes> LevelSeeds() {
    std::vector<Bytes> seeds;
    seeds.push_back(wx::datagen::WriteLevelFile(wx::datagen::DemoStyleLevel("Seed", 4)));
    wx::datagen::LevelFile grouped = wx::datagen::DemoStyleLevel("Groups", 3);
    TypedWriter wind;
    wx::datagen::WriteWind(wind, wx::datagen::WindRecord{});
    grouped.Winds.push_back(wind.Take());
    wx::datagen::GroupRecord current;
    current.Name = "current";
    current.SplineObjects = {0, 2, 7};
    current.Winds = {0};
    current.Sky = true;
    wx::datagen::GroupRecord named;
    named.Name = "named";
    named.SplineObjects = {1, 3};
    named.Waters = {0};
    named.Boosts = {0};
    const std::vector<wx::datagen::GroupRecord> groups = {named, current};
    grouped.ObjectGroups = wx::datagen::LevelObjectGroups(current, groups);
    seeds.push_back(wx::datagen::WriteLevelFile(grouped));
    seeds.push_back(wx::datagen::WriteLevelFile(wx::datagen::DemoStyleLevel("Empty", 0)));
    wx::datagen::LevelFile shortLevel = wx::datagen::DemoStyleLevel("Short", 1);
    shortLevel.EndAfterWinds = true;
    seeds.push_back(wx::datagen::WriteLevelFile(shortLevel));
    return seeds;
}

// One of every game message, both layouts of the numbers that have two, with lists of a few entries.
std::vector<Bytes> MessageSeeds() {
    namespace dg = wx::datagen;
    const Bytes levels(21, 4);
    dg::LobbyPlayerFields player;
    player.Name = u"Ann";
    player.TeamId = 3;
    player.Key = 1;
    player.Present = true;
    dg::LobbyPlayerFields bot = player;
    bot.Name = u"Robo";
    bot.IsBot = true;
    bot.AISkill = 4;
    bot.Key = 2;
    dg::LobbyStateFields hosted;
    hosted.GameName = u"Game";
    hosted.Players = {player, bot};
    hosted.Level = 3;
    hosted.Mode = 2;
    hosted.SpeedIndex = 4;
    hosted.Targets = {2500, 500, 3, 3};
    hosted.NextKey = 3;
    dg::LobbyStateFields served = hosted;
    served.FromServer = true;
    served.DefaultTargets = true;
    served.LevelFlags = {4, 0, 4};
    const std::vector<dg::FrameFields> frames = {{12, {1, 2}, {3, 4}}, {11, {5, 6}, {7, 8}}};
    const std::vector<dg::ChatLineFields> lines = {{u"hello", 0}};
    const std::vector<int32_t> steps = {10, 11};
    const std::vector<dg::GameEntryFields> games = {{u"Game", u"fun", u"", 5, 2, 1, 0}};
    const std::array<dg::TeamResultFields, 9> teams{};
    const std::array<dg::PlayerResultFields, 9> results{};
    return {dg::JoinRequestMessage(u"Ann", 3, 1, levels),
            dg::JoinRequestMessage(u"Old", 2, 1, {}),
            dg::JoinRefusedMessage(1, 40),
            dg::MatchStartMessage(hosted),
            dg::ClientInputMessage(100, Bytes{1, 2}),
            dg::HostFramesMessage(frames),
            dg::LobbyStateMessage(hosted),
            dg::LobbyStateMessage(served),
            dg::PlayerSetupMessage(1, 2, true, u"Neo", -1),
            dg::ChatMessage(lines),
            dg::LevelLoadedMessage(),
            dg::CountdownMessage(100, 240),
            dg::PauseMessage(true, 1),
            dg::BackToLobbyMessage(),
            dg::MatchResultsMessage(5000, 1, teams, results),
            dg::KickMessage(),
            dg::AddLocalPlayerMessage(),
            dg::LobbyCommandMessage(13, 3, 2, u""),
            dg::ResendFramesMessage(steps),
            dg::RemoveLocalPlayerMessage(2),
            dg::PlayerLeftMessage(2),
            dg::SyncCheckMessage(50, 3, 0x81),
            dg::CannotStartMessage(1),
            dg::ServerFramesMessage(frames, false),
            dg::PingMessage(3),
            dg::CreateGameMessage(u"Game", u"fun", u""),
            dg::JoinGameMessage(5, u"pw"),
            dg::GameListRequestMessage(),
            dg::GameListMessage(games, 7),
            dg::LeaveGameRequestMessage(),
            dg::LeaveGameMessage(7),
            dg::ServerLoginMessage(u"Ann", 1, 1, levels),
            dg::GameDetailsRequestMessage(5),
            dg::GameDetailsMessage(5, games[0], u"Ann, Robo"),
            dg::DesynchWarningMessage(),
            dg::TimeScaleMessage(300, 1.2f, 50.0f, 200.0f, 50.0f),
            dg::CreateFailedMessage(),
            dg::VersionMismatchMessage()};
}

// Game saves: a new profile, a career played some way with a save of a version without careers behind
// it, and one whose profile stores fewer records than the career has.
std::vector<Bytes> GameSaveSeeds() {
    std::vector<Bytes> seeds;
    wx::datagen::GameSaveFile fresh;
    fresh.Profiles.push_back(wx::datagen::NewGameSaveProfile(u"Player", 5));
    seeds.push_back(wx::datagen::BuildGameSave(fresh));
    wx::datagen::GameSaveFile played;
    wx::datagen::GameSaveProfile career = wx::datagen::NewGameSaveProfile(u"Zo\u00eb", 2);
    career.AISkill = 3;
    career.Started = true;
    career.CurrentChallenge = 5;
    career.Successes = 1;
    career.HintFlags = {false, true, false, true};
    for (size_t i = 0; i < 8; ++i) {
        career.Challenges[i].Unlocked = true;
        career.Challenges[i].Completed = i < 4;
        career.Challenges[i].Attempts = static_cast<int32_t>(i % 3);
        career.Challenges[i].BestRank = i < 4 ? 0 : 1000;
    }
    played.Profiles.push_back(career);
    wx::datagen::GameSaveProfile older;
    older.Name = u"Old";
    older.WithCareer = false;
    played.Profiles.push_back(older);
    seeds.push_back(wx::datagen::BuildGameSave(played));
    wx::datagen::GameSaveFile shortCareer;
    shortCareer.Profiles.push_back(wx::datagen::NewGameSaveProfile(u"Short", 8));
    shortCareer.Profiles[0].Challenges.resize(3);
    seeds.push_back(wx::datagen::BuildGameSave(shortCareer));
    return seeds;
}

// Menu files: the demo menu, two layers of a page whose buttons carry every optional part (rectangle,
// neighbours, tab link, list, slider with its knob's path) and one without, and a page read as nine layers.
std::vector<Bytes> MenuSeeds() {
    namespace dg = wx::datagen;
    dg::MenuLayerRecord track;
    track.Texture = "Menu\\Bar.png";
    track.Caption = u"~12";
    track.ProgressFill = true;
    dg::MenuLayerRecord knob;
    knob.SliderKnob = true;
    knob.HasKnobPath = true;
    knob.KnobEnd = {100.0f, 0.0f};
    dg::MenuButtonRecord slider;
    slider.Name = "music_bar";
    slider.Id = 4;
    slider.Selectable = true;
    slider.Left = -50.0f;
    slider.Right = 50.0f;
    slider.HasNeighbours = true;
    slider.NeighbourDown = 5;
    slider.HasTabNext = true;
    slider.TabNext = 5;
    slider.Hint = u"~3";
    slider.Layers = {track, knob};
    dg::MenuButtonRecord list;
    list.Name = "language";
    list.Selectable = true;
    list.DefaultFocus = true;
    list.IsList = true;
    list.CyclicList = true;
    list.AnchorRow = 1;
    list.Layers = {track};
    dg::MenuButtonRecord label;
    label.Name = "title";
    label.HasRect = false;
    label.Layers = {dg::MenuLayerRecord{}};
    dg::MenuPageRecord page;
    page.PageType = 1;
    page.Background = "Menu\\Back.png";
    page.Width = 800.0f;
    page.Height = 600.0f;
    page.Buttons = {slider, list, label};
    dg::MenuPageRecord results;
    results.PageType = 18;
    results.Buttons = {label};
    dg::MenuFile layered;
    layered.LayerLetters = "ed";
    layered.Layers = {{page, results}};
    dg::MenuFile nine;
    nine.Layers = {{results}};
    return {dg::DemoMenuFileBytes(), dg::MenuFileBytes(layered), dg::MenuFileBytes(nine)};
}

} // namespace

int main(int argc, char** argv) {
    if (wx::AsksForHelp(argc, argv)) {
        return wx::ShowUsage(Usage);
    }
    if (argc != 2 || wx::IsFlag(argv[1])) {
        return wx::UsageError(Usage);
    }
    const fs::path root = argv[1];
    bool ok = true;
    for (const auto& [folder, seeds] : {std::pair{"stream", StreamSeeds()}, std::pair{"archive", ArchiveSeeds()},
                                        std::pair{"level", LevelSeeds()}, std::pair{"message", MessageSeeds()},
                                        std::pair{"game_save", GameSaveSeeds()}, std::pair{"menu", MenuSeeds()}}) {
        std::error_code error;
        fs::create_directories(root / folder, error);
        for (size_t i = 0; i < seeds.size(); ++i) {
            const fs::path path = root / folder / ("seed-" + std::to_string(i));
            if (seeds[i].empty()) {
                std::fprintf(stderr, "make_seeds: the writer made nothing for %s\n", path.c_str());
                ok = false;
            } else if (!WriteSeed(path, seeds[i])) {
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
