// The demo menu's look: every element is one of a few kinds built here, so that all pages share one style.
//
// An element's position is its centre, its hit rectangle and its layers are centred on it, and its
// captions are centred on it unless said otherwise: the page code moves layers and captions relative to the
// element's position (the check mark left of a challenge's name), which only reads right with centred
// layers. Buttons that change their caption in play keep it on their first layer and draw their focused
// look as a rim over the panel, so a caption set by the game is never covered by a stale one.

#include "datagen/demo_menu.h"

#include "datagen/demo_faces.h"
#include "datagen/demo_levels.h"
#include "datagen/demo_menu_textures.h"
#include "datagen/demo_texts.h"
#include "datagen/demo_textures.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace wx::datagen {

namespace {

// The panel every full page shows: it fits a screen of 800 x 600, the smallest the menu is laid out for.
constexpr float PageWidth = 760.0f;
// The page is centred on the origin with y growing downwards, so the panel spans -380 to 380
// across and -280 to 280 down. Positions on the full pages are chosen against these edges. A
// button at y 240, for instance, ends at 262, which leaves 18 units of panel below it.
constexpr float PageHeight = 560.0f;

// Used for the panel, the rim and the hit rectangle alike, and it sets the closest pitch of a
// column. The pause menu puts its buttons 48 units apart, which leaves 4 units between two of
// them, and the options rows 46 apart, which leaves 2. A taller button would make those rows
// overlap unless their pitch grew too.
constexpr float ButtonHeight = 44.0f;
constexpr float ButtonCaptionScale = 0.7f;
constexpr float ListRowHeight = 36.0f;
constexpr float ListCaptionScale = 0.6f;

// Captions: white fading to pale blue; titles gold; the focused look is the game's own highlight.
constexpr uint32_t CaptionTop = 0xFFFFFFFFu;
// SetCaption gives this colour to both the second and the third caption colour, and the white one
// to the first.
constexpr uint32_t CaptionBottom = 0xFFB8D0FFu;

// The demo menu's own captions, after the texts the game shows by number elsewhere.
enum MenuText : int32_t {
    // The names count up from 1930 without a gap, to 1995 for the last one. A name put in the
    // middle renumbers all that follow it, so a new text belongs at the end, together with an
    // entry in OwnTexts. The range lies above the highest number in GameTexts, 1885, so the two
    // tables share no number.
    TextTitle = 1930,
    TextSinglePlayer,
    TextSplitScreen,
    TextLocalNetwork,
    TextInternet,
    TextOptions,
    TextWebsite,
    TextQuit,
    TextBack,
    TextChooseProfile,
    TextNewProfile,
    TextYourName,
    TextYourColour,
    TextCreateProfile,
    TextTutorial,
    TextSpeed,
    TextPlay,
    TextPractise,
    TextPlayers,
    TextWatchReplay,
    TextNext,
    TextQuitQuestion,
    TextShowHint,
    TextPracticeNote,
    TextAbout,
    TextVisitWebsite,
    TextSound,
    TextGraphics,
    TextControls,
    TextMasterVolume,
    TextMusicVolume,
    TextNarrator,
    TextSoundtrack,
    TextLanguage,
    TextDetails,
    TextPriority,
    TextBackground,
    TextMonitor,
    TextAspect,
    TextDisplay,
    TextApply,
    TextResolution,
    TextSplitLayout,
    TextNextLayout,
    TextMouseSteers,
    TextMouse,
    TextCombinedControls,
    TextKeyboard,
    TextCtrlKey,
    TextJoystickButton2,
    TextJoystickButton3,
    TextJoystickButton4,
    TextShowControlHints,
    TextDefaultControls,
    TextDefaultsQuestion,
    TextPaused,
    TextBackToGame,
    TextChat,
    TextRestartMatch,
    TextEveryoneToLobby,
    TextBackInLobby,
    TextLobbyQuestion,
    TextNotice,
    TextStopReplay,
    TextRestart,
    TextPlayer,
};

// Holds one entry for each name of MenuText, in the same order. The vector is built on the first
// call and lives until the program ends, so the reference stays valid, and each call returns the
// same object, which DemoMenuTexts relies on.
const std::vector<LanguageEntry>& OwnTexts() {
    static const std::vector<LanguageEntry> Texts = {
        {TextTitle, u"Wobbix Tournament"},
        {TextSinglePlayer, u"Single player"},
        {TextSplitScreen, u"Split screen"},
        {TextLocalNetwork, u"Local network"},
        {TextInternet, u"Internet"},
        {TextOptions, u"Options"},
        {TextWebsite, u"Website"},
        {TextQuit, u"Quit"},
        {TextBack, u"Back"},
        {TextChooseProfile, u"Choose your profile"},
        {TextNewProfile, u"New profile"},
        {TextYourName, u"Your name"},
        {TextYourColour, u"Your colour"},
        {TextCreateProfile, u"Create profile"},
        {TextTutorial, u"Tutorial"},
        {TextSpeed, u"Speed"},
        {TextPlay, u"Play"},
        {TextPractise, u"Practise"},
        {TextPlayers, u"Players"},
        {TextWatchReplay, u"Watch replay"},
        {TextNext, u"Next"},
        {TextQuitQuestion, u"Do you really want to quit?"},
        {TextShowHint, u"Show this before every match"},
        {TextPracticeNote, u"A practice match does not count for the tournament."},
        {TextAbout, u"Wobbix Tournament: roll, jump and bounce your way to the cup."},
        {TextVisitWebsite, u"News and updates are on the website."},
        {TextSound, u"Sound"},
        {TextGraphics, u"Graphics"},
        {TextControls, u"Controls"},
        {TextMasterVolume, u"Volume"},
        {TextMusicVolume, u"Music"},
        {TextNarrator, u"Narrator"},
        {TextSoundtrack, u"Soundtrack"},
        {TextLanguage, u"Language"},
        {TextDetails, u"Details"},
        {TextPriority, u"Priority"},
        {TextBackground, u"Background"},
        {TextMonitor, u"Monitor"},
        {TextAspect, u"Aspect"},
        {TextDisplay, u"Display"},
        {TextApply, u"Apply"},
        {TextResolution, u"Resolution"},
        {TextSplitLayout, u"Split screen"},
        {TextNextLayout, u"Next layout"},
        {TextMouseSteers, u"Steer with the mouse"},
        {TextMouse, u"Mouse"},
        {TextCombinedControls, u"Keyboard, mouse and joystick 1 at once"},
        {TextKeyboard, u"Keyboard"},
        {TextCtrlKey, u"Ctrl"},
        {TextJoystickButton2, u"Button 2"},
        {TextJoystickButton3, u"Button 3"},
        {TextJoystickButton4, u"Button 4"},
        {TextShowControlHints, u"Show the control hints"},
        {TextDefaultControls, u"Default controls"},
        {TextDefaultsQuestion, u"Restore the default controls of all players?"},
        {TextPaused, u"Pause"},
        {TextBackToGame, u"Back to the game"},
        {TextChat, u"Chat"},
        {TextRestartMatch, u"Restart the match"},
        {TextEveryoneToLobby, u"Everyone to the lobby"},
        {TextBackInLobby, u"The match is over: you are back in the lobby."},
        {TextLobbyQuestion, u"Send every player back to the lobby?"},
        {TextNotice, u"Notice"},
        {TextStopReplay, u"Stop"},
        {TextRestart, u"Restart"},
        {TextPlayer, u"Player"},
    };
    return Texts;
}

// The texts the pages' own code shows by number, and the key names of the controls pages.
const std::vector<LanguageEntry>& GameTexts() {
    // The entries are grouped by use and not sorted by number, so an entry must be found by its
    // number and not by its place. Several numbers carry the same English text, such as 1529 and
    // 1541 for "On". They are separate entries, and changing one leaves the other as it is.
    static const std::vector<LanguageEntry> Texts = {
        {503, u"Menu"},
        {1885, u"Version"},
        {1576, u"Tournament"},
        {1663, u"wins the match!"},
        {1685, u"Challenge"},
        {1686, u"Touch last"},
        {1687, u"Diamonds"},
        {1688, u"Race"},
        {1689, u"Capture the flag"},
        {1690, u"Touch the others to take the Secret from them, and hold it when the time runs out."},
        {1691, u"Collect more diamonds than the other teams before the time runs out."},
        {1692, u"Pass every checkpoint in its order and be the first at the finish."},
        {1693, u"Bring the other team's flag to your base, and keep yours at home."},
        {1696, u"Practice of challenge"},
        {1420, u"Roll into another Wobbix to pass the Secret on."},
        {1421, u"Roll over the diamonds to collect them."},
        {1422, u"Follow the arrows from one checkpoint to the next."},
        {1423, u"Touch the flag to take it, then roll home with it."},
        {1410, u"Stop the match"},
        {1411, u"Let the match go on"},
        {1613, u"Go on"},
        {1768, u"Pause"},
        {1769, u"Leave the match"},
        {1770, u"End the match for all"},
        {1619, u"Give up the challenge"},
        {1525, u"Track list 1"},
        {1526, u"Track list 2"},
        {1527, u"Track list 3"},
        {1529, u"On"},
        {1530, u"Off"},
        {1538, u"Low"},
        {1539, u"Medium"},
        {1540, u"High"},
        {1541, u"On"},
        {1542, u"Off"},
        {1543, u"of"},
        {1544, u"Automatic"},
        {1545, u"Off"},
        {1546, u"Window"},
        {1547, u"Full screen"},
        {1456, u"Normal"},
        {1457, u"High"},
        {1553, u"Player"},
        {1554, u"Four directions"},
        {1555, u"Two directions"},
        {1643, u"On joystick"},
        {1644, u"press the button for"},
        {1645, u"Press the key for"},
        {1646, u"(Esc: cancel)"},
        {1647, u"Turn left"},
        {1648, u"Left"},
        {1649, u"Turn right"},
        {1650, u"Right"},
        {1651, u"Brake"},
        {1652, u"Jump"},
        {1653, u"Info"},
        {1654, u"Up"},
        {1655, u"Down"},
        {1656, u"Keyboard 1"},
        {1657, u"Keyboard 2"},
        {1658, u"Mouse"},
        {1659, u"Joystick 1"},
        {1660, u"Joystick 2"},
        {1661, u"Joystick 3"},
        {1662, u"Joystick 4"},
        {1767, u"All devices"},
        // Key names.
        {66, u"Button"},
        {67, u"Left"},
        {68, u"Right"},
        {69, u"Up"},
        {70, u"Down"},
        {71, u"Left"},
        {72, u"Right"},
        {73, u"Up"},
        {74, u"Down"},
        {78, u"Enter"},
        {79, u"Space"},
        {80, u"Tab"},
        {81, u"Backspace"},
        {82, u"Insert"},
        {83, u"Delete"},
        {84, u"Home"},
        {85, u"End"},
        {86, u"Page up"},
        {87, u"Page down"},
        {89, u"Caps lock"},
        {110, u"Left button"},
        {111, u"Right button"},
        {112, u"Middle button"},
        {113, u"Wheel up"},
        {114, u"Wheel down"},
        {120, u"Left Ctrl"},
        {121, u"Right Ctrl"},
        {122, u"Left Shift"},
        {123, u"Right Shift"},
    };
    return Texts;
}

// Entries that the demo's language file already holds with the texts the menu needs.
constexpr int32_t TextYes = 1366;
// This text and its three neighbours are named here for use with Key, but they are left out of
// OwnTexts and GameTexts because adding them there would give the language file a second entry for
// the same number.
constexpr int32_t TextNo = 1367;
constexpr int32_t TextOk = 1888;
constexpr int32_t TextOutOfSync = 1794;

// Builds the form in which a caption names a text by number: a tilde and the decimal digits, so
// 1938 becomes "~1938". The characters are widened one by one, which is exact here because they
// are plain ASCII. CaptionWidth takes the same form apart again.
std::u16string Key(int32_t number) {
    const std::string digits = "~" + std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// Scale is a factor on the texture's own size and not a size in units, so the wanted size is
// divided by the real one: a texture 64 wide that is to be drawn 32 wide gets 0.5. Both axes are
// scaled on their own, so the picture may be stretched. The size passed must be the texture's true
// size and must not be zero in either direction.
MenuLayerRecord TextureLayer(const std::string& texture, float width, float height, MenuTextureSize size) {
    MenuLayerRecord layer;
    layer.Texture = texture;
    layer.Scale = {width / static_cast<float>(size.Width), height / static_cast<float>(size.Height)};
    return layer;
}

// Sets the text and the whole look of a caption, but leaves its position and alignment alone. It
// overwrites all three colours, so a caller that wants others, as Title does, must set them
// afterwards. An empty caption is a valid argument: it prepares the look for a text that is filled
// in later.
void SetCaption(MenuLayerRecord& layer, const std::u16string& caption, float scale) {
    layer.Caption = caption;
    layer.CaptionScale = scale;
    layer.CaptionColor1 = CaptionTop;
    layer.CaptionColor2 = CaptionBottom;
    layer.CaptionColor3 = CaptionBottom;
    layer.Shadow = true;
}

// The rectangle is relative to the element's position, so moving the element needs no change here:
// 200 by 44 gives -100 to 100 and -22 to 22. All four sides are replaced, so a caller that wants
// to extend or shift one side must do so after this call.
void CentredRect(MenuButtonRecord& button, float width, float height) {
    button.HasRect = true;
    button.Left = -width / 2.0f;
    button.Right = width / 2.0f;
    button.Top = -height / 2.0f;
    button.Bottom = height / 2.0f;
}

// The common start of every element built here. It gives neither a rectangle nor layers; each
// builder adds those itself.
MenuButtonRecord Element(const std::string& name, float x, float y, bool selectable) {
    MenuButtonRecord button;
    button.Name = name;
    button.Position = {x, y};
    button.Selectable = selectable;
    return button;
}

// The layer that shows only while its button has the focus: the gold rim over the panel.
MenuLayerRecord FocusRim(float width, float height) {
    // The rim carries no caption of its own. The builders put it right after the panel, as the
    // second layer, and TwoCaptions and ReplaySpeed count on that place.
    MenuLayerRecord rim = TextureLayer(MenuButtonFocusTexture, width, height, MenuButtonSize);
    rim.NormalState = false;
    return rim;
}

// The first layer of a button that also has a focus-only layer: shown in both states.
void AlwaysShown(MenuLayerRecord& layer) {
    layer.NormalState = true;
    layer.AlwaysShown = true;
}

// About the width the demo font draws a caption at the scale: its glyphs are 26 units wide at most. A text
// key is measured by its English text.
float CaptionWidth(const std::u16string& caption, float scale) {
    // The table is fetched once and kept, as this function runs for every label of every page.
    static const std::vector<LanguageEntry> english = EnglishTexts();
    std::u16string text = caption;
    // A lone "~" counts as ordinary text, hence the test for more than one character. What follows
    // the tilde must be a number, as Key writes it; std::stoul throws if no digit comes first. The
    // number serves directly as the index into the table. One past its end is not an error: the
    // key itself is then measured, "~1930" as five characters.
    if (caption.size() > 1 && caption[0] == u'~') {
        const size_t number = std::stoul(std::string(caption.begin() + 1, caption.end()));
        if (number < english.size()) {
            text = english[number].Text;
        }
    }
    // Seven characters at scale 0.5 give 7 * 26 * 0.5 = 91 units. The lower bound of 20 takes over
    // for very short or empty texts: the "0" of a player's wins at scale 0.6 would come to 15.6
    // and gets 20.
    return std::max(static_cast<float>(text.size()) * 26.0f * scale, 20.0f);
}

// The size of a picture the demo data holds, for scaling it to a size on the page.
MenuTextureSize PictureSize(const std::string& texture) {
    // The table lists the pictures whose size is known by a constant, and the first match by text
    // wins. A texture that is drawn through TextureLayer needs no entry, because its size is
    // passed there. A picture that isn't square must be covered by this table or by one of the two
    // tests below it, since the last step assumes equal sides.
    for (const std::pair<const char*, MenuTextureSize>& known : {
             std::pair{MenuPageTexture, MenuPageSize},
             std::pair{MenuButtonTexture, MenuButtonSize},
             std::pair{MenuFieldTexture, MenuFieldSize},
             std::pair{MenuListRowTexture, MenuListRowSize},
             std::pair{MenuCheckBoxTexture, MenuCheckBoxSize},
             std::pair{MenuPipTexture, MenuPipSize},
             std::pair{MenuPipFilledTexture, MenuPipSize},
             std::pair{MenuArrowLeftTexture, MenuArrowSize},
             std::pair{MenuArrowLeftFocusTexture, MenuArrowSize},
             std::pair{MenuArrowRightTexture, MenuArrowSize},
             std::pair{MenuArrowRightFocusTexture, MenuArrowSize},
             std::pair{MenuFaceFrameTexture, MenuFaceFrameSize},
             std::pair{MenuFaceFrameFocusTexture, MenuFaceFrameSize},
             std::pair{MenuCheckMarkTexture, MenuCheckMarkSize},
             std::pair{MenuCupGoldTexture, MenuCupSize},
             std::pair{MenuCupSilverTexture, MenuCupSize},
             std::pair{MenuCupBronzeTexture, MenuCupSize},
             std::pair{MenuCupNoneTexture, MenuCupSize},
             std::pair{MenuContinueTexture, MenuIconSize},
             std::pair{MenuContinueFocusTexture, MenuIconSize},
             std::pair{MenuPauseTexture, MenuIconSize},
             std::pair{MenuPauseFocusTexture, MenuIconSize},
         }) {
        if (texture == known.first) {
            return known.second;
        }
    }
    // All level previews share one size, so the folder prefix is enough to know it. They are twice
    // as wide as high, and the square fallback would give them a wrong height.
    if (texture.starts_with("LevelPreviews\\")) {
        return {PreviewWidth, PreviewHeight};
    }
    if (texture == "TourMenu\\theLine.png") {
        return {512, 2};
    }
    // Whatever is left counts as square, with the side that DemoTextureSide reports for it.
    const int32_t side = DemoTextureSide(texture);
    return {side, side};
}

} // namespace

// ---- The look ----

MenuPageRecord DemoMenuPage(int32_t pageType, bool background) {
    // Without a background the page keeps the record's own width and height. That form is used for
    // pages drawn over something else, which bring a DialogPanel as their first element instead.
    MenuPageRecord page;
    page.PageType = pageType;
    if (background) {
        page.Background = MenuPageTexture;
        page.Width = PageWidth;
        page.Height = PageHeight;
    }
    return page;
}

MenuButtonRecord DemoTextButton(const std::string& name, float x, float y, const std::u16string& caption,
                                int32_t targetPage, int32_t transition, float width) {
    // The caption goes on the panel layer, which shows with and without focus, and the rim comes
    // second, so it is drawn over the panel. Code that reworks a finished text button finds the
    // caption in layer 0 and the rim in layer 1.
    MenuButtonRecord button = Element(name, x, y, true);
    button.TargetPage = targetPage;
    button.Transition = transition;
    CentredRect(button, width, ButtonHeight);
    MenuLayerRecord panel = TextureLayer(MenuButtonTexture, width, ButtonHeight, MenuButtonSize);
    AlwaysShown(panel);
    SetCaption(panel, caption, ButtonCaptionScale);
    // Raises the text by 2 units from the panel's exact middle. The lists, fields, check boxes and
    // picture rows use the same shift, so captions beside each other stay on one line.
    panel.CaptionPos = {0.0f, -2.0f};
    button.Layers = {panel, FocusRim(width, ButtonHeight)};
    return button;
}

MenuButtonRecord DemoBackButton(int32_t targetPage, int32_t transition) {
    // A little below the other buttons of the bottom row: the focus search goes down only to buttons at least
    // 10 units lower, so Down from any of them reaches "back".
    MenuButtonRecord button = DemoTextButton("back", -250.0f, 240.0f, Key(TextBack), targetPage, transition, 200.0f);
    // The bottom row elsewhere sits at y 228 and this button at 240, so it is 12 units lower and
    // meets the limit of 10 for the focus search. Raising it to 230 would break the way down to
    // it. It spans x -350 to -150, so other buttons of that row must start to the right of that.
    button.EscapeButton = true;
    return button;
}

MenuButtonRecord DemoLabel(const std::string& name, float x, float y, const std::u16string& caption, float scale,
                           int32_t align) {
    MenuButtonRecord button = Element(name, x, y, false);
    // The rectangle follows the length of the text given here. A caption set later doesn't change
    // it, which is why the stage name of page 5, which can also take the focus, gets a fixed
    // rectangle instead.
    CentredRect(button, CaptionWidth(caption, scale), 22.0f * scale);
    MenuLayerRecord text;
    SetCaption(text, caption, scale);
    text.CaptionAlign = align;
    // A label is not selectable, so the highlight colours are switched off. A label that is made
    // selectable afterwards has to switch them on again.
    text.FocusColors = false;
    button.Layers = {text};
    return button;
}

MenuButtonRecord DemoPicture(const std::string& name, float x, float y, const std::string& texture, float scale) {
    MenuButtonRecord button = Element(name, x, y, false);
    // One factor serves both axes, so the picture keeps its proportions. A level preview of 128 by
    // 64 at scale 2 becomes 256 by 128, and the separator line of 512 by 2 at 0.7 becomes about
    // 358 by 1.4. The hit rectangle gets the same size as the drawn picture.
    const MenuTextureSize size = PictureSize(texture);
    CentredRect(button, static_cast<float>(size.Width) * scale, static_cast<float>(size.Height) * scale);
    MenuLayerRecord picture;
    picture.Texture = texture;
    picture.Scale = {scale, scale};
    button.Layers = {picture};
    return button;
}

MenuButtonRecord DemoIconButton(const std::string& name, float x, float y, const std::string& texture,
                                const std::string& focusedTexture, const std::u16string& caption) {
    MenuButtonRecord button = Element(name, x, y, true);
    // The size is taken from the normal picture alone and both pictures are drawn unscaled, so the
    // focused picture should have the same size. Passing one texture twice is allowed, and the
    // icon then looks the same with and without focus.
    const MenuTextureSize size = PictureSize(texture);
    const auto width = static_cast<float>(size.Width);
    const auto height = static_cast<float>(size.Height);
    CentredRect(button, width, height);
    MenuLayerRecord normal;
    normal.Texture = texture;
    normal.NormalState = true;
    MenuLayerRecord focused;
    focused.Texture = focusedTexture;
    if (!caption.empty()) {
        // The two layers take turns, so each needs the caption; if it were on one of them alone,
        // the text would vanish or appear as the focus moves. A caption changed later must
        // likewise be changed in both layers.
        SetCaption(normal, caption, 0.6f);
        normal.CaptionPos = {0.0f, height / 2.0f + 12.0f};
        SetCaption(focused, caption, 0.6f);
        focused.CaptionPos = normal.CaptionPos;
        // The caption under the icon can be hit too.
        button.Bottom = height / 2.0f + 24.0f;
    }
    button.Layers = {normal, focused};
    return button;
}

MenuButtonRecord DemoCheckBox(const std::string& name, float x, float y, const std::u16string& caption) {
    constexpr float Width = 320.0f;
    constexpr float Box = 32.0f;
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, Width, 36.0f);
    // The box sits at the left end: with a width of 320 and a box of 32 its centre is at -160 + 16
    // = -144. The caption then starts from -144 + 16 + 10 = -118, which is 10 units right of the
    // box's edge.
    const float boxX = -Width / 2.0f + Box / 2.0f;
    MenuLayerRecord box = TextureLayer(MenuCheckBoxTexture, Box, Box, MenuCheckBoxSize);
    box.Position = {boxX, 0.0f};
    AlwaysShown(box);
    SetCaption(box, caption, 0.6f);
    box.CaptionPos = {boxX + Box / 2.0f + 10.0f, -2.0f};
    box.CaptionAlign = 4;
    // The tick has two layers of its own, one for the normal and one for the focused look, both
    // placed exactly on the box. The box layer below holds the caption, so hiding or showing the
    // tick layers leaves the text alone.
    MenuLayerRecord tick = TextureLayer(MenuTickTexture, Box, Box, MenuCheckBoxSize);
    tick.Position = box.Position;
    tick.NormalState = true;
    MenuLayerRecord tickFocused = TextureLayer(MenuTickFocusTexture, Box, Box, MenuCheckBoxSize);
    tickFocused.Position = box.Position;
    button.Layers = {box, tick, tickFocused};
    return button;
}

MenuButtonRecord DemoSlider(const std::string& name, float x, float y, float width) {
    constexpr float TrackHeight = 16.0f;
    constexpr float Knob = 28.0f;
    MenuButtonRecord button = Element(name, x, y, true);
    // The knob's centre travels the full width of the track, so half a knob sticks out at each
    // end, and the rectangle is one knob wider to cover it. A track of 250 gives a path from -125
    // to 125 and a rectangle from -139 to 139.
    CentredRect(button, width + Knob, 32.0f);
    MenuLayerRecord groove = TextureLayer(MenuSliderGrooveTexture, width, TrackHeight, MenuSliderTrackSize);
    AlwaysShown(groove);
    MenuLayerRecord fill = TextureLayer(MenuSliderFillTexture, width, TrackHeight, MenuSliderTrackSize);
    AlwaysShown(fill);
    fill.ProgressFill = true;
    // Both looks of the knob share the path, so the knob doesn't jump when the focus changes. The
    // path runs along the middle of the track, from the left end as its start to the right end as
    // its end.
    auto knob = [&](const char* texture, bool normal) {
        MenuLayerRecord layer = TextureLayer(texture, Knob, Knob, MenuKnobSize);
        layer.NormalState = normal;
        layer.SliderKnob = true;
        layer.HasKnobPath = true;
        layer.KnobStart = {-width / 2.0f, 0.0f};
        layer.KnobEnd = {width / 2.0f, 0.0f};
        return layer;
    };
    // The order is the drawing order: the groove at the bottom, the fill over it and the knobs on
    // top. With the fill after the knobs, it would cover the left half of the knob.
    button.Layers = {groove, fill, knob(MenuSliderKnobTexture, true), knob(MenuSliderKnobFocusTexture, false)};
    return button;
}

MenuButtonRecord DemoList(const std::string& name, float x, float y, int32_t visibleRows, bool cyclic, float width) {
    MenuButtonRecord button = Element(name, x, y, true);
    // The rectangle covers one row, the closed list; the number of rows when open is carried by
    // VisibleRows.
    CentredRect(button, width, ListRowHeight);
    button.IsList = true;
    button.VisibleRows = visibleRows;
    button.CyclicList = cyclic;
    // One layer only: an open list draws every layer once per row.
    MenuLayerRecord row = TextureLayer(MenuListRowTexture, width, ListRowHeight, MenuListRowSize);
    SetCaption(row, u"", ListCaptionScale);
    // SetCaption was called for its colours, scale and shadow; the text itself is then a dash, so
    // that a list without a chosen entry still shows something.
    row.Caption = u"-";
    row.CaptionPos = {0.0f, -2.0f};
    button.Layers = {row};
    return button;
}

MenuButtonRecord DemoTextField(const std::string& name, float x, float y, float width) {
    MenuButtonRecord button = Element(name, x, y, true);
    CentredRect(button, width, ButtonHeight);
    MenuLayerRecord field = TextureLayer(MenuFieldTexture, width, ButtonHeight, MenuFieldSize);
    AlwaysShown(field);
    SetCaption(field, u"", ButtonCaptionScale);
    // The text starts 14 units inside the left edge, so in a field of 360 it begins at -180 + 14 =
    // -166. The caption is empty but has its full look already, so typed text appears in the right
    // style.
    field.CaptionPos = {-width / 2.0f + 14.0f, -2.0f};
    field.CaptionAlign = 4;
    button.Layers = {field, FocusRim(width, ButtonHeight)};
    return button;
}

// ---- The pages, by group ----

namespace {

// Adds the number without a separator, so "profile" and 0 give "profile0". Names that need an
// underscore before the number bring it themselves, as "speedbg_" does.
std::string Numbered(const std::string& name, int32_t n) {
    return name + std::to_string(n);
}

constexpr uint32_t TitleTop = 0xFFFFE890u;
constexpr uint32_t TitleBottom = 0xFFFFA830u;

// Titles stand in the middle of the page, so the caller gives just the height. The colours are
// replaced after DemoLabel has set the usual ones; the other order would lose the gold.
MenuButtonRecord Title(const std::string& name, float y, const std::u16string& caption, float scale = 1.0f) {
    MenuButtonRecord title = DemoLabel(name, 0.0f, y, caption, scale);
    title.Layers[0].CaptionColor1 = TitleTop;
    title.Layers[0].CaptionColor2 = TitleBottom;
    title.Layers[0].CaptionColor3 = TitleBottom;
    return title;
}

// A label whose caption wraps within width, its first line starting at the top-left of that width.
MenuButtonRecord WrappedLabel(const std::string& name, float x, float y, const std::u16string& caption, float width,
                              float scale = 0.6f) {
    // DemoLabel sizes the rectangle for one long centred line, so all four sides are set anew for
    // the wrapped block. Here y is the top of the text and not its centre, unlike the other
    // elements. The height allows for three lines of 22 units times the scale, which is 39.6 at
    // 0.6 and 42.9 at 0.65.
    MenuButtonRecord label = DemoLabel(name, x, y, caption, scale, 1);
    label.Left = -width / 2.0f;
    label.Right = width / 2.0f;
    label.Top = 0.0f;
    label.Bottom = 22.0f * scale * 3.0f;
    label.Layers[0].WordWrap = true;
    label.Layers[0].CaptionPos = {-width / 2.0f, 0.0f};
    return label;
}

// The panel of a dialog drawn over another page, which then needs no background of its own.
MenuButtonRecord DialogPanel(float width, float height) {
    // The page texture is reused and stretched on each axis to the dialog's size, which
    // DemoPicture's single factor can't do, so scale and rectangle are both replaced here. The
    // panel must be the first element of its page, or it would cover those before it.
    MenuButtonRecord panel = DemoPicture("panel", 0.0f, 0.0f, MenuPageTexture);
    panel.Layers[0].Scale = {width / static_cast<float>(MenuPageSize.Width),
                             height / static_cast<float>(MenuPageSize.Height)};
    CentredRect(panel, width, height);
    return panel;
}

// For a dialog that keeps the page background but at a smaller size. A dialog that has another
// page visible behind it is built from DemoMenuPage without a background and a DialogPanel
// instead.
MenuPageRecord Dialog(int32_t pageType, float width, float height) {
    MenuPageRecord page = DemoMenuPage(pageType);
    page.Width = width;
    page.Height = height;
    return page;
}

// Takes the button by value and returns it, as the next three helpers do, so the calls can be
// nested inside a page's list. A page should use it on one button.
MenuButtonRecord WithDefaultFocus(MenuButtonRecord button) {
    button.DefaultFocus = true;
    return button;
}

MenuButtonRecord AsEscape(MenuButtonRecord button) {
    button.EscapeButton = true;
    return button;
}

// A button whose focused look also carries the caption, for buttons the game gives two captions.
MenuButtonRecord TwoCaptions(MenuButtonRecord button) {
    // Needs a button of at least two layers with the rim second, as DemoTextButton returns it; on
    // a plain label, which has one layer, the index would be out of range. The look is copied at
    // this moment, so the first layer's caption must be final before the call. The alignment is
    // not copied.
    button.Layers[1].Caption = button.Layers[0].Caption;
    button.Layers[1].CaptionScale = button.Layers[0].CaptionScale;
    button.Layers[1].CaptionPos = button.Layers[0].CaptionPos;
    button.Layers[1].CaptionColor1 = button.Layers[0].CaptionColor1;
    button.Layers[1].CaptionColor2 = button.Layers[0].CaptionColor2;
    button.Layers[1].CaptionColor3 = button.Layers[0].CaptionColor3;
    button.Layers[1].Shadow = true;
    return button;
}

// An element that draws nothing: the page code looks it up by name and shows or hides it.
MenuButtonRecord Placeholder(const std::string& name, float x, float y) {
    // It has no layers, an empty rectangle and cannot be selected, so it neither shows nor reacts.
    // Its purpose is the name: a lookup of that name finds an element.
    MenuButtonRecord button = Element(name, x, y, false);
    CentredRect(button, 0.0f, 0.0f);
    return button;
}

// The colour swatch, skin sample and face variant of a colour, as the texture library's setup slots hold them.
std::string ColourSwatch(int32_t colour) {
    return "TourMenu\\WobColor_" + std::to_string(colour) + ".png";
}

std::string SkinSample(int32_t colour) {
    // The index is the colour, so the value must lie between 0 and 8. Most colours use variant 0;
    // colour 3 gives "wz_3_2.png", colour 6 "wz_6_3.png" and colour 8 "wz_8_6.png". A tenth colour
    // needs an entry here as well as a place on the new-profile page.
    constexpr std::array<int32_t, 9> Variants = {0, 0, 0, 2, 0, 0, 3, 0, 6};
    return "Wobbixs\\TourWobbixs\\wz_" + std::to_string(colour) + "_" +
           std::to_string(Variants[static_cast<size_t>(colour)]) + ".png";
}

// The scale that draws the picture side pixels wide.
float ScaleTo(const std::string& texture, float side) {
    // Goes by the width alone, and the caller uses the result for both axes, so a picture that is
    // wider than high ends up lower than side. A level preview, 128 wide, would get 0.5 for a side
    // of 64.
    return side / static_cast<float>(PictureSize(texture).Width);
}

// A selectable row showing a picture at its left and a caption beside it, with the focus rim over it.
MenuButtonRecord PictureRow(const std::string& name, float x, float y, float width, const std::string& texture) {
    constexpr float Height = 44.0f;
    MenuButtonRecord row = Element(name, x, y, true);
    CentredRect(row, width, Height);
    MenuLayerRecord content;
    content.Texture = texture;
    // The picture is 30 units wide with its centre 26 from the left edge, so it fills 11 to 41
    // units from that edge, and the caption starts at 54, leaving 13 units between them. In a row
    // of 360 that puts the icon at -154 and the caption at -126.
    const float scale = ScaleTo(texture, 30.0f);
    content.Scale = {scale, scale};
    content.Position = {-width / 2.0f + 26.0f, 0.0f};
    AlwaysShown(content);
    SetCaption(content, u"", ButtonCaptionScale);
    content.CaptionPos = {-width / 2.0f + 54.0f, -2.0f};
    content.CaptionAlign = 4;
    // Picture and caption share the first layer, so giving the row another picture leaves its text
    // where it is. A new picture of another size would need a new scale, since this one is worked
    // out from the texture passed in.
    row.Layers = {content, FocusRim(width, Height)};
    return row;
}

MenuButtonRecord FaceButton(int32_t colour, float x, float y) {
    MenuButtonRecord face =
        DemoIconButton(Numbered("face", colour), x, y, MenuFaceFrameTexture, MenuFaceFrameFocusTexture);
    MenuLayerRecord sample;
    sample.Texture = SkinSample(colour);
    const float scale = ScaleTo(sample.Texture, 48.0f);
    sample.Scale = {scale, scale};
    sample.AlwaysShown = true;
    // The sample is added last so that it is drawn over both looks of the frame. It is 48 wide,
    // and the new-profile page places the faces 64 apart, which leaves 16 units between two
    // samples.
    face.Layers.push_back(sample);
    return face;
}

// A label on the left of an options row and its control on the right.
constexpr float RowLabelX = -200.0f;
// With a width of 280 the control spans x -10 to 270. The two display buttons of the graphics page
// fill about the same span together, from -10 to 150 and from 160 to 290.
constexpr float RowControlX = 130.0f;
constexpr float RowControlWidth = 280.0f;

MenuButtonRecord RowLabel(const std::string& name, float y, int32_t text) {
    return DemoLabel(name, RowLabelX, y, Key(text), 0.65f);
}

MenuButtonRecord RowButton(const std::string& name, float y, const std::u16string& caption) {
    // The width is the last parameter, so the target page and the transition have to be given as
    // well. The 0 names no page to go to.
    return DemoTextButton(name, RowControlX, y, caption, 0, MenuSlideRight, RowControlWidth);
}

} // namespace

// Appends the pages from the main menu to the match results and hints, in the order of the blocks
// below. Each block builds its page completely and then moves it into the vector, and pages refer
// to each other by type number, so a target may be a page that is added later or by another
// function.
void AddDemoCareerPages(std::vector<MenuPageRecord>& pages) {
    {
        // The main menu: one column, the way into every part of the game.
        MenuPageRecord page = DemoMenuPage(1);
        // Seven buttons at a pitch of 55, from -150 to 180, leave 11 units between them. The three
        // multiplayer buttons all lead to page 15, so that target alone doesn't tell which was
        // pressed; their names do.
        page.Buttons = {
            Title("logo", -225.0f, Key(TextTitle), 1.2f),
            WithDefaultFocus(DemoTextButton("singleplayer", 0.0f, -150.0f, Key(TextSinglePlayer), 2)),
            DemoTextButton("multisplit", 0.0f, -95.0f, Key(TextSplitScreen), 15),
            DemoTextButton("multilan", 0.0f, -40.0f, Key(TextLocalNetwork), 15),
            DemoTextButton("multinet", 0.0f, 15.0f, Key(TextInternet), 15),
            DemoTextButton("settings", 0.0f, 70.0f, Key(TextOptions), 20),
            DemoTextButton("website", 0.0f, 125.0f, Key(TextWebsite)),
            DemoTextButton("quit", 0.0f, 180.0f, Key(TextQuit), 30, MenuSlideUp),
            DemoLabel("version", 250.0f, 250.0f, Key(1885), 0.5f),
        };
        pages.push_back(std::move(page));
    }
    {
        // The profiles, newest on top, five rows at a time.
        MenuPageRecord page = DemoMenuPage(2);
        page.Buttons.push_back(Title("title", -230.0f, Key(TextChooseProfile)));
        // The rows stand at y -150, -90, -30, 30 and 90. Each line is 26 below its row's centre,
        // which is 4 units under the row's lower edge. The two arrows further down repeat the
        // first and last of these heights, so they have to move along if the number or pitch of
        // the rows changes.
        for (int32_t r = 0; r < 5; ++r) {
            const float y = -150.0f + 60.0f * static_cast<float>(r);
            page.Buttons.push_back(
                DemoPicture(Numbered("profile_line", r), 0.0f, y + 26.0f, "TourMenu\\theLine.png", 0.7f));
            // The swatch of colour r is just a starting picture that gives the row its scale and
            // lets each row look different.
            MenuButtonRecord row = PictureRow(Numbered("profile", r), 0.0f, y, 360.0f, ColourSwatch(r));
            row.TargetPage = 4;
            row.Transition = MenuSlideRight;
            // True for the first row alone, so the page opens with the topmost profile in focus.
            row.DefaultFocus = r == 0;
            page.Buttons.push_back(std::move(row));
        }
        page.Buttons.push_back(
            DemoIconButton("profiles_up", 230.0f, -150.0f, MenuListArrowUpTexture, MenuListArrowUpTexture));
        page.Buttons.push_back(
            DemoIconButton("profiles_down", 230.0f, 90.0f, MenuListArrowDownTexture, MenuListArrowDownTexture));
        page.Buttons.push_back(DemoTextButton("new_profile", 180.0f, 228.0f, Key(TextNewProfile), 3));
        page.Buttons.push_back(DemoBackButton(1));
        pages.push_back(std::move(page));
    }
    {
        // A new profile: the name, then the colour, picked from a row that opens beside the chosen face.
        MenuPageRecord page = DemoMenuPage(3);
        page.Buttons = {
            Title("title", -230.0f, Key(TextNewProfile)),
            DemoLabel("name_label", 0.0f, -165.0f, Key(TextYourName), 0.65f),
            WithDefaultFocus(DemoTextField("type_name", 0.0f, -120.0f, 360.0f)),
            DemoLabel("face_label", 0.0f, -40.0f, Key(TextYourColour), 0.65f),
        };
        // Colour 0 stands alone in the middle, 80 units above the row of the others.
        page.Buttons.push_back(FaceButton(0, 0.0f, 20.0f));
        // The eight remaining colours fill one row from x -224 to 224 at a pitch of 64, which is
        // centred because the ends are equally far from 0. The upper limit of nine colours is the
        // size of the table in SkinSample.
        for (int32_t colour = 1; colour < 9; ++colour) {
            page.Buttons.push_back(FaceButton(colour, -224.0f + 64.0f * static_cast<float>(colour - 1), 100.0f));
        }
        page.Buttons.push_back(DemoTextButton("create_profile", 180.0f, 228.0f, Key(TextCreateProfile), 4));
        page.Buttons.push_back(DemoBackButton(2));
        pages.push_back(std::move(page));
    }
    {
        // The profile's home.
        MenuPageRecord page = DemoMenuPage(4);
        // The picture is drawn 48 wide, and its caption lies 44 below its centre, so 20 units
        // below the lower edge of a square picture. The text starts out empty, with its style set
        // and ready.
        MenuButtonRecord player =
            DemoPicture("player", 0.0f, -200.0f, ColourSwatch(0), ScaleTo(ColourSwatch(0), 48.0f));
        SetCaption(player.Layers[0], u"", 0.9f);
        player.Layers[0].CaptionPos = {0.0f, 44.0f};
        page.Buttons = {
            player,
            WithDefaultFocus(TwoCaptions(DemoTextButton("tour", 0.0f, -80.0f, Key(1576), 5))),
            DemoTextButton("tutorial", 0.0f, -20.0f, Key(TextTutorial)),
            DemoTextButton("settings", 0.0f, 40.0f, Key(TextOptions), 20),
            DemoBackButton(2),
        };
        pages.push_back(std::move(page));
    }
    {
        // The career stage: the challenge's level and mode on the left, its players on the right.
        MenuPageRecord page = DemoMenuPage(5);
        // The first table entry supplies the preview at the start. Its size is the same for all
        // entries, so the factor of 2 below holds for another level's preview too.
        const std::string preview(BuiltInLevels()[0].Preview);
        MenuButtonRecord stageName = DemoLabel("stage_name", 0.0f, -228.0f, Key(1685), 0.9f);
        // Turns the label into something that can take the focus, which needs three changes:
        // selectable, a rectangle that doesn't depend on the length of the name, and highlight
        // colours. The rectangle reaches from -150 to 150 and so stays clear of the arrows centred
        // at -210 and 210.
        stageName.Selectable = true;
        CentredRect(stageName, 300.0f, 36.0f);
        stageName.Layers[0].FocusColors = true;
        // The layer names no texture here. The scale is the one a check mark needs to be 28 units
        // wide, so the mark has the right size as soon as it is set as the layer's texture. It has
        // no effect on the caption's scale, which is separate.
        stageName.Layers[0].Scale = {ScaleTo(MenuCheckMarkTexture, 28.0f), ScaleTo(MenuCheckMarkTexture, 28.0f)};
        // The preview covers x -318 to -62 and y -164 to -36. The mode icon and the start button
        // come after it because they lie on top of it: the icon near its lower right corner, the
        // button on its centre.
        page.Buttons = {
            DemoIconButton("prev_stage", -210.0f, -228.0f, MenuArrowLeftTexture, MenuArrowLeftFocusTexture),
            stageName,
            DemoIconButton("next_stage", 210.0f, -228.0f, MenuArrowRightTexture, MenuArrowRightFocusTexture),
            DemoPicture("stage_scr", -190.0f, -100.0f, preview, 2.0f),
            DemoPicture("level_match_ico", -85.0f, -60.0f, "TourMenu\\game_setup-levelpreview_GameModeIcon0.png",
                        ScaleTo("TourMenu\\game_setup-levelpreview_GameModeIcon0.png", 40.0f)),
            DemoIconButton("playx", -190.0f, -100.0f, MenuContinueTexture, MenuContinueFocusTexture),
            DemoTextButton("speed", -250.0f, 20.0f, Key(TextSpeed), 0, MenuSlideRight, 120.0f),
        };
        for (int32_t n = 0; n < 5; ++n) {
            const float x = -160.0f + 36.0f * static_cast<float>(n);
            // Each step of the speed has two elements at one place: an empty pip that can be
            // selected and, added after it, a filled one that is a plain picture. The filled one
            // covers the empty one, so hiding the filled pips from some step on shows a lower
            // speed.
            MenuButtonRecord pip = DemoIconButton(Numbered("speedbg_", n), x, 20.0f, MenuPipTexture, MenuPipTexture);
            page.Buttons.push_back(std::move(pip));
            page.Buttons.push_back(DemoPicture(Numbered("speed_", n), x, 20.0f, MenuPipFilledTexture));
        }
        page.Buttons.push_back(DemoLabel("players_label", 190.0f, -180.0f, Key(TextPlayers), 0.65f));
        for (int32_t i = 0; i < 9; ++i) {
            const float y = -140.0f + 36.0f * static_cast<float>(i);
            page.Buttons.push_back(
                DemoPicture(Numbered("pl_line", i), 190.0f, y + 17.0f, "TourMenu\\theLine.png", 0.6f));
            // The first row starts with a skin sample and the others with a swatch. The scale is
            // worked out for each texture, so both kinds come out 28 wide.
            const std::string icon = i == 0 ? SkinSample(0) : ColourSwatch(i);
            page.Buttons.push_back(DemoPicture(Numbered("ico_player", i), 55.0f, y, icon, ScaleTo(icon, 28.0f)));
            page.Buttons.push_back(DemoLabel(Numbered("player", i), 80.0f, y, Key(TextPlayer), 0.6f, 4));
            page.Buttons.push_back(DemoLabel(Numbered("player_wins", i), 330.0f, y, u"0", 0.6f, 5));
            // This page draws nothing for these two names, but they exist for each row, so that
            // the page's elements are complete for code that looks them up.
            page.Buttons.push_back(Placeholder(Numbered("del_player", i), 300.0f, y));
            page.Buttons.push_back(Placeholder(Numbered("player_ready", i), 310.0f, y));
        }
        // The bottom row holds three buttons side by side: this one from -350 to -150, practise
        // from -110 to 90 and play from 120 to 340.
        page.Buttons.push_back(DemoBackButton(4));
        page.Buttons.push_back(
            DemoTextButton("practise", -10.0f, 228.0f, Key(TextPractise), 0, MenuSlideRight, 200.0f));
        page.Buttons.push_back(
            WithDefaultFocus(DemoTextButton("play", 230.0f, 228.0f, Key(TextPlay), 0, MenuSlideRight, 220.0f)));
        pages.push_back(std::move(page));
    }
    {
        // The results: the cup of the local side's rank, the winner, and the score table the game draws on
        // the right.
        MenuPageRecord page = DemoMenuPage(18);
        // There is no back button: "next" has the default focus and is the Escape button too, so
        // both ways lead on from the results. The two buttons are 230 wide at -130 and 130, which
        // leaves 30 units between them.
        page.Buttons = {
            Title("title", -228.0f, Key(1663), 0.9f),
            DemoPicture("pohar", -250.0f, -40.0f, MenuCupGoldTexture, 1.2f),
            DemoTextButton("watch_replay", -130.0f, 228.0f, Key(TextWatchReplay), 0, MenuSlideRight, 230.0f),
            AsEscape(
                WithDefaultFocus(DemoTextButton("next", 130.0f, 228.0f, Key(TextNext), 0, MenuSlideRight, 230.0f))),
        };
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = Dialog(30, 480.0f, 240.0f);
        // The default focus and Escape both go to "no", so quitting takes a deliberate move to the
        // other button. Page 30 slides up when it opens from the main menu, and "no" slides down
        // again, back to page 1.
        page.Buttons = {
            DemoLabel("question", 0.0f, -45.0f, Key(TextQuitQuestion), 0.7f),
            DemoTextButton("quit_yes", -110.0f, 45.0f, Key(TextYes), 0, MenuSlideRight, 180.0f),
            AsEscape(WithDefaultFocus(DemoTextButton("no", 110.0f, 45.0f, Key(TextNo), 1, MenuSlideDown, 180.0f))),
        };
        pages.push_back(std::move(page));
    }
    {
        // What the coming challenge's mode is about, before its match starts.
        MenuPageRecord page = DemoMenuPage(34);
        const std::string mode = "TourMenu\\gametype-touch-onRollOver.png";
        // The wrapped text counts from its top at y -20, while the picture above is placed by its
        // centre: a square one of 96 reaches from -148 to -52, so 32 units stay free between them.
        page.Buttons = {
            DemoLabel("stage", 0.0f, -230.0f, Key(1685), 0.7f),
            Title("title", -180.0f, Key(1686)),
            DemoPicture("match", 0.0f, -100.0f, mode, ScaleTo(mode, 96.0f)),
            WrappedLabel("text", 0.0f, -20.0f, Key(1690), 560.0f, 0.65f),
            DemoCheckBox("show_hint", -40.0f, 150.0f, Key(TextShowHint)),
            WithDefaultFocus(DemoTextButton("play", 0.0f, 225.0f, Key(TextPlay))),
        };
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = Dialog(35, 620.0f, 300.0f);
        // The text block of 520 fits the dialog of 620 with 50 units on either side, and it
        // reaches from y -30 to about 10, well above the button, whose top is at 58.
        page.Buttons = {
            Title("stage", -80.0f, Key(1696), 0.8f),
            WrappedLabel("text", 0.0f, -30.0f, Key(TextPracticeNote), 520.0f),
            WithDefaultFocus(DemoTextButton("play", 0.0f, 80.0f, Key(TextPlay))),
        };
        pages.push_back(std::move(page));
    }
    {
        // The mode's picture and how to play it.
        MenuPageRecord page = DemoMenuPage(36);
        const std::string hint = "TourMenu\\hint_touchlast.jpg";
        // The hint picture is drawn 256 wide; a square one would end at y 48, above the text that
        // begins at 90.
        page.Buttons = {
            DemoPicture("hintpic", 0.0f, -80.0f, hint, ScaleTo(hint, 256.0f)),
            WrappedLabel("hinttxt", 0.0f, 90.0f, Key(1420), 560.0f, 0.65f),
            WithDefaultFocus(DemoTextButton("play", 0.0f, 225.0f, Key(TextPlay))),
        };
        pages.push_back(std::move(page));
    }
    // The two pages differ in their type and in the number of their text; the rest is built once
    // for both. Both entries must be pairs of the same type, or the braced list has no element
    // type.
    for (const auto& [type, text] : {std::pair{40, TextAbout}, std::pair{41, TextVisitWebsite}}) {
        MenuPageRecord page = DemoMenuPage(type);
        page.Buttons = {
            Title("title", -200.0f, Key(TextTitle)),
            WrappedLabel("text", 0.0f, -100.0f, Key(text), 560.0f, 0.65f),
            WithDefaultFocus(DemoTextButton("website", 0.0f, 60.0f, Key(TextWebsite))),
            DemoBackButton(1),
        };
        pages.push_back(std::move(page));
    }
}

namespace {

// The fixed controls of a player on all devices at once, in place of the bindings, which that player does
// not have: the keyboard's, the mouse's and the first joystick's key for each action, a table of labels
// "ctrl_default0" .. "ctrl_default40".
void AddCombinedControls(MenuPageRecord& page) {
    // The running number gives each element its name, so the order of the calls to add is the
    // order of the names. Inserting an element shifts all names after it. The names passed in
    // below are empty because add replaces them.
    int32_t next = 0;
    auto add = [&](MenuButtonRecord element) {
        element.Name = Numbered("ctrl_default", next++);
        page.Buttons.push_back(std::move(element));
    };
    constexpr float Top = -165.0f;
    constexpr float RowHeight = 24.0f;
    // The columns stand for the keyboard, the mouse and the joystick from left to right, and
    // Headers follows the same order. Both arrays are read with one index, so they must keep the
    // same length and order.
    constexpr std::array<float, 3> Columns = {-40.0f, 120.0f, 260.0f};
    constexpr std::array<int32_t, 3> Headers = {TextKeyboard, TextMouse, 1659};
    add(Title("", Top - 10.0f, Key(TextCombinedControls), 0.7f));
    for (size_t c = 0; c < Columns.size(); ++c) {
        add(DemoLabel("", Columns[c], Top + 22.0f, Key(Headers[c]), 0.55f));
    }
    // All four values are text numbers for Key. A zero in Mouse means that the mouse has nothing
    // for that action and gets no label.
    struct Row {
        int32_t Action;
        int32_t Keyboard;
        int32_t Mouse;
        int32_t Joystick;
    };
    // Mouse buttons brake and jump; the mouse's pointer does the aiming, so it has no direction keys.
    const std::array<Row, 7> rows = {{
        {1648, 71, 0, 67},
        {1650, 72, 0, 68},
        {1654, 73, 0, 69},
        {1655, 74, 0, 70},
        {1651, TextCtrlKey, 111, TextJoystickButton4},
        {1652, 79, 110, TextJoystickButton3},
        {1653, 78, 0, TextJoystickButton2},
    }};
    for (size_t r = 0; r < rows.size(); ++r) {
        // The first row is at -165 + 46 = -119, which is 24 below the headers at -143, and the
        // seventh at -119 + 6 * 24 = 25. The table so ends above the check box and the button
        // placed at y 110.
        const float y = Top + 46.0f + RowHeight * static_cast<float>(r);
        add(DemoLabel("", -240.0f, y, Key(rows[r].Action), 0.55f));
        add(DemoLabel("", Columns[0], y, Key(rows[r].Keyboard), 0.5f));
        add(DemoLabel("", Columns[2], y, Key(rows[r].Joystick), 0.5f));
        // An action without a mouse button skips its label and also uses up no number, so rows
        // take four or five names. The title and headers take 0 to 3, the four directions 4 to 19,
        // braking 20 to 24, jumping 25 to 29 and the last row 30 to 33.
        if (rows[r].Mouse != 0) {
            add(DemoLabel("", Columns[1], y, Key(rows[r].Mouse), 0.5f));
        }
        // Drawn 12 units below the row's centre, so halfway to the next row. The line of 512 at
        // scale 1.2 is about 614 long and reaches from -297 to 317, across all columns.
        add(DemoPicture("", 10.0f, y + RowHeight / 2.0f, "TourMenu\\theLine.png", 1.2f));
    }
    // The table above uses 34 names, 0 to 33, so this loop adds seven empty elements, 34 to 40.
    // The full range of 41 names therefore exists however many labels the rows need, as long as
    // they need no more than that.
    while (next <= 40) {
        add(Placeholder("", 0.0f, Top));
    }
}

} // namespace

// Appends the options menu, its three subpages and the two dialogs that belong to the controls.
// The subpages return to page 20, and it returns to page 1.
void AddDemoOptionsPages(std::vector<MenuPageRecord>& pages) {
    {
        MenuPageRecord page = DemoMenuPage(20);
        page.Buttons = {
            Title("title", -200.0f, Key(TextOptions)),
            WithDefaultFocus(DemoTextButton("sound", 0.0f, -100.0f, Key(TextSound), 21)),
            DemoTextButton("graphics", 0.0f, -40.0f, Key(TextGraphics), 22),
            DemoTextButton("controls", 0.0f, 20.0f, Key(TextControls), 23),
            DemoBackButton(1),
        };
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = DemoMenuPage(21);
        // A label and its control share one height, so each pair must be moved together. The
        // sliders are 250 wide around x 130, so their knobs run from 5 to 255, inside the span of
        // the 280-wide buttons below them.
        page.Buttons = {
            Title("title", -220.0f, Key(TextSound)),
            RowLabel("master_label", -130.0f, TextMasterVolume),
            WithDefaultFocus(DemoSlider("master_bar", RowControlX, -130.0f, 250.0f)),
            RowLabel("music_label", -70.0f, TextMusicVolume),
            DemoSlider("music_bar", RowControlX, -70.0f, 250.0f),
            RowLabel("narrator_label", -10.0f, TextNarrator),
            RowButton("narrator", -10.0f, Key(1529)),
            RowLabel("soundtrack_label", 50.0f, TextSoundtrack),
            RowButton("soundtrack", 50.0f, Key(1525)),
            DemoBackButton(20),
        };
        pages.push_back(std::move(page));
    }
    {
        // Graphics, screen and language: one row each. The lists come last, so that an open list is drawn
        // over the rows below it.
        MenuPageRecord page = DemoMenuPage(22);
        // Nine rows at a pitch of 46 reach from -205 to 163. The last button ends at 185 and the
        // back button starts at 218. A tenth row would be at 209 and reach down to 231, into the
        // height of the back button, so it would need a smaller pitch. The title is raised to -252
        // and made smaller to leave this space.
        auto rowY = [](int32_t row) { return -205.0f + 46.0f * static_cast<float>(row); };
        // The label of the resolution row is called "scr_resolution_" with an underscore at the
        // end, because the list itself holds the name without it. Both names must stay different,
        // or a lookup by name could find the wrong one of the two.
        page.Buttons = {
            Title("title", -252.0f, Key(TextGraphics), 0.7f),
            RowLabel("language_label", rowY(0), TextLanguage),
            RowLabel("details_label", rowY(1), TextDetails),
            WithDefaultFocus(RowButton("details", rowY(1), Key(1538))),
            RowLabel("priority_label", rowY(2), TextPriority),
            RowButton("priority", rowY(2), Key(1456)),
            RowLabel("background_label", rowY(3), TextBackground),
            RowButton("background", rowY(3), Key(1541)),
            RowLabel("screen_label", rowY(4), TextMonitor),
            RowButton("screen", rowY(4), u"1"),
            RowLabel("scr_correction_label", rowY(5), TextAspect),
            RowButton("scr_correction", rowY(5), Key(1545)),
            RowLabel("scr_mode_label", rowY(6), TextDisplay),
            DemoTextButton("scr_mode", 70.0f, rowY(6), Key(1546), 0, MenuSlideRight, 160.0f),
            DemoTextButton("scr_mode_go", 225.0f, rowY(6), Key(TextApply), 0, MenuSlideRight, 130.0f),
            DemoLabel("scr_resolution_", RowLabelX, rowY(7), Key(TextResolution), 0.65f),
            RowLabel("scr_split_label", rowY(8), TextSplitLayout),
            RowButton("scr_split", rowY(8), Key(TextNextLayout)),
            DemoBackButton(20),
            DemoList("scr_resolution", RowControlX, rowY(7), 7, true, RowControlWidth),
            DemoList("language", RowControlX, rowY(0), 5, false, RowControlWidth),
        };
        pages.push_back(std::move(page));
    }
    {
        // The controls of one player at a time: who, with what and how on top; the bindings in two columns.
        MenuPageRecord page = DemoMenuPage(23);
        struct Binding {
            const char* Name;
            int32_t Caption;
            float X;
            float Y;
        };
        // Directions stand in the left column and actions in the right one, with the same four
        // heights in both. The names end in 1 and are also the stem of their labels' names, so a
        // renamed binding renames its label with it.
        const std::array<Binding, 8> bindings = {{
            {"left1", 1648, -110.0f, -140.0f},
            {"right1", 1650, -110.0f, -90.0f},
            {"up1", 1654, -110.0f, -40.0f},
            {"down1", 1655, -110.0f, 10.0f},
            {"brake1", 1651, 230.0f, -140.0f},
            {"jump1", 1652, 230.0f, -90.0f},
            {"info1", 1653, 230.0f, -40.0f},
            {"menu1", 503, 230.0f, 10.0f},
        }};
        for (const Binding& binding : bindings) {
            page.Buttons.push_back(DemoLabel(std::string(binding.Name) + "_cap", binding.X - 150.0f, binding.Y,
                                             Key(binding.Caption), 0.6f));
            // Every binding leads to page 24, the key capture, without a slide, since that page
            // appears over this one. The dash stands in until a key name is set. The button
            // reaches 85 units to either side of its X, and its label is centred 150 to the left.
            page.Buttons.push_back(DemoTextButton(binding.Name, binding.X, binding.Y, u"-", 24, MenuAtOnce, 170.0f));
        }
        // The mouse steers where the four directions are bound for the other devices.
        page.Buttons.push_back(DemoLabel("mousectrl_cap", -260.0f, -65.0f, Key(TextMouse), 0.6f));
        // The height of -65 is the middle of the four direction rows, which run from -140 to 10.
        // These two labels share that area with the direction buttons, so either the one or the
        // other should be visible.
        page.Buttons.push_back(DemoLabel("mousectrl", -110.0f, -65.0f, Key(TextMouseSteers), 0.55f));
        // These labels cover the same area as the bindings added above, so the two sets exclude
        // each other on the screen.
        AddCombinedControls(page);
        page.Buttons.push_back(DemoCheckBox("show_ctrl_hints", -190.0f, 110.0f, Key(TextShowControlHints)));
        page.Buttons.push_back(DemoTextButton("set_defaults", 190.0f, 110.0f, Key(TextDefaultControls)));
        page.Buttons.push_back(WithDefaultFocus(DemoBackButton(20)));
        page.Buttons.push_back(DemoTextButton("next", 230.0f, 228.0f, Key(TextNext), 0, MenuSlideRight, 200.0f));
        // The three lists stand in one row at y -210 and come last on purpose: opened, they reach
        // down over the bindings, and elements added later are drawn on top. Closed, they cover x
        // -315 to -125, -85 to 125 and 140 to 350, so they don't touch each other.
        page.Buttons.push_back(DemoList("control_type", 245.0f, -210.0f, 2, false, 210.0f));
        page.Buttons.push_back(DemoList("device", 20.0f, -210.0f, 8, false, 210.0f));
        page.Buttons.push_back(DemoList("human", -220.0f, -210.0f, 4, false, 190.0f));
        pages.push_back(std::move(page));
    }
    {
        // Key capture, over the controls page.
        MenuPageRecord page = DemoMenuPage(24, false);
        // Nothing on this page can be selected, so no button can take the key that is to be
        // captured. The panel comes first to lie under the two texts.
        page.Buttons = {
            DialogPanel(560.0f, 200.0f),
            Title("title", -40.0f, Key(1656), 0.8f),
            DemoLabel("caption", 0.0f, 20.0f, Key(1645), 0.6f),
        };
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = DemoMenuPage(50, false);
        // The cautious answer has both the default focus and Escape, so the bindings are reset
        // after a deliberate "yes". The page has no background, and its panel leaves the controls
        // page visible around it.
        page.Buttons = {
            DialogPanel(560.0f, 240.0f),
            DemoLabel("question", 0.0f, -45.0f, Key(TextDefaultsQuestion), 0.6f),
            DemoTextButton("yes", -110.0f, 45.0f, Key(TextYes), 0, MenuSlideRight, 180.0f),
            AsEscape(WithDefaultFocus(DemoTextButton("no", 110.0f, 45.0f, Key(TextNo), 0, MenuSlideRight, 180.0f))),
        };
        pages.push_back(std::move(page));
    }
}

namespace {

// Shared by the icon buttons and the text buttons of the pause menu so that the column has
// straight edges. The dialog is 420 wide, which leaves 40 units on each side.
constexpr float PauseButtonWidth = 340.0f;

// The pause menu's icon buttons: the icon at the left end, the caption beside it, in two looks.
MenuButtonRecord PauseIconButton(const std::string& name, float y, const std::u16string& caption,
                                 const std::string& texture, const std::string& focusedTexture) {
    constexpr float Width = PauseButtonWidth;
    MenuButtonRecord button = Element(name, 0.0f, y, true);
    CentredRect(button, Width, ButtonHeight);
    // Fits the icon's height to the button's 44 units. The same factor serves the width, so the
    // offsets below, which count on an icon 44 wide, hold for a square one.
    const float scale = ButtonHeight / static_cast<float>(MenuIconSize.Height);
    // Builds one complete look, picture and caption together, because the two layers take turns
    // and neither may lack the text. With a width of 340 the icon's centre is at -170 + 22 = -148,
    // and the caption starts at -170 + 44 + 12 = -114, 12 units right of the icon.
    auto look = [&](const std::string& icon, bool normal) {
        MenuLayerRecord layer;
        layer.Texture = icon;
        layer.Scale = {scale, scale};
        layer.Position = {-Width / 2.0f + ButtonHeight / 2.0f, 0.0f};
        layer.NormalState = normal;
        SetCaption(layer, caption, ButtonCaptionScale);
        layer.CaptionPos = {-Width / 2.0f + ButtonHeight + 12.0f, -2.0f};
        layer.CaptionAlign = 4;
        return layer;
    };
    button.Layers = {look(texture, true), look(focusedTexture, false)};
    return button;
}

// A replay speed: the panel with its caption, the mark of the speed playing (shown by the game), the rim.
MenuButtonRecord ReplaySpeed(const std::string& name, float x, const std::u16string& caption) {
    constexpr float Width = 100.0f;
    // The height is fixed at 250, the middle of the strip of the replay page, so the speeds can't
    // be used elsewhere without moving them.
    MenuButtonRecord button = DemoTextButton(name, x, 250.0f, caption, 0, MenuSlideRight, Width);
    MenuLayerRecord mark = TextureLayer(MenuTickFocusTexture, 20.0f, 20.0f, MenuCheckBoxSize);
    // Places the mark at (50 - 14, -22 + 6) = (36, -16), in the upper right corner of the button
    // and clear of the centred caption. It is 20 units wide, so it sticks out 4 units above the
    // panel.
    mark.Position = {Width / 2.0f - 14.0f, -ButtonHeight / 2.0f + 6.0f};
    mark.AlwaysShown = true;
    mark.NormalState = true;
    // The mark goes between the panel and the rim: over the panel, so it is seen, and under the
    // rim. The rim thereby moves from layer 1 to layer 2, so TwoCaptions must not be applied to
    // the result. The position is valid because a text button comes with two layers.
    button.Layers.insert(button.Layers.begin() + 1, mark);
    return button;
}

} // namespace

// Appends the pages shown around a running match: the pause menu with its questions, the notices
// and the replay controls.
void AddDemoPlayPages(std::vector<MenuPageRecord>& pages) {
    {
        // The pause menu; the game sets the buttons' heights by what is shown.
        MenuPageRecord page = Dialog(55, 420.0f, 470.0f);
        // This button gets its caption in both layers, so a change of it has to reach both.
        MenuButtonRecord leave =
            TwoCaptions(DemoTextButton("leave", 0.0f, 112.0f, Key(1619), 56, MenuSlideRight, PauseButtonWidth));
        // The heights are a pitch of 48 apart, from -80 to 160. Chat and restart start at the same
        // height of 16, so they must not be shown there together; the heights are set again in
        // play.
        page.Buttons = {
            Title("title", -170.0f, Key(TextPaused)),
            AsEscape(WithDefaultFocus(PauseIconButton("continue", -80.0f, Key(TextBackToGame), MenuContinueTexture,
                                                      MenuContinueFocusTexture))),
            PauseIconButton("pause", -32.0f, Key(1768), MenuPauseTexture, MenuPauseFocusTexture),
            DemoTextButton("chat", 0.0f, 16.0f, Key(TextChat), 0, MenuSlideRight, PauseButtonWidth),
            DemoTextButton("restart", 0.0f, 16.0f, Key(TextRestartMatch), 0, MenuSlideRight, PauseButtonWidth),
            DemoTextButton("settings", 0.0f, 64.0f, Key(TextOptions), 20, MenuSlideRight, PauseButtonWidth),
            leave,
            DemoTextButton("abort", 0.0f, 160.0f, Key(TextEveryoneToLobby), 59, MenuSlideRight, PauseButtonWidth),
        };
        // Index 2 is the pause button, after the title and "continue". An element inserted before
        // it would hand the hint to another button, so the index must follow any change of the
        // list.
        page.Buttons[2].Hint = Key(1410);
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = Dialog(56, 560.0f, 240.0f);
        // The question starts with the same text as the button that leads here. "No" returns to
        // page 55 with a slide to the left, the opposite of the slide that opened this page, and
        // it holds both the default focus and Escape.
        page.Buttons = {
            DemoLabel("caption", 0.0f, -45.0f, Key(1619), 0.7f),
            DemoTextButton("yes", -120.0f, 45.0f, Key(TextYes), 0, MenuSlideRight, 200.0f),
            AsEscape(WithDefaultFocus(DemoTextButton("no", 120.0f, 45.0f, Key(TextNo), 55, MenuSlideLeft, 200.0f))),
        };
        pages.push_back(std::move(page));
    }
    {
        // Over the lobby.
        MenuPageRecord page = DemoMenuPage(57, false);
        // The single button has the default focus and Escape, so either way closes the notice. The
        // wrapped text begins at y -60 and the button's top is at 28, which leaves space for
        // several lines.
        page.Buttons = {
            DialogPanel(560.0f, 220.0f),
            WrappedLabel("text", 0.0f, -60.0f, Key(TextBackInLobby), 480.0f),
            AsEscape(WithDefaultFocus(DemoTextButton("ok", 0.0f, 50.0f, Key(TextOk), 0, MenuSlideRight, 180.0f))),
        };
        pages.push_back(std::move(page));
    }
    {
        MenuPageRecord page = Dialog(59, 560.0f, 240.0f);
        // "Yes" goes on to page 57, the notice about being back in the lobby, at once and without
        // a slide. "No" leads back to the pause menu the way the player came.
        page.Buttons = {
            DemoLabel("question", 0.0f, -45.0f, Key(TextLobbyQuestion), 0.6f),
            DemoTextButton("yes", -120.0f, 45.0f, Key(TextYes), 57, MenuAtOnce, 200.0f),
            AsEscape(WithDefaultFocus(DemoTextButton("no", 120.0f, 45.0f, Key(TextNo), 55, MenuSlideLeft, 200.0f))),
        };
        pages.push_back(std::move(page));
    }
    // The cast is needed: TextNotice is of the enum's type and TextOutOfSync is a plain integer,
    // so without it the two pairs would have different types and the loop's list would not
    // compile.
    for (const auto& [type, text] : {std::pair{63, static_cast<int32_t>(TextNotice)}, std::pair{64, TextOutOfSync}}) {
        MenuPageRecord page = Dialog(type, 520.0f, 220.0f);
        page.Buttons = {
            Title("text", -45.0f, Key(text), 0.75f),
            AsEscape(WithDefaultFocus(DemoTextButton("ok", 0.0f, 45.0f, Key(TextOk), 0, MenuSlideRight, 180.0f))),
        };
        pages.push_back(std::move(page));
    }
    {
        // The replay's controls, in a strip at the bottom so the replay shows above them.
        MenuPageRecord page = DemoMenuPage(65, false);
        MenuButtonRecord strip = DialogPanel(740.0f, 76.0f);
        // The strip is 76 high around y 250, so it covers 212 to 288 and stays within the 300
        // units below the centre of a screen 600 high. Its buttons carry the same height, so all
        // of them move together or not at all.
        strip.Position = {0.0f, 250.0f};
        // The strip comes first because it lies under the buttons. These run from -355 to 360
        // within its -370 to 370. Normal speed has the default focus, while Escape belongs to the
        // button that stops the replay, so the two are on different buttons here.
        page.Buttons = {
            strip,
            AsEscape(DemoTextButton("cancel", -290.0f, 250.0f, Key(TextStopReplay), 0, MenuSlideRight, 130.0f)),
            DemoTextButton("restart", -150.0f, 250.0f, Key(TextRestart), 0, MenuSlideRight, 130.0f),
            ReplaySpeed("playhalf", -20.0f, u"x0.5"),
            WithDefaultFocus(ReplaySpeed("play", 90.0f, u"x1")),
            ReplaySpeed("play3", 200.0f, u"x3"),
            ReplaySpeed("play10", 310.0f, u"x10"),
        };
        pages.push_back(std::move(page));
    }
}

// ---- The file ----

std::vector<MenuPageRecord> DemoMenuPages() {
    // The list is built anew on each call and belongs to the caller, who may change it freely.
    // Since this constructs every page, a caller that needs the pages several times should keep
    // the result, as DemoMenuFile does.
    std::vector<MenuPageRecord> pages;
    AddDemoCareerPages(pages);
    AddDemoOptionsPages(pages);
    AddDemoPlayPages(pages);
    AddDemoLobbyPages(pages);
    AddDemoNetworkPages(pages);
    return pages;
}

// Apart enough for the ids one layer names.
constexpr int32_t LayerIdSpacing = 100000;

MenuFile DemoMenuFile() {
    MenuFile menu;
    // The game picks the layer by the place of the settings' language letter in this string; every
    // language shows the English pages until it has its own.
    menu.LayerLetters = "edcsrpafi";
    // Built once and kept unchanged as the source; each layer works on its own copy. Moving the
    // ids in one shared list would add the offsets up from layer to layer.
    const std::vector<MenuPageRecord> english = DemoMenuPages();
    // Ids are unique over the whole menu: each further layer moves the ids it names, and the links with
    // them, past those of the layers before it.
    for (size_t layer = 0; layer < menu.LayerLetters.size(); ++layer) {
        std::vector<MenuPageRecord> pages = english;
        // The nine letters give offsets from 0 to 800000, far below the limit of 32 bits. An id of
        // the English pages must stay below the spacing, or it would run into the range of the
        // next layer.
        const int32_t offset = static_cast<int32_t>(layer) * LayerIdSpacing;
        // Ids of 0 or less name no element and stay as they are; moving them would turn "no link"
        // into a link to an element that doesn't exist. In the third layer, for example, 12
        // becomes 200012 and 0 stays 0.
        const auto moved = [offset](int32_t id) { return id > 0 ? id + offset : id; };
        for (MenuPageRecord& page : pages) {
            for (MenuButtonRecord& button : page.Buttons) {
                // The id and all five links to other buttons get the same offset, so a link still
                // points at the same button within its own layer. A new field that holds a button
                // id has to be moved here too. Target pages are left alone, as they name a page
                // type, which is equal in every layer.
                button.Id = moved(button.Id);
                button.NeighbourLeft = moved(button.NeighbourLeft);
                button.NeighbourRight = moved(button.NeighbourRight);
                button.NeighbourUp = moved(button.NeighbourUp);
                button.NeighbourDown = moved(button.NeighbourDown);
                button.TabNext = moved(button.TabNext);
            }
        }
        menu.Layers.push_back(std::move(pages));
    }
    return menu;
}

std::vector<uint8_t> DemoMenuFileBytes() {
    return MenuFileBytes(DemoMenuFile());
}

// Lists each texture the menu needs: first the names from DemoMenuPictureNames in their order,
// then those that the pages use beyond them, in the order of their first use. The English pages
// are enough for this, because the other layers are copies that differ in their ids alone.
std::vector<std::string> DemoMenuTextureNames() {
    std::vector<std::string> names = DemoMenuPictureNames();
    std::set<std::string> seen(names.begin(), names.end());
    for (const MenuPageRecord& page : DemoMenuPages()) {
        std::vector<std::string> used;
        // Pages and layers without a picture hold an empty name, which must not end up in the list
        // as a file.
        if (!page.Background.empty()) {
            used.push_back(page.Background);
        }
        for (const MenuButtonRecord& button : page.Buttons) {
            for (const MenuLayerRecord& layer : button.Layers) {
                if (!layer.Texture.empty()) {
                    used.push_back(layer.Texture);
                }
            }
        }
        for (std::string& name : used) {
            // The set receives a copy of the name and reports whether it was new. The move comes
            // after that and takes the string from the temporary list, so the set's entry stays
            // whole. A texture used by many buttons is thus added once.
            if (seen.insert(name).second) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

// The result is in no order of numbers: the game's texts come first, then the menu's own. As the
// two tables share no number, neither overrides an entry of the other.
std::vector<LanguageEntry> DemoMenuTexts() {
    std::vector<LanguageEntry> texts = GameTexts();
    // The two iterators come from separate calls, which works because OwnTexts returns a reference
    // to one lasting vector. If it returned a copy, they would belong to different vectors.
    texts.insert(texts.end(), OwnTexts().begin(), OwnTexts().end());
    return texts;
}

} // namespace wx::datagen
