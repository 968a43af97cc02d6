// The Settings window: the editor of the expense and income catalogs.
#pragma once

// Opens the window modal over the main window and returns when the user closes it.
void openSettingsWindow();
