// wobbix-shot --out FILE.png [--size WxH] [--data DIR] [--level NAME] [--steps N] [--players N]
// wobbix-shot --help
//
// Draws one frame without a visible window and writes it as a PNG: either a fixed test scene that runs the
// renderer's main paths (split viewports, a textured batch, lit batches under a directional and a spot
// light), or the frame the game itself shows of a level of the archive set at its step N: the game is built
// by its composition root and runs headless on a clock of its own. The logo level and the menu's background
// level are shown on the start-up's own timeline (the logo from the start, the background from the hand-over
// after the logo); any other level as the game loads a level to watch (with the replay it names, if it plays
// one on loading). The window is 800 x 600, as the game's, and --size resizes it as a player would.
// The level is named by its archive path ("Levels\MED1_BacBac.map"), its file name ("MED1_BacBac.map") or its
// bare name ("MED1_BacBac"). With --players the level is played as a match, started through the game manager as
// the lobby starts one: N local players (1 to 4, in split screen from 2), each on a team of its own, joined by
// computer players up to four; step N then counts from the match's start, so a step within the countdown shows
// its light and a later one the match's display.
//
// The test scene is laid out in a world of 64 x 96 units per viewport, so at the stored size of 128 x 96
// one unit is one pixel. Every edge of the scene lies on a half unit: pixel centres fall on whole units,
// so no edge and no texel boundary passes through a pixel centre, where drivers may round either way.
//
// Exit status: 0 when the picture was written; 1 when no OpenGL context can be made, the level is not in
// the archives or the picture cannot be written; 2 on a usage error. --help prints the usage and exits 0.

#include "core/declars.h"
#include "core/main_form.h"
#include "core/mass_file.h"
#include "core/mass_file_stream.h"
#include "core/trace.h"
#include "game/game_man.h"
#include "game/game_parts.h"
#include "game/level_table.h"
#include "game/wobbix_program.h"
#include "level/game_settings.h"
#include "level/level.h"
#include "media/mdx.h"
#include "platform/app.h"
#include "platform/command_line.h"
#include "platform/folders.h"
#include "platform/gfx.h"
#include "platform/png_write.h"
#include "platform/text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace wx;

constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;

// The game runs on a clock of its own that moves one step's time a pass; a shot that never reaches its frame
// (a level the game cannot show) gives up after this many passes rather than running for ever.
constexpr int64_t PassMs = 10;
constexpr int64_t MaxPasses = 2000000;

constexpr const char* Usage =
    "usage: wobbix-shot --out FILE.png [--size WxH] [--data DIR] [--level NAME] [--steps N] [--players N]\n"
    "  --out FILE.png  the picture to write\n"
    "  --size WxH      the frame's size in pixels (default 640x480)\n"
    "  --data DIR      the data root with the archives (default: the program's folder)\n"
    "  --level NAME    draw this level (Levels\\X.map, X.map or X) instead of the test scene\n"
    "  --steps N       draw the level's frame of step N, 1 or more (default 1): the game draws a frame\n"
    "                  only after a step\n"
    "  --players N     play the level as a match of N local players (1 to 4; 2 or more share the screen),\n"
    "                  with computer players up to four; step N counts from the match's start\n";
// A bound on the steps so that a mistyped count ends in a usage error rather than hours of stepping.
constexpr int32_t MaxSteps = 1000000;

struct TShotOptions {
    std::string OutFile;
    int32_t Width = 640;
    int32_t Height = 480;
    std::optional<std::string> DataRoot;
    // The level's archive path below the data root.
    std::optional<std::string> LevelName;
    int32_t Steps = 1;
    // The local players of a match; none: the level is watched.
    std::optional<int32_t> Players;
};

// A match has at most this many local players, and the shot fills it up to this many players.
constexpr int32_t MaxLocalPlayers = 4;

bool ParseCount(std::string_view text, int32_t low, int32_t high, int32_t& value) {
    Trace(TraceWobbixShot + 0);
    int32_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || error != std::errc() || stop != end || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseSize(std::string_view text, int32_t& width, int32_t& height) {
    Trace(TraceWobbixShot + 1);
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos) {
        return false;
    }
    const auto side = static_cast<int32_t>(GfxMaxBackBufferSize);
    return ParseCount(text.substr(0, cross), 1, side, width) && ParseCount(text.substr(cross + 1), 1, side, height);
}

std::optional<TShotOptions> ParseOptions(int argc, char** argv) {
    Trace(TraceWobbixShot + 2);
    const std::optional<std::vector<CommandOption>> pairs = ReadOptions(argc, argv);
    if (!pairs) {
        return std::nullopt;
    }
    TShotOptions options;
    for (const auto& [name, value] : *pairs) {
        if (name == "--out" && !value.empty()) {
            options.OutFile = value;
        } else if (name == "--size") {
            if (!ParseSize(value, options.Width, options.Height)) {
                return std::nullopt;
            }
        } else if (name == "--data" && !value.empty()) {
            options.DataRoot = std::string(value);
        } else if (name == "--level" && !value.empty()) {
            options.LevelName = LevelArchivePath(value);
        } else if (name == "--steps") {
            if (!ParseCount(value, 1, MaxSteps, options.Steps)) {
                return std::nullopt;
            }
        } else if (name == "--players") {
            int32_t players = 0;
            if (!ParseCount(value, 1, MaxLocalPlayers, players)) {
                return std::nullopt;
            }
            options.Players = players;
        } else {
            return std::nullopt;
        }
    }
    // A match is played on a level.
    if (options.OutFile.empty() || (options.Players && !options.LevelName)) {
        return std::nullopt;
    }
    return options;
}

int Fail(const std::string& message) {
    Trace(TraceWobbixShot + 3);
    std::fprintf(stderr, "wobbix-shot: %s\n", message.c_str());
    return ExitFailed;
}

// ---- The test scene ----

constexpr float SceneViewWidth = 64.0f;
constexpr float SceneViewHeight = 96.0f;
constexpr uint32_t CheckerSide = 8;

struct TSceneView {
    uint32_t ClearColor;
    // Modulates the checker.
    uint32_t CheckerTint;
    // The light that shines on the view's lit batch.
    uint32_t LightIndex;
};

constexpr std::array<TSceneView, 2> SceneViews{{
    {0x203868u, 0xFFFFFFFFu, 0},
    {0x285A28u, 0xFFFFD060u, 1},
}};

class TCheckerTexture final : public TDrawTexture {
public:
    explicit TCheckerTexture(std::unique_ptr<GfxTexture> texture) : Texture(std::move(texture)) {}
    const GfxTexture* DeviceTexture() const override { return Texture.get(); }
    bool Wraps() const override { return false; }

private:
    std::unique_ptr<GfxTexture> Texture;
};

// Opaque white and red cells, one texel each, with the top-left cell white.
std::unique_ptr<TCheckerTexture> MakeCheckerTexture(GfxDevice& device) {
    Trace(TraceWobbixShot + 4);
    std::unique_ptr<GfxTexture> texture = device.CreateTexture(CheckerSide, CheckerSide);
    if (texture == nullptr) {
        return nullptr;
    }
    uint32_t pitch = 0;
    uint8_t* texels = texture->Lock(pitch);
    if (texels == nullptr) {
        return nullptr;
    }
    for (uint32_t y = 0; y < CheckerSide; y++) {
        for (uint32_t x = 0; x < CheckerSide; x++) {
            const bool white = (x + y) % 2 == 0;
            uint8_t* texel = texels + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
            const std::array<uint8_t, 4> bgra =
                white ? std::array<uint8_t, 4>{255, 255, 255, 255} : std::array<uint8_t, 4>{40, 40, 220, 255};
            std::memcpy(texel, bgra.data(), bgra.size());
        }
    }
    if (!texture->Unlock()) {
        return nullptr;
    }
    return std::make_unique<TCheckerTexture>(std::move(texture));
}

// Writes the parts of one vertex that its format has; the position's z is always 0.
void WriteSceneVertex(uint8_t* vertex, uint32_t format, float x, float y, uint32_t color, float u, float v) {
    Trace(TraceWobbixShot + 5);
    const std::array<float, 3> position{x, y, 0.0f};
    std::memcpy(vertex, position.data(), sizeof(position));
    if (const int32_t at = GfxNormalOffset(format); at >= 0) {
        // Towards the eye, as every flat part of a level faces.
        const std::array<float, 3> normal{0.0f, 0.0f, -1.0f};
        std::memcpy(vertex + at, normal.data(), sizeof(normal));
    }
    if (const int32_t at = GfxDiffuseOffset(format); at >= 0) {
        std::memcpy(vertex + at, &color, sizeof(color));
    }
    if (const int32_t at = GfxTexCoordOffset(format, 0); at >= 0) {
        const std::array<float, 2> coordinates{u, v};
        std::memcpy(vertex + at, coordinates.data(), sizeof(coordinates));
    }
}

void DrawCheckerQuad(TCheckerTexture& checker, uint32_t tint) {
    Trace(TraceWobbixShot + 6);
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data)) {
        return;
    }
    const uint32_t format = TMDX::SlotFormat(6);
    const uint32_t size = TMDX::VertexSize(format);
    constexpr float Left = 15.5f;
    constexpr float Top = 8.5f;
    constexpr float Side = 32.0f;
    WriteSceneVertex(data, format, Left, Top, tint, 0.0f, 0.0f);
    WriteSceneVertex(data + size, format, Left + Side, Top, tint, 1.0f, 0.0f);
    WriteSceneVertex(data + 2 * size, format, Left + Side, Top + Side, tint, 1.0f, 1.0f);
    WriteSceneVertex(data + 3 * size, format, Left, Top + Side, tint, 0.0f, 1.0f);
    MDX.SetLighting(false);
    MDX.FlushDynamicQuads(2, 4, GfxPrimitive::TriangleList, &checker);
}

// A grid of small quads: the device lights per vertex, so a spot's cone needs vertices inside it to show.
void DrawLitQuad() {
    Trace(TraceWobbixShot + 7);
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(true, true, false, data)) {
        return;
    }
    const uint32_t format = TMDX::SlotFormat(3);
    const uint32_t size = TMDX::VertexSize(format);
    constexpr float Left = 7.5f;
    constexpr float Top = 47.5f;
    constexpr float Cell = 2.0f;
    constexpr int32_t Columns = 24;
    constexpr int32_t Rows = 20;
    constexpr uint32_t White = 0xFFFFFFFFu;
    int32_t quads = 0;
    for (int32_t row = 0; row < Rows; row++) {
        for (int32_t column = 0; column < Columns; column++) {
            const float x = Left + static_cast<float>(column) * Cell;
            const float y = Top + static_cast<float>(row) * Cell;
            uint8_t* quad = data + static_cast<size_t>(quads) * 4 * size;
            WriteSceneVertex(quad, format, x, y, White, 0.0f, 0.0f);
            WriteSceneVertex(quad + size, format, x + Cell, y, White, 0.0f, 0.0f);
            WriteSceneVertex(quad + 2 * size, format, x + Cell, y + Cell, White, 0.0f, 0.0f);
            WriteSceneVertex(quad + 3 * size, format, x, y + Cell, White, 0.0f, 0.0f);
            quads++;
        }
    }
    MDX.SetLighting(true);
    MDX.FlushDynamicQuads(2 * quads, 4 * quads, GfxPrimitive::TriangleList);
}

// A warm light from the upper left for the first view, a bluish spot on the lit batch's centre for the second.
void SetSceneLights() {
    Trace(TraceWobbixShot + 8);
    GfxLight sun;
    sun.Type = GfxLightType::Directional;
    sun.Diffuse = GfxColorValue{1.0f, 0.85f, 0.5f, 1.0f};
    sun.Direction = GfxVector{0.6f, 0.0f, 0.8f};
    MDX.SetLight(0, sun);

    GfxLight spot;
    spot.Type = GfxLightType::Spot;
    spot.Diffuse = GfxColorValue{0.6f, 0.8f, 1.0f, 1.0f};
    spot.Position = GfxVector{31.5f, 67.5f, -30.0f};
    spot.Direction = GfxVector{0.0f, 0.0f, 1.0f};
    spot.Range = 1000.0f;
    spot.Falloff = 1.0f;
    spot.Attenuation0 = 1.0f;
    spot.Theta = 0.5f;
    spot.Phi = 0.9f;
    MDX.SetLight(1, spot);
}

void DrawTestScene(TCheckerTexture& checker, int32_t width, int32_t height) {
    Trace(TraceWobbixShot + 9);
    MDX.BeginScene();
    const auto views = static_cast<int32_t>(SceneViews.size());
    for (int32_t index = 0; index < views; index++) {
        const TSceneView& view = SceneViews[static_cast<size_t>(index)];
        const int32_t left = width * index / views;
        const int32_t right = width * (index + 1) / views;
        MDX.SetViewport(left, 0, right - left, height);
        MDX.BeginView(view.ClearColor, false);
        MDX.SetView2D(false, 0.0f, 0.0f, SceneViewWidth, SceneViewHeight);
        DrawCheckerQuad(checker, view.CheckerTint);
        SetSceneLights();
        for (uint32_t light = 0; light < 2; light++) {
            if (light != view.LightIndex) {
                MDX.DisableLight(light);
            }
        }
        DrawLitQuad();
    }
    MDX.EndScene();
    MDX.Present();
}

// ---- The frame ----

// The window the device draws into; it stays hidden, and on the offscreen video driver no display is needed.
bool CreateDevice(App& app, int32_t width, int32_t height) {
    Trace(TraceWobbixShot + 10);
    WindowParams params;
    params.CaptionUtf8 = "wobbix-shot";
    params.ClientWidth = width;
    params.ClientHeight = height;
    params.OpenGl = true;
    if (app.CreateWindow(params) != WindowStatus::Created) {
        return false;
    }
    MDX.SetDevice(std::make_unique<GlDevice>());
    return MDX.CreateDevice(width, height, app.NativeWindow()) == MdxOk;
}

int WriteFrame(const std::string& outFile) {
    Trace(TraceWobbixShot + 11);
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
    if (MDX.Device() == nullptr || !MDX.Device()->ReadBackBuffer(rgba, width, height)) {
        return Fail("cannot read the frame back from the device");
    }
    if (!WritePng(outFile, rgba, width, height)) {
        return Fail("cannot write " + outFile);
    }
    return ExitWritten;
}

// ---- The level ----

// The lobby of a match of the local players, started by the game manager on the loaded level (below main).
void StartLocalMatch(int32_t localPlayers, const std::string& archivePath);

// The game as a player starts it, built by the game's own composition root, on a clock that moves 10 ms a
// pass, so that every pass runs one step and draws its frame. The start-up plays the logo level and hands
// over to the menu's background level as it does for a player; a shot of one of those two follows that
// timeline, and any other level is loaded by the game manager once the game has started, as the game loads a
// level to watch. The frame of the requested step is read back as the main loop presents it.
int ShootLevel(const TShotOptions& options) {
    Trace(TraceWobbixShot + 12);
    const std::string archivePath = *options.LevelName;
    // The name the level goes by once loaded.
    const std::string wantedKey = AsciiUpperCase(ExtractFileBaseName(archivePath));

    VirtualClock clock;
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
    bool captured = false;
    // With players, only the match's frames count, from its start: the level's step stands still during
    // most of the countdown, so the frames are counted instead (each pass runs one step and draws its frame).
    bool matchStarted = !options.Players.has_value();
    int32_t matchFrames = 0;
    TProgramOptions programOptions;
    programOptions.DataRoot = options.DataRoot.value_or(ProgramFolder());
    programOptions.TemporaryUserFolder = true;
    programOptions.FirstStartDone = true;
    programOptions.MainClock = &clock;
    programOptions.FramePresented = [&] {
        const bool shownLevel = CurrentLevel != nullptr && CurrentLevel->Key == wantedKey;
        if (options.Players && matchStarted && shownLevel) {
            matchFrames++;
        }
        const int32_t step = options.Players ? matchFrames : (shownLevel ? CurrentLevel->Tick : -1);
        if (!captured && matchStarted && shownLevel && step == options.Steps && MDX.Device() != nullptr) {
            captured = MDX.Device()->ReadBackBuffer(rgba, width, height);
        }
    };
    TWobbixProgram program(programOptions);
    if (!DataFileExists(program.DataRoot() + archivePath)) {
        return Fail("the level " + *options.LevelName + " is not in the archives of " + program.DataRoot());
    }
    program.Show();

    bool resized = false;
    bool loaded = false;
    bool seen = false;
    for (int64_t pass = 0; pass < MaxPasses && !captured && !program.Closed(); pass++) {
        if (!StartupPending && GameMan != nullptr) {
            if (!resized) {
                resized = true;
                // A window of another size: the game follows it as it follows a player's resize.
                int32_t clientWidth = 0;
                int32_t clientHeight = 0;
                program.Application().GetClientSize(clientWidth, clientHeight);
                if (clientWidth != options.Width || clientHeight != options.Height) {
                    program.Application().SetClientSize(options.Width, options.Height);
                }
            }
            const bool onTimeline = (CurrentLevel != nullptr && CurrentLevel->Key == wantedKey) ||
                                    (GameMan->OtherLevel != nullptr && GameMan->OtherLevel->Key == wantedKey);
            if (!loaded && !onTimeline) {
                loaded = true;
                program.Parts().LoadLevel(program.DataRoot() + archivePath);
                ForceOneStep = true;
            }
            // The level has handed over to another before it reached the step (the logo after its fade).
            const bool shown = CurrentLevel != nullptr && CurrentLevel->Key == wantedKey;
            if (shown && !matchStarted) {
                matchStarted = true;
                StartLocalMatch(*options.Players, archivePath);
            }
            if (seen && !shown) {
                break;
            }
            seen = seen || shown;
        }
        clock.Advance(PassMs);
        program.RunPass(0);
    }
    if (!captured) {
        return Fail("the game did not show the level " + *options.LevelName + " at step " +
                    std::to_string(options.Steps));
    }
    if (!WritePng(options.OutFile, rgba, width, height)) {
        return Fail("cannot write " + options.OutFile);
    }
    return ExitWritten;
}

int Shoot(const TShotOptions& options) {
    Trace(TraceWobbixShot + 13);
    if (options.LevelName) {
        return ShootLevel(options);
    }
    App app;
    int result = ExitWritten;
    if (!CreateDevice(app, options.Width, options.Height)) {
        result = Fail("cannot make an OpenGL context");
    } else {
        std::unique_ptr<TCheckerTexture> checker = MakeCheckerTexture(*MDX.Device());
        if (checker == nullptr) {
            result = Fail("cannot make the checker texture");
        } else {
            DrawTestScene(*checker, options.Width, options.Height);
            result = WriteFrame(options.OutFile);
        }
    }
    // The device goes while its window still exists.
    MDX.SetDevice(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    Trace(TraceWobbixShot + 14);
    if (AsksForHelp(argc, argv)) {
        return ShowUsage(Usage);
    }
    const std::optional<TShotOptions> options = ParseOptions(argc, argv);
    if (!options) {
        return UsageError(Usage);
    }
    // Headless unless the caller chose a video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The game it runs makes its sounds, which nobody is to hear.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    wx::InitDeclars(0);
    return Shoot(*options);
}

namespace {

// The lobby of a match of the local players, each on a team of its own, with computer players up to four, on
// the level's entry of the built-in table (for its targets); the game manager then starts it on the loaded
// level as the lobby's start button does.
void StartLocalMatch(int32_t localPlayers, const std::string& archivePath) {
    Trace(TraceWobbixShot + 15);
    TGameSettings& lobby = *LobbySettings;
    lobby.Reset();
    lobby.Mode = ModeDiamonds;
    for (int32_t k = 1; k < MaxLocalPlayers; ++k) {
        lobby.AddPlayer(u"player", k >= localPlayers, 0, true);
    }
    int32_t human = 0;
    for (int32_t slot = 0; slot < lobby.PlayerCount; ++slot) {
        TMultiPlayer& player = lobby.Players[static_cast<size_t>(slot)];
        player.TeamId = slot;
        player.Present = true;
        if (player.IsBot) {
            player.Name = lobby.FreeBotName();
        } else {
            human++;
            player.Name = u"Player " + std::u16string(1, static_cast<char16_t>(u'0' + human));
        }
    }
    lobby.RenumberSplitIndices();
    lobby.RebuildTeams();
    if (const int32_t index = NetGameLevelIndex(archivePath.substr(archivePath.find_last_of('\\') + 1)); index >= 0) {
        lobby.SetLevel(index);
    }
    GameMan->StartMatch(false);
}

} // namespace
