// The search of find in help, without any window: the state that lives for the program run, and one
// step of Next or Prev over the topic texts in tree order. The help window's find (help/find.h) shows
// what a step found.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct HelpFindState {
    std::string searchText;          // lower-cased; empty: no search runs
    bool wholeWord = false;          // of the last confirmed find dialog
    std::int32_t searchTopic = 1;    // position in the tree order where the next step begins
    std::int32_t lastFoundPos = 0;   // 1-based byte position of the last candidate located, accepted or not
    std::int32_t lastMatchPos = 0;   // of the last accepted match of this search; 0: none yet
    std::int64_t lastMatchItem = 0;  // its tree item, in the window of this opening; 0: none
    bool reachedEnd = false;
    // Where the next comparison starts inside a step; 0 when a step begins (it then resumes from the
    // text pane's selection). For Prev it counts from the end of the text.
    std::int32_t start = 0;
};

// The find state for the whole program run.
extern HelpFindState helpFind;

// What a step needs of the text pane: its selection as 0-based offsets, end excluded.
struct PaneSelection {
    int start = 0, end = 0;
};

struct FindStepResult {
    bool found = false;
    std::int32_t topic = 0;     // position in the tree order of the match
    std::int32_t position = 0;  // 1-based byte position of the match in that topic's text
};

// Called for each topic a step passes without a match (its bold mark goes).
using TopicPassed = std::function<void(std::int32_t topic)>;

// Both take the topics' texts in tree order (texts[0] is position 1). searchTopic is kept within the
// topics first. A match sets searchTopic and lastMatchPos; the caller keeps lastMatchItem. Each ends after at most one
// pass over the topics, whatever the texts and the key.
FindStepResult findNextStep(HelpFindState& state, const std::vector<std::string_view>& texts, PaneSelection selection,
                            const TopicPassed& passed = {});
FindStepResult findPrevStep(HelpFindState& state, const std::vector<std::string_view>& texts, PaneSelection selection,
                            const TopicPassed& passed = {});

// The whole-word rule: the bytes around the candidate at 1-based p of length n are no ASCII letter or
// digit (the ends of the text count as boundaries).
bool isWholeWordAt(std::string_view text, std::int32_t p, std::int32_t n);
