// The help window: the topic tree, the shown topic's heading and text, and a status bar. One help
// window at a time; it has no owner, so it disables no other window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "help/help_file.h"
#include "ui/toolkit/toolkit.h"

enum HelpControl : int {
    kHelpTree = 101,
    kHelpHeading = 102,
    kHelpBand = 103,
    kHelpText = 104,
    kHelpSplitter = 105,
    kHelpStatus = 106,
};

enum HelpCommand : int {
    kHelpFindText = 121,
    kHelpFindNext = 122,
    kHelpFindPrev = 123,
    kHelpPrint = 124,
    kHelpExpandAll = 125,
    kHelpCollapseAll = 126,
    kHelpShowMenu = 130,
    kHelpSwitchPane = 131,
    kHelpFindCancel = 132,
};

inline constexpr const char* kHelpFileCaption = "Help File";
inline constexpr const char* kDefaultHelpTitle = "Application Help";
inline constexpr const char* kHelpHint = "  Right click mouse (or F10) for menu options";

// Opens the help window on helpFile and returns when it closes. The window stands at the owner's top-left
// corner (the desktop's without an owner) plus the offsets; an empty title becomes "Application Help".
// While a help window is open, another call brings that window to the front and returns at once.
void openHelpWindow(const std::string& helpFile, std::string_view title, tk::Window owner = 0, int xOffset = 100,
                    int yOffset = 80);

// The open help window, 0 when there is none.
tk::Window helpWindow();

// Fills the tree from helpState.topics: chapters at the top, other levels under the chapter before them. Item
// data is the topic's index; helpState.topicItems(i) is the item of topic i.
void buildTopicTree(tk::Window window, int treeId);

// The help window's state, kept after it closes; find and printing work on it.
struct HelpState {
    Array1<HelpTopic> topics;
    std::int32_t topicCount = 0;
    Array1<tk::TreeItem> topicItems;  // the tree item of each topic
    std::int32_t currentTopic = 0;    // the topic shown
    tk::TreeItem selectedItem = 0;
    tk::TreeItem markedItem = 0;  // the item shown in bold
    bool textHasFocus = false;
};
extern HelpState helpState;
