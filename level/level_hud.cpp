// The on-screen display of each view: the score table, the name tags, the followed character's message box,
// the viewport frame of split screen, the captions of practice, free play and time races, the controller
// hints and the small gauges of running boost effects, and the sprite operations they and the menu's
// results page draw with.
//
// Everything here only draws: it reads the match settings, the roster and the level and changes nothing
// the simulation reads, so frames may be drawn at any rate without moving a replay. Every HUD position is
// in the menu's layout units of the view (HudWidth x HudHeight), so the display keeps its size in split
// screen. The textures are looked up once per texture library and the texts are built in kept buffers, so
// a frame's display allocates nothing of its own.

#include "level/level.h"

#include "core/declars.h"
#include "core/my_geometry.h"
#include "core/setup.h"
#include "core/texts.h"
#include "core/trace.h"
#include "level/game_settings.h"
#include "media/materials.h"
#include "media/mdx.h"
#include "media/tex_lib.h"
#include "media/wob_font.h"
#include "platform/gfx.h"
#include "world/boost.h"
#include "world/wobbix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

namespace wx {

namespace {

// Colours are packed with alpha in the top byte, then red, green and blue, so 0x7FFFFFFF is white
// at about half strength.
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Black = 0xFF000000u;
constexpr uint32_t StrikeColour = 0xC8FF0000u;
constexpr uint32_t PanelColour = 0x7FFFFFFFu;
constexpr uint32_t PracticeBlink = 0xFFFF6464u;
constexpr uint32_t GaugeBackColour = 0x64FFFFFFu;
constexpr uint32_t KeyHintColour = 0x64FFFFFFu;

// Language entries.
constexpr int32_t ModeTitleText = 1101;
// The three unit entries follow the target number in the table's title; ScoreboardTitle picks one
// by game mode.
constexpr int32_t PointsUnitText = 1597;
constexpr int32_t LapsUnitText = 1598;
constexpr int32_t FlagsUnitText = 1599;
// The singular entries stand alone on a name tag, while the plural ones follow a number and a
// space.
constexpr int32_t OneLapText = 1800;
constexpr int32_t LapsText = 1801;
constexpr int32_t OneFlagText = 1802;
constexpr int32_t FlagsText = 1803;
constexpr int32_t TimeRaceText = 1446;
constexpr int32_t FreePlayText = 987;
constexpr int32_t PracticeText = 1791;
constexpr int32_t DesyncText = 1794;
// The base of a run of entries: the id of a team is added to it to find the team's name.
constexpr int32_t TeamNameText = 1820;

// Layout units that stay the same at both table scales, unlike the row height and the text scale.
constexpr float TableMargin = 5.0f;
constexpr float IconStep = 22.0f;
constexpr float ResultsNameColumn = 170.0f;
constexpr float ResultsValueColumn = 100.0f;
constexpr int32_t ResultsLargeRows = 9;
// Counted in level ticks: the caption takes the blink colour on ticks 0 to 5 of a 500-tick period
// and is white for the rest.
constexpr int32_t PracticeBlinkPeriod = 500;
constexpr int32_t PracticeBlinkSteps = 6;
constexpr float KeyHintDistance = 100.0f;
constexpr float NameTagTextDrop = 50.0f;
constexpr float NameTagBarDrop = 61.0f;
constexpr float MessageFadeSteps = 50.0f;
constexpr float MessageBoxWidth = 400.0f;

// These values index BoostIcons directly, so they must match the BoostKind of the effects. A kind
// without a texture there is left out of the table's icons.
constexpr int32_t KindAcidCoat = 9;
constexpr int32_t KindMagnetizer = 11;
constexpr int32_t KindFlag = 20;
constexpr int32_t KindSecret = 21;
constexpr int32_t KindHiccup = 23;

// Rounds by the current floating-point mode, which by default takes halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
float R(float value) {
    return std::nearbyint(value);
}

// Replaces the alpha byte and keeps the colour bits. Alpha is on the 0 to 255 scale, not 0 to 1,
// and is clamped after rounding, so 300 becomes 255.
uint32_t WithAlpha(uint32_t colour, float alpha) {
    const auto a = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(R(alpha)), 0, 255));
    return (colour & 0x00FFFFFFu) | (a << 24);
}

// An index outside the table yields the first or last entry instead of reading past it. The result
// is a reference into the language table, which lets the score rows keep its address without
// copying.
const std::u16string& Entry(int32_t index) {
    return LanguageTexts[static_cast<size_t>(std::clamp(index, 0, LanguageTextCount - 1))];
}

// A decimal number in the buffer, for the texts that are built every frame.
std::u16string_view NumberText(int32_t value, std::array<char16_t, 12>& buffer) {
    // Twelve characters hold the longest value, -2147483648, with its terminator. The returned
    // view points into the caller's buffer, so it is good only until that buffer is written again
    // or goes out of scope.
    std::array<char, 12> digits{};
    const int written = std::snprintf(digits.data(), digits.size(), "%d", value);
    const auto length = static_cast<size_t>(std::clamp(written, 0, 11));
    for (size_t k = 0; k < length; ++k) {
        buffer[k] = static_cast<char16_t>(digits[k]);
    }
    return {buffer.data(), length};
}

void AppendNumber(std::u16string& text, int32_t value) {
    std::array<char16_t, 12> buffer{};
    text.append(NumberText(value, buffer));
}

// The player of a character's slot; nullptr for a character without one.
const TMultiPlayer* SlotOf(const TWobbix* character) {
    return character != nullptr ? static_cast<const TMultiPlayer*>(character->PlayerSlot) : nullptr;
}

// The character of the player slot in the level's roster order; nullptr when the slot names none.
TWobbix* CharacterOfSlot(const std::vector<TWobbix*>& characters, const TMultiPlayer& player) {
    // The slot stores a position in the roster, not a pointer, so it is checked against the
    // roster's present size on each lookup.
    const int32_t index = player.CharacterIndex;
    if (index < 0 || static_cast<size_t>(index) >= characters.size()) {
        return nullptr;
    }
    return characters[static_cast<size_t>(index)];
}

// Pages 0 and 1 show the score table and pages 1 and 2 show the name tags, so page 1 shows both.
// Without a followed character the page counts as 0, which is the table alone.
int32_t DisplayModeOf(const TWobbix* character) {
    return character != nullptr ? character->InfoPage : 0;
}

int32_t EffectCountOf(const TWobbix* character) {
    return character != nullptr && character->Boosts != nullptr ? character->Boosts->Count() : 0;
}

// Team values in play and for the results, by game mode.
int32_t TeamValue(const TMultiTeam& team, int32_t mode, bool results) {
    switch (mode) {
    case ModeRace:
        return results ? team.FinalLaps : team.Laps;
    case ModeFlags:
        return results ? team.FinalFlags : team.Flags;
    default:
        return results ? team.FinalScore : team.Score;
    }
}

// Results come from the values kept in the player's slot, so they need no character. In play the
// value is read from the character itself, and a slot without one shows 0.
int32_t MemberValue(const TMultiPlayer& player, const TWobbix* character, int32_t mode, bool results) {
    if (results) {
        switch (mode) {
        case ModeRace:
            return player.LastLaps;
        case ModeFlags:
            return player.LastFlags;
        default:
            return player.LastScore;
        }
    }
    if (character == nullptr) {
        return 0;
    }
    switch (mode) {
    case ModeRace:
        return character->Laps;
    case ModeFlags:
        return character->FlagCaptures;
    default:
        return character->Score;
    }
}

// The outlined captions: yellow with an orange outline.
void OutlinedText(std::u16string_view text, float x, float y, float scale, bool centred) {
    if (WobFont == nullptr) {
        return;
    }
    // ShadeColor is shared by other text drawing, so it is changed for this one call and put back
    // afterwards. A return added between the two assignments would leave the orange shade behind.
    const uint32_t shade = ShadeColor;
    ShadeColor = HighlightBottom;
    WobFont->TextOutOutlined(text, HighlightTop, x, y, scale, HighlightTop, centred);
    ShadeColor = shade;
}

void GradientText(std::u16string_view text, bool highlighted, float x, float y, float scale) {
    if (WobFont == nullptr) {
        return;
    }
    WobFont->TextOutGradient(text, highlighted ? HighlightTop : White, x, y, scale,
                             highlighted ? HighlightBottom : White, false);
}

float TextWidth(std::u16string_view text) {
    return WobFont != nullptr ? WobFont->TextWidth(text) : 0.0f;
}

// The position fills the first 12 bytes with a depth of 0. Colour and texture coordinates go where
// the format places them, and a negative offset means that the format lacks the attribute. The
// copies go through memcpy because the target is a plain byte buffer.
void WriteVertex(uint8_t* vertex, uint32_t format, const TMyPoint& position, uint32_t color, const TMyPoint& uv) {
    const std::array<float, 3> xyz{position.X, position.Y, 0.0f};
    std::memcpy(vertex, xyz.data(), sizeof(xyz));
    if (const int32_t at = GfxDiffuseOffset(format); at >= 0) {
        std::memcpy(vertex + at, &color, sizeof(color));
    }
    if (const int32_t at = GfxTexCoordOffset(format, 0); at >= 0) {
        const std::array<float, 2> coordinates{uv.X, uv.Y};
        std::memcpy(vertex + at, coordinates.data(), sizeof(coordinates));
    }
}

TMyTexture* Find(TTexLib& library, const char* name) {
    return library.GetTexture(name);
}

} // namespace

// ---- Measures that the drawing and the tests share ----

void GaugeShape(float fraction, float& shown, uint32_t& colour) {
    Trace(TraceLevelHud + 0);
    // The length stops at a tenth, so a nearly spent effect still shows a stub. Red rises 1.3
    // times as fast as the bar shrinks and is full below about 0.23. For 0.5, red is 0.65, which
    // gives channels 183, 122 and 50 and the colour 0xFFB77A32.
    shown = std::clamp(fraction, 0.1f, 1.0f);
    const float red = std::clamp((1.0f - shown) * 1.3f, 0.0f, 1.0f);
    const auto mix = [red](float from, float to) {
        return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(R(from + (to - from) * red)), 0, 255));
    };
    colour = 0xFF000000u | mix(50.0f, 255.0f) << 16 | mix(255.0f, 50.0f) << 8 | 50u;
}

// ---- Textures ----

const THudTextures& TLevel::FindHudTextures() {
    Trace(TraceLevelHud + 1);
    // With no library the set is emptied, so no pointer into an earlier library survives, and the
    // drawing methods skip their null textures.
    if (TexLib == nullptr) {
        HudTextures = THudTextures{};
        return HudTextures;
    }
    // The set belongs to one library, recognised by its address, and is looked up again only when
    // TexLib points elsewhere. A name that was not found therefore stays null for as long as the
    // library stays the same.
    if (HudTextures.Library == TexLib) {
        return HudTextures;
    }
    THudTextures& t = HudTextures;
    TTexLib& lib = *TexLib;
    t = THudTextures{};
    t.Library = TexLib;
    t.MessageBox = Find(lib, "TourMenu\\message-box.png");
    t.Panel = Find(lib, "TourMenu\\UI_Panel_Mini.png");
    t.ColumnRule = Find(lib, "TourMenu\\theLineA.png");
    t.RowRule = Find(lib, "TourMenu\\theLineB.png");
    t.Strike = {Find(lib, "TourMenu\\linka_a.png"), Find(lib, "TourMenu\\linka_b.png"),
                Find(lib, "TourMenu\\linka_c.png")};
    t.HighlightBar = Find(lib, "TourMenu\\gamescreen-levelname.png");
    t.NameTag = Find(lib, "TourMenu\\popup_row_onRollOut.png");
    t.Casing = Find(lib, "Menu\\Casing.png");
    t.GaugeBar = Find(lib, "Menu\\BoostBar1.png");
    // The reset above left the other kinds without an icon, and DrawScoreboard passes over those.
    t.BoostIcons[KindAcidCoat] = Find(lib, "TourMenu\\boost-shield.png");
    t.BoostIcons[KindMagnetizer] = Find(lib, "TourMenu\\boost-magnetizer.png");
    t.BoostIcons[KindFlag] = Find(lib, "TourMenu\\boost-flag.png");
    t.BoostIcons[KindSecret] = Find(lib, "TourMenu\\boost-star.png");
    t.BoostIcons[KindHiccup] = Find(lib, "TourMenu\\boost-superjumper.png");
    for (size_t team = 0; team < t.TeamIcons.size(); ++team) {
        const std::string name = "Wobbixs\\TourWobbixs\\wz_ico_" + std::to_string(team) + "_0.png";
        t.TeamIcons[team] = lib.GetTexture(name);
    }
    t.Lights = {Find(lib, "TourMenu\\semafor-red.png"), Find(lib, "TourMenu\\semafor-yellow.png"),
                Find(lib, "TourMenu\\semafor-green.png")};
    t.ChatWindow = Find(lib, "TourMenu\\window-large.png");
    t.ChatRule = Find(lib, "TourMenu\\theLine.png");
    // The order left, right, up, down must match the held and offsets arrays in
    // DrawControllerHints, which use the same index.
    t.Keys = {
        Find(lib, "TourMenu\\ControllerKeys GFX\\keyLeft.png"), Find(lib, "TourMenu\\ControllerKeys GFX\\keyRight.png"),
        Find(lib, "TourMenu\\ControllerKeys GFX\\keyUp.png"), Find(lib, "TourMenu\\ControllerKeys GFX\\keyDown.png")};
    return HudTextures;
}

// ---- Sprite operations ----

void TLevel::DrawSpritePart(TMyTexture* texture, TMyPoint point, float scaleX, float scaleY, float angle,
                            uint32_t color, bool centred, float widthFraction, float heightFraction) {
    Trace(TraceLevelHud + 2);
    // The drawn size is dropped here; callers that need it use DrawSpritePartEx.
    int32_t width = 0;
    int32_t height = 0;
    DrawSpritePartEx(texture, point, scaleX, scaleY, angle, color, centred, widthFraction, heightFraction, width,
                     height);
}

void TLevel::DrawSpritePartEx(TMyTexture* texture, TMyPoint point, float scaleX, float scaleY, float angle,
                              uint32_t color, bool centred, float widthFraction, float heightFraction,
                              int32_t& drawnWidth, int32_t& drawnHeight) {
    Trace(TraceLevelHud + 3);
    // Zeroed before the checks, so a texture that cannot be drawn reports a size of 0 by 0.
    drawnWidth = 0;
    drawnHeight = 0;
    // The checks run left to right, so the size is read only after Load has succeeded. This is
    // also why callers may pass a null texture.
    if (texture == nullptr || !texture->Load() || texture->UsedWidth <= 0 || texture->UsedHeight <= 0) {
        return;
    }
    const auto fullWidth = static_cast<float>(texture->UsedWidth);
    const auto fullHeight = static_cast<float>(texture->UsedHeight);
    const float width = fullWidth * widthFraction;
    const float height = fullHeight * heightFraction;
    // Corners run clockwise from the top left. The texture coordinates below use the same order,
    // and the triangle fan relies on it.
    std::array<TMyPoint, 4> corners{{{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}}};
    // A centred part sits where the whole texture would, so a cropped bar keeps its left and top edges.
    const float shiftX = centred ? R(fullWidth / 2.0f) : 0.0f;
    const float shiftY = centred ? R(fullHeight / 2.0f) : 0.0f;
    for (TMyPoint& corner : corners) {
        // The steps must keep this order: shift to the anchor, scale, turn, then move to the
        // point. The sprite thus turns about its anchor, and its scale follows its own axes
        // instead of the screen's. Rounding comes last, so corners land on whole units.
        corner.X = (corner.X - shiftX) * scaleX;
        corner.Y = (corner.Y - shiftY) * scaleY;
        if (angle != 0.0f) {
            RotateXY(corner.X, corner.Y, angle);
        }
        corner.X = R(corner.X + point.X);
        corner.Y = R(corner.Y + point.Y);
    }
    // The texture is cropped by the same fractions as the quad, so the picture is cut and not
    // squeezed. If the frame runs from 0.2 to 0.6 across, a width fraction of 0.5 moves the right
    // edge to 0.4. Corner 0 is the origin, 1 gives the right edge and 3 the bottom.
    std::array<TMyPoint, 4> uv = texture->Frame.Corners;
    const float right = uv[0].X + (uv[1].X - uv[0].X) * widthFraction;
    const float bottom = uv[0].Y + (uv[3].Y - uv[0].Y) * heightFraction;
    uv[1].X = right;
    uv[2].X = right;
    uv[2].Y = bottom;
    uv[3].Y = bottom;
    // The size before turning, with the sign removed so that a mirrored sprite still reports a
    // positive one. It is set before the buffer is locked, so it is reported even when the lock
    // fails and nothing is drawn.
    drawnWidth = static_cast<int32_t>(R(std::fabs(width * scaleX)));
    drawnHeight = static_cast<int32_t>(R(std::fabs(height * scaleY)));

    MaterialMan->FixedMaterials[0].Apply();
    MDX.SetLighting(false);
    uint8_t* data = nullptr;
    if (!MDX.LockDynamicBuffer(false, true, true, data) || data == nullptr) {
        return;
    }
    // The stride and the attribute offsets must come from the same format, or the four vertices
    // would be written over one another.
    const uint32_t format = TMDX::SlotFormat(6);
    const uint32_t size = TMDX::VertexSize(format);
    for (size_t i = 0; i < corners.size(); i++) {
        WriteVertex(data + i * size, format, corners[i], color, uv[i]);
    }
    // Four corners as a fan make two triangles, which is the count passed here and added to
    // DrawnPrimitives.
    MDX.FlushDynamicBuffer(2, GfxPrimitive::TriangleFan, texture);
    DrawnPrimitives += 2;
}

void TLevel::DrawScorePanel(float x, float y, float width, float height, float rowHeight, uint32_t color) {
    Trace(TraceLevelHud + 4);
    TMyTexture* panel = FindHudTextures().Panel;
    if (panel == nullptr || !panel->Load() || panel->UsedWidth <= 0 || panel->UsedHeight <= 0) {
        return;
    }
    // The panel reaches beyond the table by 7 units on the left and right, 6 above and 8 below.
    const TMyPoint corner{x - 7.0f, y - 6.0f};
    const float grownWidth = width + 14.0f;
    // Five rows of 20 give a height of 100 and a grown height of 114. The title band is then 28 /
    // 114 of the panel, about a quarter, and so 28 units tall. The check below keeps that division
    // away from zero and negative heights.
    const float grownHeight = height + 14.0f;
    if (grownHeight <= 0.0f) {
        return;
    }
    const float scaleX = grownWidth / static_cast<float>(panel->UsedWidth);
    const float scaleY = grownHeight / static_cast<float>(panel->UsedHeight);
    // Drawn before the band, which lies over it with the same corner and scale, so that the two
    // line up exactly.
    DrawSpritePart(panel, corner, scaleX, scaleY, 0.0f, color, false, 1.0f, 1.0f);
    // The title band: the panel's top once more, so that it is brighter.
    DrawSpritePart(panel, corner, scaleX, scaleY, 0.0f, color, false, 1.0f, 1.4f * rowHeight / grownHeight);
}

void TLevel::DrawColumnRule(float x, float y, float length) {
    Trace(TraceLevelHud + 5);
    TMyTexture* rule = FindHudTextures().ColumnRule;
    if (rule == nullptr || !rule->Load() || rule->UsedHeight <= 0) {
        return;
    }
    // The rule is cropped to its length, not stretched: 50 units of a texture 200 high use a
    // fraction of 0.25, and the line keeps its pattern.
    DrawSpritePart(rule, {x, y}, 1.0f, 1.0f, 0.0f, White, false, 1.0f, length / static_cast<float>(rule->UsedHeight));
}

void TLevel::DrawRowRule(float x, float y, float length) {
    Trace(TraceLevelHud + 6);
    TMyTexture* rule = FindHudTextures().RowRule;
    if (rule == nullptr || !rule->Load() || rule->UsedWidth <= 0) {
        return;
    }
    // Cropped like the column rule, but across its width.
    DrawSpritePart(rule, {x, y}, 1.0f, 1.0f, 0.0f, White, false, length / static_cast<float>(rule->UsedWidth), 1.0f);
}

void TLevel::DrawStrikeLine(float x, float y, uint32_t color, float length) {
    Trace(TraceLevelHud + 7);
    const std::array<TMyTexture*, 3>& parts = FindHudTextures().Strike;
    // The line is made of two end pieces at their own size and a middle stretched between them.
    // The left end starts 2 units before x. Dividing by 4 counts the middle piece as 4 units wide,
    // so a length of 60 scales it by 15.
    DrawSpritePart(parts[0], {x - 2.0f, y}, 1.0f, 1.0f, 0.0f, color, false, 1.0f, 1.0f);
    DrawSpritePart(parts[1], {x, y}, length / 4.0f, 1.0f, 0.0f, color, false, 1.0f, 1.0f);
    DrawSpritePart(parts[2], {x + length, y}, 1.0f, 1.0f, 0.0f, color, false, 1.0f, 1.0f);
}

void TLevel::DrawHighlightBar(float x, float y, float width, uint32_t color) {
    Trace(TraceLevelHud + 8);
    TMyTexture* bar = FindHudTextures().HighlightBar;
    if (bar == nullptr || !bar->Load() || bar->UsedWidth <= 0) {
        return;
    }
    // The bar is 20 units wider than asked, and a negative width counts as 0. Its left edge is at
    // x, while y is its vertical middle, hence the half height taken off below.
    const float scaleX = (std::max(width, 0.0f) + 20.0f) / static_cast<float>(bar->UsedWidth);
    DrawSpritePart(bar, {x, y - R(static_cast<float>(bar->UsedHeight) / 2.0f)}, scaleX, 1.0f, 0.0f, color, false, 1.0f,
                   1.0f);
}

void TLevel::DrawGauge(TMyPoint point, float fraction) {
    Trace(TraceLevelHud + 9);
    TMyTexture* bar = FindHudTextures().GaugeBar;
    if (bar == nullptr || !bar->Load() || bar->UsedWidth <= 0) {
        return;
    }
    // The bar is drawn at half size, so a quarter of the texture's width is half of its drawn
    // length.
    point.X -= static_cast<float>(bar->UsedWidth) / 4.0f;
    constexpr float Turn = std::numbers::pi_v<float> / 2.0f;
    // The faint full-length bar goes down first as the background. The coloured one is drawn over
    // it from the same point with only its length scaled, so at a fraction of 0.5 it covers half.
    // The quarter turn stands both upright.
    DrawSpritePart(bar, point, 0.5f, 0.5f, Turn, GaugeBackColour, false, 1.0f, 1.0f);
    float shown = 0.0f;
    uint32_t colour = 0;
    GaugeShape(fraction, shown, colour);
    DrawSpritePart(bar, point, 0.5f * shown, 0.5f, Turn, colour, false, 1.0f, 1.0f);
}

// ---- The viewport HUD ----

void TLevel::DrawViewportHUD() {
    Trace(TraceLevelHud + 10);
    HudPass = true;
    TPlayerViewport view;
    if (MatchSettings != nullptr) {
        MatchSettings->GetPlayerViewport(SlotOf(Player), view);
    }
    // Returning here also keeps the divisions by the screen size below away from zero.
    if (view.Width < 1 || view.Height < 1 || ScreenWidth < 1 || ScreenHeight < 1) {
        return;
    }
    // Called before the layout is read, so that a change it makes to the layout already counts for
    // this frame.
    if (FrameHooks.FitMenuToScreen) {
        FrameHooks.FitMenuToScreen();
    }
    const TMyPoint layout = MenuLayout();
    // The view gets its share of the whole layout: a view 960 pixels wide on a 1920 screen with a
    // layout 800 wide has a HudWidth of 400. The sizes of texts and icons therefore hold in a
    // split view, which simply has less room.
    HudWidth = static_cast<float>(view.Width) / static_cast<float>(ScreenWidth) * layout.X;
    HudHeight = static_cast<float>(view.Height) / static_cast<float>(ScreenHeight) * layout.Y;

    // The viewport is set in pixels and the 2D view in layout units; together they map HudWidth by
    // HudHeight onto this player's part of the screen.
    MDX.SetViewport(view.X, view.Y, view.Width, view.Height);
    MDX.SetView2D(false, 0.0f, 0.0f, HudWidth, HudHeight);
    MDX.SetBlendMode(0);
    MDX.SetLighting(false);

    if (CountdownLeft > 0) {
        DrawCountdown();
    }
    const bool practice = MatchSettings != nullptr && MatchSettings->Practice;
    if (practice) {
        DrawPracticeCaption();
    }
    const bool menuShown = FrameHooks.MenuVisible ? FrameHooks.MenuVisible() : false;
    // The order of the branches matters: a time race wins over free play, and free play gives way
    // to the match display while the menu or a presentation is showing. The frame comes last in
    // all three branches, so it covers whatever reaches the view's edge.
    if (TimeRace) {
        OutlinedText(Entry(TimeRaceText), HudWidth * 0.5f, HudHeight * 0.9f, 1.0f, true);
        DrawViewportFrame();
    } else if (IsFreePlay() && !menuShown && !Presentation) {
        OutlinedText(Entry(FreePlayText), HudWidth * 0.5f, HudHeight * 0.9f, 1.0f, true);
        DrawViewportFrame();
    } else {
        DrawQuestSparkles();
        DrawMatchHUD();
        DrawViewportFrame();
        HudPass = false;
    }
}

void TLevel::DrawMatchHUD() {
    Trace(TraceLevelHud + 11);
    if (Presentation || CountdownLeft > 0) {
        return;
    }
    // Without this hook no match counts as running, and neither the table nor the message is
    // drawn.
    const bool inMatch = LevelHooks.InMatch ? LevelHooks.InMatch() : false;
    if (MatchSettings != nullptr && MatchSettings->PlayerCount > 0 && inMatch) {
        DrawCharacterMessage();
        DrawScoreboard(0.0f, 20.0f, false, false);
    }
    // A missing hook means this side has authority and is in step, so the warning needs all three
    // hooks. It is shown only to a side without authority, during a match that is not a replay.
    const bool authority = LevelHooks.IsAuthority ? LevelHooks.IsAuthority() : true;
    const bool desynchronised = LevelHooks.Desynchronised ? LevelHooks.Desynchronised() : false;
    if (!authority && inMatch && desynchronised && !ReplayMode) {
        OutlinedText(Entry(DesyncText), HudWidth * 0.5f, HudHeight * 0.5f, 1.0f, true);
    }
}

void TLevel::DrawCharacterMessage() {
    Trace(TraceLevelHud + 12);
    const TWobbix* character = Player;
    if (character == nullptr || WobFont == nullptr) {
        return;
    }
    const int32_t duration = character->MessageDuration;
    const int32_t left = character->MessageTimer;
    // A line without a text (a language file that lacks it) shows no empty box.
    if (duration <= 0 || left <= 0 || character->MessageText.empty()) {
        return;
    }
    // The timer counts down, so the steps already shown are the duration less what is left. With a
    // duration of 200 and 190 left, 10 steps have passed and the fade is 10 / 50 = 0.2. With 20
    // left, 180 have passed, which is beyond 150, and the fade is 20 / 50 = 0.4.
    const auto shownFor = static_cast<float>(duration - left);
    float fade = 1.0f;
    if (shownFor < MessageFadeSteps) {
        fade = shownFor / MessageFadeSteps;
    } else if (shownFor > static_cast<float>(duration) - MessageFadeSteps) {
        fade = (static_cast<float>(duration) - shownFor) / MessageFadeSteps;
    }
    fade = std::clamp(fade, 0.0f, 1.0f);
    const TMyPoint centre{HudWidth * 0.5f, HudHeight * 0.9f};
    // The box spans the text as the box wraps it, so a long message keeps its margins.
    TMyRect extent{};
    WobFont->MeasureWrapped(character->MessageText, extent, 1.0f, MessageBoxWidth);
    TMyTexture* box = FindHudTextures().MessageBox;
    if (box != nullptr && box->Load() && box->UsedWidth > 0) {
        // The extra 50 units leave a margin of 25 on either side of the text, as the box is
        // centred on the same point.
        const float scaleX = (extent.Right - extent.Left + 50.0f) / static_cast<float>(box->UsedWidth);
        // The box peaks at an alpha of 200 and the text at 255, so the level shows faintly through
        // the box while the text is solid. Both use the same fade and vanish together.
        DrawSpritePart(box, centre, scaleX, 0.5f, 0.0f, WithAlpha(White, fade * 200.0f), true, 1.0f, 1.0f);
    }
    const uint32_t text = WithAlpha(White, fade * 255.0f);
    WobFont->DrawTextBox(character->MessageText, text, centre.X, centre.Y, 1.0f, text, true, MessageBoxWidth, false);
}

// ---- The score table ----

void TLevel::ScoreboardTitle(std::u16string& title) const {
    Trace(TraceLevelHud + 13);
    // Emptied and refilled instead of replaced, so the caller's buffer is used again from frame to
    // frame.
    title.clear();
    if (MatchSettings == nullptr) {
        return;
    }
    // The mode indexes Targets and selects the title entry, so it is held within the known modes
    // first.
    const int32_t mode = std::clamp(MatchSettings->Mode, 0, ModeCount - 1);
    title.append(Entry(ModeTitleText + mode));
    title.append(u": ");
    AppendNumber(title, MatchSettings->Targets[static_cast<size_t>(mode)]);
    title.push_back(u' ');
    const int32_t unit = mode == ModeRace ? LapsUnitText : mode == ModeFlags ? FlagsUnitText : PointsUnitText;
    title.append(Entry(unit));
}

// Fills the layout for DrawScoreboard and returns false when no table is to be shown; the columns
// and row contents are then not up to date. Rows hold pointers to names in the settings and the
// language table, so they are meant for use right after measuring. In play it also overwrites
// HudText with the title.
bool TLevel::MeasureScoreboard(bool results, TScoreboardLayout& layout) {
    Trace(TraceLevelHud + 14);
    layout.Results = results;
    layout.DataRows = 0;
    layout.RowCount = 0;
    if (TimeRace || MatchSettings == nullptr || MatchSettings->Practice) {
        return false;
    }
    if (!results) {
        // The followed character's page decides only the table in play; the results are shown
        // whatever the page.
        const int32_t mode = DisplayModeOf(Player);
        if (mode != 0 && mode != 1) {
            return false;
        }
    }
    const TGameSettings& settings = *MatchSettings;
    const int32_t mode = settings.Mode;
    const int32_t teams = std::clamp(settings.TeamCount, 0, MaxTeams);
    for (int32_t rank = 0; rank < teams; ++rank) {
        // Teams are taken by rank and not by index, so the rows come out already sorted. The index
        // is clamped on the next line before it reaches the array.
        const int32_t index = results ? settings.TeamAtFinalRank(rank) : settings.TeamAtRank(rank);
        const TMultiTeam& team = settings.Teams[static_cast<size_t>(std::clamp(index, 0, MaxTeams - 1))];
        const int32_t members = std::clamp(team.MemberCount, 0, MaxPlayers);
        bool first = true;
        // A team of two or more gets a heading row with its name and total. A team of one has
        // none, and its single member's row carries the rank and icon instead. The size check
        // stops the table at the capacity of Rows.
        if (members >= 2 && layout.DataRows < static_cast<int32_t>(layout.Rows.size())) {
            TScoreboardRow& row = layout.Rows[static_cast<size_t>(layout.DataRows++)];
            row = TScoreboardRow{};
            row.TeamRow = true;
            row.FirstOfTeam = true;
            row.Rank = rank;
            row.TeamId = team.TeamId;
            row.Name = &Entry(TeamNameText + team.TeamId);
            row.Value = TeamValue(team, mode, results);
            first = false;
        }
        for (int32_t m = 0; m < members && layout.DataRows < static_cast<int32_t>(layout.Rows.size()); ++m) {
            const int32_t slot = team.Members[static_cast<size_t>(m)];
            // A member entry that names no valid slot is skipped without using up a row. The first
            // flag is left as it was, so the next valid member still gets the rank and icon.
            if (slot < 0 || slot >= std::min(settings.PlayerCount, MaxPlayers)) {
                continue;
            }
            const TMultiPlayer& player = settings.Players[static_cast<size_t>(slot)];
            TWobbix* character = CharacterOfSlot(Characters, player);
            TScoreboardRow& row = layout.Rows[static_cast<size_t>(layout.DataRows++)];
            row = TScoreboardRow{};
            row.FirstOfTeam = first;
            row.Rank = rank;
            row.TeamId = team.TeamId;
            row.Name = &player.Name;
            // Left null for the results, which keeps DrawScoreboard from drawing effect icons
            // there.
            row.Character = results ? nullptr : character;
            row.Value = MemberValue(player, character, mode, results);
            const bool followed = character != nullptr && character == Player;
            // The results mark the human players of this machine, while the table in play marks
            // the character that this view follows.
            row.NameHighlighted = results ? player.IsLocal && !player.IsBot : followed;
            // With more than one member the rank stands on the heading row, which belongs to the
            // whole team and is not highlighted.
            row.RankHighlighted = !results && members == 1 && followed;
            // A human player who is no longer present is struck out; a bot is not, whatever its
            // Present flag says.
            row.Struck = !player.Present && !player.IsBot;
            row.EffectCount = results ? 0 : EffectCountOf(character);
            first = false;
        }
    }
    // The table in play has one row more than its data, for the title.
    layout.RowCount = layout.DataRows + (results ? 0 : 1);
    // Nine result rows use a scale of 4/3, with rows about 26.7 high and text at 0.8. A tenth row
    // drops the scale to 1, with rows of 20 and text at 0.6. The table in play keeps a scale of 1.
    const float s = results ? (layout.RowCount <= ResultsLargeRows ? 4.0f / 3.0f : 1.0f) : 1.0f;
    layout.Scale = s;
    layout.RowHeight = 20.0f * s;
    layout.TextScale = 0.6f * s;
    const float t = layout.TextScale;
    const float p = TableMargin;
    if (results) {
        layout.NameColumn = ResultsNameColumn;
        layout.ValueColumn = ResultsValueColumn;
    } else {
        layout.NameColumn = 0.0f;
        layout.ValueColumn = 0.0f;
        for (int32_t k = 0; k < layout.DataRows; ++k) {
            const TScoreboardRow& row = layout.Rows[static_cast<size_t>(k)];
            // Room for the effect icons is part of the name column. A name 100 units wide at full
            // size takes 60 at a text scale of 0.6, and two effects bring it to 104.
            const float name = TextWidth(*row.Name) * t + IconStep * static_cast<float>(row.EffectCount);
            std::array<char16_t, 12> buffer{};
            const float value = TextWidth(NumberText(row.Value, buffer)) * t;
            layout.NameColumn = std::max(layout.NameColumn, name);
            layout.ValueColumn = std::max(layout.ValueColumn, value);
        }
    }
    // Columns build on one another from the left. At a scale of 1 the icon is at 10 and the name
    // at 35. A name column of 80 puts the value at 35 + 80 + 10 = 125, and a value column of 20
    // makes the total 155.
    layout.IconPosition = R(10.0f * s);
    layout.NamePosition = R(layout.IconPosition + 25.0f * s);
    layout.ValuePosition = R(layout.NamePosition + layout.NameColumn + 2.0f * p);
    layout.TotalWidth = R(layout.ValuePosition + layout.ValueColumn + 2.0f * p);
    if (!results) {
        // A title wider than the columns widens the value column by the difference. With a total
        // of 155 and a title of 170, the value column grows from 20 to 35, and the numbers stay at
        // the right edge of the panel.
        ScoreboardTitle(HudText);
        const float title = TextWidth(HudText) * t + 2.0f * p;
        if (title > layout.TotalWidth) {
            layout.ValueColumn += title - layout.TotalWidth;
            layout.TotalWidth = title;
        }
    }
    return true;
}

void TLevel::DrawScoreboard(float x, float y, bool centred, bool results) {
    Trace(TraceLevelHud + 15);
    // The layout is a kept member, measured anew on each call, so views drawn one after another
    // can share it.
    TScoreboardLayout& layout = HudScoreboard;
    if (!MeasureScoreboard(results, layout) || WobFont == nullptr) {
        return;
    }
    const THudTextures& textures = FindHudTextures();
    const float n = static_cast<float>(layout.RowCount);
    const float h = layout.RowHeight;
    const float t = layout.TextScale;
    const float s = layout.Scale;
    const float p = TableMargin;
    // Centring needs the measured width and row count, so it can only follow the measuring.
    if (centred) {
        x -= layout.TotalWidth / 2.0f;
        y -= h / 2.0f * n;
    }
    if (!results) {
        DrawScorePanel(R(x), R(y), R(layout.TotalWidth), R(n * h), R(h), PanelColour);
        // The column rules start below the title row and cover the remaining n - 1 rows.
        DrawColumnRule(x + layout.NamePosition, y + h, R((n - 1.0f) * h));
        DrawColumnRule(x + layout.ValuePosition, y + h, R((n - 1.0f) * h));
        ScoreboardTitle(HudText);
        GradientText(HudText, true, x + p, y + 3.0f, t);
        y += h;
    }
    const float nameLeft = x + layout.NamePosition + p;
    // Values are aligned to this right edge. It lies 3 units inside the table's total width, which
    // has 10 units of margin after the value position and column where this has 7.
    const float valueEnd = x + layout.ValuePosition + p + 2.0f + layout.ValueColumn;
    for (int32_t k = 0; k < layout.DataRows; ++k) {
        const TScoreboardRow& row = layout.Rows[static_cast<size_t>(k)];
        std::array<char16_t, 12> buffer{};
        if (row.FirstOfTeam) {
            // Ranks count from 0 inside the layout and from 1 on screen. The buffer is used again
            // for the value further down, so the rank has to be drawn before that.
            GradientText(NumberText(row.Rank + 1, buffer), row.RankHighlighted, x + p, y + 6.0f, t);
            const auto icon = static_cast<size_t>(std::clamp(row.TeamId, 0, 8));
            DrawSpritePart(textures.TeamIcons[icon], {x + layout.IconPosition + p, y + 4.0f}, 0.7f * s, 0.7f * s, 0.0f,
                           White, false, 1.0f, 1.0f);
        }
        GradientText(*row.Name, row.NameHighlighted, nameLeft, y + 6.0f, t);
        const float nameWidth = TextWidth(*row.Name) * t;
        if (row.Struck) {
            DrawStrikeLine(nameLeft, y + 14.0f, StrikeColour, nameWidth);
        }
        if (row.Character != nullptr && row.Character->Boosts != nullptr) {
            const TBoosts& effects = *row.Character->Boosts;
            for (int32_t e = 0; e < effects.Count(); ++e) {
                const TBoost* effect = effects.Item(e);
                // The kind is checked against the array before it is used as an index. A skipped
                // effect still uses up its place, since the position goes by e, and this agrees
                // with the width measured from the effect count.
                TMyTexture* icon = effect != nullptr && effect->BoostKind < textures.BoostIcons.size()
                                       ? textures.BoostIcons[effect->BoostKind]
                                       : nullptr;
                if (icon == nullptr) {
                    continue;
                }
                // Carried effects and those without a running time get no gauge. The test on
                // Duration also guards the division below.
                const bool timed = !effect->Carried && effect->Remaining > 0 && effect->Duration > 0;
                const float iconX = nameLeft + nameWidth + p + IconStep * static_cast<float>(e) + 8.0f;
                const float iconY = y + (timed ? 14.0f : 13.0f);
                int32_t iconWidth = 0;
                int32_t iconHeight = 0;
                DrawSpritePartEx(icon, {iconX, iconY}, 0.6f, 0.6f, 0.0f, White, true, 1.0f, 1.0f, iconWidth,
                                 iconHeight);
                if (timed) {
                    const float fraction = static_cast<float>(effect->Remaining) / static_cast<float>(effect->Duration);
                    // At a scale of 0.6, 0.3 of the texture's width is half of the drawn icon, so
                    // the gauge is placed 9 units beyond the icon's right edge.
                    DrawGauge({iconX + static_cast<float>(icon->UsedWidth) * 0.3f + 9.0f, iconY + 8.0f}, fraction);
                }
            }
        }
        const std::u16string_view value = NumberText(row.Value, buffer);
        GradientText(value, false, valueEnd - TextWidth(value) * t, y + 6.0f, t);
        y += h;
        if (results) {
            // The row height has already been added to y, so the rule falls under the row just
            // drawn.
            DrawRowRule(R(x) + 1.0f, R(y) + 2.0f, layout.TotalWidth);
        }
    }
}

// ---- Name tags ----

void TLevel::DrawNameTags() {
    Trace(TraceLevelHud + 16);
    if (IsFreePlay() || MatchSettings == nullptr || MatchSettings->Practice) {
        return;
    }
    const int32_t mode = DisplayModeOf(Player);
    if (mode != 1 && mode != 2) {
        return;
    }
    // Tags stand at the characters' places in the level, so the view changes from layout units to
    // the main layer's rectangle. Without a main layer the current view stays in force.
    if (const TLayer* main = MainLayer()) {
        MDX.SetView2D(true, main->ViewRect.Left, main->ViewRect.Top, main->ViewRect.Right, main->ViewRect.Bottom);
    }
    const TMultiPlayer* followed = nullptr;
    for (int32_t slot = 0; slot < std::min(MatchSettings->PlayerCount, MaxPlayers); ++slot) {
        const TMultiPlayer& player = MatchSettings->Players[static_cast<size_t>(slot)];
        TWobbix* character = CharacterOfSlot(Characters, player);
        if (character == nullptr) {
            continue;
        }
        // The followed character is held back and drawn after the loop, so its tag lies over the
        // others where they overlap.
        if (character == Player) {
            followed = &player;
            continue;
        }
        DrawNameTag(*character, player);
    }
    if (followed != nullptr) {
        DrawNameTag(*Player, *followed);
    }
}

void TLevel::DrawNameTag(TWobbix& character, const TMultiPlayer& slot) {
    Trace(TraceLevelHud + 17);
    if (!character.Participant || WobFont == nullptr || MatchSettings == nullptr) {
        return;
    }
    const TMyPoint centre{character.CenterX, character.CenterY};
    // Upright on screen however the camera is turned; an unturned camera needs no matrix of its own.
    const bool turned = CameraAngle != 0.0f;
    if (turned) {
        // The matrix pushed here is popped at the end under the same condition. A return added in
        // between must pop it first.
        MDX.PushMatrix();
        // The camera angle is in degrees and the matrix takes radians. The minus sign cancels the
        // camera's turn, and turning about the character's centre keeps the tag's offset below it
        // on screen.
        MDX.RotateZAround(centre, -CameraAngle * std::numbers::pi_v<float> / 180.0f);
    }
    // The team is found by its id, since its place in the array may differ from the id. A result
    // outside the array is clamped into it.
    const TMultiTeam& team =
        MatchSettings
            ->Teams[static_cast<size_t>(std::clamp(MatchSettings->TeamIndexById(slot.TeamId), 0, MaxTeams - 1))];
    // The same buffer that the scoreboard title uses, so its content lasts only until the next
    // text is built.
    std::u16string& text = HudText;
    text.assign(slot.Name);
    text.append(u"   ");
    // In a race the tag shows the character's own laps; in the other modes it shows the value of
    // the whole team. One lap uses the singular entry without a number, while three give "3", a
    // space and the plural entry.
    switch (MatchSettings->Mode) {
    case ModeRace:
        if (character.Laps == 1) {
            text.append(Entry(OneLapText));
        } else {
            AppendNumber(text, character.Laps);
            text.push_back(u' ');
            text.append(Entry(LapsText));
        }
        break;
    case ModeFlags:
        if (team.Flags == 1) {
            text.append(Entry(OneFlagText));
        } else {
            AppendNumber(text, team.Flags);
            text.push_back(u' ');
            text.append(Entry(FlagsText));
        }
        break;
    default:
        AppendNumber(text, team.Score);
        break;
    }
    TMyTexture* bar = FindHudTextures().NameTag;
    if (bar != nullptr && bar->Load() && bar->UsedWidth > 0) {
        // The text is drawn at full size here, so its width needs no scale; the bar reaches 5
        // units past it on either side.
        const float scaleX = (WobFont->TextWidth(text) + 10.0f) / static_cast<float>(bar->UsedWidth);
        DrawSpritePart(bar, {centre.X, centre.Y + NameTagBarDrop}, scaleX, 1.0f, 0.0f, White, true, 1.0f, 1.0f);
    }
    const bool followed = &character == Player;
    WobFont->TextOutGradient(text, followed ? HighlightTop : White, centre.X, centre.Y + NameTagTextDrop, 1.0f,
                             followed ? HighlightBottom : White, true);
    if (turned) {
        MDX.PopMatrix();
    }
}

// ---- Frame, captions and hints ----

void TLevel::DrawViewportFrame() {
    Trace(TraceLevelHud + 18);
    TMyTexture* casing = FindHudTextures().Casing;
    const std::array<TMyPoint, 4> corners{{{0.0f, 0.0f}, {HudWidth, 0.0f}, {HudWidth, HudHeight}, {0.0f, HudHeight}}};
    for (const TMyPoint& corner : corners) {
        // Each casing is centred on a corner, so only a quarter of it lies inside the view and
        // frames that corner.
        DrawSpritePart(casing, corner, 1.5f, 1.5f, 0.0f, Black, true, 1.0f, 1.0f);
    }
    constexpr float Band = 2.0f;
    MDX.FillRect(TMyRect{0.0f, 0.0f, HudWidth, Band}, Black);
    MDX.FillRect(TMyRect{0.0f, HudHeight - Band, HudWidth, HudHeight}, Black);
    MDX.FillRect(TMyRect{0.0f, 0.0f, Band, HudHeight}, Black);
    MDX.FillRect(TMyRect{HudWidth - Band, 0.0f, HudWidth, HudHeight}, Black);
    // Four bands of two triangles each; the corner sprites have already been counted by
    // DrawSpritePartEx.
    DrawnPrimitives += 8;
}

void TLevel::DrawPracticeCaption() {
    Trace(TraceLevelHud + 19);
    if (WobFont == nullptr) {
        return;
    }
    const std::u16string& text = Entry(PracticeText);
    const float x = HudWidth * 0.5f;
    const float y = HudHeight - 40.0f;
    // A black copy one unit to the right and down is drawn first, as the shadow under the caption.
    WobFont->TextOutGradient(text, Black, x + 1.0f, y + 1.0f, 0.8f, Black, true);
    const uint32_t colour = Tick % PracticeBlinkPeriod < PracticeBlinkSteps ? PracticeBlink : White;
    WobFont->TextOutGradient(text, colour, x, y, 0.8f, colour, true);
}

void TLevel::DrawControllerHints() {
    Trace(TraceLevelHud + 20);
    if (Setup == nullptr || !Setup->ControllerHints || Player == nullptr) {
        return;
    }
    const THudTextures& textures = FindHudTextures();
    const TControlFlags& keys = Player->Controls;
    const std::array<bool, 4> held{keys.DirLeft, keys.DirRight, keys.DirUp, keys.DirDown};
    const std::array<TMyPoint, 4> offsets{
        {{-KeyHintDistance, 0.0f}, {KeyHintDistance, 0.0f}, {0.0f, -KeyHintDistance}, {0.0f, KeyHintDistance}}};
    for (size_t k = 0; k < held.size(); ++k) {
        if (held[k]) {
            // These are level coordinates around the followed character, and no view is set here,
            // so the caller must have a level view active.
            const TMyPoint at{Player->CenterX + offsets[k].X, Player->CenterY + offsets[k].Y};
            DrawSpritePart(textures.Keys[k], at, 2.0f, 2.0f, 0.0f, KeyHintColour, true, 1.0f, 1.0f);
        }
    }
}

} // namespace wx
