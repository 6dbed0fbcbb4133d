/*
 * Builds a modal dialog from a title, an HTML text and buttons, with options, a check box or an
 * edit field if asked for, and offers plain functions that run it. Such a function creates the
 * form, fills its fields and calls ShowModal; the first showing runs FormShow, which creates the
 * remaining controls, measures the text and sets size and place. A click stores its result and
 * then calls close; closeEvent decides whether that is allowed, and hiding the dialog ends the
 * loop. The function reads the results before the form is freed.
 */
#include "controls/task_dialog.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>

#include "controls/action_list.h"
#include "controls/align.h"
#include "controls/button.h"
#include "controls/form_placement.h"
#include "controls/form_preparation.h"
#include "controls/main_form.h"
#include "controls/message_box_owner.h"
#include "controls/my_beep.h"
#include "controls/panel.h"
#include "controls/progress_window.h"
#include "controls/qv_check_box.h"
#include "controls/qv_htm_label.h"
#include "controls/qv_icon_image.h"
#include "controls/qv_panel.h"
#include "controls/window_title_width.h"
#include "foundation/canvas.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/html_entities.h"
#include "foundation/image_list.h"
#include "foundation/message_boxes.h"
#include "foundation/shell_open.h"
#include "foundation/simple_html.h"
#include "foundation/string_routines.h"
#include "foundation/text_drawing.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

// The position of a created button or option, 1-based.
constexpr const char* kTagProperty = "Tag";

// The header line's colour.
constexpr TColor kHeaderColor = 0xAA3300;

// A white panel without bevels, the background of the dialog's parts.
TPanel* NewWhitePanel(QWidget* parent, const char* name) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetColor(clWhite);
    panel->SetBevelOuter(TBevelCut::bvNone);
    return panel;
}

// Image 0 the question, image 1 the information sign (the dialog's icon).
void AddDialogImages(TImageList* list) {
    const QStyle* style = QApplication::style();
    for (QStyle::StandardPixmap image : {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation})
        list->Add(style->standardIcon(image).pixmap(list->Width(), list->Height()).toImage());
}

TImageList* NewDialogImages(QObject* owner, int size) {
    auto* list = new TImageList(size, size, owner);
    AddDialogImages(list);
    return list;
}

// An option caption that is caption HTML: balanced angle brackets and a bold
// or font tag.
bool LooksLikeCaptionHtml(const std::string& caption) {
    const std::string lower = QString::fromStdString(caption).toLower().toStdString();
    // "a < b" has one opening and no closing bracket and stays plain text. "<b>Yes</b>" passes,
    // and so does "<br>", since the search is just for "<b".
    if (std::count(lower.begin(), lower.end(), '<') != std::count(lower.begin(), lower.end(), '>')) return false;
    return lower.find("<b") != std::string::npos || lower.find("<font") != std::string::npos;
}

// Frees the dialog of one call unless its owner already did.
struct TFormKeeper {
    // The owner can delete the form while its loop runs, so callers test this pointer for null
    // after ShowModal. If an exception leaves ShowModal, the destructor still frees the form.
    QPointer<TMyTaskDialog> form;
    ~TFormKeeper() { delete form.data(); }
};

// The dialog of one call, filled with its mode, buttons, title and text.
TMyTaskDialog* NewTaskDialog(QWidget* owner, TTaskDialogMode mode, const std::string& title, const std::string& text,
                             std::vector<std::string> buttons, bool stayOnTop) {
    // The constructor runs FormCreate, which resets mode, buttons and the stay-on-top flag, so
    // they are filled in afterwards.
    auto* form = new TMyTaskDialog(owner);
    form->Mode = mode;
    form->ButtonCaptions = std::move(buttons);
    form->StayOnTop = stayOnTop;
    form->RzPanelHeader->SetCaption(QString::fromStdString(title));
    form->QVHtmLabel1->SetCaption(QString::fromStdString(PrepareDialogText(text)));
    return form;
}

}  // namespace

TMyTaskDialog::TMyTaskDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("MyTaskDialog"));
    setWindowTitle(QStringLiteral("TMyTaskDialog"));
    setFont(QFont(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize()));
    resize(S(375), S(240));

    // The button row first: of the bottom-aligned panels the lowest is
    // placed first.
    Panel2 = new TQVPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->SetColor(0xF0F0F0);
    Panel2->SetBorderWidth(1);
    Panel2->SetMyLineUpper(true);
    Panel2->setGeometry(0, S(240) - S(46), S(375), S(46));
    Panel2->Loaded();
    SetAlign(Panel2, TAlign::alBottom);

    // Serves as a pattern: FormCreate moves it out of view and CreateButtons takes the button
    // height from it. It has no Tag, so a click on it would give the result 0, which is no
    // button's position.
    Button1 = new TButton(QStringLiteral("Button1"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(S(280), S(10), S(75), S(25));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });

    PanelRB = NewWhitePanel(this, "PanelRB");
    PanelRB->setGeometry(0, Panel2->y() - S(41), S(375), S(41));
    SetAlign(PanelRB, TAlign::alBottom);

    dfInput = new QLineEdit(PanelRB);
    dfInput->setObjectName(QStringLiteral("dfInput"));
    dfInput->setGeometry(S(64), S(6), S(233), dfInput->sizeHint().height());

    Panel1 = NewWhitePanel(this, "Panel1");
    SetAlign(Panel1, TAlign::alClient);

    Panel3 = NewWhitePanel(Panel1, "Panel3");
    Panel3->resize(S(52), Panel3->height());
    SetAlign(Panel3, TAlign::alLeft);

    // The first list of each size is the one in use; FormShow copies a larger one into it when the
    // dpi asks for that.
    ImageList16 = NewDialogImages(this, 16);
    ImageList16_DPI24 = NewDialogImages(this, 24);
    ImageList16_DPI32 = NewDialogImages(this, 32);
    ImageList32 = NewDialogImages(this, 32);
    ImageList32_DPI48 = NewDialogImages(this, 48);
    ImageList32_DPI64 = NewDialogImages(this, 64);

    QVIconImage1 = new TQVIconImage(Panel3);
    QVIconImage1->setObjectName(QStringLiteral("QVIconImage1"));
    QVIconImage1->setGeometry(S(13), S(15), 32, 32);
    QVIconImage1->SetAutoSize(true);
    QVIconImage1->SetImages(ImageList32);
    QVIconImage1->SetImageIndex(1);
    QVIconImage1->Loaded();

    Panel4 = NewWhitePanel(Panel1, "Panel4");
    Panel4->SetBorderWidth(S(12));
    SetAlign(Panel4, TAlign::alClient);

    RzPanelHeader = NewWhitePanel(Panel4, "RzPanelHeader");
    RzPanelHeader->SetAlignment(TAlignment::taLeftJustify);
    RzPanelHeader->SetBorderWidth(S(4));
    RzPanelHeader->setGeometry(0, 0, S(300), S(35));
    SetAlign(RzPanelHeader, TAlign::alTop);

    QVHtmLabel1 = new TQVHtmLabel(Panel4);
    QVHtmLabel1->setObjectName(QStringLiteral("QVHtmLabel1"));
    QVHtmLabel1->setGeometry(0, S(35), S(300), S(17));
    QVHtmLabel1->Setaaa_AutoSizeVertical(true);
    QVHtmLabel1->OnLinkClick = [this](QObject*, const std::string& href) { QVHtmLabel1LinkClick(href); };
    QVHtmLabel1->Loaded();
    SetAlign(QVHtmLabel1, TAlign::alTop);

    // Never shown: its controls give the heights of options and check box.
    PanelHelp = new TQVPanel(this);
    PanelHelp->setObjectName(QStringLiteral("PanelHelp"));
    PanelHelp->hide();
    PanelHelp->Loaded();
    rbDebug = new QRadioButton(QStringLiteral("rbDebug"), PanelHelp);
    rbDebug->resize(rbDebug->sizeHint());
    cbDebug = new QCheckBox(QStringLiteral("cbDebug"), PanelHelp);
    cbDebug->resize(cbDebug->sizeHint());

    ActionList1 = new TActionList(this);
    ActionClose = new QAction(QStringLiteral("ActionClose"));
    // Esc ends in ActionCloseExecute both through this shortcut and through reject, so either way
    // the same permission is checked.
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionClose, &QAction::triggered, this, [this] { ActionCloseExecute(); });
    ActionList1->AddAction(ActionClose);
    ActionCursorUp = new QAction(QStringLiteral("ActionCursorUp"));
    ActionCursorUp->setShortcut(QKeySequence(Qt::Key_Up));
    connect(ActionCursorUp, &QAction::triggered, this, [this] { ActionCursorUpExecute(); });
    ActionList1->AddAction(ActionCursorUp);
    ActionCursorDown = new QAction(QStringLiteral("ActionCursorDown"));
    ActionCursorDown->setShortcut(QKeySequence(Qt::Key_Down));
    connect(ActionCursorDown, &QAction::triggered, this, [this] { ActionCursorDownExecute(); });
    ActionList1->AddAction(ActionCursorDown);

    // Comes last because it hides, moves and aligns the controls created above.
    FormCreate();
}

TMyTaskDialog::~TMyTaskDialog() {
    // Freed while up (with its owner): the modal loop ends.
    if (loop_ != nullptr) loop_->exit();
    FormDestroy();
}

void TMyTaskDialog::FormCreate() {
    PrepareFormOnCreate(this);
    Mode = kTaskDialogMessage;
    Options.clear();
    ButtonCaptions.clear();
    CheckState = false;
    // -1 means no answer and is what callers get after Esc; created buttons give 1 and up.
    ButtonResult = -1;
    // If no option is ever picked, OK reports the first one.
    ChoiceResult = 1;
    ButtonList.clear();
    FirstActivationDone = false;
    EscAllowed = false;
    ClosedByEsc = false;
    FirstButton = nullptr;
    StayOnTop = false;
    RzPanelHeader->SetCaption({});
    RzPanelHeader->hide();
    PanelRB->hide();
    dfInput->hide();
    Button1->move(-1000, Button1->y());
    for (TPanel* panel : {Panel1, static_cast<TPanel*>(Panel2), Panel3, Panel4, PanelRB}) panel->SetCaption({});
    AlignPanels();
}

void TMyTaskDialog::FormDestroy() { ButtonList.clear(); }

// Goes from the outside in: Panel1 gets its size from the form and Panel4 from Panel1, and each
// must be final before its own children are placed.
void TMyTaskDialog::AlignPanels() {
    AlignControls(this);
    AlignControls(Panel1);
    AlignControls(Panel4);
}

// The left edge of the text in form coordinates, provided Panel1 starts at 0. It depends on the
// current layout, so callers run AlignPanels first.
int TMyTaskDialog::PanelRBControlLeft() const { return Panel4->x() + QVHtmLabel1->x(); }

void TMyTaskDialog::ShowModal() {
    // QDialog::exec with a loop of our own: QDialog would keep a pointer to
    // its loop after an exception from an event handler has unwound it, and
    // freeing the dialog would then end that freed loop.
    QEventLoop loop;
    loop_ = &loop;
    setAttribute(Qt::WA_ShowModal, true);
    show();
    // If the dialog was hidden again while being shown, the exit has already been asked for, and a
    // loop started now would wait without end.
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
}

void TMyTaskDialog::setVisible(bool visible) {
    // FormShow runs once and before the window appears, so the user sees the finished layout.
    if (visible && !shownOnce_ && isHidden()) {
        shownOnce_ = true;
        FormShow();
    }
    // Without an owner widget it still stays above the window it belongs
    // to. After FormShow: the native window this makes keeps the frame's
    // place set there.
    if (visible && isHidden()) KeepAboveOwner(this);
    QDialog::setVisible(visible);
    // Button, Esc and a direct hide all end here, which makes this the one place where closing
    // ends the modal loop.
    if (!visible && loop_ != nullptr) loop_->exit();
}

// The order matters. Width is settled first, by the title and then by the buttons, because the
// text height depends on it. Height follows from the measured text, and the place on the screen
// from the final size.
void TMyTaskDialog::FormShow() {
    PrepareFormOnCreate(this);
    // The pictures are copied into the lists in use, so the icon control can keep its pointer to
    // ImageList32.
    switch (IconSizeForDpi(16)) {
        case 24:
            ImageList16->Assign(*ImageList16_DPI24);
            ImageList32->Assign(*ImageList32_DPI48);
            break;
        case 32:
            ImageList16->Assign(*ImageList16_DPI32);
            ImageList32->Assign(*ImageList32_DPI64);
            break;
        default:
            break;
    }
    // Follows the icon width chosen above: 20 + 32 = 52 at 96 dpi.
    Panel3->resize(S(20) + ImageList32->Width(), Panel3->height());
    PrepareFormOnShow(this);
    // Wide enough for the frame to show the whole title before the parts
    // are placed across the width.
    setWindowTitle(QString::fromStdString(ApplicationTitle()));
    WidenForTitle(this);
    AlignPanels();

    if (Mode == kTaskDialogChoice) CreateOptions();
    // Has to come before CreateButtons, which looks at whether the edit field is shown to decide
    // on the default button.
    if (Mode == kTaskDialogInput) ShowInput();
    CreateButtons();

    RzPanelHeader->setFont(QFont(QString::fromStdString(GetDefaultFontName()), GetDefaultFontSize() + 3));
    RzPanelHeader->SetFontColor(kHeaderColor);
    // Asked again below through isHidden, not isVisible: a child of a dialog that is not shown yet
    // never counts as visible.
    RzPanelHeader->setHidden(RzPanelHeader->Caption().isEmpty());
    AlignPanels();

    TCanvas canvas = TCanvas::Measuring(this);
    canvas.Font = FromQFont(font());
    TMyDrawHtmlInfo info;
    DrawSimpleHtml(info, canvas, FromQRect(QVHtmLabel1->rect()), QVHtmLabel1->HtmlText(), true, QPoint(0, 0),
                   QVHtmLabel1->HtmlMargin(), false);
    // Short texts still get 30, so the icon beside them has room.
    const int textHeight = std::max(info.Height, S(30));
    // At 96 dpi with text 40 high, a 46-high button row and a 35-high header: 20 + 4 + 40 + 46 +
    // 35 = 145.
    int clientHeight = 2 * S(10) + S(4) + textHeight + Panel2->height();
    if (!RzPanelHeader->isHidden()) clientHeight += RzPanelHeader->height();
    if (!PanelRB->isHidden()) clientHeight += PanelRB->height();
    resize(width(), clientHeight);
    AlignPanels();

    // Qt hides a visible window when its flags change, so this is done while the dialog is still
    // hidden.
    if (StayOnTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);

    if (Panel3->focusPolicy() != Qt::NoFocus && Panel3->isEnabled()) Panel3->setFocus();

    CenterFormOnScreen(this);
    QWidget* mainForm = MainForm();
    if (IsMultiMonitor() && mainForm != nullptr) {
        // Over the main form, on whichever monitor it is.
        const QRect bounds = IsFormShowing(mainForm) ? mainForm->frameGeometry() : mainForm->normalGeometry();
        move(bounds.left() + (bounds.width() - width()) / 2, bounds.top() + (bounds.height() - height()) / 2);
    }
}

// Stacks one radio button per option in PanelRB and enlarges the panel to hold them. With buttons
// 17 high at 96 dpi the rows start at 0, 21 and 42, and three options need 10 + 3 * 21 = 73.
void TMyTaskDialog::CreateOptions() {
    PanelRB->show();
    AlignPanels();
    const int height = rbDebug->height();
    const int left = PanelRBControlLeft() + S(4);
    std::vector<TQVRadioButton*> options;
    for (std::size_t i = 0; i < Options.size(); ++i) {
        auto* option = new TQVRadioButton(PanelRB);
        option->SetCaption(QString::fromStdString(Options[i]));
        option->setProperty(kTagProperty, static_cast<int>(i) + 1);
        connect(option, &QRadioButton::clicked, this, [this, option] { OptionClick(option); });
        option->setGeometry(left, (height + S(4)) * static_cast<int>(i), PanelRB->width() - left, height);
        option->SetMyAutoSize(true);
        option->SetMyIsHtml(LooksLikeCaptionHtml(Options[i]));
        options.push_back(option);
    }
    // DefaultOption counts from 0 and the stored result from 1. An index out of range checks
    // nothing, and the arrow keys then have no option to start from.
    if (DefaultOption >= 0 && DefaultOption < static_cast<int>(options.size())) {
        options[DefaultOption]->SetChecked(true);
        // Checking by program emits no clicked signal, so the result is stored by hand.
        OptionClick(options[DefaultOption]);
    }
    PanelRB->resize(PanelRB->width(), S(10) + static_cast<int>(options.size()) * (height + S(4)));
    // The enlarged PanelRB may now reach below the button row. Since the lowest bottom panel is
    // placed first, Panel2 is put under it before aligning, or the two could change places.
    Panel2->move(Panel2->x(), PanelRB->y() + PanelRB->height());
    AlignPanels();
}

// Has to be called before ShowModal: FormShow adds the height of PanelRB only if the panel has
// been shown by then.
void TMyTaskDialog::AddCheckBox(const std::string& caption, bool checked) {
    PanelRB->show();
    AlignPanels();
    CheckBox1 = new TQVCheckBox(PanelRB);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->SetCaption(QString::fromStdString(caption));
    CheckBox1->setGeometry(PanelRBControlLeft() + S(16), 0, CheckBox1->sizeHint().width(), cbDebug->height());
    CheckBox1->SetMyAutoSize(true);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckState = CheckBox1->Checked(); });
    CheckBox1->SetChecked(checked);
    // The clicked signal reports the user's changes alone, so the starting state is copied here.
    CheckState = CheckBox1->Checked();
    PanelRB->resize(PanelRB->width(), S(10) + CheckBox1->height() + S(4));
    Panel2->move(Panel2->x(), PanelRB->y() + PanelRB->height());
    AlignPanels();
}

void TMyTaskDialog::ShowInput() {
    PanelRB->show();
    dfInput->show();
    AlignPanels();
    const int left = PanelRBControlLeft() + S(8);
    // The height of the field is kept; its width leaves 24 free on the right at 96 dpi.
    dfInput->setGeometry(left, 0, PanelRB->width() - left - S(24), dfInput->height());
}

void TMyTaskDialog::CreateButtons() {
    TCanvas canvas = TCanvas::Measuring(this);
    canvas.Font = FromQFont(font());
    int position = 0;
    int total = 0;
    for (const std::string& caption : ButtonCaptions) {
        auto* button = new TButton(QString::fromStdString(caption), Panel2);
        button->setFont(Panel2->font());
        // The position in the caption list becomes the dialog's result, so the order of the
        // captions is part of what callers rely on.
        button->setProperty(kTagProperty, ++position);
        connect(button, &QPushButton::clicked, this, [this, button] { Button1Click(button); });
        // Esc is allowed by an exact match of the caption. A dialog that has buttons but not this
        // one has to get EscAllowed from its caller.
        if (caption == kTaskDialogCancel) EscAllowed = true;
        ButtonList.push_back(button);
        if (FirstButton == nullptr) {
            FirstButton = button;
            button->setFocusPolicy(Qt::StrongFocus);
            // Enter in the edit field answers "OK"; elsewhere Enter presses
            // the button that has the focus.
            if (!dfInput->isHidden()) button->setDefault(true);
        }
        // Stands inside the loop so that Button1 gives way only when there is a real button.
        Button1->setEnabled(false);
        // Text 30 wide needs 60 at 96 dpi and gets the minimum of 75; text 60 wide gets 90.
        const int width = std::max(GetCaptionTextWidth(canvas, caption) + 2 * S(15), S(75));
        button->resize(width, Button1->height());
        button->move(button->x(), Panel2->height() / 2 - button->height() / 2);
        total += width + S(13);
    }
    // Without a button only Esc (or the close request) can end the dialog.
    if (ButtonCaptions.empty()) EscAllowed = true;
    // Buttons that do not fit widen the dialog; they never wrap or shrink.
    if (width() < total) {
        resize(total + S(13) + S(10), height());
        AlignPanels();
    }
    // The total includes a gap after the last button. Two buttons of 75 at 96 dpi make 176, so in
    // a dialog 375 wide they start at 199 and 287 and end 13 before the edge.
    int left = width() - total;
    for (TButton* button : ButtonList) {
        button->move(left, button->y());
        left += button->width() + S(13);
    }
}

bool TMyTaskDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void TMyTaskDialog::FormActivate() {
    // Later activations leave the focus where the user put it.
    if (FirstActivationDone) return;
    FirstActivationDone = true;
    if (dfInput->isVisible())
        dfInput->setFocus();
    else if (FirstButton != nullptr)
        FirstButton->setFocus();
}

// Needs Esc where it is allowed, or a button's result. A close request from the window system sets
// neither, so a dialog with buttons refuses it, even one that allows Esc.
void TMyTaskDialog::FormCloseQuery(bool& canClose) {
    // A dialog without buttons closes on every request: nothing else could
    // end it.
    canClose = (EscAllowed && ClosedByEsc) || ButtonResult >= 1 || ButtonList.empty();
    if (!canClose) MyBeep();
}

void TMyTaskDialog::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // done hides the dialog, and setVisible then ends the loop. The functions below read
    // ButtonResult, not the code given here.
    done(ButtonResult >= 1 ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog would hide itself here without asking; this way the request passes EscAllowed and
// FormCloseQuery.
void TMyTaskDialog::reject() { ActionCloseExecute(); }

void TMyTaskDialog::ActionCloseExecute() {
    if (!EscAllowed) return;
    // Set before close, because FormCloseQuery reads it during that call.
    ClosedByEsc = true;
    close();
}

void TMyTaskDialog::Button1Click(QObject* sender) {
    // Stored before close for the same reason: a result of 1 or more is what permits closing.
    ButtonResult = sender->property(kTagProperty).toInt();
    close();
}

void TMyTaskDialog::OptionClick(QObject* sender) { ChoiceResult = sender->property(kTagProperty).toInt(); }

// Moves the check mark by one option and stops at both ends. With the second of three options
// checked, step 1 goes from index 1 to 2 and stores the result 3; another step changes nothing.
void TMyTaskDialog::WalkOptions(int step) {
    if (!PanelRB->isVisible()) return;
    std::vector<TQVRadioButton*> options;
    for (QObject* child : PanelRB->children())
        if (auto* option = qobject_cast<TQVRadioButton*>(child)) options.push_back(option);
    const auto checked =
        std::find_if(options.begin(), options.end(), [](const TQVRadioButton* option) { return option->Checked(); });
    // Also the way out in check box and input mode, where the panel is visible but holds no
    // options.
    if (checked == options.end()) return;
    const auto next = (checked - options.begin()) + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(options.size())) return;
    options[next]->SetChecked(true);
    OptionClick(options[next]);
}

void TMyTaskDialog::ActionCursorUpExecute() { WalkOptions(-1); }

void TMyTaskDialog::ActionCursorDownExecute() { WalkOptions(1); }

void TMyTaskDialog::QVHtmLabel1LinkClick(const std::string& href) { OpenDocument(href); }

// Turns the dialog's own tags and line ends into the simpler HTML that the label draws: "One",
// CRLF, "Two" becomes "One<br>Two". Escaping and links come last, when the tags already have their
// final form.
std::string PrepareDialogText(const std::string& text) {
    std::string s = StrReplaceAll(text, "<highlight>", "<font color=\"#ff0000\"><background color=\"#ffffaa\">", true);
    // Closes in the reverse order of opening, background before font, so that the tags stay
    // nested.
    s = StrReplaceAll(s, "</highlight>", "</background></font>", true);
    s = StrReplaceAll(s, "<h1>", "<b>", true);
    s = StrReplaceAll(s, "</h1>", "</b>", true);
    s = StrReplaceAll(s, "<p>", "<br><br>", true);
    s = StrReplaceAll(s, CRLF, "<br>", true);
    return HtmlEscapeAndLinkify(s);
}

void MyShowMessage(const std::string& title, const std::string& text) { MyShowMessageEx(title, text, false); }

void MyShowMessageEx(const std::string& title, const std::string& text, bool stayOnTop) {
    // Declared before the keeper, so it is destroyed after it: the dialog is already freed when
    // the restorer's destructor runs.
    const TStayOnTopRestorer restorer;
    const TFormKeeper keeper{NewTaskDialog(nullptr, kTaskDialogMessage, title, text, {kTaskDialogOk}, stayOnTop)};
    // The single button is not the cancel button, so CreateButtons would leave Esc without effect.
    keeper.form->EscAllowed = true;
    keeper.form->ShowModal();
}

int MyTaskDlgButtons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    return MyTaskDlgButtonsEx(title, text, buttons, false);
}

int MyTaskDlgAsk(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
    return MyTaskDlgButtonsEx(title, text, buttons, true);
}

int MyTaskDlgButtonsEx(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                       bool stayOnTop) {
    const TStayOnTopRestorer restorer;
    // The main form owns this dialog and may delete it while it is up, hence the null test below.
    const TFormKeeper keeper{NewTaskDialog(MainForm(), kTaskDialogButtons, title, text, buttons, stayOnTop)};
    keeper.form->ShowModal();
    // Gone with the main form: as if closed with Esc.
    return keeper.form.isNull() ? -1 : keeper.form->ButtonResult;
}

int MyTaskDlgCheckBox(const std::string& title, const std::string& text, const std::string& checkBoxCaption,
                      const std::vector<std::string>& buttons, bool& checked) {
    return MyTaskDlgCheckBoxEx(title, text, checkBoxCaption, buttons, false, checked);
}

int MyTaskDlgCheckBoxEx(const std::string& title, const std::string& text, const std::string& checkBoxCaption,
                        const std::vector<std::string>& buttons, bool stayOnTop, bool& checked) {
    const TFormKeeper keeper{NewTaskDialog(nullptr, kTaskDialogCheckBox, title, text, buttons, stayOnTop)};
    keeper.form->AddCheckBox(checkBoxCaption, checked);
    keeper.form->ShowModal();
    if (keeper.form.isNull()) return -1;
    // The state is handed back after Esc as well; it stays untouched only if the form was
    // destroyed. Callers that want it just for a certain button have to look at the result.
    checked = keeper.form->CheckState;
    return keeper.form->ButtonResult;
}

int MyTaskDlgChoice(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                    int defaultIndex) {
    return MyTaskDlgChoiceEx(title, text, options, false, defaultIndex);
}

// Returns the option's position counted from 1, though defaultIndex counts from 0: with default 0
// confirmed at once the result is 1. Esc and the second button both give -1.
int MyTaskDlgChoiceEx(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                      bool stayOnTop, int defaultIndex) {
    const TStayOnTopRestorer restorer;
    const TFormKeeper keeper{
        NewTaskDialog(nullptr, kTaskDialogChoice, title, text, {kTaskDialogOk, kTaskDialogCancel}, stayOnTop)};
    // Options and default must be set before ShowModal, since the radio buttons are created while
    // the dialog is being shown.
    keeper.form->Options = options;
    keeper.form->DefaultOption = defaultIndex;
    keeper.form->ShowModal();
    if (keeper.form.isNull() || keeper.form->ButtonResult != 1) return -1;
    return keeper.form->ChoiceResult;
}

bool MyInputQuery(const std::string& title, const std::string& text, std::string& value) {
    return MyInputQueryEx(title, text, value, false);
}

bool MyInputQueryEx(const std::string& title, const std::string& text, std::string& value, bool stayOnTop) {
    const TStayOnTopRestorer restorer;
    const TFormKeeper keeper{
        NewTaskDialog(nullptr, kTaskDialogInput, title, text, {kTaskDialogOk, kTaskDialogCancel}, stayOnTop)};
    keeper.form->dfInput->setText(QString::fromStdString(value));
    keeper.form->ShowModal();
    // OK is the first caption and therefore 1. In the other cases the caller's value keeps its old
    // text.
    if (keeper.form.isNull() || keeper.form->ButtonResult != 1) return false;
    value = keeper.form->dfInput->text().toStdString();
    return true;
}
