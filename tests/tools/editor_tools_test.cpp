/*
 * Pins down what a newly built editor reports and how it takes the calls made on it. Its queries
 * answer no, and neither they nor the control, mouse and drop calls before them disturb its
 * switches. Each test builds its own editor, so neither depends on the other.
 */
#include "tools/editor_tools.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(EditorForm, ANewEditorKeepsTheLevelsLightsOnAndEditsNothing) {
    TEditor editor;
    EXPECT_TRUE(editor.CheckBox6.Checked);
    EXPECT_EQ(editor.CheckBox6.Caption, u"Lights ON");
    EXPECT_TRUE(editor.CheckBox87.Checked);
    EXPECT_FALSE(editor.Editing);
    EXPECT_EQ(editor.EditMode, 0);
}

TEST(EditorForm, TheQueriesTheGameAsksAnswerNoWithoutChangingTheSwitches) {
    TEditor editor;
    TMyPoint point{3.0f, 4.0f};
    int object = 0;

    // These calls come first so that the answers below are checked on an editor that has already
    // been used, not on a fresh one.
    editor.LockControls(true);
    editor.CheckListBox1.Items.push_back({u"0    p: 1.000", false});
    editor.UnlockControls();
    editor.EditorMouseDown(0, 0);
    editor.DropObject(7, 1.0f, 2.0f);

    EXPECT_FALSE(editor.IsPanelRefreshNeeded());
    EXPECT_FALSE(editor.IsPointSelected(point, &object));
    EXPECT_FALSE(editor.IsHandleSelected(&object, point.X, point.Y));
    EXPECT_FALSE(editor.IsSplineSelected(nullptr, &object));
    EXPECT_EQ(point.X, 3.0f);
    EXPECT_EQ(point.Y, 4.0f);
    EXPECT_TRUE(editor.CheckBox6.Checked);
    EXPECT_FALSE(editor.Editing);
    EXPECT_EQ(editor.EditMode, 0);
}

} // namespace
} // namespace wx
