#pragma once
// The level editor form.
//
// The editor exists for the whole run of the game and is never shown. The game consults it in three
// ways: its lights switch, which the level's lighting follows every frame, and its particle switch,
// which matters only while editing; its two state fields, which say that no editing is going on and no
// editing tool is active; and its hooks, which the main form, the main loop, the game manager and the
// level call and which do nothing. The controls are plain values: nothing changes the switches after
// creation, and what the layer list writes into the other controls is kept but never read back.

#include "core/my_geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wx {

class TSpline;

struct TEditorCheckBox {
    std::u16string Caption;
    bool Checked = false;
};

struct TEditorSpinEdit {
    float Value = 0.0f;
};

struct TEditorPanel {
    // A screen colour: red in the lowest byte, then green, then blue.
    uint32_t Color = 0;
};

struct TEditorGroupBox {
    std::u16string Caption;
};

struct TEditorCheckListLine {
    std::u16string Text;
    bool Checked = false;
};

struct TEditorCheckListBox {
    std::vector<TEditorCheckListLine> Items;
    // -1 when no line is selected.
    int32_t ItemIndex = -1;
};

class TEditor {
public:
    TEditor();

    // The lights switch: while checked, every frame of a level is drawn with the level's lights in use,
    // whatever the level file says.
    TEditorCheckBox CheckBox6;
    // The particle switch, consulted only while Editing is set.
    TEditorCheckBox CheckBox87;

    // The layer list and the controls of the current layer, written at every level load.
    TEditorCheckListBox CheckListBox1;
    TEditorSpinEdit FSpinEdit2;
    TEditorGroupBox GroupBox1;
    TEditorPanel Panel50;
    TEditorCheckBox CheckBox2;
    TEditorPanel Panel93;
    TEditorSpinEdit FSpinEdit177;
    TEditorSpinEdit FSpinEdit178;
    TEditorCheckBox CheckBox103;
    TEditorCheckBox LayerHiddenCheckBox;

    // No editing goes on in the game: the play step updates the particles and the layers draw them
    // without asking the particle switch, and a restart centres the camera on the first character.
    bool Editing = false;
    // No editing tool is active, so every character step runs in single precision.
    int32_t EditMode = 0;

    // Hooks. Each records the call trace and returns; the answers are the ones the game relies on.

    // button: 0 left, 1 right, 2 middle; shift: the set of shift keys and mouse buttons held.
    void EditorMouseDown(uint8_t button, uint8_t shift);
    void EditorMouseMove(uint8_t shift);
    void EditorMouseUp(uint8_t button, uint8_t shift);
    void EditorKeyUp();
    void LevelLoaded();
    // Always false, so the main loop never refreshes the panels.
    bool IsPanelRefreshNeeded() const;
    void RefreshPanels();
    void LockControls(bool lock);
    void UnlockControls();
    void MultiSelectionChanged();
    void SelectTool(int32_t tool);
    void SelectionChanged();
    // imageTag: the tag of the dropped image; x, y: the drop point in level coordinates.
    void DropObject(int32_t imageTag, float x, float y);
    // object: any level object, compared by identity only. The answers are always false: nothing is
    // selected outside the editor.
    bool IsPointSelected(TMyPoint& point, const void* object) const;
    bool IsHandleSelected(const void* object, float x, float y) const;
    bool IsSplineSelected(const TSpline* spline, const void* object) const;
};

// Set by the program start-up, which owns the form, before the first level is loaded.
inline TEditor* Editor = nullptr;

} // namespace wx
