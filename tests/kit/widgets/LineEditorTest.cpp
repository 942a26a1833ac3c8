// The one-line editor behind text fields: the caret and the selection stay between
// whole UTF-8 characters, edits replace the selection, and what comes in is kept
// to one line.
#include <gtest/gtest.h>

#include "LineEditor.h"

using kit::LineEditor;

TEST(LineEditor, CaretMovesOverWholeCharacters)
{
    LineEditor editor;
    editor.SetText("a\xC3\xA9\xE2\x82\xAC");  // "aé€": 1, 2 and 3 bytes
    EXPECT_EQ(editor.Caret(), 6);
    editor.Left(false);
    EXPECT_EQ(editor.Caret(), 3);
    editor.Left(false);
    EXPECT_EQ(editor.Caret(), 1);
    editor.Right(false);
    EXPECT_EQ(editor.Caret(), 3);
    editor.Select(2, 5);  // both inside characters: moved back to their starts
    EXPECT_EQ(editor.Anchor(), 1);
    EXPECT_EQ(editor.Caret(), 3);
}

TEST(LineEditor, BackspaceAndDeleteRemoveOneCharacterOrTheSelection)
{
    LineEditor editor;
    editor.SetText("x\xE2\x82\xACy");
    editor.MoveCaret(4, false);
    EXPECT_TRUE(editor.Backspace());
    EXPECT_EQ(editor.Text(), "xy");
    EXPECT_EQ(editor.Caret(), 1);
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(editor.Text(), "x");
    EXPECT_FALSE(editor.Delete());  // at the end
    editor.Home(false);
    EXPECT_FALSE(editor.Backspace());  // at the start

    editor.SetText("hello world");
    editor.Select(0, 6);
    EXPECT_EQ(editor.SelectedText(), "hello ");
    EXPECT_TRUE(editor.Backspace());
    EXPECT_EQ(editor.Text(), "world");
}

TEST(LineEditor, ShiftMovesExtendAndPlainMovesCollapseTheSelection)
{
    LineEditor editor;
    editor.SetText("abcdef");
    editor.MoveCaret(2, false);
    editor.Right(true);
    editor.Right(true);
    EXPECT_EQ(editor.SelectedText(), "cd");
    editor.End(true);
    EXPECT_EQ(editor.SelectedText(), "cdef");
    editor.Left(false);  // collapses to the start of the selection
    EXPECT_EQ(editor.Caret(), 2);
    EXPECT_FALSE(editor.HasSelection());
}

TEST(LineEditor, TypedTextReplacesTheSelectionAndStaysOnOneLine)
{
    LineEditor editor;
    editor.SetText("picture.png");
    editor.Select(0, 7);
    EXPECT_TRUE(editor.Insert("photo"));
    EXPECT_EQ(editor.Text(), "photo.png");
    EXPECT_EQ(editor.Caret(), 5);
    editor.End(false);
    EXPECT_TRUE(editor.Insert("\nnext\tline\x01"));
    EXPECT_EQ(editor.Text(), "photo.png next line");
    EXPECT_FALSE(editor.Insert("\x02"));  // nothing left to put in
}
