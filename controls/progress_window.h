#pragma once
// The progress window's few services that every modal box and dialog needs.

class QWidget;

// Switches the progress window's keep-on-top on or off; returns the previous
// setting, True when no progress window is active.
bool SetProgressStayOnTop(bool stayOnTop);

// Whether form is the progress window.
bool IsProgressForm(const QWidget* form);
