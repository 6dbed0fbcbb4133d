#pragma once
// The plain boxes of every layer: information, errors and yes/no questions,
// titled with the application's title. They reach the user through the
// answer hook, so every box runs the same sequence on the GUI thread.

#include <string>

// Information box with OK.
void ShowInfoMessage(const std::string& text);
// The same, system-modal: errors and refusals at start-up.
void ShowInfoMessageSystemModal(const std::string& text);
// Yes, No, Cancel: 6, 7 or 2 (Esc and the close button give 2).
int AskYesNoCancel(const std::string& text);
// System-modal Yes and No: 6 or 7.
int AskYesNoSystemModal(const std::string& text);

// The caption of every box: the application's title, else the program file's
// name without extension.
std::string MessageBoxCaption();
// Sets the application's title (the program does at start).
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();
