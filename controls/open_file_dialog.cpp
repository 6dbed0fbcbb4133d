#include "controls/open_file_dialog.h"

#include <QFileDialog>
#include <QPointer>

#include "controls/progress_window.h"
#include "foundation/busy_cursor.h"

namespace {

// Deletes the dialog unless its owner already did.
struct TDialogDeleter {
    QPointer<QFileDialog> dialog;
    ~TDialogDeleter() { delete dialog.data(); }
};

// "*.*" means every file here, as it does where the filters were designed.
QString DialogPattern(const QString& pattern) {
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

}  // namespace

QStringList FileDialogNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << DialogPattern(pattern.trimmed());
        if (patterns.isEmpty()) continue;
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

std::string OpenFileDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           bool fileMustExist) {
    const TStayOnTopRestorer restorer;
    SetBusyCursor(kCursorNormal);
    // On the heap: an owner destroyed while the dialog is up takes its child
    // dialog along, which a dialog on the stack would not survive.
    const QPointer<QFileDialog> dialog = new QFileDialog(owner);
    const TDialogDeleter deleter{dialog};
    // The filter names already say what they hold; Qt would show the
    // patterns a second time.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!initialFolder.empty()) dialog->setDirectory(QString::fromStdString(initialFolder));
    const QStringList nameFilters = FileDialogNameFilters(filter);
    if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
    // Gone with its owner: the exec result is QDialog::Rejected.
    if (dialog->exec() != QDialog::Accepted || dialog.isNull()) return {};
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}
