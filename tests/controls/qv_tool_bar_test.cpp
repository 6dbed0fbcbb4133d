// The main windows' tool bar: visual order taken once after loading,
// redundant separators hidden, shown controls packed from the left, and the
// skin applied by the form's show preparation alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <cctype>
#include <string>
#include <vector>

#include "controls/form_preparation.h"
#include "diagnostics/trace_desktop.h"
#include "tool_bar_gallery.h"

namespace {

using bvtest::TBarForm;
using enum TToolButtonStyle;

// A bar from a row of letters: B button, S separator, D divider, E edit;
// lower case for a hidden one.
struct TRow {
    explicit TRow(const std::string& letters) {
        form.bar->SetShowCaptions(true);
        for (char letter : letters) {
            QWidget* control = nullptr;
            switch (std::toupper(static_cast<unsigned char>(letter))) {
                case 'B':
                    control = form.Add(std::string(1, letter) + std::to_string(controls.size()));
                    break;
                case 'S':
                    control = form.Add("", tbsSeparator);
                    break;
                case 'D':
                    control = form.Add("", tbsDivider);
                    break;
                default:
                    control = new QLineEdit(form.bar);
                    control->resize(60, 22);
                    break;
            }
            if (std::islower(static_cast<unsigned char>(letter))) control->hide();
            controls.push_back(control);
        }
        form.Finish();
    }
    std::string Letters() const {
        std::string letters;
        for (const QWidget* control : controls) {
            char letter = !IsSeparatorButton(control)                                       ? 'B'
                          : static_cast<const TToolButton*>(control)->Style() == tbsDivider ? 'D'
                                                                                            : 'S';
            if (qobject_cast<const TToolButton*>(control) == nullptr) letter = 'E';
            letters += control->isHidden() ? static_cast<char>(std::tolower(letter)) : letter;
        }
        return letters;
    }
    TBarForm form;
    std::vector<QWidget*> controls;
};

TEST(QVToolBar, RedundantSeparatorsAreHidden) {
    struct Case {
        std::string before;
        std::string after;
        bool hid;
    };
    const std::vector<Case> cases = {
        {"BSSB", "BSsB", true},                          // doubled: the first stays
        {"SBBS", "sBBs", true},                          // leading and trailing
        {"BSbSB", "BSbsB", true},                        // doubled across a hidden button
        {"BSSSB", "BSssB", true}, {"BSb", "Bsb", true},  // the last button hidden: its separator goes
        {"BsB", "BSB", false},                           // a separator between two buttons comes back
        {"sBSB", "sBSB", true},                          // shown again, then hidden again as leading
        {"BDSB", "BDsB", true},                          // a divider is a separator too
        {"ESB", "ESB", false},                           // any other control counts as a button
        {"bSb", "bsb", true},     {"BSB", "BSB", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        TRow row(c.before);
        EXPECT_EQ(row.form.bar->HideRedundantSeparators(), c.hid);
        EXPECT_EQ(row.Letters(), c.after);
        row.form.bar->UpdateButtons();
        EXPECT_EQ(row.Letters(), c.after);
    }
}

TEST(QVToolBar, ShownControlsArePackedFromTheLeft) {
    TRow row("BBSBEB");
    TQVToolBar* bar = row.form.bar;
    row.form.form.show();
    std::vector<int> before;
    for (const QWidget* c : row.controls) before.push_back(c->x());
    bvtest::SaveScreenshot(&row.form.form, "before");

    // A middle button hidden: the controls right of it move left by its width.
    QWidget* middle = row.controls[1];
    const int width = middle->width();
    middle->hide();
    EXPECT_EQ(row.controls[2]->x(), before[2]);
    bar->UpdateButtons();
    bvtest::SaveScreenshot(&row.form.form, "middle-hidden");
    // Moved, every shown button still shows its whole caption.
    bvtest::CheckBarPicture(row.form.form, *bar);
    EXPECT_EQ(row.controls[0]->x(), 4);
    EXPECT_EQ(middle->x(), before[1]);
    for (size_t i = 2; i < row.controls.size(); ++i) EXPECT_EQ(row.controls[i]->x(), before[i] - width) << i;

    // The first hidden too: the next shown control sits at 4.
    row.controls[0]->hide();
    bar->UpdateButtons();
    EXPECT_EQ(row.Letters(), "bbsBEB");
    EXPECT_EQ(row.controls[3]->x(), 4);

    // Both back: the first places again.
    row.controls[0]->show();
    middle->show();
    bar->UpdateButtons();
    EXPECT_EQ(row.Letters(), "BBSBEB");
    for (size_t i = 0; i < row.controls.size(); ++i) EXPECT_EQ(row.controls[i]->x(), before[i]) << i;
}

TEST(QVToolBar, ControlsAddedAfterLoadingAreNotMoved) {
    TRow row("BBB");
    TQVToolBar* bar = row.form.bar;
    auto* late = new TToolButton(bar);
    late->SetCaption("Late");
    row.form.form.show();
    const QPoint lateAt = late->pos();
    EXPECT_EQ(lateAt.x(), row.controls[2]->x() + row.controls[2]->width());
    EXPECT_EQ(bar->ButtonOrder().size(), 3);

    const int width = row.controls[0]->width();
    row.controls[0]->hide();
    bar->UpdateButtons();
    EXPECT_EQ(row.controls[1]->x(), 4);
    EXPECT_EQ(row.controls[2]->x(), 4 + row.controls[1]->width());
    EXPECT_EQ(late->pos(), lateAt);
    EXPECT_EQ(row.controls[2]->x() + row.controls[2]->width(), lateAt.x() - width);
}

// Visual order: by row, then from the left, whatever the order of creation.
TEST(QVToolBar, OrderIsTakenFromThePositionsOnce) {
    TBarForm f;
    f.bar->resize(500, 60);
    TToolButton* a = f.Add("A");
    TToolButton* b = f.Add("B");
    TToolButton* c = f.Add("C");
    TToolButton* d = f.Add("D");
    f.bar->ArrangeControls();
    a->move(300, 2);
    b->move(100, 2);
    c->move(200, 2);
    d->move(0, 30);
    f.bar->Loaded();
    const std::vector<QPointer<QWidget>> expected = {b, c, a, d};
    EXPECT_EQ(f.bar->ButtonOrder(), expected);
    EXPECT_FALSE(f.bar->Wrapable());
    f.bar->UpdateButtons();
    EXPECT_EQ(b->x(), 4);
    EXPECT_EQ(c->x(), 4 + b->width());
    EXPECT_EQ(a->x(), 4 + b->width() + c->width());
    EXPECT_EQ(d->x(), a->x() + a->width());
}

TEST(QVToolBar, EmptyBarUpdatesQuietly) {
    TQVToolBar bar;
    bar.Loaded();
    EXPECT_FALSE(bar.HideRedundantSeparators());
    bar.UpdateButtons();
    EXPECT_TRUE(bar.ButtonOrder().empty());
}

// Showing a form skins its tool bar with nothing else called.
TEST(QVToolBar, FormShowPreparationSkinsTheBar) {
    TImageList images;
    bvtest::FillImages(images, 24);
    QWidget form;
    form.setWindowTitle("Prepared");
    auto* bar = new TQVToolBar(&form);
    bar->SetImages(&images);
    bar->SetShowCaptions(true);
    bar->SetList(true);
    auto* open = new TToolButton(bar);
    open->SetCaption("&Open");
    open->SetImageIndex(0);
    auto* separator = new TToolButton(bar);
    separator->SetStyle(tbsSeparator);
    auto* save = new TToolButton(bar);
    save->SetCaption("Save &All");
    save->SetImageIndex(1);
    bar->Loaded();
    form.resize(360, 80);
    bar->resize(360, bar->height());

    PrepareFormOnShow(&form);
    form.show();
    bvtest::MakeHot(save);
    bvtest::SaveScreenshot(&form, "prepared");
    EXPECT_TRUE(bar->OnPaint());
    EXPECT_TRUE(bar->OnPaintButton());
    EXPECT_EQ(bar->ButtonHeight(), 32);
    EXPECT_EQ(bar->height(), 32 + 2 + 1);
    EXPECT_EQ(open->pos(), QPoint(4, 2));
    const QImage image = save->grab().toImage();
    EXPECT_EQ(bvtest::PixelAt(image, 0, 0), ColorToRGB(clHighlight));
    bvtest::CheckBarPicture(form, *bar);
    // Shown again: still one manager.
    PrepareFormOnShow(&form);
    EXPECT_EQ(form.findChildren<TMyToolbarSkinMgr*>().size(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetScreenPixelsPerInchOverride(96);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
