// The main window's reorderings of the list, one after the other on one
// list: header clicks (with several rows selected and a current row), "Sort
// errors to top" and the duplicates view opened and closed. After each step
// the rows in display order (name, image, colour, selected, current), the
// rows in creation order and the header's sort state are compared with a
// table. The list has ties for every order, texts equal but for case or
// accents, numbers compared as text and empty cells; the clicks run in the C
// locale and in German.

#include <QLocale>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "main_window_fixture.h"

namespace {

using bvtest::MainWindowTest;

// One row of the list as plain text. Fill() turns each entry into a bookmark and its grid row, and
// the position in kRows is the row's creation index until a step reorders the list, so inserting
// an entry in the middle shifts the indexes used there and in the steps.
struct TFixtureRow {
    // The shown text of the name column. It may be empty, as in the entry at index 8, which then
    // appears as " [0 red bold]" in display order and as two commas in a row in creation order.
    const char* name;
    const char* url;
    // A tab stands between the parts of the folder. Two entries have no folder, so they tie and
    // come first when column 7 is ascending.
    const char* folder;
    // The status code as text. The five entries where it is not empty, "0" among them, are the
    // ones expected in bold red. As text "0" sorts before "404", and the empty codes before both.
    const char* code;
    // The status text. With an empty code it decides the colour: "moved" and "warning text" are
    // expected in blue, while "OK", "redirected, OK", "excluded" and an empty text stay plain.
    const char* text;
};

// The list in load order.
const TFixtureRow kRows[] = {
    {"alpha", "http://b.example/x", "Bar\tF1", "", "OK"},
    {"Alpha", "http://www.b.example/x", "Bar\tF2", "404", "file not found"},
    {"ALPHA", "http://a.example/", "Bar\tF1", "", ""},
    {"école", "HTTP://B.example/x/", "Bar\tF3", "500", "server error"},
    {"Ecole", "http://c.example/10", "Bar\tF2", "", "redirected, OK"},
    {"ecole", "http://c.example/9", "Bar\tF1", "", "moved"},
    {"10", "http://c.example/100", "Bar\tF3", "0", "timeout"},
    {"9", "http://a.example#top", "Bar\tF2", "", "excluded"},
    {"", "http://d.example/", "", "404", "file not found"},
    {"Zèta", "http://d.example", "Bar\tF1", "", "OK"},
    {"zeta", "http://e.example/\xC3\xA9", "Bar\tF2", "", "OK"},
    {"a b", "http://b.example/x#frag", "Bar\tF3", "404", "file not found"},
    {"a-b", "http://f.example/", "", "", ""},
    {"ab", "http://f.example/", "Bar\tF1", "", "OK"},
    {"Same", "http://g.example/", "Bar\tF1", "", "OK"},
    {"SAME", "HTTP://G.EXAMPLE/", "Bar\tF2", "", "OK"},
    {"same", "http://g.example/", "Bar\tF1", "", "OK"},
    {"Ähnlich", "http://h.example/", "Bar\tF3", "", "warning text"},
    {"ahnlich", "http://H.example/", "Bar\tF3", "", ""},
};

// One action and the whole state expected after it. The steps are not independent: each starts
// from the order, selection and sort state that the one before left, so adding, removing or moving
// a step changes the expectations of those that follow.
struct TStep {
    // The verb and its arguments in one string, which Run() takes apart by prefix and position.
    const char* action;
    // The rows in display order, "name [image colour sel cur]".
    std::vector<std::string> shown;
    // The names in creation order.
    std::string created;
    // Sort column and direction, "-" for none.
    std::string header;
};

// Loads the fixture list into the real window, drives it through the table of steps and turns its
// state into text. Shown() walks the rows in display order and reads the cells, Created() goes by
// creation index and reads the bookmarks, and Header() gives the sort state. Comparing all three
// tells a mere change of view from a change of the list itself.
class ReorderTest : public MainWindowTest {
protected:
    // gtest calls this even when the test stopped at a failed ASSERT, so the locale is put back in
    // that case too.
    void TearDown() override {
        // The default locale belongs to the whole process. The step "locale de" would otherwise
        // leave German sorting to whatever runs next in this program.
        QLocale::setDefault(QLocale::c());
        MainWindowTest::TearDown();
    }

    // Needs the window that the test gets from Open(). The status is written straight into the
    // rows, so no check has to run to get errors, warnings and empty cells.
    void Fill() {
        TNextGrid* grid = window->ngBookmarks;
        // The rows go in as one update of the grid, which is closed before any row is selected.
        grid->BeginUpdate();
        for (const TFixtureRow& r : kRows) {
            // The order of the arguments is folder, URL, name, unlike the order of the fields in
            // TFixtureRow. All are strings, so the compiler would not notice a swap.
            IResultGridRow* row = AddBookmark(r.folder, r.url, r.name, "", "", "");
            TBookmark* bookmark = BookmarkOfRow(row);
            // Code and text are stored twice, in the bookmark and in the cells below. The two have
            // to agree, since the view and the list are read separately.
            bookmark->StatusCode = r.code;
            bookmark->StatusText = r.text;
            row->SetCellText(window->colStatus, r.code);
            row->SetCellText(window->colStatusText, r.text);
        }
        // Nothing has been reordered yet, so the creation indexes selected next are still the
        // positions in kRows.
        grid->EndUpdate();
        // Selected: "Alpha", "ecole", "ab" and, current, "Zèta".
        for (int i : {1, 5, 13, 9}) grid->SelectItem(grid->GetItem(i));
    }

    // Describes a text style in the words used by the step table: "red bold", "blue", "bold", or
    // an empty string for plain text. A colour other than red or blue counts as none.
    static std::string Colour(const TNextGridTextStyle& style) {
        std::string colour = style.Color == clRed ? "red" : style.Color == clBlue ? "blue" : "";
        // The blank is put in only after a colour, so bold text without one gives "bold" and not "
        // bold".
        if (style.Bold) colour += colour.empty() ? "bold" : " bold";
        return colour;
    }

    // One line per visible row, from top to bottom. Rows that the current view leaves out do not
    // appear: the open duplicates view gives 15 lines for the 19 bookmarks.
    std::vector<std::string> Shown() const {
        TNextGrid* grid = window->ngBookmarks;
        // The current row is not the same as the selected ones: several rows can be selected, but
        // at most one is current. The tree gives its position on the screen, so it is looked up
        // with ItemAtDisplay() and not with GetItem(), which goes by creation index.
        const QModelIndex current = grid->Tree()->currentIndex();
        // Without a current row this stays null and matches no row in the loop, so no line gets
        // "cur".
        const TNextGridItem* currentRow = current.isValid() ? grid->ItemAtDisplay(current.row()) : nullptr;
        std::vector<std::string> shown;
        // GetFirst() and GetNext() follow the display order, which differs from the creation order
        // as soon as a header click has sorted the view.
        for (TNextGridItem* row = grid->GetFirst(); row != nullptr; row = grid->GetNext(row)) {
            // The line grows piece by piece. For the second fixture row it is "Alpha [0", then "
            // red bold", then " sel", and the closing bracket is added last: "Alpha [0 red bold
            // sel]".
            std::string line =
                row->GetCellText(window->colName) + " [" + std::to_string(row->GetCellImageIndex(window->colImage));
            // The style is asked for the name column only, so the colours in the table say nothing
            // about the other columns.
            const std::string colour = Colour(grid->TreePaintText(row, window->colName, false, false));
            if (!colour.empty()) line += " " + colour;
            if (grid->IsSelected(row)) line += " sel";
            if (row == currentRow) line += " cur";
            shown.push_back(line + "]");
        }
        return shown;
    }

    // The names in creation order, joined with commas. They come from the bookmarks and not from
    // the cells, so a rename that reached only one of the two would show up as a difference from
    // Shown().
    std::string Created() const {
        TNextGrid* grid = window->ngBookmarks;
        std::string created;
        // Goes by creation index. A header click leaves this order alone, while "sort" and the
        // duplicates view put the rows into a new one.
        for (int i = 0; i < grid->GetCount(); ++i) {
            const TBookmark* bookmark = BookmarkOfRow(grid->GetItem(i));
            // Every row's bookmark knows its row.
            EXPECT_EQ(bookmark->GridRow(), i) << bookmark->Name;
            // The comma goes before every name but the first. An empty name still takes its place,
            // as in "9,,Zèta".
            created += (i == 0 ? "" : ",") + bookmark->Name;
        }
        return created;
    }

    // The sort state as the table writes it: column 1 ascending is "1 asc", the same column
    // descending "1 desc".
    std::string Header() const {
        TNextGrid* grid = window->ngBookmarks;
        // A negative column means that no header sort is in force. That is expected after "sort"
        // and after the duplicates view opens or closes, so the direction is not looked at then.
        if (grid->SortColumn() < 0) return "-";
        return std::to_string(grid->SortColumn()) + (grid->SortAscending() ? " asc" : " desc");
    }

    // Runs the steps in order; each action is one of: "click <column>",
    // "sort", "duplicates", "locale de", "select <creation indexes>",
    // "rename <creation index> <name>", "add <name>".
    void Run(const std::vector<TStep>& steps) {
        // The window must be open and filled, since the indexes in the steps refer to existing
        // rows.
        TfrmMain& w = *window;
        int shots = 0;
        for (const TStep& step : steps) {
            // The copy as std::string gives the comparisons, searches and cuts below.
            const std::string action = step.action;
            // With start position 0, rfind can only match at the beginning, so this tests for a
            // prefix and does not search the rest of the string.
            if (action.rfind("click ", 0) == 0) {
                // The number after the six characters of "click " is the column. A click on a new
                // column sorts it ascending and a second click turns it to descending. Rows that
                // tie keep the order they were shown in before the click, in both directions, so
                // the result depends on the earlier clicks.
                w.ngBookmarks->TreeHeaderClick(std::stoi(action.substr(6)));
            } else if (action == "sort") {
                // Unlike a header click, this changes the creation order as well: both lists are
                // the same afterwards. The header loses its sort, and of the selection only the
                // first row remains, which is also current.
                w.pbSortClick();
            } else if (action == "duplicates") {
                // The same action opens and closes the view. While it is open the first row of
                // each group has image 3 and the others image 4, and a header click changes
                // nothing. Closing brings the remaining rows back with image 0, and no row is
                // selected.
                w.mnuDoubleBookmarksClick();
            } else if (action == "locale de") {
                // Changes nothing on the screen by itself, and the table expects the same rows as
                // before. The next header click compares in German: "école" moves from behind the
                // z to the other e names, and "Ähnlich" stands next to "ahnlich".
                QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            } else if (action.rfind("select ", 0) == 0) {
                // Creation indexes, the last one becomes current.
                std::size_t at = 7;
                // Reads the numbers between the commas. For "select 3,6,12,17" the position goes
                // from 7 to 9, 11, 14 and 17, which is past the 16 characters and ends the loop.
                while (at < action.size()) {
                    std::size_t used = 0;
                    // stoi stops at the comma and reports how many characters it read, so indexes
                    // of one and of two digits both work.
                    const int row = std::stoi(action.substr(at), &used);
                    // Adds the row to the selection and does not replace it: all four rows of that
                    // step are expected as selected.
                    w.ngBookmarks->SelectItem(w.ngBookmarks->GetItem(row));
                    // The extra one skips the comma. After the last number it only moves the
                    // position past the end.
                    at += used + 1;
                }
            } else if (action.rfind("rename ", 0) == 0) {
                // "rename <creation index> <name>": as an edit of the bookmark.
                const std::size_t space = action.find(' ', 7);
                // The second blank ends the index. In "rename 6 Zulu" it is at position 8, so the
                // index is the one character at 7 and the name starts at 9. Later blanks would
                // belong to the name.
                TNextGridItem* row = w.ngBookmarks->GetItem(std::stoi(action.substr(7, space - 7)));
                // Bookmark and cell are both changed, because Created() reads the one and Shown()
                // the other. The row keeps its place under a sorted column: "Zulu" stays where
                // "10" was until the next click.
                BookmarkOfRow(row)->Name = action.substr(space + 1);
                row->SetCellText(w.colName, action.substr(space + 1));
            } else if (action.rfind("add ", 0) == 0) {
                // The new row has no status and goes to the end in both orders, even while a
                // column is sorted. "aaa" is therefore expected last under "2 asc", and only the
                // following "sort" and click move it.
                AddBookmark("Bar\tF2", "http://new.example/" + action.substr(4), action.substr(4), "", "", "");
            }
            // Lets the event loop handle what the action left waiting, so that the state read
            // below is the settled one.
            QApplication::processEvents();
            // Pictures are taken only of these two actions. The counter in front keeps the names
            // apart when an action comes twice: "1_sort", "2_duplicates", "3_duplicates",
            // "4_sort".
            if (action == "sort" || action == "duplicates")
                bvtest::SaveScreenshot(window.get(), std::to_string(++shots) + "_" + action);
            // EXPECT and not ASSERT, so one failing comparison does not hide the other two or the
            // later steps. Since the steps build on each other, the first failure reported is the
            // one to look at: a wrong order can carry on into the rest.
            EXPECT_EQ(Shown(), step.shown) << "after " << action;
            EXPECT_EQ(Created(), step.created) << "after " << action;
            EXPECT_EQ(Header(), step.header) << "after " << action;
        }
    }
};

// A single long test, because the orders under test depend on what happened before: ties keep the
// previous display order, and "sort" and the duplicates view give the rows new creation indexes.
TEST_F(ReorderTest, ClicksSortAndDuplicatesViewKeepTheirOrders) {
    // Set before the window opens, as the default locale would otherwise be that of the machine.
    // The expectations up to "locale de" hold for the C locale, where names starting with an
    // accented letter come after z.
    QLocale::setDefault(QLocale::c());
    TfrmMain& w = Open();
    Engine().CurrentSource = "Firefox";
    // Comes after Open(), which provides the window, and before the steps, whose first expectation
    // already contains the selection made here.
    Fill();
    // The steps name columns by number, in "click 7" as well as in "7 asc". These checks tie the
    // numbers to the columns and stop the test before the steps if a column has moved, since the
    // whole table would then be about other columns.
    ASSERT_EQ(w.colImage, 0);
    ASSERT_EQ(w.colName, 1);
    ASSERT_EQ(w.colUrl, 2);
    ASSERT_EQ(w.colStatus, 3);
    ASSERT_EQ(w.colStatusText, 4);
    ASSERT_EQ(w.colFolder, 7);
    // Two steps show the rule for ties. After "1 desc" the row "a-b" stands above the one with the
    // empty name; both have no folder, so "7 asc" starts with them in that order, against their
    // creation order. "click 0" compares images that are all 0, so no row moves and only the
    // header changes. Numbers compare as text: under "2 asc" the URLs ending in 10, 100 and 9
    // follow each other in this order.
    Run({{"click 1",
          {" [0 red bold]", "10 [0 red bold]", "9 [0]", "a b [0 red bold]", "a-b [0]", "ab [0 sel]", "ahnlich [0]",
           "alpha [0]", "Alpha [0 red bold sel]", "ALPHA [0]", "Ecole [0]", "ecole [0 blue sel]", "Same [0]",
           "SAME [0]", "same [0]", "zeta [0]", "Zèta [0 sel cur]", "Ähnlich [0 blue]", "école [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "1 asc"},
         {"click 1",
          {"école [0 red bold]", "Ähnlich [0 blue]", "Zèta [0 sel cur]", "zeta [0]", "Same [0]", "SAME [0]", "same [0]",
           "Ecole [0]", "ecole [0 blue sel]", "alpha [0]", "Alpha [0 red bold sel]", "ALPHA [0]", "ahnlich [0]",
           "ab [0 sel]", "a-b [0]", "a b [0 red bold]", "9 [0]", "10 [0 red bold]", " [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "1 desc"},
         {"click 7",
          {"a-b [0]", " [0 red bold]", "Zèta [0 sel cur]", "Same [0]", "same [0]", "ecole [0 blue sel]", "alpha [0]",
           "ALPHA [0]", "ab [0 sel]", "zeta [0]", "SAME [0]", "Ecole [0]", "Alpha [0 red bold sel]", "9 [0]",
           "école [0 red bold]", "Ähnlich [0 blue]", "ahnlich [0]", "a b [0 red bold]", "10 [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "7 asc"},
         {"click 3",
          {"a-b [0]", "Zèta [0 sel cur]", "Same [0]", "same [0]", "ecole [0 blue sel]", "alpha [0]", "ALPHA [0]",
           "ab [0 sel]", "zeta [0]", "SAME [0]", "Ecole [0]", "9 [0]", "Ähnlich [0 blue]", "ahnlich [0]",
           "10 [0 red bold]", " [0 red bold]", "Alpha [0 red bold sel]", "a b [0 red bold]", "école [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "3 asc"},
         {"click 3",
          {"école [0 red bold]", " [0 red bold]", "Alpha [0 red bold sel]", "a b [0 red bold]", "10 [0 red bold]",
           "a-b [0]", "Zèta [0 sel cur]", "Same [0]", "same [0]", "ecole [0 blue sel]", "alpha [0]", "ALPHA [0]",
           "ab [0 sel]", "zeta [0]", "SAME [0]", "Ecole [0]", "9 [0]", "Ähnlich [0 blue]", "ahnlich [0]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "3 desc"},
         {"click 2",
          {"9 [0]", "ALPHA [0]", "alpha [0]", "a b [0 red bold]", "école [0 red bold]", "Ecole [0]", "10 [0 red bold]",
           "ecole [0 blue sel]", "Zèta [0 sel cur]", " [0 red bold]", "zeta [0]", "a-b [0]", "ab [0 sel]", "Same [0]",
           "same [0]", "SAME [0]", "Ähnlich [0 blue]", "ahnlich [0]", "Alpha [0 red bold sel]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "2 asc"},
         {"click 0",
          {"9 [0]", "ALPHA [0]", "alpha [0]", "a b [0 red bold]", "école [0 red bold]", "Ecole [0]", "10 [0 red bold]",
           "ecole [0 blue sel]", "Zèta [0 sel cur]", " [0 red bold]", "zeta [0]", "a-b [0]", "ab [0 sel]", "Same [0]",
           "same [0]", "SAME [0]", "Ähnlich [0 blue]", "ahnlich [0]", "Alpha [0 red bold sel]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,10,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "0 asc"},
         {"rename 6 Zulu",
          {"9 [0]", "ALPHA [0]", "alpha [0]", "a b [0 red bold]", "école [0 red bold]", "Ecole [0]",
           "Zulu [0 red bold]", "ecole [0 blue sel]", "Zèta [0 sel cur]", " [0 red bold]", "zeta [0]", "a-b [0]",
           "ab [0 sel]", "Same [0]", "same [0]", "SAME [0]", "Ähnlich [0 blue]", "ahnlich [0]",
           "Alpha [0 red bold sel]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,Zulu,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "0 asc"},
         {"click 1",
          {" [0 red bold]", "9 [0]", "a b [0 red bold]", "a-b [0]", "ab [0 sel]", "ahnlich [0]", "ALPHA [0]",
           "alpha [0]", "Alpha [0 red bold sel]", "Ecole [0]", "ecole [0 blue sel]", "Same [0]", "same [0]", "SAME [0]",
           "zeta [0]", "Zulu [0 red bold]", "Zèta [0 sel cur]", "Ähnlich [0 blue]", "école [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,Zulu,9,,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "1 asc"},
         {"rename 8 zz",
          {"zz [0 red bold]", "9 [0]", "a b [0 red bold]", "a-b [0]", "ab [0 sel]", "ahnlich [0]", "ALPHA [0]",
           "alpha [0]", "Alpha [0 red bold sel]", "Ecole [0]", "ecole [0 blue sel]", "Same [0]", "same [0]", "SAME [0]",
           "zeta [0]", "Zulu [0 red bold]", "Zèta [0 sel cur]", "Ähnlich [0 blue]", "école [0 red bold]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,Zulu,9,zz,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "1 asc"},
         {"click 1",
          {"école [0 red bold]", "Ähnlich [0 blue]", "Zèta [0 sel cur]", "zz [0 red bold]", "Zulu [0 red bold]",
           "zeta [0]", "Same [0]", "same [0]", "SAME [0]", "Ecole [0]", "ecole [0 blue sel]", "ALPHA [0]", "alpha [0]",
           "Alpha [0 red bold sel]", "ahnlich [0]", "ab [0 sel]", "a-b [0]", "a b [0 red bold]", "9 [0]"},
          "alpha,Alpha,ALPHA,école,Ecole,ecole,Zulu,9,zz,Zèta,zeta,a b,a-b,ab,Same,SAME,same,Ähnlich,ahnlich",
          "1 desc"},
         {"sort",
          {"école [0 red bold sel cur]", "zz [0 red bold]", "Alpha [0 red bold]", "a b [0 red bold]",
           "Zulu [0 red bold]", "Ähnlich [0 blue]", "ecole [0 blue]", "Ecole [0]", "9 [0]", "ALPHA [0]", "ahnlich [0]",
           "a-b [0]", "Zèta [0]", "zeta [0]", "Same [0]", "SAME [0]", "same [0]", "alpha [0]", "ab [0]"},
          "école,zz,Alpha,a b,Zulu,Ähnlich,ecole,Ecole,9,ALPHA,ahnlich,a-b,Zèta,zeta,Same,SAME,same,alpha,ab",
          "-"},
         {"click 7",
          {"zz [0 red bold]", "a-b [0]", "ecole [0 blue]", "ALPHA [0]", "Zèta [0]", "Same [0]", "same [0]", "alpha [0]",
           "ab [0]", "Alpha [0 red bold]", "Ecole [0]", "9 [0]", "zeta [0]", "SAME [0]", "école [0 red bold sel cur]",
           "a b [0 red bold]", "Zulu [0 red bold]", "Ähnlich [0 blue]", "ahnlich [0]"},
          "école,zz,Alpha,a b,Zulu,Ähnlich,ecole,Ecole,9,ALPHA,ahnlich,a-b,Zèta,zeta,Same,SAME,same,alpha,ab",
          "7 asc"},
         {"click 4",
          {"a-b [0]", "ALPHA [0]", "ahnlich [0]", "9 [0]", "zz [0 red bold]", "Alpha [0 red bold]", "a b [0 red bold]",
           "ecole [0 blue]", "Zèta [0]", "Same [0]", "same [0]", "alpha [0]", "ab [0]", "zeta [0]", "SAME [0]",
           "Ecole [0]", "école [0 red bold sel cur]", "Zulu [0 red bold]", "Ähnlich [0 blue]"},
          "école,zz,Alpha,a b,Zulu,Ähnlich,ecole,Ecole,9,ALPHA,ahnlich,a-b,Zèta,zeta,Same,SAME,same,alpha,ab",
          "4 asc"},
         {"duplicates",
          {"9 [3]", "ALPHA [4]", "Alpha [3 red bold]", "alpha [4]", "a b [4 red bold]", "école [4 red bold]",
           "Zèta [3]", "zz [4 red bold]", "a-b [3]", "ab [4]", "Same [3]", "SAME [4]", "same [4]", "ahnlich [3]",
           "Ähnlich [4 blue]"},
          "9,ALPHA,Alpha,alpha,a b,école,Zèta,zz,a-b,ab,Same,SAME,same,ahnlich,Ähnlich",
          "-"},
         {"click 1",
          {"9 [3]", "ALPHA [4]", "Alpha [3 red bold]", "alpha [4]", "a b [4 red bold]", "école [4 red bold]",
           "Zèta [3]", "zz [4 red bold]", "a-b [3]", "ab [4]", "Same [3]", "SAME [4]", "same [4]", "ahnlich [3]",
           "Ähnlich [4 blue]"},
          "9,ALPHA,Alpha,alpha,a b,école,Zèta,zz,a-b,ab,Same,SAME,same,ahnlich,Ähnlich",
          "-"},
         {"duplicates",
          {"a-b [0]", "zz [0 red bold]", "ALPHA [0]", "same [0]", "Same [0]", "ab [0]", "Zèta [0]", "ecole [0 blue]",
           "alpha [0]", "Ecole [0]", "zeta [0]", "Alpha [0 red bold]", "SAME [0]", "9 [0]", "Zulu [0 red bold]",
           "école [0 red bold]", "a b [0 red bold]", "ahnlich [0]", "Ähnlich [0 blue]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich",
          "-"},
         {"click 2",
          {"9 [0]", "ALPHA [0]", "alpha [0]", "a b [0 red bold]", "école [0 red bold]", "Ecole [0]",
           "Zulu [0 red bold]", "ecole [0 blue]", "Zèta [0]", "zz [0 red bold]", "zeta [0]", "a-b [0]", "ab [0]",
           "same [0]", "Same [0]", "SAME [0]", "ahnlich [0]", "Ähnlich [0 blue]", "Alpha [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich",
          "2 asc"},
         {"add Neu",
          {"9 [0]",     "ALPHA [0]",         "alpha [0]",        "a b [0 red bold]",   "école [0 red bold]",
           "Ecole [0]", "Zulu [0 red bold]", "ecole [0 blue]",   "Zèta [0]",           "zz [0 red bold]",
           "zeta [0]",  "a-b [0]",           "ab [0]",           "same [0]",           "Same [0]",
           "SAME [0]",  "ahnlich [0]",       "Ähnlich [0 blue]", "Alpha [0 red bold]", "Neu [0]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "2 asc"},
         {"click 2",
          {"Alpha [0 red bold]",
           "Neu [0]",
           "ahnlich [0]",
           "Ähnlich [0 blue]",
           "same [0]",
           "Same [0]",
           "SAME [0]",
           "a-b [0]",
           "ab [0]",
           "zeta [0]",
           "zz [0 red bold]",
           "Zèta [0]",
           "ecole [0 blue]",
           "Zulu [0 red bold]",
           "Ecole [0]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "alpha [0]",
           "ALPHA [0]",
           "9 [0]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "2 desc"},
         {"select 3,6,12,17",
          {"Alpha [0 red bold]",
           "Neu [0]",
           "ahnlich [0 sel cur]",
           "Ähnlich [0 blue]",
           "same [0 sel]",
           "Same [0]",
           "SAME [0 sel]",
           "a-b [0]",
           "ab [0]",
           "zeta [0]",
           "zz [0 red bold]",
           "Zèta [0 sel]",
           "ecole [0 blue]",
           "Zulu [0 red bold]",
           "Ecole [0]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "alpha [0]",
           "ALPHA [0]",
           "9 [0]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "2 desc"},
         {"click 7",
          {"a-b [0]",
           "zz [0 red bold]",
           "same [0 sel]",
           "Same [0]",
           "ab [0]",
           "Zèta [0 sel]",
           "ecole [0 blue]",
           "alpha [0]",
           "ALPHA [0]",
           "Alpha [0 red bold]",
           "Neu [0]",
           "SAME [0 sel]",
           "zeta [0]",
           "Ecole [0]",
           "9 [0]",
           "ahnlich [0 sel cur]",
           "Ähnlich [0 blue]",
           "Zulu [0 red bold]",
           "école [0 red bold]",
           "a b [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "7 asc"},
         {"click 7",
          {"ahnlich [0 sel cur]",
           "Ähnlich [0 blue]",
           "Zulu [0 red bold]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "Alpha [0 red bold]",
           "Neu [0]",
           "SAME [0 sel]",
           "zeta [0]",
           "Ecole [0]",
           "9 [0]",
           "same [0 sel]",
           "Same [0]",
           "ab [0]",
           "Zèta [0 sel]",
           "ecole [0 blue]",
           "alpha [0]",
           "ALPHA [0]",
           "a-b [0]",
           "zz [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "7 desc"},
         {"locale de",
          {"ahnlich [0 sel cur]",
           "Ähnlich [0 blue]",
           "Zulu [0 red bold]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "Alpha [0 red bold]",
           "Neu [0]",
           "SAME [0 sel]",
           "zeta [0]",
           "Ecole [0]",
           "9 [0]",
           "same [0 sel]",
           "Same [0]",
           "ab [0]",
           "Zèta [0 sel]",
           "ecole [0 blue]",
           "alpha [0]",
           "ALPHA [0]",
           "a-b [0]",
           "zz [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "7 desc"},
         {"click 1",
          {"9 [0]",
           "a b [0 red bold]",
           "a-b [0]",
           "ab [0]",
           "ahnlich [0 sel cur]",
           "Ähnlich [0 blue]",
           "Alpha [0 red bold]",
           "alpha [0]",
           "ALPHA [0]",
           "Ecole [0]",
           "ecole [0 blue]",
           "école [0 red bold]",
           "Neu [0]",
           "SAME [0 sel]",
           "same [0 sel]",
           "Same [0]",
           "zeta [0]",
           "Zèta [0 sel]",
           "Zulu [0 red bold]",
           "zz [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "1 asc"},
         {"click 1",
          {"zz [0 red bold]",
           "Zulu [0 red bold]",
           "Zèta [0 sel]",
           "zeta [0]",
           "SAME [0 sel]",
           "same [0 sel]",
           "Same [0]",
           "Neu [0]",
           "école [0 red bold]",
           "Ecole [0]",
           "ecole [0 blue]",
           "Alpha [0 red bold]",
           "alpha [0]",
           "ALPHA [0]",
           "Ähnlich [0 blue]",
           "ahnlich [0 sel cur]",
           "ab [0]",
           "a-b [0]",
           "a b [0 red bold]",
           "9 [0]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "1 desc"},
         {"click 7",
          {"zz [0 red bold]",
           "a-b [0]",
           "Zèta [0 sel]",
           "same [0 sel]",
           "Same [0]",
           "ecole [0 blue]",
           "alpha [0]",
           "ALPHA [0]",
           "ab [0]",
           "zeta [0]",
           "SAME [0 sel]",
           "Neu [0]",
           "Ecole [0]",
           "Alpha [0 red bold]",
           "9 [0]",
           "Zulu [0 red bold]",
           "école [0 red bold]",
           "Ähnlich [0 blue]",
           "ahnlich [0 sel cur]",
           "a b [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "7 asc"},
         {"click 2",
          {"ALPHA [0]",
           "9 [0]",
           "alpha [0]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "Ecole [0]",
           "Zulu [0 red bold]",
           "ecole [0 blue]",
           "Zèta [0 sel]",
           "zz [0 red bold]",
           "zeta [0]",
           "a-b [0]",
           "ab [0]",
           "same [0 sel]",
           "Same [0]",
           "SAME [0 sel]",
           "Ähnlich [0 blue]",
           "ahnlich [0 sel cur]",
           "Neu [0]",
           "Alpha [0 red bold]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu",
          "2 asc"},
         {"add aaa",
          {"ALPHA [0]",
           "9 [0]",
           "alpha [0]",
           "école [0 red bold]",
           "a b [0 red bold]",
           "Ecole [0]",
           "Zulu [0 red bold]",
           "ecole [0 blue]",
           "Zèta [0 sel]",
           "zz [0 red bold]",
           "zeta [0]",
           "a-b [0]",
           "ab [0]",
           "same [0 sel]",
           "Same [0]",
           "SAME [0 sel]",
           "Ähnlich [0 blue]",
           "ahnlich [0 sel cur]",
           "Neu [0]",
           "Alpha [0 red bold]",
           "aaa [0]"},
          "a-b,zz,ALPHA,same,Same,ab,Zèta,ecole,alpha,Ecole,zeta,Alpha,SAME,9,Zulu,école,a b,ahnlich,Ähnlich,Neu,aaa",
          "2 asc"},
         {"sort",
          {"école [0 red bold sel cur]",
           "zz [0 red bold]",
           "Alpha [0 red bold]",
           "a b [0 red bold]",
           "Zulu [0 red bold]",
           "Ähnlich [0 blue]",
           "ecole [0 blue]",
           "Ecole [0]",
           "9 [0]",
           "Neu [0]",
           "ALPHA [0]",
           "ahnlich [0]",
           "aaa [0]",
           "a-b [0]",
           "Zèta [0]",
           "zeta [0]",
           "SAME [0]",
           "Same [0]",
           "same [0]",
           "alpha [0]",
           "ab [0]"},
          "école,zz,Alpha,a b,Zulu,Ähnlich,ecole,Ecole,9,Neu,ALPHA,ahnlich,aaa,a-b,Zèta,zeta,SAME,Same,same,alpha,ab",
          "-"},
         {"click 1",
          {"9 [0]",
           "a b [0 red bold]",
           "a-b [0]",
           "aaa [0]",
           "ab [0]",
           "ahnlich [0]",
           "Ähnlich [0 blue]",
           "Alpha [0 red bold]",
           "ALPHA [0]",
           "alpha [0]",
           "ecole [0 blue]",
           "Ecole [0]",
           "école [0 red bold sel cur]",
           "Neu [0]",
           "SAME [0]",
           "Same [0]",
           "same [0]",
           "zeta [0]",
           "Zèta [0]",
           "Zulu [0 red bold]",
           "zz [0 red bold]"},
          "école,zz,Alpha,a b,Zulu,Ähnlich,ecole,Ecole,9,Neu,ALPHA,ahnlich,aaa,a-b,Zèta,zeta,SAME,Same,same,alpha,ab",
          "1 asc"}});
}

}  // namespace

// The shared runner stands in for gtest's own main, and what it returns becomes the exit code of
// this test program.
int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
