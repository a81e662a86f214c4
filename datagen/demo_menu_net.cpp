// The demo menu's pages for multiplayer: the level and game mode, the lobby with its dialogs, and the pages of
// local-network and internet play, in the look of demo_menu.cpp.
//
// Every page is laid out for a screen of 800 x 600 (the page panel's 760 x 560), in rows and columns, so
// that the arrow keys find every element by its place: the game moves the focus to the nearest element in
// the pressed direction, measured from a point that lies half the element's hit rectangle right of and below
// its position. Up and left also take elements level with the focused one, so elements of one row stand
// farther apart than the rows do, and the two overlapping elements of a speed pip differ in size, so that
// their points lie apart and neither catches the other's up and left.
//
// Captions that the game sets while the page shows start empty; the others are language keys "~N", whose
// English texts are listed at the end.

#include "datagen/demo_menu.h"

#include "datagen/demo_levels.h"
#include "datagen/demo_menu_textures.h"

#include <array>
#include <string>
#include <utility>

namespace wx::datagen {

namespace {

// ---- Language entries of these pages' own captions ----
constexpr int32_t TextLevelAndMode = 1730;
constexpr int32_t TextGameMode = 1731;
constexpr int32_t TextNext = 1732;
constexpr int32_t TextOptions = 1733;
constexpr int32_t TextAddPlayer = 1734;
constexpr int32_t TextAddOwnPlayer = 1735;
constexpr int32_t TextPlay = 1736;
constexpr int32_t TextAutoReady = 1737;
constexpr int32_t TextDefaultTarget = 1738;
constexpr int32_t TextSpeed = 1739;
constexpr int32_t TextPlayers = 1740;
constexpr int32_t TextPlayerName = 1741;
constexpr int32_t TextCancel = 1742;
constexpr int32_t TextOtherLevel = 1743;
constexpr int32_t TextCommonLevel = 1744;
constexpr int32_t TextCommonLevelNote = 1745;
constexpr int32_t TextYourName = 1746;
constexpr int32_t TextYourNameNote = 1747;
constexpr int32_t TextLanGames = 1748;
constexpr int32_t TextCreateGame = 1749;
constexpr int32_t TextHosting = 1750;
constexpr int32_t TextConnecting = 1751;
constexpr int32_t TextServerConnecting = 1752;
constexpr int32_t TextGame = 1753;
constexpr int32_t TextStatus = 1754;
constexpr int32_t TextRefresh = 1755;
constexpr int32_t TextInfo = 1756;
constexpr int32_t TextServers = 1757;
constexpr int32_t TextServer = 1758;
constexpr int32_t TextLocation = 1759;
constexpr int32_t TextPing = 1760;
constexpr int32_t TextWebsite = 1761;
constexpr int32_t TextManualAddress = 1762;
constexpr int32_t TextServerCreating = 1700;
constexpr int32_t TextLeaveServerGame = 1701;
constexpr int32_t TextJoining = 1702;
constexpr int32_t TextName = 1703;
constexpr int32_t TextDescription = 1704;
constexpr int32_t TextPassword = 1705;
constexpr int32_t TextCity = 1706;
constexpr int32_t TextAddress = 1707;
constexpr int32_t TextLeftGame = 1708;
constexpr int32_t TextHumans = 1713;
constexpr int32_t TextComputers = 1714;
constexpr int32_t TextPasswordNote = 1771;
constexpr int32_t TextConnectionLost = 1773;
constexpr int32_t TextCreateFailed = 1774;
constexpr int32_t TextOtherVersion = 1775;
constexpr int32_t TextPort = 1776;

// Entries that the demo's table already holds: the yes, no and OK of its dialogs, the names of the game
// modes, and the level that not everyone has.
constexpr int32_t TextYes = 1366;
constexpr int32_t TextNo = 1367;
constexpr int32_t TextOk = 1888;
constexpr int32_t TextFirstModeName = 1101;
constexpr int32_t TextNotEveryoneHasLevel = 1443;
constexpr int32_t TextRefused = 1772;

std::u16string Key(int32_t entry) {
    const std::string digits = "~" + std::to_string(entry);
    return {digits.begin(), digits.end()};
}

std::string Numbered(const char* name, int32_t n) {
    return name + std::to_string(n);
}

// ---- Page types ----
constexpr int32_t PageMain = 1;
constexpr int32_t PageLanGames = 7;
constexpr int32_t PageHosting = 8;
constexpr int32_t PageLevelAndMode = 9;
constexpr int32_t PageLobby = 10;
constexpr int32_t PageLeaveLobby = 11;
constexpr int32_t PageConnecting = 12;
constexpr int32_t PageRefused = 13;
constexpr int32_t PagePlayerName = 15;
constexpr int32_t PageRename = 16;
constexpr int32_t PageStartProblem = 17;
constexpr int32_t PageOptions = 20;
constexpr int32_t PageServerConnecting = 42;
constexpr int32_t PageServerGames = 43;
constexpr int32_t PageServers = 44;
constexpr int32_t PageServerCreating = 45;
constexpr int32_t PageLeaveServerGame = 46;
constexpr int32_t PageJoining = 47;
constexpr int32_t PageCreateGame = 48;
constexpr int32_t PageServerDetails = 49;
constexpr int32_t PageLeftGame = 58;
constexpr int32_t PageGameDetails = 60;
constexpr int32_t PagePassword = 61;
constexpr int32_t PageConnectionLost = 62;
constexpr int32_t PageCreateFailed = 66;
constexpr int32_t PageOtherVersion = 67;
constexpr int32_t PageLevelNotShared = 68;
constexpr int32_t PageManualAddress = 69;

// ---- Layout ----
// Anchors of captions: the point is the middle, the middle of the left end or the middle of the right end.
constexpr int32_t AlignCentre = 0;
constexpr int32_t AlignMiddleLeft = 4;
constexpr int32_t AlignMiddleRight = 5;
// The row of the page buttons at the bottom of the panel, the back button's row: two buttons equally far
// from an element above them are told apart by their order, and "back" comes first.
constexpr float BottomRow = 240.0f;
constexpr float HeadingRow = -235.0f;
constexpr float BottomButtonWidth = 200.0f;
constexpr float BottomLeft = -250.0f;
constexpr float BottomRight = 250.0f;
// Small print: notes, table cells and the players' rows.
constexpr float SmallText = 0.55f;
// The fixed pictures of the set-up screens (colour swatches, skill and mode icons) are 32 pixels square.
constexpr float SetupIconSide = 32.0f;
constexpr float ArrowSide = 32.0f;

constexpr uint32_t HeadingTop = 0xFFFFF0A0u;
constexpr uint32_t HeadingBottom = 0xFFE0A030u;
// Warnings: the level that not everyone has.
constexpr uint32_t WarningTop = 0xFFFFC080u;
constexpr uint32_t WarningBottom = 0xFFFF8040u;

// A text that cannot be chosen, in a column of the given width: its caption stays inside it.
MenuButtonRecord Text(const std::string& name, float x, float y, const std::u16string& caption, float scale,
                      float width, int32_t align = AlignCentre) {
    MenuButtonRecord label = DemoLabel(name, x, y, caption, scale, align);
    const float height = 22.0f * scale;
    label.HasRect = true;
    label.Left = align == AlignMiddleLeft ? 0.0f : align == AlignMiddleRight ? -width : -width / 2.0f;
    label.Right = label.Left + width;
    label.Top = -height / 2.0f;
    label.Bottom = height / 2.0f;
    return label;
}

MenuButtonRecord Heading(const std::string& name, float y, const std::u16string& caption, float scale = 0.9f) {
    MenuButtonRecord heading = Text(name, 0.0f, y, caption, scale, 720.0f);
    heading.Layers[0].CaptionColor1 = HeadingTop;
    heading.Layers[0].CaptionColor2 = HeadingBottom;
    heading.Layers[0].CaptionColor3 = HeadingBottom;
    return heading;
}

MenuButtonRecord Warning(const std::string& name, float x, float y, const std::u16string& caption, float width) {
    MenuButtonRecord label = Text(name, x, y, caption, SmallText, width);
    label.Layers[0].CaptionColor1 = WarningTop;
    label.Layers[0].CaptionColor2 = WarningBottom;
    label.Layers[0].CaptionColor3 = WarningBottom;
    return label;
}

void SetRect(MenuButtonRecord& button, float left, float top, float right, float bottom) {
    button.HasRect = true;
    button.Left = left;
    button.Top = top;
    button.Right = right;
    button.Bottom = bottom;
}

void CentredRect(MenuButtonRecord& button, float width, float height) {
    SetRect(button, -width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f);
}

// A layer of a picture of the given size drawn at width x height, centred on the element.
MenuLayerRecord PictureLayer(const std::string& texture, MenuTextureSize size, float width, float height) {
    MenuLayerRecord layer;
    layer.Texture = texture;
    layer.Scale = {width / static_cast<float>(size.Width), height / static_cast<float>(size.Height)};
    return layer;
}

// The gold rim of the look, over an element of that size while it has the focus.
MenuLayerRecord FocusRim(float width, float height) {
    return PictureLayer(MenuButtonFocusTexture, MenuButtonSize, width, height);
}

void KeepShown(MenuLayerRecord& layer) {
    layer.NormalState = true;
    layer.AlwaysShown = true;
}

// A text button of the look at another height than the page buttons' (rows of a dense table).
MenuButtonRecord CompactButton(const std::string& name, float x, float y, const std::u16string& caption, float width,
                               float height, int32_t targetPage = 0, int32_t transition = MenuSlideRight) {
    MenuButtonRecord button = DemoTextButton(name, x, y, caption, targetPage, transition, width);
    CentredRect(button, width, height);
    for (MenuLayerRecord& layer : button.Layers) {
        layer.Scale.Y = height / static_cast<float>(MenuButtonSize.Height);
    }
    button.Layers[0].CaptionScale = SmallText;
    return button;
}

// A plain panel behind a dialog that is drawn over another page.
MenuButtonRecord DialogPanel(float width, float height) {
    MenuButtonRecord panel;
    panel.Name = "dialog";
    CentredRect(panel, width, height);
    panel.Layers = {PictureLayer(MenuPageTexture, MenuPageSize, width, height)};
    return panel;
}

// An element whose picture the game sets while the page shows (a swatch, a skill or mode icon, a level
// preview): its layer has no texture of its own and a scale for a picture of the given size.
MenuButtonRecord PictureSpot(const std::string& name, float x, float y, float width, float height, float pictureWidth,
                             float pictureHeight, bool selectable) {
    MenuButtonRecord spot;
    spot.Name = name;
    spot.Position = {x, y};
    spot.Selectable = selectable;
    CentredRect(spot, width, height);
    MenuLayerRecord picture;
    picture.Scale = {width / pictureWidth, height / pictureHeight};
    spot.Layers = {picture};
    return spot;
}

// A picture that cannot be chosen, drawn at width x height.
MenuButtonRecord Picture(const std::string& name, float x, float y, const std::string& texture, MenuTextureSize size,
                         float width, float height) {
    MenuButtonRecord picture;
    picture.Name = name;
    picture.Position = {x, y};
    CentredRect(picture, width, height);
    picture.Layers = {PictureLayer(texture, size, width, height)};
    return picture;
}

// A faint rule under a row of a table.
MenuButtonRecord RowLine(const std::string& name, float x, float y, float width) {
    MenuButtonRecord line = Picture(name, x, y, "TourMenu\\theLine.png", {512, 2}, width, 1.0f);
    line.Layers[0].Color = 0x60FFFFFFu;
    return line;
}

MenuButtonRecord IconSpot(const std::string& name, float x, float y, float side, bool selectable) {
    return PictureSpot(name, x, y, side, side, SetupIconSide, SetupIconSide, selectable);
}

// A chosen text without a panel (a player's name, the target of the match): it lights up while focused.
MenuButtonRecord TextSpot(const std::string& name, float x, float y, float width, float height, float scale,
                          int32_t align) {
    MenuButtonRecord spot;
    spot.Name = name;
    spot.Position = {x, y};
    spot.Selectable = true;
    MenuLayerRecord text;
    text.CaptionScale = scale;
    text.CaptionAlign = align;
    text.CaptionColor2 = 0xFFB8D0FFu;
    text.CaptionColor3 = 0xFFB8D0FFu;
    text.Shadow = true;
    if (align == AlignMiddleLeft) {
        // The rectangle starts where the caption does.
        SetRect(spot, 0.0f, -height / 2.0f, width, height / 2.0f);
    } else {
        CentredRect(spot, width, height);
    }
    spot.Layers = {text};
    return spot;
}

// The arrows that scroll a table by a row.
MenuButtonRecord ScrollArrow(const std::string& name, float x, float y, bool up) {
    MenuButtonRecord arrow;
    arrow.Name = name;
    arrow.Position = {x, y};
    arrow.Selectable = true;
    CentredRect(arrow, ArrowSide + 4.0f, ArrowSide + 4.0f);
    MenuLayerRecord picture =
        PictureLayer(up ? MenuListArrowUpTexture : MenuListArrowDownTexture, {32, 32}, ArrowSide, ArrowSide);
    KeepShown(picture);
    arrow.Layers = {picture, FocusRim(ArrowSide + 8.0f, ArrowSide + 8.0f)};
    return arrow;
}

// The arrows that step a choice back and forth.
MenuButtonRecord StepArrow(const std::string& name, float x, float y, bool right, float side = ArrowSide) {
    MenuButtonRecord arrow = DemoIconButton(name, x, y, right ? MenuArrowRightTexture : MenuArrowLeftTexture,
                                            right ? MenuArrowRightFocusTexture : MenuArrowLeftFocusTexture);
    CentredRect(arrow, side, side);
    for (MenuLayerRecord& layer : arrow.Layers) {
        layer.Scale = {side / static_cast<float>(MenuArrowSize.Width), side / static_cast<float>(MenuArrowSize.Height)};
    }
    return arrow;
}

// A check box with a focus rim as its second layer, so that its ticks are its third and fourth layers (the
// lobby shows both ticks while the choice is on).
MenuButtonRecord RimmedCheckBox(const std::string& name, float x, float y, const std::u16string& caption) {
    MenuButtonRecord box = DemoCheckBox(name, x, y, caption);
    const float width = box.Right - box.Left;
    const float height = box.Bottom - box.Top;
    box.Layers.insert(box.Layers.begin() + 1, FocusRim(width + 8.0f, height + 8.0f));
    return box;
}

MenuButtonRecord NextButton(int32_t targetPage = 0) {
    return DemoTextButton("next", BottomRight, BottomRow, Key(TextNext), targetPage, MenuSlideRight, BottomButtonWidth);
}

// The page's way back, at its usual place or elsewhere on a dialog.
MenuButtonRecord BackButton(int32_t targetPage, int32_t transition = MenuSlideLeft) {
    return DemoBackButton(targetPage, transition);
}

MenuButtonRecord BackButtonAt(float x, float y, int32_t targetPage, int32_t transition = MenuSlideLeft) {
    MenuButtonRecord back = DemoBackButton(targetPage, transition);
    back.Position = {x, y};
    return back;
}

MenuButtonRecord& Focus(MenuButtonRecord& button) {
    button.DefaultFocus = true;
    return button;
}

MenuButtonRecord& Escape(MenuButtonRecord& button) {
    button.EscapeButton = true;
    return button;
}

// Moves an element's position by (dx, dy) and everything drawn of it and its hit rectangle back, so that it
// looks and hits the same while the point the arrow keys measure from moves with the position.
void ShiftOrigin(MenuButtonRecord& button, float dx, float dy) {
    button.Position = {button.Position.X + dx, button.Position.Y + dy};
    button.Left -= dx;
    button.Right -= dx;
    button.Top -= dy;
    button.Bottom -= dy;
    for (MenuLayerRecord& layer : button.Layers) {
        layer.Position = {layer.Position.X - dx, layer.Position.Y - dy};
        layer.CaptionPos = {layer.CaptionPos.X - dx, layer.CaptionPos.Y - dy};
        layer.KnobStart = {layer.KnobStart.X - dx, layer.KnobStart.Y - dy};
        layer.KnobEnd = {layer.KnobEnd.X - dx, layer.KnobEnd.Y - dy};
    }
}

// The game's arrow keys measure from the point half a hit rectangle right of and below an element's position,
// the middle of the element when the position is its top-left corner. The look centres elements on their
// position, so the position of every chosen element moves to its top-left corner. Not so for the players'
// colours and the face picker, which the game places by their middles, nor for the lit speed pips, which
// measure from a point of their own.
void MeasureFromMiddles(MenuPageRecord& page) {
    for (MenuButtonRecord& button : page.Buttons) {
        if (button.Selectable && !button.Name.starts_with("ico_player") && !button.Name.starts_with("pickwz") &&
            !button.Name.starts_with("speed_")) {
            ShiftOrigin(button, button.Left, button.Top);
        }
    }
}

void Add(std::vector<MenuPageRecord>& pages, MenuPageRecord page) {
    MeasureFromMiddles(page);
    pages.push_back(std::move(page));
}

// A page with a line of text and one button under it (a notice, a page that waits).
MenuPageRecord NoticePage(int32_t pageType, int32_t text, MenuButtonRecord button) {
    MenuPageRecord page = DemoMenuPage(pageType);
    MenuButtonRecord label = Text("text", 0.0f, -60.0f, Key(text), 0.7f, 720.0f);
    page.Buttons.push_back(label);
    button.DefaultFocus = true;
    button.EscapeButton = true;
    page.Buttons.push_back(button);
    return page;
}

MenuButtonRecord OkButton(int32_t targetPage = 0, int32_t transition = MenuSlideLeft) {
    return DemoTextButton("ok", 0.0f, 40.0f, Key(TextOk), targetPage, transition, BottomButtonWidth);
}

// ---- Level and game mode (9) ----

constexpr std::array<const char*, 4> ModeNames = {"touchlast", "diamonds", "race", "flags"};

MenuPageRecord LevelAndModePage() {
    MenuPageRecord page = DemoMenuPage(PageLevelAndMode);
    std::vector<MenuButtonRecord>& buttons = page.Buttons;
    buttons.push_back(Heading("heading", HeadingRow, Key(TextLevelAndMode)));

    // The level: its preview between the arrows that step through the levels, its name, what it suits.
    constexpr float LevelX = -170.0f;
    constexpr float PreviewY = -120.0f;
    constexpr float PreviewWidth2 = 2.0f * PreviewWidth;
    constexpr float PreviewHeight2 = 2.0f * PreviewHeight;
    buttons.push_back(StepArrow("level_down", LevelX - PreviewWidth2 / 2.0f - 40.0f, PreviewY, false, 40.0f));
    MenuButtonRecord preview =
        PictureSpot("level_scr", LevelX, PreviewY, PreviewWidth2, PreviewHeight2, PreviewWidth, PreviewHeight, true);
    preview.Layers[0].NormalState = true;
    preview.Layers[0].AlwaysShown = true;
    preview.Layers.push_back(FocusRim(PreviewWidth2 + 12.0f, PreviewHeight2 + 12.0f));
    buttons.push_back(preview);
    buttons.push_back(StepArrow("level_up", LevelX + PreviewWidth2 / 2.0f + 40.0f, PreviewY, true, 40.0f));
    buttons.push_back(IconSpot("level_match_ico", LevelX - PreviewWidth2 / 2.0f + 20.0f,
                               PreviewY - PreviewHeight2 / 2.0f + 20.0f, SetupIconSide, false));
    MenuButtonRecord name = DemoTextButton("level_name", LevelX, -10.0f, u"", 0, MenuSlideRight, 300.0f);
    buttons.push_back(name);
    buttons.push_back(Text("recommend", LevelX, 40.0f, u"", SmallText, 400.0f));
    buttons.push_back(Warning("level_versions", LevelX, 70.0f, u"", 400.0f));

    // The game modes, one under the other: the mode's icon and, as its second and third layers, its look
    // while not chosen and while chosen, each with the mode's name.
    constexpr float ModeX = 90.0f;
    // The first mode stands level with the level's preview, so that up from it leads back to the level.
    buttons.push_back(Text("mode_heading", 205.0f, -175.0f, Key(TextGameMode), 0.7f, 340.0f));
    for (int32_t mode = 0; mode < 4; ++mode) {
        const float y = PreviewY + 58.0f * static_cast<float>(mode);
        MenuButtonRecord choice;
        choice.Name = std::string("match_") + ModeNames[static_cast<size_t>(mode)];
        choice.Position = {ModeX, y};
        choice.Selectable = true;
        // From the icon to the end of the longest name.
        SetRect(choice, -30.0f, -28.0f, 270.0f, 28.0f);
        MenuLayerRecord icon = PictureLayer(
            "TourMenu\\game_setup-levelpreview_GameModeIcon" + std::to_string(mode) + ".png", {32, 32}, 40.0f, 40.0f);
        auto look = [&](const char* frame, uint32_t top, uint32_t bottom) {
            MenuLayerRecord layer = PictureLayer(frame, MenuFaceFrameSize, 56.0f, 56.0f);
            layer.Caption = Key(TextFirstModeName + mode);
            layer.CaptionScale = 0.6f;
            layer.CaptionPos = {40.0f, -2.0f};
            layer.CaptionAlign = AlignMiddleLeft;
            layer.CaptionColor1 = top;
            layer.CaptionColor2 = bottom;
            layer.CaptionColor3 = bottom;
            layer.Shadow = true;
            return layer;
        };
        MenuLayerRecord notChosen = look(MenuFaceFrameTexture, 0xFFFFFFFFu, 0xFFB8D0FFu);
        // The game draws the look of a mode that is not chosen opaque; the file keeps it faint.
        notChosen.Color = 0x80FFFFFFu;
        MenuLayerRecord chosen = look(MenuFaceFrameFocusTexture, HeadingTop, HeadingBottom);
        choice.Layers = {icon, notChosen, chosen};
        buttons.push_back(choice);
        // The looks are frames over the icon; the icon once more over them keeps it bright.
        buttons.push_back(Picture(std::string("mode_icon_") + ModeNames[static_cast<size_t>(mode)], ModeX, y,
                                  icon.Texture, {32, 32}, 40.0f, 40.0f));
        // Career locks over the icons, a dark pip; the multiplayer pages never show them.
        MenuButtonRecord lock = Picture(std::string("lock_") + ModeNames[static_cast<size_t>(mode)], ModeX, y,
                                        MenuPipFilledTexture, MenuPipSize, 24.0f, 24.0f);
        lock.Layers[0].Color = 0xFF303848u;
        buttons.push_back(lock);
    }

    buttons.push_back(Text("moder", 0.0f, 180.0f, u"", SmallText, 700.0f));
    buttons.push_back(BackButton(PagePlayerName));
    buttons.push_back(
        DemoTextButton("settings", 0.0f, BottomRow, Key(TextOptions), PageOptions, MenuSlideRight, BottomButtonWidth));
    MenuButtonRecord next = NextButton(PageLobby);
    buttons.push_back(Focus(next));
    return page;
}

// ---- Lobby (10) ----

// The players' rows: colour, kind (human or computer skill), name, ready mark, wins and the remove button.
constexpr float RowTop = -200.0f;
constexpr float RowPitch = 34.0f;
constexpr float ColourX = -312.0f;
constexpr float KindX = -277.0f;
constexpr float NameX = -257.0f;
constexpr float NameWidth = 160.0f;
constexpr float ReadyX = -82.0f;
constexpr float WinsX = -52.0f;
constexpr float RemoveX = -20.0f;
constexpr float RowIcon = 28.0f;

// The face picker's nine colours around a player's colour, 53 apart. The picker lies over the players' rows,
// whose elements would catch the nearest-element search, so its colours lead to each other by their ids,
// as a grid of three by three (an id of 0 leads nowhere).
constexpr float PickerStep = 53.0f;
constexpr std::array<int32_t, 9> PickerColours = {2, 1, 4, 8, 0, 3, 6, 5, 7};
constexpr int32_t FirstPickerId = 100;

int32_t PickerId(int32_t column, int32_t row) {
    return column < 0 || column > 2 || row < 0 || row > 2 ? 0 : FirstPickerId + 3 * row + column;
}

void AddPlayerRow(std::vector<MenuButtonRecord>& buttons, int32_t slot) {
    const float y = RowTop + RowPitch * static_cast<float>(slot);
    buttons.push_back(IconSpot(Numbered("ico_player", slot), ColourX, y, RowIcon, true));
    buttons.push_back(IconSpot(Numbered("ai_player", slot), KindX, y, RowIcon, true));
    buttons.push_back(TextSpot(Numbered("player", slot), NameX, y, NameWidth, 28.0f, SmallText, AlignMiddleLeft));
    buttons.push_back(
        Picture(Numbered("player_ready", slot), ReadyX, y, MenuTickTexture, MenuCheckBoxSize, 24.0f, 24.0f));
    buttons.push_back(Text(Numbered("player_wins", slot), WinsX, y, u"", SmallText, 34.0f));
    MenuButtonRecord remove = CompactButton(Numbered("del_player", slot), RemoveX, y, u"x", 26.0f, 26.0f);
    buttons.push_back(remove);
    buttons.push_back(RowLine(Numbered("pl_line", slot), -180.0f, y + RowPitch / 2.0f, 340.0f));
}

void AddFacePicker(std::vector<MenuButtonRecord>& buttons) {
    // The game puts the picker around the icon of the player whose colour it changes; the file puts it
    // around the first player's.
    const float x = ColourX;
    const float y = RowTop;
    MenuButtonRecord window =
        PictureSpot("pickwz_window", x, y, 3.0f * PickerStep + 8.0f, 3.0f * PickerStep + 8.0f, 1.0f, 1.0f, false);
    window.Layers[0] = PictureLayer(MenuPageTexture, MenuPageSize, 3.0f * PickerStep + 8.0f, 3.0f * PickerStep + 8.0f);
    buttons.push_back(window);
    for (int32_t n = 0; n < 9; ++n) {
        const float dx = PickerStep * static_cast<float>(n % 3 - 1);
        const float dy = PickerStep * static_cast<float>(n / 3 - 1);
        const std::string face =
            "Wobbixs\\TourWobbixs\\wz_ico_" + std::to_string(PickerColours[static_cast<size_t>(n)]) + "_0.png";
        MenuButtonRecord pick;
        pick.Name = Numbered("pickwz", n);
        pick.Position = {x + dx, y + dy};
        pick.Selectable = true;
        CentredRect(pick, 48.0f, 48.0f);
        MenuLayerRecord picture = PictureLayer(face, {32, 32}, 44.0f, 44.0f);
        KeepShown(picture);
        // The gold frame of the focused colour lies under its face.
        pick.Layers = {PictureLayer(MenuFaceFrameFocusTexture, MenuFaceFrameSize, 52.0f, 52.0f), picture};
        const int32_t column = n % 3;
        const int32_t row = n / 3;
        pick.Id = PickerId(column, row);
        pick.HasNeighbours = true;
        pick.NeighbourLeft = PickerId(column - 1, row);
        pick.NeighbourRight = PickerId(column + 1, row);
        pick.NeighbourUp = PickerId(column, row - 1);
        pick.NeighbourDown = PickerId(column, row + 1);
        buttons.push_back(pick);
    }
}

MenuPageRecord LobbyPage() {
    MenuPageRecord page = DemoMenuPage(PageLobby);
    std::vector<MenuButtonRecord>& buttons = page.Buttons;

    // The players, on the left.
    buttons.push_back(Text("players_heading", -180.0f, -245.0f, Key(TextPlayers), 0.7f, 340.0f));
    for (int32_t slot = 0; slot < 9; ++slot) {
        AddPlayerRow(buttons, slot);
    }
    // Under them: the kind of player to add (a list that opens upwards over the rows) and under it the button
    // that adds one; a player who does not lead adds only a player of its own machine, at the same place.
    // One under the other, so that up from either leads on to the rows however few players there are, and
    // the button clear of the list's last row when it opens.
    constexpr float ListsX = -175.0f;
    // The game shows each kind by its icon in place of the row's picture: the icon stands at the left end of
    // the row and the kind's name beside it.
    constexpr float SkillsY = 118.0f;
    constexpr float SkillsWidth = 260.0f;
    MenuButtonRecord skill = DemoList("change_ai_skill", ListsX, SkillsY, 6, false, SkillsWidth);
    skill.AnchorRow = 4;
    MenuLayerRecord& row = skill.Layers[0];
    row.Scale = {RowIcon / SetupIconSide, RowIcon / SetupIconSide};
    row.Position = {-SkillsWidth / 2.0f + 20.0f, 0.0f};
    row.CaptionPos = {-SkillsWidth / 2.0f + 42.0f, -2.0f};
    row.CaptionAlign = AlignMiddleLeft;
    buttons.push_back(CompactButton("add_player", ListsX, 180.0f, Key(TextAddPlayer), 220.0f, 36.0f));
    buttons.push_back(CompactButton("add_player_client", ListsX, 180.0f, Key(TextAddOwnPlayer), 220.0f, 36.0f));

    // The level and the rules, on the right.
    constexpr float RightX = 195.0f;
    constexpr float PreviewY = -185.0f;
    MenuButtonRecord preview = PictureSpot("level_scr", RightX, PreviewY, 2.0f * PreviewWidth, 2.0f * PreviewHeight,
                                           PreviewWidth, PreviewHeight, false);
    preview.Layers[0].CaptionScale = SmallText;
    preview.Layers[0].Shadow = true;
    buttons.push_back(preview);
    buttons.push_back(IconSpot("level_match_ico", RightX - PreviewWidth + 20.0f, PreviewY - PreviewHeight + 20.0f,
                               SetupIconSide, false));
    // The game draws the name's bar from the label's position on, as wide as the name and a margin.
    buttons.push_back(
        Text("level_name_label", RightX - PreviewWidth, -98.0f, u"", 0.6f, 2.0f * PreviewWidth, AlignMiddleLeft));
    buttons.back().Layers[0].CaptionPos = {10.0f, -1.0f};
    buttons.push_back(Warning("level_versions", RightX, -72.0f, u"", 360.0f));
    buttons.push_back(Text("moder", RightX, -50.0f, u"", 0.5f, 360.0f));

    constexpr float LimitRow = 20.0f;
    buttons.push_back(TextSpot("limit", 155.0f, LimitRow, 250.0f, 30.0f, SmallText, AlignCentre));
    buttons.push_back(StepArrow("limit_down", 305.0f, LimitRow, false));
    buttons.push_back(StepArrow("limit_up", 350.0f, LimitRow, true));
    // Who leads chooses whether the level's own targets hold; the others may get ready by themselves when
    // the host is. Never both at once, so they share a place.
    buttons.push_back(RimmedCheckBox("limit_default", RightX, 80.0f, Key(TextDefaultTarget)));
    buttons.push_back(RimmedCheckBox("auto_start", RightX, 80.0f, Key(TextAutoReady)));

    // The game speed: a pip per speed, lit up to the chosen one. Its row lies below the list of the kind of
    // player, so that up from the list leads to the players' rows.
    constexpr float SpeedRow = 140.0f;
    constexpr float LitPipOffset = 12.0f;
    MenuButtonRecord speed = TextSpot("speed", 80.0f, SpeedRow, 120.0f, 30.0f, 0.6f, AlignCentre);
    speed.Layers[0].Caption = Key(TextSpeed);
    buttons.push_back(speed);
    for (int32_t n = 0; n < 5; ++n) {
        const float x = 175.0f + 42.0f * static_cast<float>(n);
        MenuButtonRecord pip = DemoPicture(Numbered("speedbg_", n), x, SpeedRow, MenuPipTexture, 1.0f);
        pip.Selectable = true;
        CentredRect(pip, 34.0f, 34.0f);
        buttons.push_back(pip);
        // The lit pip over it is hit in its middle only and measured from a point up and left of the pip's
        // middle, so that up and left from either part reach the other part only one way.
        MenuButtonRecord lit = DemoPicture(Numbered("speed_", n), x, SpeedRow, MenuPipFilledTexture, 1.0f);
        lit.Selectable = true;
        CentredRect(lit, 10.0f, 10.0f);
        ShiftOrigin(lit, lit.Left - LitPipOffset, lit.Top - LitPipOffset);
        buttons.push_back(lit);
    }

    // The page buttons; "play" marks whether this machine's player is ready (its third and fourth layers).
    buttons.push_back(BackButton(PageLevelAndMode));
    buttons.push_back(
        DemoTextButton("settings", 0.0f, BottomRow, Key(TextOptions), PageOptions, MenuSlideRight, BottomButtonWidth));
    MenuButtonRecord play =
        DemoTextButton("play", BottomRight, BottomRow, Key(TextPlay), 0, MenuSlideRight, BottomButtonWidth);
    for (const char* mark : {MenuPipTexture, MenuPipFilledTexture}) {
        MenuLayerRecord layer = PictureLayer(mark, MenuPipSize, 26.0f, 26.0f);
        layer.Position = {-BottomButtonWidth / 2.0f + 24.0f, 0.0f};
        KeepShown(layer);
        play.Layers.push_back(layer);
    }
    buttons.push_back(Focus(play));

    // The open list and the face picker last, so that they are drawn over the rest and hit before it.
    buttons.push_back(skill);
    AddFacePicker(buttons);
    return page;
}

// ---- Dialogs over the lobby (16, 17) and the level that not everyone has (68) ----

MenuPageRecord RenamePage() {
    MenuPageRecord page = DemoMenuPage(PageRename, false);
    page.Buttons.push_back(DialogPanel(440.0f, 240.0f));
    page.Buttons.push_back(Heading("heading", -70.0f, Key(TextPlayerName), 0.8f));
    MenuButtonRecord field = DemoTextField("type_name", 0.0f, -10.0f, 300.0f);
    page.Buttons.push_back(Focus(field));
    page.Buttons.push_back(DemoTextButton("yes", -90.0f, 65.0f, Key(TextOk), 0, MenuSlideRight, 160.0f));
    MenuButtonRecord no = DemoTextButton("no", 90.0f, 65.0f, Key(TextCancel), 0, MenuSlideRight, 160.0f);
    page.Buttons.push_back(Escape(no));
    return page;
}

MenuPageRecord StartProblemPage() {
    MenuPageRecord page = DemoMenuPage(PageStartProblem, false);
    page.Buttons.push_back(DialogPanel(560.0f, 260.0f));
    page.Buttons.push_back(Heading("title", -80.0f, u"", 0.8f));
    MenuButtonRecord caption = Text("caption", 0.0f, -20.0f, u"", SmallText, 500.0f);
    CentredRect(caption, 500.0f, 60.0f);
    caption.Layers[0].WordWrap = true;
    page.Buttons.push_back(caption);
    MenuButtonRecord ok = DemoTextButton("ok", 0.0f, 70.0f, u"", PageLobby, MenuAtOnce, 300.0f);
    page.Buttons.push_back(Escape(Focus(ok)));
    return page;
}

MenuPageRecord LevelNotSharedPage() {
    MenuPageRecord page = DemoMenuPage(PageLevelNotShared);
    page.Buttons.push_back(Heading("heading", -130.0f, Key(TextNotEveryoneHasLevel), 0.7f));
    page.Buttons.push_back(Text("note", 0.0f, -80.0f, Key(TextCommonLevelNote), SmallText, 720.0f));
    MenuButtonRecord cancel = DemoTextButton("cancel", 0.0f, 0.0f, Key(TextOtherLevel), 0, MenuSlideRight, 380.0f);
    page.Buttons.push_back(Escape(Focus(cancel)));
    page.Buttons.push_back(DemoTextButton("set_common", 0.0f, 60.0f, Key(TextCommonLevel), 0, MenuSlideRight, 380.0f));
    return page;
}

} // namespace

void AddDemoLobbyPages(std::vector<MenuPageRecord>& pages) {
    Add(pages, LevelAndModePage());
    Add(pages, LobbyPage());
    Add(pages, RenamePage());
    Add(pages, StartProblemPage());
    Add(pages, LevelNotSharedPage());
}

namespace {

// ---- The way into network play: the name (15), local-network games (7, 8, 11, 12, 13) ----

MenuPageRecord PlayerNamePage() {
    MenuPageRecord page = DemoMenuPage(PagePlayerName);
    page.Buttons.push_back(Heading("heading", -160.0f, Key(TextYourName)));
    page.Buttons.push_back(Text("note", 0.0f, -110.0f, Key(TextYourNameNote), SmallText, 720.0f));
    MenuButtonRecord field = DemoTextField("type_name", 0.0f, -40.0f, 320.0f);
    page.Buttons.push_back(Focus(field));
    page.Buttons.push_back(BackButton(PageMain));
    page.Buttons.push_back(NextButton());
    return page;
}

constexpr int32_t TableRows = 6;

MenuPageRecord LanGamesPage() {
    MenuPageRecord page = DemoMenuPage(PageLanGames);
    std::vector<MenuButtonRecord>& buttons = page.Buttons;
    buttons.push_back(Heading("heading", HeadingRow, Key(TextLanGames)));
    MenuButtonRecord create =
        DemoTextButton("create_game", 0.0f, -180.0f, Key(TextCreateGame), PageHosting, MenuSlideRight, 300.0f);
    buttons.push_back(Focus(create));
    for (int32_t row = 0; row < TableRows; ++row) {
        const float y = -115.0f + 50.0f * static_cast<float>(row);
        buttons.push_back(DemoTextButton(Numbered("lan", row), -20.0f, y, u"", 0, MenuSlideRight, 420.0f));
        buttons.push_back(RowLine(Numbered("lan_line", row), -20.0f, y + 25.0f, 420.0f));
    }
    buttons.push_back(ScrollArrow("lan_up", 260.0f, -115.0f, true));
    buttons.push_back(ScrollArrow("lan_down", 260.0f, 135.0f, false));
    buttons.push_back(BackButton(PagePlayerName));
    return page;
}

MenuPageRecord HostingPage() {
    return NoticePage(PageHosting, TextHosting, BackButtonAt(0.0f, 40.0f, PageLanGames));
}

MenuPageRecord LeaveLobbyPage() {
    MenuPageRecord page = DemoMenuPage(PageLeaveLobby);
    MenuButtonRecord caption = Text("caption", 0.0f, -60.0f, u"", 0.7f, 700.0f);
    page.Buttons.push_back(caption);
    MenuButtonRecord no = DemoTextButton("no", -130.0f, 40.0f, Key(TextNo), 0, MenuSlideRight, BottomButtonWidth);
    page.Buttons.push_back(Escape(Focus(no)));
    page.Buttons.push_back(
        DemoTextButton("yes", 130.0f, 40.0f, Key(TextYes), PagePlayerName, MenuSlideLeft, BottomButtonWidth));
    return page;
}

MenuPageRecord ConnectingPage() {
    return NoticePage(PageConnecting, TextConnecting, BackButtonAt(0.0f, 40.0f, PageLanGames));
}

MenuPageRecord RefusedPage() {
    MenuPageRecord page = DemoMenuPage(PageRefused);
    page.Buttons.push_back(Heading("heading", -150.0f, Key(TextRefused), 0.8f));
    MenuButtonRecord caption = Text("caption", 0.0f, -80.0f, u"", SmallText, 560.0f);
    CentredRect(caption, 560.0f, 60.0f);
    caption.Layers[0].WordWrap = true;
    page.Buttons.push_back(caption);
    // The progress of the match that keeps the player waiting: a bar that fills, which cannot be chosen.
    MenuButtonRecord progress = DemoSlider("game_progress", 0.0f, -10.0f, 360.0f);
    progress.Selectable = false;
    progress.Layers.resize(2);
    page.Buttons.push_back(progress);
    MenuButtonRecord back = BackButtonAt(0.0f, 70.0f, PageLanGames);
    page.Buttons.push_back(Focus(back));
    return page;
}

// ---- Internet play: the servers (44, 49, 69), a server's games (42, 43, 60), creating and joining (45 to 48,
// 61), and the notices (58, 62, 66, 67) ----

constexpr float TableTop = -130.0f;
constexpr float TablePitch = 50.0f;
constexpr float TableHeader = -175.0f;
constexpr float InfoX = 262.0f;
constexpr float ArrowX = 338.0f;

MenuButtonRecord ColumnHeader(const std::string& name, float x, int32_t text) {
    MenuButtonRecord header = Text(name, x, TableHeader, Key(text), 0.5f, 120.0f);
    header.Layers[0].CaptionColor1 = HeadingTop;
    header.Layers[0].CaptionColor2 = HeadingBottom;
    header.Layers[0].CaptionColor3 = HeadingBottom;
    return header;
}

// The table of six rows that the server list and a server's games share: per row a button with the
// entry's name, two columns of text and a button for its details, with the column headers above and the
// scroll arrows beside it.
struct TableColumn {
    const char* Name;
    int32_t Caption;
};

void AddTable(std::vector<MenuButtonRecord>& buttons, const std::array<TableColumn, 3>& columns, int32_t detailsPage) {
    const std::array<float, 3> x = {-165.0f, 50.0f, 170.0f};
    for (size_t c = 0; c < columns.size(); ++c) {
        buttons.push_back(ColumnHeader(std::string(columns[c].Name) + "_header", x[c], columns[c].Caption));
    }
    for (int32_t row = 0; row < TableRows; ++row) {
        const float y = TableTop + TablePitch * static_cast<float>(row);
        buttons.push_back(DemoTextButton(Numbered(columns[0].Name, row), x[0], y, u"", 0, MenuSlideRight, 280.0f));
        buttons.push_back(Text(Numbered(columns[1].Name, row), x[1], y, u"", SmallText, 150.0f));
        buttons.push_back(Text(Numbered(columns[2].Name, row), x[2], y, u"", SmallText, 100.0f));
        buttons.push_back(
            CompactButton(Numbered("info", row), InfoX, y, Key(TextInfo), 80.0f, 40.0f, detailsPage, MenuAtOnce));
    }
    buttons.push_back(ScrollArrow("up", ArrowX, TableTop, true));
    buttons.push_back(ScrollArrow("down", ArrowX, TableTop + TablePitch * (TableRows - 1), false));
}

MenuPageRecord ServersPage() {
    MenuPageRecord page = DemoMenuPage(PageServers);
    std::vector<MenuButtonRecord>& buttons = page.Buttons;
    buttons.push_back(Heading("heading", -250.0f, Key(TextServers), 0.8f));
    buttons.push_back(Text("servers_cnt", 0.0f, -212.0f, u"", SmallText, 600.0f));
    AddTable(buttons, {{{"server", TextServer}, {"city", TextLocation}, {"ping", TextPing}}}, PageServerDetails);
    buttons.push_back(DemoTextButton("website", -140.0f, 170.0f, Key(TextWebsite), 0, MenuSlideRight, 260.0f));
    buttons.push_back(
        DemoTextButton("manual", 140.0f, 170.0f, Key(TextManualAddress), PageManualAddress, MenuSlideRight, 260.0f));
    buttons.push_back(BackButton(PagePlayerName));
    MenuButtonRecord refresh =
        DemoTextButton("refresh", BottomRight, BottomRow, Key(TextRefresh), 0, MenuSlideRight, BottomButtonWidth);
    buttons.push_back(Focus(refresh));
    return page;
}

// A caption and the value the game fills in beside it, on a details dialog.
void AddDetail(std::vector<MenuButtonRecord>& buttons, const std::string& name, int32_t caption, float y) {
    buttons.push_back(Text(name + "_caption", -30.0f, y, Key(caption), SmallText, 240.0f, AlignMiddleRight));
    buttons.push_back(Text(name, -10.0f, y, u"", SmallText, 260.0f, AlignMiddleLeft));
}

MenuPageRecord ServerDetailsPage() {
    MenuPageRecord page = DemoMenuPage(PageServerDetails, false);
    page.Buttons.push_back(DialogPanel(560.0f, 320.0f));
    page.Buttons.push_back(Heading("heading", -120.0f, Key(TextServer), 0.8f));
    constexpr std::array<std::pair<const char*, int32_t>, 5> details = {
        std::pair{"name", TextName},       std::pair{"location", TextLocation}, std::pair{"city", TextCity},
        std::pair{"address", TextAddress}, std::pair{"response", TextPing},
    };
    for (size_t k = 0; k < details.size(); ++k) {
        AddDetail(page.Buttons, details[k].first, details[k].second, -75.0f + 32.0f * static_cast<float>(k));
    }
    MenuButtonRecord back = BackButtonAt(0.0f, 115.0f, PageServers, MenuAtOnce);
    page.Buttons.push_back(Focus(back));
    return page;
}

MenuPageRecord ManualAddressPage() {
    MenuPageRecord page = DemoMenuPage(PageManualAddress);
    page.Buttons.push_back(Heading("heading", HeadingRow, Key(TextManualAddress)));
    page.Buttons.push_back(Text("address_caption", 0.0f, -140.0f, Key(TextAddress), 0.6f, 420.0f));
    MenuButtonRecord address = DemoTextField("address", 0.0f, -100.0f, 420.0f);
    page.Buttons.push_back(Focus(address));
    page.Buttons.push_back(Text("port_caption", 0.0f, -45.0f, Key(TextPort), 0.6f, 420.0f));
    page.Buttons.push_back(DemoTextField("port", 0.0f, -5.0f, 180.0f));
    page.Buttons.push_back(BackButton(PageServers));
    page.Buttons.push_back(NextButton());
    return page;
}

MenuPageRecord ServerGamesPage() {
    MenuPageRecord page = DemoMenuPage(PageServerGames);
    std::vector<MenuButtonRecord>& buttons = page.Buttons;
    buttons.push_back(Heading("server_name", -250.0f, u"", 0.8f));
    buttons.push_back(Text("gamesc", -150.0f, -212.0f, u"", SmallText, 300.0f));
    buttons.push_back(Text("playersc", 150.0f, -212.0f, u"", SmallText, 300.0f));
    AddTable(buttons, {{{"game", TextGame}, {"status", TextStatus}, {"players", TextPlayers}}}, PageGameDetails);
    buttons.push_back(BackButton(PageServers));
    MenuButtonRecord refresh =
        DemoTextButton("refresh", 0.0f, BottomRow, Key(TextRefresh), 0, MenuSlideRight, BottomButtonWidth);
    buttons.push_back(Focus(refresh));
    buttons.push_back(DemoTextButton("create_game", BottomRight, BottomRow, Key(TextCreateGame), PageCreateGame,
                                     MenuSlideRight, BottomButtonWidth));
    return page;
}

MenuPageRecord GameDetailsPage() {
    MenuPageRecord page = DemoMenuPage(PageGameDetails, false);
    page.Buttons.push_back(DialogPanel(560.0f, 360.0f));
    page.Buttons.push_back(Heading("name", -140.0f, u"", 0.8f));
    page.Buttons.push_back(Text("desc", 0.0f, -105.0f, u"", SmallText, 520.0f));
    AddDetail(page.Buttons, "status", TextStatus, -65.0f);
    AddDetail(page.Buttons, "hplayersc", TextHumans, -35.0f);
    AddDetail(page.Buttons, "cplayersc", TextComputers, -5.0f);
    MenuButtonRecord players = Text("players", 0.0f, 50.0f, u"", 0.5f, 500.0f);
    CentredRect(players, 500.0f, 60.0f);
    players.Layers[0].WordWrap = true;
    page.Buttons.push_back(players);
    MenuButtonRecord back = BackButtonAt(0.0f, 135.0f, PageServerGames, MenuAtOnce);
    page.Buttons.push_back(Focus(back));
    return page;
}

MenuPageRecord CreateGamePage() {
    MenuPageRecord page = DemoMenuPage(PageCreateGame);
    page.Buttons.push_back(Heading("heading", HeadingRow, Key(TextCreateGame)));
    // Each field under its caption, one column in the middle, so that down from the last one leads to the
    // way back as well as to "next".
    constexpr std::array<std::pair<const char*, int32_t>, 3> fields = {std::pair{"game_name", TextName},
                                                                       std::pair{"game_desc", TextDescription},
                                                                       std::pair{"game_pass", TextPassword}};
    for (size_t k = 0; k < fields.size(); ++k) {
        const float y = -140.0f + 95.0f * static_cast<float>(k);
        const std::string name = fields[k].first;
        page.Buttons.push_back(Text(name + "_caption", 0.0f, y, Key(fields[k].second), 0.6f, 420.0f));
        MenuButtonRecord field = DemoTextField(name, 0.0f, y + 40.0f, 420.0f);
        if (k == 0) {
            Focus(field);
        }
        page.Buttons.push_back(field);
    }
    page.Buttons.push_back(BackButton(PageServerGames));
    page.Buttons.push_back(NextButton());
    return page;
}

MenuPageRecord PasswordPage() {
    MenuPageRecord page = DemoMenuPage(PagePassword);
    page.Buttons.push_back(Heading("heading", -160.0f, Key(TextPassword)));
    page.Buttons.push_back(Text("note", 0.0f, -110.0f, Key(TextPasswordNote), SmallText, 720.0f));
    MenuButtonRecord field = DemoTextField("type_pass", 0.0f, -40.0f, 320.0f);
    page.Buttons.push_back(Focus(field));
    page.Buttons.push_back(BackButton(PageServerGames));
    page.Buttons.push_back(NextButton());
    return page;
}

MenuPageRecord LeaveServerGamePage() {
    MenuPageRecord page = DemoMenuPage(PageLeaveServerGame);
    page.Buttons.push_back(Text("text", 0.0f, -60.0f, Key(TextLeaveServerGame), 0.7f, 720.0f));
    MenuButtonRecord no = DemoTextButton("no", -130.0f, 40.0f, Key(TextNo), 0, MenuSlideRight, BottomButtonWidth);
    page.Buttons.push_back(Escape(Focus(no)));
    page.Buttons.push_back(DemoTextButton("yes", 130.0f, 40.0f, Key(TextYes), 0, MenuSlideRight, BottomButtonWidth));
    return page;
}

} // namespace

void AddDemoNetworkPages(std::vector<MenuPageRecord>& pages) {
    Add(pages, PlayerNamePage());
    Add(pages, LanGamesPage());
    Add(pages, HostingPage());
    Add(pages, LeaveLobbyPage());
    Add(pages, ConnectingPage());
    Add(pages, RefusedPage());
    Add(pages, NoticePage(PageServerConnecting, TextServerConnecting, BackButtonAt(0.0f, 40.0f, PageServers)));
    Add(pages, ServerGamesPage());
    Add(pages, ServersPage());
    Add(pages, NoticePage(PageServerCreating, TextServerCreating, BackButtonAt(0.0f, 40.0f, PageServerGames)));
    Add(pages, LeaveServerGamePage());
    Add(pages, NoticePage(PageJoining, TextJoining, BackButtonAt(0.0f, 40.0f, PageServerGames)));
    Add(pages, CreateGamePage());
    Add(pages, ServerDetailsPage());
    Add(pages, NoticePage(PageLeftGame, TextLeftGame, OkButton()));
    Add(pages, GameDetailsPage());
    Add(pages, PasswordPage());
    Add(pages, NoticePage(PageConnectionLost, TextConnectionLost, OkButton()));
    Add(pages, NoticePage(PageCreateFailed, TextCreateFailed, OkButton(PageServerGames)));
    Add(pages, NoticePage(PageOtherVersion, TextOtherVersion, OkButton()));
    Add(pages, ManualAddressPage());
}

std::vector<LanguageEntry> DemoMenuNetworkTexts() {
    return {
        // The pages' own captions.
        {TextLevelAndMode, u"Level and game"},
        {TextGameMode, u"Game mode"},
        {TextNext, u"Next"},
        {TextOptions, u"Options"},
        {TextAddPlayer, u"Add player"},
        {TextAddOwnPlayer, u"Add my player"},
        {TextPlay, u"Play"},
        {TextAutoReady, u"Get ready with the host"},
        {TextDefaultTarget, u"Target of the level"},
        {TextSpeed, u"Speed"},
        {TextPlayers, u"Players"},
        {TextPlayerName, u"Player name"},
        {TextCancel, u"Cancel"},
        {TextOtherLevel, u"Choose another level"},
        {TextCommonLevel, u"Pick a level everyone has"},
        {TextCommonLevelNote, u"Some players do not have this level."},
        {TextYourName, u"Your name"},
        {TextYourNameNote, u"The other players see you by this name."},
        {TextLanGames, u"Local network games"},
        {TextCreateGame, u"Create a game"},
        {TextHosting, u"Creating the game..."},
        {TextConnecting, u"Connecting to the game..."},
        {TextServerConnecting, u"Connecting to the server..."},
        {TextGame, u"Game"},
        {TextStatus, u"Status"},
        {TextRefresh, u"Refresh"},
        {TextInfo, u"Info"},
        {TextServers, u"Internet servers"},
        {TextServer, u"Server"},
        {TextLocation, u"Location"},
        {TextPing, u"Ping"},
        {TextWebsite, u"Website"},
        {TextManualAddress, u"Enter an address"},
        {TextServerCreating, u"Creating the game on the server..."},
        {TextLeaveServerGame, u"Leave this game?"},
        {TextJoining, u"Joining the game..."},
        {TextName, u"Name"},
        {TextDescription, u"Description"},
        {TextPassword, u"Password"},
        {TextCity, u"City"},
        {TextAddress, u"Address"},
        {TextLeftGame, u"You have left the game."},
        {TextHumans, u"Players"},
        {TextComputers, u"Computer players"},
        {TextPasswordNote, u"This game asks for a password."},
        {TextConnectionLost, u"The connection to the game was lost."},
        {TextCreateFailed, u"The game could not be created."},
        {TextOtherVersion, u"The game runs another version."},
        {TextPort, u"Port"},

        // What the pages show as the game goes: the level's size and players, who chooses, the targets.
        {1441, u"A match needs at least two players."},
        {1443, u"Not every player has this level."},
        {1582, u"Small level"},
        {1583, u"Medium level"},
        {1584, u"Large level"},
        {1585, u"players"},
        {1591, u"You choose the level and game."},
        {1592, u"The host chooses the level."},
        {1596, u"Target"},
        // The kinds of player to add, each beside its icon: a human, then the computer players by skill.
        {1604, u"Human"},
        {1605, u"Beginner"},
        {1606, u"Easy"},
        {1607, u"Medium"},
        {1608, u"Hard"},
        {1609, u"Expert"},
        {1610, u"Leave the lobby?"},
        // Why a join was refused.
        {1624, u"A match is running. You join when it ends."},
        {1625, u"The game is full."},
        {1626, u"The game runs another version."},
        {1627, u"The game is closed."},
        // Why a match cannot start yet, and what the button does about it.
        {1633, u"Not enough players"},
        {1634, u"The teams do not fit"},
        {1635, u"Wait for more players, or add computer players."},
        {1636, u"The match needs two teams. Make two even teams?"},
        {1637, u"Add computer players"},
        {1638, u"Make two teams"},
        // The dedicated servers and their games.
        {1709, u"No games"},
        {1710, u"games"},
        {1711, u"players"},
        {1712, u"No players"},
        {1715, u"Waiting"},
        {1716, u"Playing"},
        {1717, u"Full"},
        {1718, u"Closed"},
        {1719, u"Starting"},
        {1720, u"Finished"},
        {1721, u"Locked"},
        {1722, u"Unknown"},
        {1723, u"servers"},
        {1726, u"Measuring..."},
        {1727, u"No answer"},
        {1728, u"ms"},
        {1729, u"No servers found"},
        // The local network, the lobby and leaving it.
        {1763, u"No games found"},
        {1764, u"Choosing the level..."},
        {1766, u"Leave the game and close the connection?"},
        {1772, u"The game did not let you in."},
    };
}

} // namespace wx::datagen
