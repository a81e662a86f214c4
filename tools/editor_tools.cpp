/*
 * Sets three of the editor form's check boxes at creation and turns every hook into a call-trace
 * record that leaves the form unchanged. The constructor and the hooks use offsets 0 to 16 from
 * one trace base, in the order of their definitions; the offsets must stay distinct for a trace to
 * tell the calls apart.
 */
#include "tools/editor_tools.h"

#include "core/trace.h"

namespace wx {

TEditor::TEditor() {
    Trace(TraceEditorTools + 0);
    // The controls not set here keep the defaults of their declarations: unchecked, zero or empty.
    CheckBox6 = {u"Lights ON", true};
    CheckBox87 = {u"On", true};
    CheckBox103 = {u"Blink light", false};
}

void TEditor::EditorMouseDown(uint8_t, uint8_t) {
    Trace(TraceEditorTools + 1);
}

void TEditor::EditorMouseMove(uint8_t) {
    Trace(TraceEditorTools + 2);
}

void TEditor::EditorMouseUp(uint8_t, uint8_t) {
    Trace(TraceEditorTools + 3);
}

void TEditor::EditorKeyUp() {
    Trace(TraceEditorTools + 4);
}

void TEditor::LevelLoaded() {
    Trace(TraceEditorTools + 5);
}

bool TEditor::IsPanelRefreshNeeded() const {
    Trace(TraceEditorTools + 6);
    return false;
}

void TEditor::RefreshPanels() {
    Trace(TraceEditorTools + 7);
}

void TEditor::LockControls(bool) {
    Trace(TraceEditorTools + 8);
}

void TEditor::UnlockControls() {
    Trace(TraceEditorTools + 9);
}

void TEditor::MultiSelectionChanged() {
    Trace(TraceEditorTools + 10);
}

void TEditor::SelectTool(int32_t) {
    Trace(TraceEditorTools + 11);
}

void TEditor::SelectionChanged() {
    Trace(TraceEditorTools + 12);
}

void TEditor::DropObject(int32_t, float, float) {
    Trace(TraceEditorTools + 13);
}

// The point comes in by reference but is not written to.
bool TEditor::IsPointSelected(TMyPoint&, const void*) const {
    Trace(TraceEditorTools + 14);
    return false;
}

bool TEditor::IsHandleSelected(const void*, float, float) const {
    Trace(TraceEditorTools + 15);
    return false;
}

bool TEditor::IsSplineSelected(const TSpline*, const void*) const {
    Trace(TraceEditorTools + 16);
    return false;
}

} // namespace wx
