#pragma once
// The in-game menu: every screen of the game's own menu is one page of the one menu object, read at
// start-up from the menu file "Objects\WX_Menu.mnu", which holds all pages once per language layer. The
// program adds behaviour to the pages by their page type and to their elements ("buttons") by their names.
//
// Menu space has its origin in the middle of the screen, x to the right and y downwards; one unit is one
// back-buffer pixel unless the screen is below 800 x 600.
//
// The work is split over several files:
//   menu.cpp            the model, the file reader, pages, buttons, lists and their geometry
//   menu_draw.cpp       fitting to the screen and drawing pages, buttons and tooltips
//   menu_nav.cpp        the menu step, navigation, the mouse, transitions, page entry and key names
//   menu_career.cpp     the main menu, profile and career pages, results, quit, hints
//   menu_lobby.cpp      the level-and-mode page, the lobby, renaming, start problems
//   menu_network.cpp    the local-network and internet pages
//   menu_options.cpp    the options pages
//   menu_play.cpp       pause, leave, notice and replay pages

#include "core/declars.h"
#include "core/my_geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

class TMassFileStream;
class TMyTexture;
class TWizMenu;
class TWizMenuList;

// Page types the rest of the game opens.
constexpr int32_t MenuPageMain = 1;
constexpr int32_t MenuPageResults = 18;
constexpr int32_t MenuPageMatchHint = 34;
constexpr int32_t MenuPageModePicture = 36;
constexpr int32_t MenuPagePause = 55;
constexpr int32_t MenuPageReplay = 65;

// Anchors of positions and captions: the point and size give the top-left corner. Any other value leaves
// the point unchanged.
enum TMenuAlign : int32_t {
    AlignCentre = 0,
    AlignTopLeft = 1,
    AlignTopCentre = 2,
    AlignTopRight = 3,
    AlignMiddleLeft = 4,
    AlignMiddleRight = 5,
    AlignBottomLeft = 6,
    AlignBottomCentre = 7,
    AlignBottomRight = 8,
};
// The top-left corner of a box of size (w, h) anchored at (x, y).
TMyPoint AnchorPoint(float x, float y, float w, float h, int32_t align);

// One drawn layer of a button.
struct TWizButtonLayer {
    bool Visible = true;
    // Shown while the button is not focused (see the focus rule of TWizButton::LayerShown).
    bool NormalState = false;
    bool AlwaysShown = false;
    // The texture is drawn Value percent wide; the first such layer is also the slider track.
    bool ProgressFill = false;
    // The layer's position moves with the value from KnobStart to KnobEnd.
    bool SliderKnob = false;
    TMyPoint KnobStart{0.0f, 0.0f};
    TMyPoint KnobEnd{0.0f, 0.0f};
    // Borrowed from the texture registry; nullptr when none.
    TMyTexture* Texture = nullptr;
    // The path below the textures folder the texture was looked up by (empty: none).
    std::string TexturePath;
    TMyPoint Scale{1.0f, 1.0f};
    TMyPoint Position{0.0f, 0.0f};
    uint32_t Color = 0xFFFFFFFFu;
    int32_t Align = AlignCentre;
    // A text key "~N" is replaced by language entry N when drawn.
    std::u16string Caption;
    float CaptionScale = 1.0f;
    TMyPoint CaptionPos{0.0f, 0.0f};
    int32_t CaptionAlign = AlignCentre;
    uint32_t CaptionColor1 = 0xFFFFFFFFu;
    // Stored, not drawn.
    uint32_t CaptionColor2 = 0xFFFFFFFFu;
    uint32_t CaptionColor3 = 0xFFFFFFFFu;
    bool WordWrap = false;
    // The caption takes the highlight colours while its button is focused.
    bool FocusColors = true;
    bool Shadow = false;
};

// One element of a page.
class TWizButton {
public:
    explicit TWizButton(TWizMenuList* page) : Page(page) {}

    // Menu space; an open list tests its rows too (cyclic lists one more row at each end). Edges inclusive.
    bool HitTest(float x, float y) const;
    // Rect + Position when the first layer has no caption, else the caption box of the first layer.
    TMyRect BoundsRect() const;
    TMyPoint Center() const;
    // The first layer's texture height times its y scale, rounded; 30 without layers or texture.
    int32_t RowHeight() const;
    // The box in menu space that layer index's texture covers when drawn whole: the layer's position (a
    // knob's place on its path), the texture's size times the layer's scale, anchored by the layer's
    // alignment, plus the button position, lowered by rowOffset. Without a texture a box of no size.
    TMyRect LayerBox(int32_t index, TMyTexture* texture, float rowOffset = 0.0f) const;
    // The box of a caption text of layer index: its width times the caption scale by 22 times the scale, at
    // the caption position plus the button position, anchored by the caption alignment.
    TMyRect CaptionBox(int32_t index, std::u16string_view text, float rowOffset = 0.0f) const;
    bool HasSlider() const;
    // The value 0..100 of the first progress-fill layer's box at menu x (100 without such a layer, 0 for a
    // box of width 0).
    float ValueAtX(float x) const;
    void SetValueFromX(float x);
    // Opens a closed list; closes an open one keeping its selection, unless it is cyclic and the mouse is
    // on one of its arrows.
    void ToggleList();
    // The mouse over an open list: the arrows of a cyclic list, else the row under the point selects its
    // item. A list without items selects nothing.
    void ListClick(float x, float y);
    // Closes an open list; keep stores the selection, otherwise the saved one returns.
    void CloseList(bool keep);
    // Moves the selection by one item (up: back). Nothing for a list without items.
    void StepItem(bool up);
    // Starts the button's page transition when it has a target page and the input lock has run out.
    void FollowLink();
    // The translated tooltip text.
    std::u16string HintText() const;
    bool IsFocused() const;
    // The focus rule: whether layer i is drawn given the button's focus.
    bool LayerShown(int32_t index) const;
    // Draws the button (menu_draw.cpp).
    void Draw();
    // Draws a caption text of layer index in its place, one line or wrapped in the rectangle's width
    // (menu_draw.cpp).
    void DrawCaption(int32_t index, std::u16string_view text, uint32_t top, uint32_t bottom, int32_t colourOp,
                     float rowOffset) const;

    // The layer of index, nullptr when there is none.
    TWizButtonLayer* Layer(int32_t index);
    // Shortcuts the pages use: the first layer's caption and texture (nothing without layers).
    void SetCaption(const std::u16string& text, int32_t layer = 0);
    void SetTexture(TMyTexture* texture, int32_t layer = 0);
    // Selectable lists: replaces the items by texts (the textures emptied), keeping ItemIndex in range.
    void SetItems(std::vector<std::u16string> texts);

    TWizMenuList* Page = nullptr;
    // Unique over the whole menu; neighbour and tab links refer to it.
    int32_t Id = 0;
    std::string Name;
    bool Visible = true;
    bool Selectable = false;
    bool EscapeButton = false;
    bool DefaultFocus = false;
    bool ParticlesOnTop = false;
    bool IsList = false;
    int32_t VisibleRows = 5;
    int32_t AnchorRow = 0;
    bool CyclicList = false;
    bool ListOpen = false;
    int32_t SavedItem = 0;
    std::vector<std::u16string> ItemTexts;
    // Optional: a row shows a picture instead of the layer texture. Borrowed.
    std::vector<TMyTexture*> ItemTextures;
    int32_t ItemCount = 0;
    int32_t ItemIndex = 0;
    int32_t TopItem = 0;
    // The last click hit the up or down arrow row of a cyclic list.
    bool ArrowUpHit = false;
    bool ArrowDownHit = false;
    // Page type to go to when pressed (0: none) and the kind of transition.
    int32_t TargetPage = 0;
    int32_t Transition = 0;
    int32_t NeighbourLeft = 0;
    int32_t NeighbourRight = 0;
    int32_t NeighbourUp = 0;
    int32_t NeighbourDown = 0;
    // -1 when the file has none.
    int32_t TabNext = -1;
    float Value = 0.0f;
    std::vector<TWizButtonLayer> Layers;
    int32_t CurrentLayerIndex = 0;
    // The hit rectangle relative to Position.
    TMyRect Rect{0.0f, 0.0f, 0.0f, 0.0f};
    TMyPoint Position{0.0f, 0.0f};
    std::u16string Hint;

    int32_t LayerCount() const { return static_cast<int32_t>(Layers.size()); }
};

// One page.
class TWizMenuList {
public:
    explicit TWizMenuList(TWizMenu* menu) : Menu(menu) {}
    TWizMenuList(const TWizMenuList&) = delete;
    TWizMenuList& operator=(const TWizMenuList&) = delete;

    // Appends a button owned by the page; it takes the focus, as every added button does.
    TWizButton* AddButton();
    // The first button of the name with at least minLayers layers; nullptr when none.
    TWizButton* FindButton(const std::string& name, int32_t minLayers = 0);
    int32_t IndexOfButton(const std::string& name) const;
    // Focuses the button of the name; without one the first button. False when the page has no button of
    // that name.
    bool FocusButton(const std::string& name);
    // Clamps, focuses, closes every open list of the page reverted and binds the page's text entry to the
    // focused button. Without buttons nothing is focused.
    void SelectButton(int32_t index);
    void FocusDefault();
    TWizButton* ButtonById(int32_t id);
    // The button whose TabNext is id.
    TWizButton* ButtonByTabNext(int32_t id);
    int32_t IndexOf(const TWizButton* button) const;
    // Closes every open list (keep: with its selection); whether one was open.
    bool CloseLists(bool keep);
    // Directions 0 up, 1 down, 2 left, 3 right, 4 tab next, 5 tab previous (menu_nav.cpp).
    bool MoveFocus(int32_t direction);
    void UpdateHint(int32_t steps);
    void ResetHint();
    // Shows or hides the named button (all of that name); nothing when the page has none.
    void ShowButton(const std::string& name, bool visible);
    // Draws the page with its underlay, background, buttons, score table and tooltip (menu_draw.cpp).
    void Draw();
    void DrawHint();

    TWizMenu* Menu = nullptr;
    int32_t PageType = 0;
    // File order: the drawing order and the reverse of the hit-test order.
    std::vector<std::unique_ptr<TWizButton>> Buttons;
    TWizButton* Focused = nullptr;
    int32_t FocusedIndex = -1;
    TMyTexture* Background = nullptr;
    std::string BackgroundPath;
    float Width = 0.0f;
    float Height = 0.0f;
    // The hint tooltip.
    bool HintShown = false;
    int32_t HintIdle = 0;
    bool HintByMouse = false;
    TMyPoint HintPos{0.0f, 0.0f};
    int32_t HintAlpha = 0;
    std::u16string HintTextShown;

    int32_t ButtonCount() const { return static_cast<int32_t>(Buttons.size()); }
};

class TWizMenu {
public:
    // An empty menu of the design size; Create reads the menu file.
    TWizMenu();
    ~TWizMenu();
    TWizMenu(const TWizMenu&) = delete;
    TWizMenu& operator=(const TWizMenu&) = delete;

    // Builds the menu from the data root's "Objects\WX_Menu.mnu".
    void Create(const std::string& dataRoot);
    // Missing file: the menu stays empty, silently.
    void LoadFromFile(const std::string& path);
    // Reads the whole file; what a damaged file cut short stays empty (no pages at all when the pages of
    // the first layer could not all be read). False when the stream failed.
    bool LoadFromStream(TMassFileStream& stream);
    // Drops every layer and page.
    void Clear();

    TWizMenuList* FindPage(int32_t pageType);
    // Without a page of the type the current page stays.
    void GoToPage(int32_t pageType);
    void SelectPage(int32_t index);
    void SelectLayer(int32_t index);
    // The layer of the settings' language letter by its place in "edcsrpafi"; layer 0 when the file has
    // no layer there.
    void SelectLanguageFromSettings();
    void AssignMissingIds();
    // Puts the menu on screen with the input lock, except on a presentation level and on the tutorial.
    void Show();
    void Hide();

    // ---- Drawing (menu_draw.cpp) ----
    void FitToScreen();
    void Draw();

    // ---- The menu step and input (menu_nav.cpp) ----
    void Update();
    void HandleInput();
    void PollNavigation();
    void EscapePressed();
    void ResetNavigation();
    void ClearNavigationEdges();
    void StartTransition(int32_t pageType, int32_t kind);
    // Presses a button; true when the button's own link is to be followed afterwards.
    bool ButtonAction(int32_t pageType, const std::string& name);
    void PageEntered(int32_t newType, int32_t previousType);
    void SetInputLock();
    void CheckTextEntryFocus();
    void BindTextEntry(int32_t pageType, const std::string& buttonName);
    // The display name of a key code (kind 0 any, 1 keyboard, 2 joystick, 3 mouse); empty when it has
    // none. joystick receives the joystick number of a joystick code, else -1.
    static std::u16string KeyCodeName(int32_t code, int32_t kind, int32_t* joystick = nullptr);
    // The main form's mouse events, in window coordinates.
    void MouseDown(uint32_t shift, int32_t x, int32_t y);
    void MouseMove(uint32_t shift, int32_t x, int32_t y);
    // Window coordinates to menu space through the settings' display size, into MousePos; a size of 0 maps
    // nothing and answers false.
    bool MapMouse(int32_t x, int32_t y);

    // ---- Page helpers ----
    // The button of the name on the current page, nullptr when none.
    TWizButton* Button(const std::string& name, int32_t minLayers = 0);
    void ShowFacePicker(int32_t playerKey);
    void HideFacePicker();
    void FillResolutionList(TWizMenuList* page, int32_t selectedMode);
    void FillLanguageList(TWizMenuList* page);
    // The current page's type, 0 without one.
    int32_t CurrentPageType() const;
    // The main window's minimise: the "website" buttons put the game away before the browser opens. The
    // start-up sets it; empty, the window stays as it is.
    std::function<void()> MinimizeWindow;

    bool Visible = false;
    // Steps before a freshly entered results page shows; while above 0 nothing is drawn or taken.
    float ShowDelay = 0.0f;
    int32_t ViewWidth = DesignWidth;
    int32_t ViewHeight = DesignHeight;
    int32_t FullWidth = DesignWidth;
    int32_t FullHeight = DesignHeight;
    static constexpr int32_t DesignWidth = 1024;
    static constexpr int32_t DesignHeight = 768;

    // One page array per language layer, the same count in each.
    std::vector<std::vector<std::unique_ptr<TWizMenuList>>> Layers;
    int32_t LayerIndex = 0;
    std::string LayerLetters;
    // The current layer's pages, or empty.
    std::vector<TWizMenuList*> Pages;
    TWizMenuList* CurrentPage = nullptr;
    int32_t CurrentPageIndex = 0;
    int32_t PreviousPageType = 1;
    bool SmallScreen = false;

    // Page transitions.
    bool InTransition = false;
    int32_t TransitionStep = 0;
    int32_t TransitionLength = 15;
    TMyPoint TransitionOffset{0.0f, 0.0f};
    int32_t FromPageIndex = 0;
    int32_t ToPageIndex = 0;

    // Page working state.
    bool AutoReady = false;
    std::u16string TypedName;
    int32_t ChosenFace = 0;
    int32_t ProfileScroll = 0;
    int32_t RenameKey = 0;
    // 0 local network, 1 internet, 2 split screen.
    int32_t NetworkKind = 0;
    int32_t LanScroll = 0;
    // -1 adds a human, 0..4 a computer player of that skill.
    int32_t NewPlayerSkill = 1;
    int32_t StartCheck = -1;
    int32_t SettingsReturn = 0;
    bool SavedFullScreen = false;
    int32_t CaptureHuman = 0;
    int32_t CaptureKey = 0;
    int32_t PickerPlayerKey = -1;
    int32_t GameScroll = 0;
    int32_t ServerScroll = 0;
    std::string SelectedServer;
    std::u16string ChosenServerName;
    int32_t DetailsGameId = 0;
    int32_t JoinGameId = 0;
    std::u16string EditGameName;
    std::u16string EditGameDesc;
    std::u16string EditGamePass;
    std::u16string PasswordEntry;
    std::u16string EditAddress;
    std::u16string EditPort;
    bool ControlsFromCareer = false;
    // Set to 150 on every page entry and lowered each step: the pages' countdown for periodic refreshes.
    float ParticleTimer = 0.0f;
    // The menu's own steps (the text cursor blinks 51 of every 80).
    int32_t MenuSteps = 0;
    // Simulation steps due in the current main-loop call (the tooltip's idle time grows by them).
    int32_t StepsDue = 1;

    // Navigation edges, set for one step.
    bool NavUp = false;
    bool NavDown = false;
    bool NavLeft = false;
    bool NavRight = false;
    bool NavConfirm = false;
    bool NavEscape = false;
    bool NavDelete = false;
    bool NavTab = false;
    int32_t RepeatUp = 0;
    int32_t RepeatDown = 0;
    int32_t RepeatLeft = 0;
    int32_t RepeatRight = 0;
    int32_t RepeatConfirm = 0;
    // The next repeat of a held control is its first, which comes after the longer delay.
    bool FirstRepeatUp = true;
    bool FirstRepeatDown = true;
    bool FirstRepeatLeft = true;
    bool FirstRepeatRight = true;
    bool FirstRepeatConfirm = true;
    // Steps during which button actions and links are ignored.
    int32_t InputLock = 0;
    // The mouse in menu space.
    TMyPoint MousePos{0.0f, 0.0f};

    // The language letters in the order of the layers of every menu file.
    static constexpr const char* LayerOrder = "edcsrpafi";

private:
    bool TakesMouse() const;
    // ---- The menu step's parts (menu_nav.cpp) ----
    // A press at MousePos, and the pointer's movement to it; the held-click repeat presses again.
    void MousePress(uint32_t shift);
    void MouseHover(uint32_t shift);
    // The last visible, selectable button of the current page under MousePos; nullptr when none.
    TWizButton* ButtonAtMouse();
    void AdvanceTransition();
    void RefreshLobbyReady();
    void RepeatHeldClick();
    void UpdateFocusParticles();
    void UpdatePage();
    // The main form already delivered this step's Escape key as NavEscape: the key tables' press of it is
    // not taken as a second one.
    bool EscapeSeenThisStep = false;
    // The focus particles move under a generator of their own, never the simulation's.
    TRandomState SparkleRandom;
    // The text cursor while it shows, else empty.
    std::u16string Cursor() const;

    // Each page group answers for its own page types: Action returns nullopt for a page type that is not
    // its own; Update and Enter return false.
    std::optional<bool> CareerAction(int32_t pageType, const std::string& name);
    bool CareerUpdate(int32_t pageType);
    bool CareerEnter(int32_t newType, int32_t previousType);
    std::optional<bool> LobbyAction(int32_t pageType, const std::string& name);
    bool LobbyUpdate(int32_t pageType);
    bool LobbyEnter(int32_t newType, int32_t previousType);
    std::optional<bool> NetworkAction(int32_t pageType, const std::string& name);
    bool NetworkUpdate(int32_t pageType);
    bool NetworkEnter(int32_t newType, int32_t previousType);
    std::optional<bool> OptionsAction(int32_t pageType, const std::string& name);
    bool OptionsUpdate(int32_t pageType);
    bool OptionsEnter(int32_t newType, int32_t previousType);
    std::optional<bool> PlayAction(int32_t pageType, const std::string& name);
    bool PlayUpdate(int32_t pageType);
    bool PlayEnter(int32_t newType, int32_t previousType);
    // The key capture of page 24 (menu_options.cpp); true when it took the step.
    bool CaptureKeyStep();
    // The sliders "master_bar" and "music_bar" apply their value (menu_options.cpp).
    void ApplySlider(TWizButton& button);

    friend class TWizMenuList;
};

// The one menu, created by the start-up; nullptr before.
inline TWizMenu* WizMenu = nullptr;

} // namespace wx
