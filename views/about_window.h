// The About window: name, version, distribution note, author, and links to mail and to the web site.
#pragma once

inline constexpr int kAboutName = 9901;
inline constexpr int kAboutPlatform = 9902;
inline constexpr int kAboutVersion = 9903;
inline constexpr int kAboutMailLink = 9904;
inline constexpr int kAboutWebLink = 9905;
inline constexpr int kAboutPicture = -1;
inline constexpr const char* kAboutTitle = "About Pursely";

// The two addresses the links hand to the desktop (build settings, at most 63 characters each).
const char* aboutContactAddress();
const char* aboutWebAddress();

// Modal over the main window, centred on the desktop.
void openAboutWindow();
