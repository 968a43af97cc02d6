// Printing a help topic: a header on every page (the title underlined at the left, "Page n" at the
// right) and the text below it in a fixed-pitch font, TABs expanded and long lines wrapped at break
// characters. One printer object serves the job.
#pragma once

#include <string_view>

// Lets the user choose a printer and prints; a cancelled choice prints nothing.
void printHelpTopic(std::string_view title, std::string_view body);

// Command 124 of the help window: the topic shown in the text pane, when its text is not empty.
void printCurrentTopic();
