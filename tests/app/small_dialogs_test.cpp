// The five small dialogs of the main window: the field choosers, find,
// exclusion-list editor and about box, driven through their real widgets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/exclusion_list_dialog.h"
#include "app/field_dialogs.h"
#include "app/find_dialog.h"
#include "controls/button.h"
#include "controls/label.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_label.h"
#include "controls/qv_link_label.h"
#include "engine/engine_state.h"
#include "engine/sources/program_paths.h"
#include "foundation/shell_open.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "views/plus_memo.h"

namespace {

// Shows the dialog and waits until it is the active window, so that its
// window shortcuts (Esc) and default button (Enter) work.
void ShowActive(QDialog& dialog) {
    // A failed wait ends this function only, as a fatal GoogleTest assertion leaves just the
    // function it stands in; the calling test goes on with the dialog shown.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

void PressEsc(QDialog& dialog) {
    // The key goes to the widget that has the focus, as it would from a keyboard, so the test also
    // covers whether that widget lets Esc through to the dialog. With no focus anywhere the dialog
    // itself gets it.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &dialog;
    QTest::keyClick(target, Qt::Key_Escape);
}

// Reads the first column of the top-level rows from top to bottom, so a comparison with the
// expected list checks the order and the number of rows as well as their text. An empty list gives
// an empty vector.
std::vector<std::string> Captions(const QTreeWidget* list) {
    std::vector<std::string> captions;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        captions.push_back(list->topLevelItem(i)->text(0).toStdString());
    return captions;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine state is shared by the whole process. It is reset before and after each test,
        // so that a file text, search text or exclusion list set by one test cannot show up in the
        // next.
        ResetEngineState();
        // Room on the screen around the dialogs, so that nothing moves them
        // back onto it.
        owner_.setGeometry(40, 40, 640, 480);
        owner_.show();
    }
    void TearDown() override { ResetEngineState(); }

    // Parent of the dialogs. They are locals of the test bodies and so are gone before the fixture
    // destroys this widget; otherwise the parent would delete them a second time.
    QWidget owner_;
};

// ---- Field choosers ----

using FieldDialogs = DialogTest;

// The test reads the rows without showing the dialog, so the list is filled during construction:
// Engine().CheckFile.Text has to be set before this call, and a later change needs a new dialog.
std::unique_ptr<TFieldChoiceDialog> MakeFieldDialog(bool csv, QWidget* owner) {
    if (csv) return std::make_unique<TdlgCsvFields>(owner);
    return std::make_unique<TdlgTabFields>(owner);
}

TEST_F(FieldDialogs, ListTheFieldsOfTheFirstNonEmptyLine) {
    struct Case {
        const char* name;
        bool csv;
        std::string text;
        std::vector<std::string> items;
    };
    // An empty field in the middle keeps its place, so the numbers stay true to the columns:
    // "a,,c" gives c the number 3. An empty last field gets no row: "a,b," lists two. Line breaks
    // before the first text are skipped in any mixture, and a text of nothing but line breaks
    // gives an empty list.
    const std::vector<Case> cases = {
        {"quoted fields", true, "\"Title\",\"URL\",\"Date\"\r\nx,y,z\r\n", {"#1:  Title", "#2:  URL", "#3:  Date"}},
        // Not starting with a quote: every comma splits, quotes stay.
        {"quoted comma in unquoted line", true, "Name,\"a,b\",URL", {"#1:  Name", "#2:  \"a", "#3:  b\"", "#4:  URL"}},
        {"leading empty lines", true, "\r\n\n\r\r\nA,B\r\nc,d", {"#1:  A", "#2:  B"}},
        {"empty middle field", true, "a,,c", {"#1:  a", "#2:  <empty>", "#3:  c"}},
        {"blank field, others untrimmed", true, " a , \t,c", {"#1:   a ", "#2:  <empty>", "#3:  <empty>", "#4:  c"}},
        {"trailing comma", true, "a,b,\r\n", {"#1:  a", "#2:  b"}},
        {"single field", true, "url", {"#1:  url"}},
        {"empty text", true, "", {}},
        {"only line breaks", true, "\r\n\r\n", {}},
        {"utf-8 field", true, "\"Größe\",\"URL\"", {"#1:  Größe", "#2:  URL"}},
        // Tab files know no comma rule and keep their quotes.
        {"tab fields", false, "Title\tURL,x\t\"Date\"", {"#1:  Title", "#2:  URL,x", "#3:  \"Date\""}},
        {"tab empty middle", false, "\r\na\t\tc", {"#1:  a", "#2:  <empty>", "#3:  c"}},
        {"tab trailing", false, "a\tb\t", {"#1:  a", "#2:  b"}},
    };
    for (const Case& c : cases) {
        Engine().CheckFile.Text = c.text;
        auto dialog = MakeFieldDialog(c.csv, &owner_);
        EXPECT_EQ(Captions(dialog->ListView1), c.items) << c.name;
        // Nothing has been accepted yet, so the index is 0 here whatever the list holds, also for
        // an empty one.
        EXPECT_EQ(dialog->FieldIndex(), 0) << c.name;
    }
}

TEST_F(FieldDialogs, FieldIndexOnlyFromAConfirmedChoice) {
    // The csv round comes first and uses this text; the tab round replaces it with the same three
    // columns, so one table of expected indexes serves both dialogs.
    Engine().CheckFile.Text = "\"Title\",\"URL\",\"Date\"\r\n";
    struct Case {
        const char* name;
        int select;  // -1: none
        std::function<void(TFieldChoiceDialog&)> close;
        int result;
        // Zero-based, while the captions count from 1: "#3:  Date" is index 2. As 0 means the
        // first field as well as no confirmed choice, the dialog's result has to be compared too.
        int fieldIndex;
    };
    const auto clickOk = [](TFieldChoiceDialog& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); };
    const std::vector<Case> cases = {
        {"OK after choosing the second", 1, clickOk, QDialog::Accepted, 1},
        {"Enter after choosing the third", 2,
         [](TFieldChoiceDialog& d) { QTest::keyClick(d.ListView1, Qt::Key_Return); }, QDialog::Accepted, 2},
        {"OK without a choice", -1, clickOk, QDialog::Accepted, 0},
        {"close button after choosing", 1, [](TFieldChoiceDialog& d) { d.close(); }, QDialog::Rejected, 0},
        {"Esc after choosing", 2, [](TFieldChoiceDialog& d) { PressEsc(d); }, QDialog::Rejected, 0},
        {"double click on the third", -1,
         [](TFieldChoiceDialog& d) {
             // No row is selected beforehand in this case, so index 2 can only come from the
             // double click, which has to choose the row and accept the dialog in one go.
             QTreeWidget* list = d.ListView1;
             const QRect r = list->visualItemRect(list->topLevelItem(2));
             // Through the window, as the platform delivers it: press, release,
             // press, release.
             const QPoint at = list->viewport()->mapTo(&d, r.center());
             // The native window handle exists only once the dialog has been shown, which
             // ShowActive has done by now. The position is relative to the dialog, hence the
             // mapping from the list's viewport.
             QTest::mouseDClick(d.windowHandle(), Qt::LeftButton, {}, at);
         },
         QDialog::Accepted, 2},
    };
    for (bool csv : {true, false}) {
        if (!csv) Engine().CheckFile.Text = "Title\tURL\tDate";
        for (const Case& c : cases) {
            // A fresh dialog for each case, because the result and the chosen row of a closed one
            // would carry over into the next.
            auto dialog = MakeFieldDialog(csv, &owner_);
            ShowActive(*dialog);
            if (c.select >= 0) dialog->ListView1->setCurrentItem(dialog->ListView1->topLevelItem(c.select));
            c.close(*dialog);
            EXPECT_FALSE(dialog->isVisible()) << c.name;
            EXPECT_EQ(dialog->result(), c.result) << c.name;
            EXPECT_EQ(dialog->FieldIndex(), c.fieldIndex) << c.name << (csv ? " (csv)" : " (tab)");
        }
    }
}

TEST_F(FieldDialogs, ModalRunAsTheReaderCallsIt) {
    Engine().CheckFile.Text = "Name,URL";
    TdlgCsvFields dialog(&owner_);
    // exec() blocks in its own event loop, so the choice and the click are queued beforehand and
    // run as soon as that loop turns. Without the click exec() would not return and the test would
    // hang.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(1));
        bvtest::SaveScreenshot(&dialog, "csv_fields");
        dialog.OKBtn->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.FieldIndex(), 1);
}

// ---- Find ----

using FindDialog = DialogTest;

TEST_F(FindDialog, StoresTheTypedTextOnlyOnOk) {
    {
        // The block destroys the dialog before the search text is read, which shows that the text
        // lives on in the engine state. Outer spaces and capitals are kept exactly as typed.
        TdlgFind dialog(&owner_);
        ShowActive(dialog);
        EXPECT_EQ(dialog.dfFindText->text(), "");
        QTest::keyClicks(dialog.dfFindText, "  EXAMPLE.org/p ");
        // Enter in the edit is the default button.
        QTest::keyClick(dialog.dfFindText, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Engine().SearchText, "  EXAMPLE.org/p ");

    struct Case {
        const char* name;
        std::function<void(TdlgFind&)> close;
    };
    const std::vector<Case> discarding = {
        {"Cancel", [](TdlgFind& d) { QTest::mouseClick(d.pbCancel, Qt::LeftButton); }},
        {"Esc", [](TdlgFind& d) { PressEsc(d); }},
        {"close button", [](TdlgFind& d) { d.close(); }},
    };
    for (const Case& c : discarding) {
        TdlgFind dialog(&owner_);
        ShowActive(dialog);
        // Opened again: the previous text is offered.
        EXPECT_EQ(dialog.dfFindText->text(), "  EXAMPLE.org/p ") << c.name;
        // Differs from the stored text, so that a dialog which saved on cancelling would be
        // noticed. Each round relies on the round before having left the stored text alone.
        dialog.dfFindText->setText("other");
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
        EXPECT_EQ(Engine().SearchText, "  EXAMPLE.org/p ") << c.name;
    }

    TdlgFind dialog(&owner_);
    ShowActive(dialog);
    // An empty field confirmed with OK replaces the earlier search text by an empty one; it is not
    // taken as "no change".
    dialog.dfFindText->clear();
    bvtest::SaveScreenshot(&dialog, "find_empty");
    QTest::mouseClick(dialog.pbOK, Qt::LeftButton);
    EXPECT_EQ(Engine().SearchText, "");
}

// ---- Exclusion list editor ----

class ExclusionEditor : public DialogTest {
protected:
    void SetUp() override {
        // The base class resets the engine state, so it has to run before the folder and the list
        // are set.
        DialogTest::SetUp();
        Engine().DataDir = dir_.Path();
        Engine().ExclusionList.SetLines({"http://Old.example/", "http://two.example/"});
        // The marker is unlike any saved list. A dialog that rewrote the file with the unchanged
        // old lines would therefore be caught as well.
        bvtest::WriteFileBytes(File(), "marker");
    }
    std::string File() const { return dir_.File("exclusions.dat"); }

    bvtest::TempDir dir_;
};

TEST_F(ExclusionEditor, OkSavesEveryLineTrimmedInLowerCase) {
    TdlgExclusionList dialog(&owner_);
    ShowActive(dialog);
    // The memo shows the lines as they are stored, capitals included, and ends each one, the last
    // too, with a line feed.
    EXPECT_EQ(dialog.PlusMemo1->GetText(), "http://Old.example/\nhttp://two.example/\n");

    // Covers the three clean-ups at once: outer spaces go, capitals become small, and the empty
    // line between the two addresses is dropped, so three typed lines become two saved ones.
    dialog.PlusMemo1->SetText("  HTTP://A.example/X  \r\n\r\nhttp://b.example/Y  ");
    bvtest::SaveScreenshot(&dialog, "exclusion_list");
    QTest::mouseClick(dialog.pbOK, Qt::LeftButton);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The file and the list in memory are checked separately, since OK has to update both: the
    // file ends each line with CR LF, the list holds the bare lines.
    EXPECT_EQ(bvtest::ReadFileBytes(File()), "http://a.example/x\r\nhttp://b.example/y\r\n");
    EXPECT_EQ(Engine().ExclusionList.Lines(), (std::vector<std::string>{"http://a.example/x", "http://b.example/y"}));
    // Asked with a capital B while the list holds a small one: the lookup does not depend on the
    // case of the address.
    EXPECT_TRUE(IsExcluded("http://B.example/y"));
}

TEST_F(ExclusionEditor, CancelEscAndCloseDiscardTheEdits) {
    struct Case {
        const char* name;
        std::function<void(TdlgExclusionList&)> close;
    };
    const std::vector<Case> cases = {
        {"Cancel", [](TdlgExclusionList& d) { QTest::mouseClick(d.pbCancel, Qt::LeftButton); }},
        // Esc with the focus in the memo.
        {"Esc", [](TdlgExclusionList& d) { QTest::keyClick(d.PlusMemo1->GetEditor(), Qt::Key_Escape); }},
        {"close button", [](TdlgExclusionList& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        TdlgExclusionList dialog(&owner_);
        ShowActive(dialog);
        dialog.PlusMemo1->SetText("http://new.example/");
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
        // Neither copy may change: the file still holds the marker and the list in memory its old
        // lines, including the capital O that saving would have lowered.
        EXPECT_EQ(bvtest::ReadFileBytes(File()), "marker") << c.name;
        EXPECT_EQ(Engine().ExclusionList.Lines(),
                  (std::vector<std::string>{"http://Old.example/", "http://two.example/"}))
            << c.name;
    }
}

// ---- About ----

using AboutDialog = DialogTest;

TEST_F(AboutDialog, BoldNameWithVersionAndLinksToTheOpener) {
    std::vector<QUrl> opened;
    // Takes the place of the real opener, so the clicks start no browser and are only recorded. It
    // refers to the local vector, so the previous opener has to be put back before the test
    // returns.
    const TDocumentOpener previous = SetDocumentOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    {
        TdlgAbout dialog(&owner_);
        ShowActive(dialog);
        EXPECT_EQ(dialog.ProductName->text(), "QV-Brokvine  7.1");
        EXPECT_TRUE(dialog.ProductName->font().bold());
        EXPECT_EQ(dialog.OKButton->focusPolicy(), Qt::NoFocus);
        bvtest::SaveScreenshot(&dialog, "about");

        QTest::mouseClick(dialog.HelpLink, Qt::LeftButton);
        QTest::mouseClick(dialog.HomepageLink, Qt::LeftButton);
        // Following a link leaves the dialog open; Esc then closes it.
        EXPECT_TRUE(dialog.isVisible());
        PressEsc(dialog);
        EXPECT_FALSE(dialog.isVisible());
    }
    SetDocumentOpener(previous);
    // Both open the help page shipped beside the program.
    const QUrl help = QUrl::fromLocalFile(QString::fromStdString(HelpPageFile()));
    EXPECT_EQ(opened, (std::vector<QUrl>{help, help}));
}

// ---- All five ----

using SmallDialogs = DialogTest;

TEST_F(SmallDialogs, CaptionsNamesAndCentredOnTheOwner) {
    // The dialogs built below take their contents from this state, so it is filled first; the
    // pictures then show them with text in place.
    Engine().CheckFile.Text = "Title\tURL\tAdded";
    Engine().SearchText = "example.org";
    Engine().ExclusionList.SetLines({"http://a.example/", "https://b.example/page"});

    struct Case {
        std::string picture;
        std::unique_ptr<QDialog> dialog;
        const char* objectName;
        const char* title;
    };
    // Each case owns its dialog through a unique_ptr, which cannot be copied out of an initializer
    // list, so the cases are pushed one at a time. Their order matters: the checks after the loop
    // pick dialogs by index and cast them unchecked, so a case added in the middle shifts those
    // indexes.
    std::vector<Case> cases;
    cases.push_back({"find", std::make_unique<TdlgFind>(&owner_), "dlgFind", "Find"});
    cases.push_back({"about", std::make_unique<TdlgAbout>(&owner_), "dlgAbout", "About..."});
    cases.push_back({"csv_fields", std::make_unique<TdlgCsvFields>(&owner_), "dlgCsvFields", "Fields"});
    cases.push_back({"tab_fields", std::make_unique<TdlgTabFields>(&owner_), "dlgTabFields", "Fields"});
    cases.push_back(
        {"exclusion_list", std::make_unique<TdlgExclusionList>(&owner_), "dlgExclusionList", "Exclusion List"});
    for (Case& c : cases) {
        QDialog& dialog = *c.dialog;
        ShowActive(dialog);
        EXPECT_EQ(dialog.objectName(), c.objectName);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.parentWidget(), &owner_);
        const QPoint offset = dialog.frameGeometry().center() - owner_.frameGeometry().center();
        // The sum of the horizontal and vertical distance may be 2 at most, which leaves room for
        // rounding when the sizes are halved: an offset of (1, 1) passes, (2, 1) does not.
        EXPECT_LE(offset.manhattanLength(), 2) << c.title;
        // The memo settles its scroll bars a moment after the first layout.
        QTest::qWait(50);
        bvtest::SaveScreenshot(&dialog, c.picture);
    }

    for (auto* fields : {static_cast<TFieldChoiceDialog*>(cases[2].dialog.get()),
                         static_cast<TFieldChoiceDialog*>(cases[3].dialog.get())}) {
        EXPECT_EQ(fields->Label1->text(), "Please select the field that contains the URL:");
        EXPECT_EQ(fields->OKBtn->text(), "OK");
        EXPECT_TRUE(fields->ListView1->isHeaderHidden());
        EXPECT_FALSE(fields->ListView1->rootIsDecorated());
        EXPECT_EQ(fields->ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    auto* exclusion = static_cast<TdlgExclusionList*>(cases[4].dialog.get());
    EXPECT_EQ(exclusion->QVLabel1->text(),
              "The following URLs will never be checked during a check run.\nEnter one URL per line.");
    EXPECT_EQ(exclusion->pbOK->text(), "OK");
    EXPECT_EQ(exclusion->pbCancel->text(), "Cancel");
    auto* find = static_cast<TdlgFind*>(cases[0].dialog.get());
    EXPECT_EQ(find->pbOK->text(), "OK");
    EXPECT_EQ(find->pbCancel->text(), "Cancel");
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets need the application object before any of them is made. It also takes Qt's own
    // arguments out of argv before GoogleTest reads the rest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
