#pragma once
// The own page control: a row of tabs along the top or bottom edge, one
// TQVTabSheet page per tab, only the active page shown. Everything is drawn
// here (eight tab styles, three theme switches, slanted tabs, a bold active
// tab, a close button on the active tab, a tab-list button, hover
// highlighting), tab widths shrink to fit the row, and Ctrl+Tab can cycle
// through the pages. With myIsTabControl it is a tab row without pages.
//
// Pages are children of the control and join it through InsertPage (a sheet
// created with the control as its parent joins by itself). The control is
// loading from its creation until the building form calls Loaded(): page
// changes made meanwhile fire no OnChanging or OnChange.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "foundation/canvas.h"
#include "foundation/colors.h"
#include "foundation/image_list.h"
#include "foundation/text_drawing.h"

class QMenu;
class TQVPageControl;

// An operation the object does not allow (inserting a control that is no
// page into a page control).
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class TTabStyle { tsClassic, tsSkinSilver, tsSkinBlue, tsContrast, tsWin, tsWinXP, tsWinBlue, tsSystem };
enum class TTabSlant { slNone, slLeft, slRight };
enum class TTabPosition { tpTop, tpBottom };

using TPageOptions = unsigned;
inline constexpr TPageOptions pgBoldActiveTab = 1;
inline constexpr TPageOptions pgCustomTabsPopup = 2;
inline constexpr TPageOptions pgHideBorder = 4;
inline constexpr TPageOptions pgTabsPopup = 8;
inline constexpr TPageOptions pgTabCloseButton = 16;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TPageChangingEvent = std::function<void(QObject* Sender, int PageIndex, bool& AllowChange)>;
using TPageCloseEvent = std::function<void(QObject* Sender, int PageIndex)>;
using TTabClickEvent = std::function<void(QObject* Sender, int PageIndex)>;
// X, Y: screen coordinates of the tab-list button's bottom-left corner.
using TQVCustomTabsPopupEvent = std::function<void(QObject* Sender, int X, int Y)>;

// The request to close a page, posted to the control with the page's index
// when its close button was clicked; OnPageClose fires when it arrives.
inline constexpr QEvent::Type kPageCloseRequest = static_cast<QEvent::Type>(QEvent::User + 100);
class TPageCloseRequest : public QEvent {
public:
    explicit TPageCloseRequest(int pageIndex) : QEvent(kPageCloseRequest), PageIndex(pageIndex) {}
    const int PageIndex;
};

// Close-button state bits.
inline constexpr unsigned kCloseButtonHot = 1;
inline constexpr unsigned kCloseButtonPressed = 8;

// percent % of c1 and the rest of c2 per channel, system colours resolved;
// 2 % or less gives c2, 99 % or more c1.
TColor BlendPercent(TColor c1, TColor c2, int percent);

class TQVTabSheet : public QWidget {
    Q_OBJECT
    // Read by name by the controls placed on a page.
    Q_PROPERTY(uint SheetColor READ SheetColor)

public:
    // A page control as parent makes the sheet one of its pages.
    explicit TQVTabSheet(QWidget* parent = nullptr);
    ~TQVTabSheet() override;

    // The owning page control, nullptr while the sheet is no page.
    TQVPageControl* PageControl() const { return pageControl_; }

    // The tab text; "&" marks an underlined character.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Index into the page control's Images, -1 for none.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // Position in the page control's pages, -1 without page control;
    // setting it moves the page.
    int PageIndex() const;
    void SetPageIndex(int index);
    // The page takes part: its tab is listed and it can be shown.
    bool PageVisible() const { return pageVisible_; }
    void SetPageVisible(bool visible);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    // Fixed tab width in pixels, 0 = measured.
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int width);
    // True while the page control brings the sheet to the front, and from
    // creation until the sheet is first activated.
    bool Activating() const { return activating_; }
    // The sheet's own colour, clDefault by default.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // The colour the sheet fills itself with.
    TColor SheetColor() const;

    TNotifyEvent OnHide;
    TNotifyEvent OnShow;
    TNotifyEvent OnPaint;

protected:
    virtual void UpdatePageControl();
    virtual void DoHide();
    virtual void DoPaint();
    virtual void DoShow();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TQVPageControl;
    void ZOrderChanged();

    TQVPageControl* pageControl_ = nullptr;
    std::string caption_;
    int imageIndex_ = -1;
    bool pageVisible_ = true;
    bool tabVisible_ = true;
    int tabWidth_ = 0;
    bool activating_ = true;
    TColor color_ = clDefault;
};

class TQVPageControl : public QWidget {
    Q_OBJECT
    // Read by name by the panels, labels and links placed on its pages.
    Q_PROPERTY(bool aaa_ThemeUser READ aaa_ThemeUser WRITE Setaaa_ThemeUser)
    Q_PROPERTY(bool aaa_ThemeXP READ aaa_ThemeXP WRITE Setaaa_ThemeXP)
    Q_PROPERTY(bool aaa_ThemeWindows READ aaa_ThemeWindows WRITE Setaaa_ThemeWindows)
    Q_PROPERTY(bool myBackgroundWinColor READ myBackgroundWinColor WRITE SetmyBackgroundWinColor)
    Q_PROPERTY(QWidget* ActivePage READ ActivePageWidget WRITE SetActivePageWidget)

public:
    explicit TQVPageControl(QWidget* parent = nullptr);
    ~TQVPageControl() override;

    // Pages, in page order.
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    // nullptr out of range.
    TQVTabSheet* GetPage(int index) const;
    int IndexOfPage(const TQVTabSheet* page) const;
    // Makes the sheet a page: child of the control, appended, hidden unless
    // it is the active page, placed on the page area.
    void InsertPage(TQVTabSheet* sheet);
    // Places any control on the page control: a sheet becomes a page;
    // anything else throws EInvalidOperation.
    void InsertControl(QWidget* control);
    void RemovePage(TQVTabSheet* sheet);
    void MovePage(TQVTabSheet* sheet, int index);

    TQVTabSheet* ActivePage() const { return activePage_; }
    // nullptr or a page of this control; OnChanging may veto.
    void SetActivePage(TQVTabSheet* page);
    QWidget* ActivePageWidget() const;
    void SetActivePageWidget(QWidget* page);
    int ActivePageIndex() const { return activePageIndex_; }
    // Indexes out of range are ignored.
    void SetActivePageIndex(int index);
    // The page to activate when loading ends.
    TQVTabSheet* ActivePageDefault() const { return activePageDefault_; }
    void SetActivePageDefault(TQVTabSheet* page);
    // The next page whose tab is shown, wrapping to the first.
    void SelectNextPage();

    // Called once by the building form: ends loading, activates
    // ActivePageDefault, registers Ctrl+Tab, re-measures the tabs.
    virtual void Loaded();
    bool IsLoading() const { return loading_; }

    // Settings.
    bool AllowCtrlTab() const { return allowCtrlTab_; }
    void SetAllowCtrlTab(bool allow);
    bool aaa_ThemeUser() const { return themeUser_; }
    void Setaaa_ThemeUser(bool on);
    bool aaa_ThemeXP() const { return themeXP_; }
    void Setaaa_ThemeXP(bool on);
    bool aaa_ThemeWindows() const { return themeWindows_; }
    void Setaaa_ThemeWindows(bool on);
    bool myBackgroundWinColor() const { return backgroundWinColor_; }
    void SetmyBackgroundWinColor(bool on);
    TColor myTabListColor() const { return tabListColor_; }
    void SetmyTabListColor(TColor color);
    bool myTabListThemed() const { return tabListThemed_; }
    void SetmyTabListThemed(bool on);
    bool myAutoFitTabs() const { return autoFitTabs_; }
    void SetmyAutoFitTabs(bool on);
    bool myIsTabControl() const { return isTabControl_; }
    void SetmyIsTabControl(bool on);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int Indent() const { return indent_; }
    void SetIndent(int indent);
    TPageOptions Options() const { return options_; }
    void SetOptions(TPageOptions options);
    bool ShowTabs() const { return showTabs_; }
    void SetShowTabs(bool show);
    TAlignment TabAlignment() const { return tabAlignment_; }
    void SetTabAlignment(TAlignment alignment);
    // Unscaled (96 dpi).
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int height);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition position);
    TTabSlant TabSlant() const { return tabSlant_; }
    void SetTabSlant(TTabSlant slant);
    TTabStyle TabStyle() const { return tabStyle_; }
    void SetTabStyle(TTabStyle style);

    // Tab widths are measured and fitted again after the next paint.
    bool TabsDirty() const { return tabsDirty_; }
    // Extra left indent of slanted tabs, unscaled.
    int SlantIndent() const { return slantIndent_; }

    // State under the mouse.
    TQVTabSheet* HotPage() const { return hotPage_; }
    // 1 = the tab-list button, 0 = none.
    int HotPart() const { return hotPart_; }
    unsigned CloseButtonState() const { return closeButtonState_; }
    // The built-in tab list, rebuilt each time it opens.
    QMenu* TabsPopupMenu() const { return tabsPopupMenu_.get(); }

    // Geometry, in client pixels. H = the scaled TabHeight.
    int ScaledTabHeight() const;
    void AdjustSlant();
    int TabOverlap() const;
    int TabWidthOf(const TQVTabSheet* page) const;
    int TabAreaRight() const;
    // The tab of the page at that index (any page; its position counts the
    // shown pages before it).
    TRect TabRect(int index) const;
    TRect TabsButtonRect() const;
    // All -1 until the active tab was painted with a close button.
    TRect CloseButtonRect() const;
    // The area of the active page.
    TRect PageAreaRect() const;
    TQVTabSheet* PageAtPos(int x, int y) const;
    int PartAtPos(int x, int y) const;
    // A close button is shown: option set, several pages, not the first.
    bool HasCloseButton() const;
    void AutoFitTabs();
    void ShowTabsPopup();
    // The colour behind the active tab and an idle close button.
    TColor PageBackgroundColor() const;

    TNotifyEvent OnChange;
    TPageChangingEvent OnChanging;
    TTabClickEvent OnTabClick;
    TPageCloseEvent OnPageClose;
    TQVCustomTabsPopupEvent OnCustomTabsPopup;

protected:
    virtual void Change();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class TQVTabSheet;
    // The tab colours of one setting.
    struct TTabColors {
        TColor Active, Inactive, ActiveBorder, InactiveBorder, Hot, Accent;
        bool AccentOnActive, AccentOnHot;
    };

    bool IsTabShown(const TQVTabSheet* page) const;
    bool SlantedOrThemed() const;
    int RowTop() const;
    void MouseDown(const QPoint& at, Qt::MouseButton button, bool doubleClick);
    void SetHotPage(TQVTabSheet* page);
    void SetHotPart(int part);
    void SetCloseButtonState(unsigned state);
    void InvalidateTab(const TQVTabSheet* page);
    void InvalidateAll();
    void AlignPages();
    void PageRemoved(TQVTabSheet* sheet);
    void RegisterCtrlTab();
    void SetTabsDirtyForCaption();

    // Painting.
    TTabColors TabColors() const;
    void PaintTabStrip(TCanvas& canvas) const;
    void DrawPageBorder(TCanvas& canvas) const;
    void DrawTab(TCanvas& canvas, TQVTabSheet* page, const TRect& r, bool active);
    void DrawTabShape(TCanvas& canvas, const TRect& r, bool active, bool hot, const TTabColors& colors) const;
    void DrawBaseLine(TCanvas& canvas, const TRect* activeTab) const;
    int TabRightSideAt(const TRect& r, int y) const;
    void DrawCloseButton(TCanvas& canvas) const;
    void DrawTabsButton(TCanvas& canvas) const;
    QPolygon SlantPolygon(const TRect& r) const;

    std::vector<TQVTabSheet*> pages_;
    TQVTabSheet* activePage_ = nullptr;
    int activePageIndex_ = 0;
    TQVTabSheet* activePageDefault_ = nullptr;
    TQVTabSheet* hotPage_ = nullptr;
    TQVTabSheet* mouseDownPage_ = nullptr;
    int mouseDownPart_ = 0;
    int hotPart_ = 0;
    unsigned closeButtonState_ = 0;
    TRect activeTabRect_{-1, -1, -1, -1};
    QPointer<TImageList> images_;
    std::unique_ptr<QMenu> tabsPopupMenu_;

    bool loading_ = true;
    bool destroying_ = false;
    bool tabsDirty_ = true;
    int lastClientHeight_ = 0;

    bool allowCtrlTab_ = false;
    TTabSlant tabSlant_ = TTabSlant::slNone;
    bool themeXP_ = false;
    bool themeUser_ = true;
    bool themeWindows_ = false;
    bool backgroundWinColor_ = false;
    TColor tabListColor_ = clBtnFace;
    bool tabListThemed_ = false;
    int indent_ = 0;
    int slantIndent_ = 0;
    TPageOptions options_ = 0;
    bool showTabs_ = true;
    TAlignment tabAlignment_ = TAlignment::taCenter;
    int tabHeight_ = 25;
    TTabPosition tabPosition_ = TTabPosition::tpTop;
    TTabStyle tabStyle_ = TTabStyle::tsSystem;
    bool autoFitTabs_ = true;
    bool isTabControl_ = false;
    TColor color_ = clDefault;
};
