#pragma once
// The application's main form, registered by the program once it exists.

class QWidget;

// Registers the main form; nullptr clears it. The registration forgets a form
// that is destroyed.
void SetMainForm(QWidget* form);

// The registered main form, nullptr when none is (or it was destroyed).
QWidget* MainForm();
