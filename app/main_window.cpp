// The main window's components, built in the order of the form: the
// exception handler, the image lists, the menus, the tool bar, the actions,
// the grid and the status bar. The captions are the form's; the handlers
// are bound here.

#include "app/main_window.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/status_images.h"
#include "controls/action_list.h"
#include "controls/qv_tool_bar.h"
#include "diagnostics/exception_reporter.h"
#include "foundation/dpi_scaling.h"
#include "foundation/image_list.h"
#include "views/next_grid.h"

// Builds the main window in code: small helpers make menu items, sub-menus and tool buttons, and
// the Create methods use them to bind each command to a method of TfrmMain. The constructor
// publishes frmMain, loads the exception handler, runs CreateComponents and ends with FormCreate;
// the destructor runs FormDestroy before the global is cleared. A command offered in several
// places, such as the check of all pages, reaches one handler from the menu, the tool button and
// the shortcut. The order of building matters, because the image lists and popup menus are passed
// on as plain pointers.
TfrmMain* frmMain = nullptr;

namespace {

// A menu item of the form: its component name, its caption and its image
// (-1 for none), bound to the handler.
template <typename Handler>
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, int image, Handler handler) {
    // In Qt the part of a caption after a tab is only shown as the shortcut text. For
    // "Find...\tCtrl+F" the key itself is bound in CreateActions, so a changed key must be changed
    // in both places. Giving this item a real shortcut as well would make the key ambiguous, and
    // Qt then triggers neither action.
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setProperty("ImageIndex", image);
    // The checked flag of triggered is dropped, so a handler that needs the tick must read it from
    // the item. The menu is the context object, which ends the connection when the menu is
    // destroyed.
    QObject::connect(item, &QAction::triggered, menu, [handler] { handler(); });
    menu->addAction(item);
    return item;
}

// Binds no handler: the caller connects triggered itself, because it needs the checked flag that
// AddItem drops.
QAction* AddCheckItem(QMenu* menu, const char* name, const QString& caption) {
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setCheckable(true);
    menu->addAction(item);
    return item;
}

// The parent only owns the new menu. It appears nowhere until the caller passes it to addMenu,
// which is why the callers do that separately. The menu and its menuAction get the same object
// name, so a search by name can find either.
QMenu* AddSubMenu(QWidget* parent, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

template <typename Handler>
TToolButton* AddButton(TQVToolBar* bar, const char* name, const char* caption, int image, Handler handler) {
    // The bar is given as the parent and nothing else here adds the button to it, so the calls in
    // CreateToolBar are written in the order of the buttons.
    auto* button = new TToolButton(bar);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetImageIndex(image);
    QObject::connect(button, &QAbstractButton::clicked, bar, [handler] { handler(); });
    return button;
}

void AddSeparator(TQVToolBar* bar) {
    auto* separator = new TToolButton(bar);
    separator->SetStyle(TToolButtonStyle::tbsSeparator);
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    // Set before anything is built, so that code called during construction already finds the
    // window through the global.
    frmMain = this;
    setObjectName("frmMain");
    setWindowTitle("QV-Brokvine 7.1");
    // The exception handler comes first and is loaded before FormCreate, so
    // the trace thread runs while the window comes up.
    MyExceptHandler1 = new TMyExceptHandler(this);
    MyExceptHandler1->setObjectName("MyExceptHandler1");
    MyExceptHandler1->Loaded();
    CreateComponents();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Runs while the components still exist: Qt deletes the child objects only after this
    // destructor's body has ended. The global is still set as well, so code called from
    // FormDestroy can use it.
    FormDestroy();
    // The test keeps a newer window's pointer. If window A is made, then B, frmMain points to B,
    // and destroying A must not clear it.
    if (frmMain == this) frmMain = nullptr;
}

// Returns a copy of the numbers as they are now. A caller that takes it before the grid has its
// columns gets eight zeros and keeps them, so it has to ask again afterwards.
TGridColumns TfrmMain::Columns() const {
    TGridColumns c;
    c.colImage = colImage;
    c.colName = colName;
    c.colUrl = colUrl;
    c.colStatus = colStatus;
    c.colStatusText = colStatusText;
    c.colLinkFoundIn = colLinkFoundIn;
    c.colAbsolutePath = colAbsolutePath;
    c.colFolder = colFolder;
    return c;
}

// The order follows the pointers: the menus take ImageList16, the tool bar takes ImageList24 and
// PopupMenuSource, and the grid takes ImageList12 and PopupMenu1. Each of these must exist before
// the step that uses it, or a null pointer would be handed over.
void TfrmMain::CreateComponents() {
    ImageList12 = new TImageList(this);
    ImageList12->setObjectName("ImageList12");
    FillStatusImages(*ImageList12);
    ImageList16 = new TImageList(this);
    ImageList16->setObjectName("ImageList16");
    // The 16 and 24 pixel lists are filled by the same function because one kCmdImage number
    // serves both. kCmdImageCheck, for example, picks the picture of mnuCheck from this list and
    // that of pbCheck from the larger one.
    FillCommandImages(*ImageList16, 16);
    ImageList24 = new TImageList(this);
    ImageList24->setObjectName("ImageList24");
    FillCommandImages(*ImageList24, 24);
    // The three _SAV lists are only created and named here; unlike the three above they receive no
    // images yet.
    ImageList12_SAV = new TImageList(this);
    ImageList12_SAV->setObjectName("ImageList12_SAV");
    ImageList16_SAV = new TImageList(this);
    ImageList16_SAV->setObjectName("ImageList16_SAV");
    ImageList24_SAV = new TImageList(this);
    ImageList24_SAV->setObjectName("ImageList24_SAV");

    CreateMenus();
    CreateToolBar();
    CreateActions();
    CreateGrid();
    CreateStatusBar();

    auto* client = new QWidget(this);
    client->setObjectName("ClientArea");
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(QVToolbar1);
    // The stretch of 1 gives the grid all the height that the tool bar leaves, also when the
    // window is resized.
    layout->addWidget(ngBookmarks, 1);
    setCentralWidget(client);
}

void TfrmMain::CreateMenus() {
    MainMenu2 = new QMenuBar(this);
    MainMenu2->setObjectName("MainMenu2");
    setMenuBar(MainMenu2);

    mnuFile = AddSubMenu(MainMenu2, "mnuFile", "File");
    mnuOpen = AddItem(mnuFile, "mnuOpen", "Open file...", kCmdImageOpen, [this] { mnuOpenClick(); });
    mnuFile->addSeparator();
    mnuReport = AddItem(mnuFile, "mnuReport", "Report...\tCtrl+R", kCmdImageReport, [this] { ActionReportExecute(); });
    mnuFile->addSeparator();
    mnuExit = AddItem(mnuFile, "mnuExit", "Exit", -1, [this] { mnuExitClick(); });

    mnuFind = AddSubMenu(MainMenu2, "mnuFind", "Tools");
    mnuFindFirst = AddItem(mnuFind, "mnuFindFirst", "Find...\tCtrl+F", kCmdImageFind, [this] { ActionFindExecute(); });
    mnuFindNext = AddItem(mnuFind, "mnuFindNext", "Find next\tF3", -1, [this] { ActionFindNextExecute(); });
    mnuFind->addSeparator();
    // The tick is the duplicates view's state: only the command changes it.
    mnuDoubleBookmarks = AddCheckItem(mnuFind, "mnuDoubleBookmarks", "Find duplicates");
    connect(mnuDoubleBookmarks, &QAction::triggered, this, [this](bool checked) {
        // Qt has already flipped the tick when triggered arrives. With the view off, a click
        // delivers checked as true, and this line sets the tick back to off. It has to come before
        // the command, or it would undo a tick that the command sets. setChecked does not emit
        // triggered, so there is no loop.
        mnuDoubleBookmarks->setChecked(!checked);
        mnuDoubleBookmarksClick();
    });

    mnuBookmarks = AddSubMenu(MainMenu2, "mnuBookmarks", "Check");
    mnuCheck =
        AddItem(mnuBookmarks, "mnuCheck", "Check pages\tF9", kCmdImageCheck, [this] { ActionCheckAllExecute(); });
    mnuCheckSingle = AddItem(mnuBookmarks, "mnuCheckSingle", "Check selected pages\tCtrl+K", -1,
                             [this] { mnuCheckSelectedBookmarksClick(); });
    mnuAbort = AddItem(mnuBookmarks, "mnuAbort", "Abort", kCmdImageAbort, [this] { pbCancelClick(); });
    mnuBookmarks->addSeparator();
    mnuSort = AddItem(mnuBookmarks, "mnuSort", "Sort errors to top", kCmdImageSort, [this] { pbSortClick(); });

    mnuOptions = AddSubMenu(MainMenu2, "mnuOptions", "Options");
    mnuAlwaysOnTop = AddItem(mnuOptions, "mnuAlwaysOnTop", "Always on Top", -1, [this] { mnuAlwaysOnTopClick(); });
    // Unlike the duplicates item, this one keeps the flip that Qt makes on a click, so the tick
    // has already changed when mnuAlwaysOnTopClick is called.
    mnuAlwaysOnTop->setCheckable(true);
    mnuOptions->addSeparator();
    mnuExclusionList =
        AddItem(mnuOptions, "mnuExclusionList", "Exclusion List...", -1, [this] { mnuExclusionListClick(); });
    mnuOptions->addSeparator();
    mnuOptionsOpenWith = AddSubMenu(mnuOptions, "mnuOptionsOpenWith", "Browser EXE");
    mnuOpenWithChrome =
        AddItem(mnuOptionsOpenWith, "mnuOpenWithChrome", "Chrome", -1, [this] { mnuOpenWithChromeClick(); });
    mnuOpenWithEdge = AddItem(mnuOptionsOpenWith, "mnuOpenWithEdge", "Edge", -1, [this] { mnuOpenWithEdgeClick(); });
    mnuOpenWithFirefox =
        AddItem(mnuOptionsOpenWith, "mnuOpenWithFirefox", "Firefox", -1, [this] { mnuOpenWithFirefoxClick(); });
    mnuOpenWithBrave =
        AddItem(mnuOptionsOpenWith, "mnuOpenWithBrave", "Brave", -1, [this] { mnuOpenWithBraveClick(); });
    mnuOpenWithVivaldi =
        AddItem(mnuOptionsOpenWith, "mnuOpenWithVivaldi", "Vivaldi", -1, [this] { mnuOpenWithVivaldiClick(); });
    mnuOptions->addMenu(mnuOptionsOpenWith);

    mnuHelp = AddSubMenu(MainMenu2, "mnuHelp", "Help");
    mnuHelpContents =
        AddItem(mnuHelp, "mnuHelpContents", "Help\tF1", kCmdImageHelp, [this] { mnuHelpContentsClick(); });
    mnuHelpHomepage =
        AddItem(mnuHelp, "mnuHelpHomepage", "Homepage", kCmdImageOpenUrl, [this] { mnuHelpHomepageClick(); });
    mnuHelp->addSeparator();
    mnuAbout = AddItem(mnuHelp, "mnuAbout", "About...", -1, [this] { mnuAboutClick(); });

    // The items carry only an ImageIndex, and the list it refers to hangs on the menu as the
    // Images property. The sub-menus mnuOptionsOpenWith and mnuRightLinkedFromPageURL get no such
    // property; their items all have the index -1. The order in the braces is the order on the
    // menu bar.
    for (QMenu* menu : {mnuFile, mnuFind, mnuBookmarks, mnuOptions, mnuHelp}) {
        menu->setProperty("Images", QVariant::fromValue(ImageList16));
        MainMenu2->addMenu(menu);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->setProperty("Images", QVariant::fromValue(ImageList16));
    // aboutToShow comes before the menu is drawn, so changes that the handler makes to the items
    // are visible in the same opening.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    mnuRightBrowse =
        AddItem(PopupMenu1, "mnuRightBrowse", "Open URL\tEnter", kCmdImageOpenUrl, [this] { mnuRightBrowseClick(); });
    mnuRightLinkedFromPageURL = AddSubMenu(PopupMenu1, "mnuRightLinkedFromPageURL", "Linked-From-Page URL");
    mnuRightOpenLinkedFromPage = AddItem(mnuRightLinkedFromPageURL, "mnuRightOpenLinkedFromPage", "Open Page", -1,
                                         [this] { mnuRightOpenLinkedFromPageClick(); });
    mnuRightLinkedFromPageURL->addSeparator();
    mnuRightCopyLinkedFromPageURL =
        AddItem(mnuRightLinkedFromPageURL, "mnuRightCopyLinkedFromPageURL", "Copy URL to Clipboard", -1,
                [this] { mnuRightCopyLinkedFromPageURLClick(); });
    PopupMenu1->addMenu(mnuRightLinkedFromPageURL);
    mnuRightDelete = AddItem(PopupMenu1, "mnuRightDelete", "Edit/Delete\tCtrl+Enter", kCmdImageEdit,
                             [this] { mnuRightDeleteClick(); });
    mnuAddToExclusionList = AddItem(PopupMenu1, "mnuAddToExclusionList", "Add URL to Exclusion List...", -1,
                                    [this] { mnuAddToExclusionListClick(); });
    PopupMenu1->addSeparator();
    mnuCheckSelectedBookmarks = AddItem(PopupMenu1, "mnuCheckSelectedBookmarks", "Check selected pages\tCtrl+K",
                                        kCmdImageCheck, [this] { mnuCheckSelectedBookmarksClick(); });
    PopupMenu1->addSeparator();
    mnuRightCopy =
        AddItem(PopupMenu1, "mnuRightCopy", "Copy URL to Clipboard\tCtrl+C", -1, [this] { mnuRightCopyClick(); });
    PopupMenu1->addSeparator();
    mnuRightShowLog =
        AddItem(PopupMenu1, "mnuRightShowLog", "Show Log...\tCtrl+L", -1, [this] { ActionShowLogExecute(); });

    // Each source item switches to the source of its caption.
    PopupMenuSource = new QMenu(this);
    PopupMenuSource->setObjectName("PopupMenuSource");
    // The caption is both the text shown and the name given to SelectSource, so rewording one here
    // also changes which source is asked for. The connection keeps the bare pointer, so the
    // caption must outlive the menu, as the string literals below do.
    const auto addSource = [this](const char* name, const char* caption) {
        QAction* item = AddCheckItem(PopupMenuSource, name, caption);
        // The tick follows the source that SelectSource switches to, not the
        // click.
        connect(item, &QAction::triggered, this, [this, item, caption](bool checked) {
            // Clicking the ticked source delivers checked as false, and this puts the tick back.
            // That matters where SelectSource changes nothing, as while a check runs: the tick
            // then still marks the current source.
            item->setChecked(!checked);
            SelectSource(caption);
        });
        return item;
    };
    mnuOpenWebSite = addSource("mnuOpenWebSite", "Website / Homepage");
    PopupMenuSource->addSeparator();
    mnuChrome = addSource("mnuChrome", "Google Chrome");
    mnuMicrosoftEdge = addSource("mnuMicrosoftEdge", "Microsoft Edge");
    mnuBrave = addSource("mnuBrave", "Brave");
    mnuVivaldi = addSource("mnuVivaldi", "Vivaldi");
    mnuFirefox = addSource("mnuFirefox", "Firefox");
    PopupMenuSource->addSeparator();
    mnuTextFile = addSource("mnuTextFile", "Text file");
    mnuCsvFile = addSource("mnuCsvFile", "CSV file");
    mnuTabDelimitedFile = addSource("mnuTabDelimitedFile", "Tab-delimited file");
    mnuHtmlFile = addSource("mnuHtmlFile", "HTML file");
}

void TfrmMain::CreateToolBar() {
    QVToolbar1 = new TQVToolBar(this);
    QVToolbar1->setObjectName("QVToolbar1");
    QVToolbar1->SetImages(ImageList24);
    QVToolbar1->SetShowCaptions(true);
    QVToolbar1->SetList(true);
    QVToolbar1->SetEdgeBorders(ebTop | ebBottom);

    // The click handler is empty because the button's work lies in its drop-down menu,
    // PopupMenuSource, whose items call SelectSource.
    pbOpen = AddButton(QVToolbar1, "pbOpen", "Open", kCmdImageOpen, [] {});
    pbOpen->SetStyle(TToolButtonStyle::tbsDropDown);
    pbOpen->SetDropdownMenu(PopupMenuSource);
    AddSeparator(QVToolbar1);
    pbCheck = AddButton(QVToolbar1, "pbCheck", "Check", kCmdImageCheck, [this] { ActionCheckAllExecute(); });
    pbCancel = AddButton(QVToolbar1, "pbCancel", "", kCmdImageAbort, [this] { pbCancelClick(); });
    // Overrides, for this one button, the captions switched on for the whole bar, leaving only the
    // image.
    pbCancel->SetShowCaption(false);
    AddSeparator(QVToolbar1);
    pbSort = AddButton(QVToolbar1, "pbSort", "Sort", kCmdImageSort, [this] { pbSortClick(); });
    AddSeparator(QVToolbar1);
    pbOpenURL = AddButton(QVToolbar1, "pbOpenURL", "Open URL", kCmdImageOpenUrl, [this] { pbOpenURLClick(); });
    pbEditBookmarkURL =
        AddButton(QVToolbar1, "pbEditBookmarkURL", "Edit/Delete", kCmdImageEdit, [this] { pbEditBookmarkURLClick(); });
    AddSeparator(QVToolbar1);
    pbReport = AddButton(QVToolbar1, "pbReport", "Report", kCmdImageReport, [this] { ActionReportExecute(); });
    AddSeparator(QVToolbar1);
    pbCloseDuplicates =
        AddButton(QVToolbar1, "pbCloseDuplicates", "Close", kCmdImageClose, [this] { pbCloseDuplicatesClick(); });
    QVToolbar1->Loaded();
}

void TfrmMain::CreateActions() {
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName("ActionList1");
    // The component name doubles as the action's text, which is harmless as long as the action is
    // put in no menu. The handler's type is left open with auto because every lambda has a type of
    // its own.
    const auto addAction = [this](const char* name, QKeySequence key, auto handler) {
        auto* action = new QAction(name, this);
        action->setObjectName(name);
        action->setShortcut(key);
        // The key works wherever the focus is inside this window. Ctrl+K, Ctrl+C, Enter and
        // Ctrl+Enter are absent below because they belong to the focused grid and go through
        // ngBookmarksKeyDown.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
        ActionList1->AddAction(action);
        return action;
    };
    ActionFind = addAction("ActionFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ActionFindExecute(); });
    ActionFindNext = addAction("ActionFindNext", QKeySequence(Qt::Key_F3), [this] { ActionFindNextExecute(); });
    ActionHelp = addAction("ActionHelp", QKeySequence(Qt::Key_F1), [this] { mnuHelpContentsClick(); });
    ActionCheckAll = addAction("ActionCheckAll", QKeySequence(Qt::Key_F9), [this] { ActionCheckAllExecute(); });
    ActionShowLog = addAction("ActionShowLog", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { ActionShowLogExecute(); });
    ActionReport = addAction("ActionReport", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ActionReportExecute(); });
}

void TfrmMain::CreateGrid() {
    ngBookmarks = new TNextGrid(this);
    ngBookmarks->setObjectName("ngBookmarks");
    ngBookmarks->SetImages(ImageList12);
    ngBookmarks->SetPopupMenu(PopupMenu1);
    ngBookmarks->SetAllowSort(true);
    ngBookmarks->SetMultiSelect(true);
    ngBookmarks->aaa_OnCreateColumns = [this](TNextGrid* sender) { ngBookmarksaaa_OnCreateColumns(sender); };
    ngBookmarks->OnDblClick = [this](QObject*) { ngBookmarksDblClick(); };
    ngBookmarks->OnKeyDown = [this](QObject*, std::uint16_t& key, Qt::KeyboardModifiers shift) {
        ngBookmarksKeyDown(key, shift);
    };
    // The colour and the bold flag are passed on by reference, so what ngBookmarksFormatCell sets
    // goes back to the grid. Taking them by value in this lambda would lose the formatting without
    // an error.
    ngBookmarks->OnFormatCell = [this](TNextGrid* sender, TNextGridItem* e, bool selected, std::int32_t column,
                                       TColor& color,
                                       bool& bold) { ngBookmarksFormatCell(sender, e, selected, column, color, bold); };
    // Comes last, so that anything Loaded calls finds the column handler, the images and the popup
    // menu in place.
    ngBookmarks->Loaded();
}

void TfrmMain::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName("StatusPanel0");
    // The width is a 96-dpi design value: 150 becomes 225 at 144 dpi. It is worked out once here,
    // so a later change of the screen's dpi does not alter it by itself.
    StatusPanel0->setFixedWidth(ScaleForDpi(150));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setFixedWidth(ScaleForDpi(200));
    // Qt hides widgets added with addWidget while a temporary showMessage text is up, so status
    // texts belong in these labels.
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    setStatusBar(StatusBar1);
}
