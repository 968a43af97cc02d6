// The Settings window: the editor of the expense and income catalogs.
#pragma once

inline constexpr const char* kSettingsTitle = "Settings";

// The window's controls.
enum SettingsControl : int {
    kSettingsExpenses = 131,  // option: the expense catalog in view
    kSettingsIncomes = 132,   // option: the income catalog in view
    kSettingsCatalogLabel = 173,
    kSettingsNameBox = 174,
    kSettingsAdd = 175,
    kSettingsChange = 176,
    kSettingsReset = 177,
    kSettingsHelp = 178,
    kSettingsCells = 190,
};

// Opens the window modal over the main window and returns when the user closes it.
void openSettingsWindow();
