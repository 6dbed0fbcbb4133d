#pragma once
// The open-file dialog of both programs.

#include <string>

#include <QStringList>

class QWidget;

// Shows a modal open-file dialog owned by owner, starting in initialFolder
// ("" for the dialog's own choice), offering the filter's file types. With
// fileMustExist only an existing file can be chosen. The progress window's
// keep-on-top is off while the dialog is up and restored afterwards, and the
// normal pointer is set. Returns the chosen file's full path, "" when
// cancelled. Main thread only.
std::string OpenFileDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           bool fileMustExist);

// The dialog's name filters for a filter of "name|patterns" pairs joined
// with "|", patterns separated by ";": "Pages|*.htm;*.html|All|*.*" gives
// "Pages (*.htm *.html)" and "All (*)". A name without patterns is dropped.
QStringList FileDialogNameFilters(const std::string& filter);
