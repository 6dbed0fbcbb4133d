/*
 * Builds the modal about box in code and carries out the two commands that hand the help page to
 * the desktop. The constructor creates the widgets, ties the links to those commands, lays
 * everything out and calls FormCreate last, because FormCreate writes into the ProductName label
 * and needs it to exist. OK ends the dialog with accept, the close action with reject.
 */
#include "app/about_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "controls/action_list.h"
#include "controls/button.h"
#include "controls/form_preparation.h"
#include "controls/label.h"
#include "controls/qv_link_label.h"
#include "engine/sources/program_paths.h"
#include "engine/sources/program_settings.h"
#include "foundation/dpi_scaling.h"
#include "foundation/message_boxes.h"
#include "foundation/shell_open.h"
#include "foundation/string_routines.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

// The program's picture: two chain links on a blue tile, the right one
// broken.
QPixmap ProgramPicture() {
    constexpr int kSize = 64;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(2, 2, kSize - 4, kSize - 4), 12, 12);
    QPen pen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(10, 24, 26, 16), 8, 8);
    QPainterPath broken;
    broken.moveTo(34, 24);
    broken.lineTo(46, 24);
    // The arc follows a circle of radius 8 centred at (46, 32): it starts at 90 degrees, the top
    // point (46, 24) where the line before it ends, and turns 180 degrees clockwise to (46, 40).
    // The path stays open on its left side, which makes the link look broken.
    broken.arcTo(QRectF(38, 24, 16, 16), 90, -180);
    broken.lineTo(40, 40);
    p.drawPath(broken);
    pen.setColor(QColor(0xff, 0xc8, 0x40));
    pen.setWidth(3);
    // The painter holds its own copy of the pen, so the new colour and width count only once the
    // pen is set again.
    p.setPen(pen);
    p.drawLine(QPointF(30, 12), QPointF(34, 18));
    p.drawLine(QPointF(30, 52), QPointF(34, 46));
    return picture;
}

TQVLinkLabel* MakeLink(const QString& name, const QString& caption, QWidget* parent) {
    auto* link = new TQVLinkLabel(parent);
    link->setObjectName(name);
    link->SetCaption(caption);
    link->SetMyAutoSize(true);
    return link;
}

}  // namespace

void OpenHelpPage() {
    const std::string page = HelpPageFile();
    // Without a browser to show it the page is still there: the user can
    // open it by hand.
    if (!OpenDocument(page))
        ShowInfoMessage(TranslateText("The help page could not be opened in a browser. It is found at:") +
                        std::string(CRLF) + page);
}

void OpenHomePage() { OpenHelpPage(); }

TdlgAbout::TdlgAbout(QWidget* owner) : TModalDialog(owner) {
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(QStringLiteral("About..."));

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(S(32), S(32));
    // The picture is 64 pixels square and the label S(32), so the label has to scale it; where
    // S(32) comes to 32 it is halved.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(ProgramPicture());

    ProductName = new TLabel(this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);

    HelpLink = MakeLink(QStringLiteral("HelpLink"), QStringLiteral("Help"), this);
    connect(HelpLink, &TQVLinkLabel::clicked, this, [] { OpenHelpPage(); });
    HomepageLink = MakeLink(QStringLiteral("HomepageLink"), QStringLiteral("Homepage"), this);
    connect(HomepageLink, &TQVLinkLabel::clicked, this, [] { OpenHomePage(); });

    OKButton = new TButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // The button takes no keyboard focus by Tab or click; as the default button it still answers
    // Enter.
    OKButton->setFocusPolicy(Qt::NoFocus);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    MakeCloseAction(ActionList1, ActionClose, [this] { ActionCloseExecute(); });

    auto* links = new QHBoxLayout;
    links->setSpacing(S(16));
    links->addWidget(HelpLink);
    links->addWidget(HomepageLink);
    links->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(S(16), S(16), S(16), S(12));
    layout->setHorizontalSpacing(S(16));
    layout->setVerticalSpacing(S(12));
    layout->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(ProductName, 0, 1);
    layout->addLayout(links, 1, 1);
    layout->addWidget(OKButton, 2, 0, 1, 2, Qt::AlignRight);
    layout->setColumnMinimumWidth(1, S(220));
    // The window follows the layout's size hint and cannot be resized by hand, so it also fits the
    // name that FormCreate sets later.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void TdlgAbout::FormCreate() {
    PrepareFormOnCreate(this);
    ProductName->setText(QStringLiteral("QV-Brokvine  7.1"));
}

void TdlgAbout::FormShow() { PrepareFormOnShow(this); }

void TdlgAbout::ActionCloseExecute() { reject(); }
