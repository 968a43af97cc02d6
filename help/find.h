// Find in help: the "Text to Find" dialog and the commands Find text, Next, Prev and Find cancel of the
// help window. The search state (help/find_search.h) outlives the window, so a later opening continues
// the same search.
#pragma once

#include <string>

#include "help/find_search.h"

enum FindDialogControl : int {
    kFindTextBox = 9999,
    kFindWholeWord = 9998,
};

inline constexpr const char* kFindDialogTitle = "Text to Find";

// Shows the find dialog over the help window's text pane; the typed text with blanks trimmed at both
// ends, or "" when it was cancelled. Ok also takes the whole-word choice.
std::string showFindDialog();

void findText();  // command 121
void findNext();  // command 122
void findPrev();  // command 123
// Command 132: ends a running search (true), or does nothing when none runs (false).
bool findCancel();

// The help window has opened: items of an earlier opening are gone, and the file may have fewer topics.
void findWindowOpened();
