/*
 * Drives find in help: the dialog gives the key, and each command then takes one step from the
 * shared helpFind state. findText resets that state, rebuilds the item list and makes the first
 * step; findNext and findPrev go on from where it stands. step hands the topic texts and the
 * pane's selection to the window-free search, then shows the match or a message. Texts, tree items
 * and results share one 1-based tree position, so helpState.topicItems must agree with the tree
 * before a step.
 */
#include "help/find.h"

#include <algorithm>
#include <vector>

#include "help/help_window.h"
#include "base/ansi.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr unsigned kFindBoxStyle = tk::MB_OK | tk::MB_TASKMODAL | tk::MB_SETFOREGROUND;

std::string findDialogResult;

int findDialogCallback(tk::Window w, const tk::Message& m) {
    if (m.message == tk::WM_INITDIALOG) {
        // Each showing starts with whole word ticked, whatever was chosen last time; only Ok
        // writes the choice to helpFind.
        tk::setChecked(w, kFindWholeWord, true);
        tk::setFocus(w, kFindTextBox);
        return 0;
    }
    if (m.message != tk::WM_COMMAND) return 0;
    if (m.id == tk::IDOK) {
        helpFind.wholeWord = tk::isChecked(w, kFindWholeWord);
        findDialogResult = tk::text(w, kFindTextBox);
        tk::endDialog(w);
    } else if (m.id == tk::IDCANCEL) {
        tk::endDialog(w);
    }
    return 0;
}

// The item's data is an index into helpState.topics, which need not equal the item's position in
// the tree.
int topicOfItem(tk::Window w, tk::TreeItem item) {
    return static_cast<int>(tk::treeData(w, kHelpTree, item));
}

// The topic texts in tree order, each read through its item's topic index.
std::vector<std::string_view> textsInTreeOrder(tk::Window w) {
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<std::size_t>(helpState.topicItems.size()));
    for (int i = 1; i <= helpState.topicItems.size(); ++i) {
        const int topic = topicOfItem(w, helpState.topicItems(i));
        // A bad index still adds an empty text, so texts[i - 1] keeps belonging to topicItems(i).
        // The views point into helpState.topics and last only while it is unchanged.
        texts.push_back(topic >= 1 && topic <= helpState.topics.size() ? std::string_view(helpState.topics(topic).text)
                                                                       : std::string_view());
    }
    return texts;
}

// helpState.topicItems again from the tree itself: each chapter followed by its sub-topics.
void rebuildTopicItems(tk::Window w) {
    std::vector<tk::TreeItem> order;
    for (tk::TreeItem top : tk::treeChildren(w, kHelpTree, 0)) {
        order.push_back(top);
        for (tk::TreeItem child : tk::treeChildren(w, kHelpTree, top)) order.push_back(child);
    }
    helpState.topicItems.recreate(static_cast<int>(order.size()));
    for (int i = 1; i <= helpState.topicItems.size(); ++i)
        helpState.topicItems(i) = order[static_cast<std::size_t>(i - 1)];
    helpState.topicCount = helpState.topicItems.size();
}

PaneSelection paneSelection(tk::Window w) {
    PaneSelection s;
    tk::textSelection(w, kHelpText, s.start, s.end);
    return s;
}

void selectInPane(tk::Window w, std::int32_t position) {
    // Position is 1-based and the pane's offsets 0-based, end excluded: position 5 with a 3-byte
    // key selects 4 to 7.
    const int from = position - 1;
    tk::setTextSelection(w, kHelpText, from, from + static_cast<int>(helpFind.searchText.size()));
}

// The tree shows the match's topic by the bold mark only; the pane holds the selected match.
void showMatch(tk::Window w, const FindStepResult& found) {
    const tk::TreeItem item = helpState.topicItems(found.topic);
    // Nothing else here changes the pane's topic, so the item is selected before selectInPane sets
    // offsets in it.
    tk::treeSelect(w, kHelpTree, item);
    tk::treeSelect(w, kHelpTree, 0);
    tk::treeSetBold(w, kHelpTree, item, true);
    tk::setFocus(w, kHelpText);
    selectInPane(w, found.position);
    helpState.markedItem = item;
    helpFind.lastMatchItem = item;
    helpState.textHasFocus = true;
}

void nothingMore(tk::Window w, bool forward) {
    // findText sets lastMatchPos to 0, so a nonzero value means this search has matched at least
    // once.
    const bool anyMatch = helpFind.lastMatchPos != 0;
    if (forward && !anyMatch) {
        tk::messageBox(w, "None found", helpFind.searchText, kFindBoxStyle);
        tk::setFocus(w, kHelpTree);
        if (helpState.currentTopic >= 1 && helpState.currentTopic <= helpState.topicItems.size())
            tk::treeSelect(w, kHelpTree, helpState.topicItems(helpState.currentTopic));
        return;
    }
    tk::messageBox(w, "No more found", helpFind.searchText, kFindBoxStyle);
    // The position can outlive the item: findWindowOpened drops lastMatchItem but leaves
    // lastMatchPos.
    if (!anyMatch || helpFind.lastMatchItem == 0) return;
    const auto item = static_cast<tk::TreeItem>(helpFind.lastMatchItem);
    tk::treeSelect(w, kHelpTree, item);
    tk::treeSelect(w, kHelpTree, 0);
    // The failed step took the bold mark off the topics it passed, which may include this one.
    tk::treeSetBold(w, kHelpTree, item, true);
    selectInPane(w, helpFind.lastMatchPos);
}

void step(bool forward) {
    const tk::Window w = helpWindow();
    if (w == 0 || helpFind.searchText.empty()) return;
    const std::vector<std::string_view> texts = textsInTreeOrder(w);
    const TopicPassed unmark = [w](std::int32_t i) { tk::treeSetBold(w, kHelpTree, helpState.topicItems(i), false); };
    const FindStepResult found = forward ? findNextStep(helpFind, texts, paneSelection(w), unmark)
                                         : findPrevStep(helpFind, texts, paneSelection(w), unmark);
    if (found.found)
        showMatch(w, found);
    else
        nothingMore(w, forward);
}

}  // namespace

std::string showFindDialog() {
    const tk::Window help = helpWindow();
    findDialogResult.clear();
    // The dialog belongs to the help window, so the help window's keys wait while it shows; the text
    // pane under it takes no input.
    const tk::Window dialog = tk::createDialog(help, kFindDialogTitle, tk::kDefaultPosition, tk::kDefaultPosition, 250,
                                               110, tk::WS_POPUP | tk::WS_CAPTION | tk::WS_SYSMENU | tk::DS_MODALFRAME);
    tk::addControl(dialog, tk::Control::Label, -1, "Enter text: ", 5, 10, 70, 15);
    tk::addControl(dialog, tk::Control::TextBox, kFindTextBox, "", 75, 10, 160, 20, tk::WS_TABSTOP);
    tk::addControl(dialog, tk::Control::CheckBox, kFindWholeWord, "Whole word", 10, 45, 100, 15, tk::WS_TABSTOP);
    tk::addControl(dialog, tk::Control::PushButton, tk::IDOK, "Ok", 140, 70, 60, 30, tk::WS_TABSTOP);
    if (help != 0) tk::enableControl(help, kHelpText, false);
    tk::showModal(dialog, findDialogCallback);
    // The help window may have gone while the dialog ran, so it is tested again before its pane is
    // enabled.
    if (help != 0 && tk::isWindow(help)) tk::enableControl(help, kHelpText, true);
    return trimBlanks(findDialogResult);
}

void findText() {
    const tk::Window w = helpWindow();
    if (w == 0) return;
    // Cancel or blank text empties the key too, which ends an earlier search: findNext and
    // findPrev then do nothing.
    helpFind.searchText = showFindDialog();
    if (helpFind.searchText.empty() || !tk::isWindow(w)) return;
    // The steps compare with lower-cased topic text, so a key with capitals would not match.
    helpFind.searchText = lowerAnsi(helpFind.searchText);
    helpFind.searchTopic = 1;
    // 1 searches from the top of the first topic; 0 would resume from the pane's selection.
    helpFind.start = 1;
    helpFind.reachedEnd = false;
    helpFind.lastMatchPos = 0;
    helpFind.lastMatchItem = 0;
    rebuildTopicItems(w);
    step(true);
}

void findNext() {
    step(true);
}

void findPrev() {
    step(false);
}

bool findCancel() {
    if (helpFind.searchText.empty()) return false;
    if (const tk::Window w = helpWindow()) {
        int start = 0, end = 0;
        tk::textSelection(w, kHelpText, start, end);
        // Collapsing the selection to its start removes the highlight without moving to another
        // place in the text.
        tk::setTextSelection(w, kHelpText, start, start);
    }
    helpFind.searchText.clear();
    return true;
}

void findWindowOpened() {
    helpFind.lastMatchItem = 0;
    // The inner max keeps the upper bound at 1 or more when there are no topics, as clamp needs.
    helpFind.searchTopic = std::clamp(helpFind.searchTopic, 1, std::max(helpState.topicCount, 1));
}
