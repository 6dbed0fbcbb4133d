// The open-file dialog returns the chosen file's path or "" when cancelled,
// offers the caller's file types, and switches the progress window's
// keep-on-top off only while it is up.

#include "controls/open_file_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include "controls/progress_window.h"
#include "foundation/busy_cursor.h"
#include "support/screenshots.h"

namespace {

// Types the path into the dialog's name box, as a user would.
void TypeFileName(QFileDialog* dialog, const QString& path) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
}

// Presses Open: QFileDialog checks the choice as the button does.
void Accept(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

TEST(FileDialogNameFilters, PairsBecomeQtFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Name|*.a;*.b", {"Name (*.a *.b)"}},
        {"A|*.a|B|*.b", {"A (*.a)", "B (*.b)"}},
        {"Bookmarks (*.*)|*.*", {"Bookmarks (*.*) (*)"}},
        {"Bookmarks (places.sqlite)|places.sqlite", {"Bookmarks (places.sqlite) (places.sqlite)"}},
        {"EXE (*.exe)|*.exe", {"EXE (*.exe) (*.exe)"}},
        {"", {}},
        {"Name only", {}},
        {"A|*.a|Dangling", {"A (*.a)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogNameFilters(c.filter), c.expected) << c.filter;
}

// Closes the next message box once it is up, keeping its text.
void CloseBoxWhenShown(QString* text) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->stop();
        timer->deleteLater();
        *text = box->text();
        bvtest::SaveScreenshot(box, "refusal");
        box->done(QMessageBox::Ok);
    });
    timer->start(5);
}

// What the test saw of the dialog while it was up.
struct TSeen {
    bool shown = false;
    QWidget* parent = nullptr;
    QString directory;
    QStringList nameFilters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool nativeDialog = true;
    bool stayOnTop = true;
    bool overrideCursor = true;
};

// The progress window stand-in: remembers the keep-on-top setting.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : {"links.html", "notes.txt"}) {
            QFile file(folder_.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        TProgressWindowStandIn standIn;
        standIn.setStayOnTop = [this](bool on) {
            const bool previous = stayOnTop_;
            stayOnTop_ = on;
            return previous;
        };
        SetProgressWindowStandIn(standIn);
    }
    void TearDown() override { SetProgressWindowStandIn({}); }

    // Acts on the dialog once it is up and has listed its folder: notes what
    // it sees, saves its picture, then lets act close it.
    void WhenShown(std::function<void(QFileDialog*)> act) {
        auto* timer = new QTimer(qApp);
        int ticks = 0;
        QObject::connect(timer, &QTimer::timeout, [=, this]() mutable {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            const auto* model = dialog->findChild<QFileSystemModel*>();
            const bool listed =
                model != nullptr && model->rowCount(model->index(dialog->directory().absolutePath())) > 0;
            if (!listed && ++ticks < 200) return;
            timer->stop();
            timer->deleteLater();
            seen_.shown = true;
            seen_.parent = dialog->parentWidget();
            seen_.directory = dialog->directory().absolutePath();
            seen_.nameFilters = dialog->nameFilters();
            seen_.fileMode = dialog->fileMode();
            seen_.nativeDialog = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            seen_.stayOnTop = stayOnTop_;
            seen_.overrideCursor = QGuiApplication::overrideCursor() != nullptr;
            bvtest::SaveScreenshot(dialog, "dialog");
            act(dialog);
        });
        timer->start(5);
    }

    QString Path(const char* name) const { return QDir(folder_.path()).absoluteFilePath(name); }

    QTemporaryDir folder_;
    bool stayOnTop_ = true;
    TSeen seen_;
};

TEST_F(FileDialogTest, AcceptedReturnsTheChosenPath) {
    QWidget owner;
    const QString chosen = Path("links.html");
    WhenShown([&](QFileDialog* dialog) {
        TypeFileName(dialog, chosen);
        Accept(dialog);
    });
    SetBusyCursor(kCursorHourglass);
    const std::string result =
        OpenFileDialog(&owner, folder_.path().toStdString(), "Bookmarks (*.htm;*.html)|*.htm;*.html|All|*.*", true);
    EXPECT_EQ(result, chosen.toStdString());
    ASSERT_TRUE(seen_.shown);
    EXPECT_EQ(seen_.parent, &owner);
    EXPECT_EQ(seen_.directory, QDir(folder_.path()).absolutePath());
    EXPECT_EQ(seen_.nameFilters, FileDialogNameFilters("Bookmarks (*.htm;*.html)|*.htm;*.html|All|*.*"));
    EXPECT_EQ(seen_.fileMode, QFileDialog::ExistingFile);
    EXPECT_FALSE(seen_.nativeDialog);
    EXPECT_FALSE(seen_.stayOnTop);
    EXPECT_FALSE(seen_.overrideCursor);
    EXPECT_TRUE(stayOnTop_);
}

TEST_F(FileDialogTest, CancelledReturnsNothing) {
    WhenShown([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(OpenFileDialog(nullptr, folder_.path().toStdString(), "All|*.*", true), "");
    ASSERT_TRUE(seen_.shown);
    EXPECT_FALSE(seen_.stayOnTop);
    EXPECT_TRUE(stayOnTop_);
}

// The owner may go while the dialog is up; the dialog goes with it.
TEST_F(FileDialogTest, OwnerDestroyedWhileUpEndsAsCancelled) {
    auto* owner = new QWidget;
    WhenShown([&](QFileDialog*) { delete owner; });
    EXPECT_EQ(OpenFileDialog(owner, folder_.path().toStdString(), "All|*.*", true), "");
    EXPECT_TRUE(stayOnTop_);
}

// The setting that was in force before the dialog comes back, whatever it was.
TEST_F(FileDialogTest, KeepOnTopOffBeforeStaysOff) {
    stayOnTop_ = false;
    WhenShown([](QFileDialog* dialog) { dialog->reject(); });
    OpenFileDialog(nullptr, folder_.path().toStdString(), "All|*.*", true);
    EXPECT_FALSE(stayOnTop_);
}

TEST_F(FileDialogTest, ANewNameOnlyWhenTheFileNeedNotExist) {
    const QString missing = Path("new.html");
    QString warning;
    bool stayedOpen = false;
    WhenShown([&](QFileDialog* dialog) {
        // The dialog refuses a missing file with a box of its own.
        CloseBoxWhenShown(&warning);
        TypeFileName(dialog, missing);
        Accept(dialog);
        stayedOpen = dialog->isVisible();
        if (stayedOpen) dialog->reject();
    });
    EXPECT_EQ(OpenFileDialog(nullptr, folder_.path().toStdString(), "All|*.*", true), "");
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(warning.contains("new.html")) << warning.toStdString();

    seen_ = {};
    WhenShown([&](QFileDialog* dialog) {
        TypeFileName(dialog, missing);
        Accept(dialog);
    });
    EXPECT_EQ(OpenFileDialog(nullptr, folder_.path().toStdString(), "All|*.*", false), missing.toStdString());
    EXPECT_EQ(seen_.fileMode, QFileDialog::AnyFile);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
