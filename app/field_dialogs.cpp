#include "app/field_dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/form_preparation.h"
#include "controls/label.h"
#include "engine/engine_state.h"
#include "foundation/dpi_scaling.h"
#include "foundation/string_routines.h"

namespace {

int S(int v) { return ScaleForDpi(v); }

// The first line of text that is not empty; "" when there is none.
std::string HeaderLine(std::string text) {
    std::string line;
    while (line.empty() && !text.empty()) line = CutLine(text, false);
    return line;
}

// A CSV line as TAB-separated fields. A line that starts and ends with a
// quote is taken as quoted fields: the outer quotes go and each `","`
// separates two fields. Any other line is split at every comma, also one
// inside quotes, and its quotes stay in the fields.
std::string CsvToTabs(const std::string& line) {
    if (!line.empty() && line.front() == '"' && line.back() == '"') {
        const std::string inner = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
        return StrReplaceAll(inner, "\",\"", "\t", false);
    }
    return ReplaceChar(line, ',', '\t');
}

// The captions of the list: "#" + n + ":  " + field, "<empty>" for a blank
// field. An empty field at the very end (after a trailing separator) is no
// field.
std::vector<std::string> FieldCaptions(std::string line) {
    std::vector<std::string> captions;
    std::string field = CutField(line);
    for (int n = 1; !line.empty() || !field.empty(); ++n) {
        captions.push_back("#" + std::to_string(n) + ":  " + (IsBlank(field) ? std::string("<empty>") : field));
        field = CutField(line);
    }
    return captions;
}

}  // namespace

TFieldChoiceDialog::TFieldChoiceDialog(QWidget* owner, bool csv) : TModalDialog(owner), csv_(csv) {
    setWindowTitle(QStringLiteral("Fields"));

    Label1 = new TLabel(QStringLiteral("Please select the field that contains the URL:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetAutoSize(false);
    Label1->setWordWrap(true);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, S(250));
    ListView1->setMinimumSize(S(250) + 2 * ListView1->frameWidth() + S(20), S(160));
    // The choice stays visible while the OK button has the focus.
    QPalette palette = ListView1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });

    OKBtn = new TButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(S(12), S(12), S(12), S(12));
    layout->setSpacing(S(8));
    layout->addWidget(Label1);
    layout->addWidget(ListView1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void TFieldChoiceDialog::FormCreate() {
    PrepareFormOnCreate(this);
    fieldIndex_ = 0;
    std::string line = HeaderLine(Engine().CheckFile.Text);
    if (csv_) line = CsvToTabs(line);
    for (const std::string& caption : FieldCaptions(std::move(line)))
        new QTreeWidgetItem(ListView1, QStringList{QString::fromStdString(caption)});
}

void TFieldChoiceDialog::FormShow() { PrepareFormOnShow(this); }

void TFieldChoiceDialog::OKBtnClick() {
    fieldIndex_ = 0;
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (!selected.isEmpty()) fieldIndex_ = ListView1->indexOfTopLevelItem(selected.front());
}

void TFieldChoiceDialog::ListView1DblClick() {
    if (ListView1->selectedItems().isEmpty()) return;
    OKBtnClick();
    accept();
}

TdlgCsvFields::TdlgCsvFields(QWidget* owner) : TFieldChoiceDialog(owner, true) {
    setObjectName(QStringLiteral("dlgCsvFields"));
}

TdlgTabFields::TdlgTabFields(QWidget* owner) : TFieldChoiceDialog(owner, false) {
    setObjectName(QStringLiteral("dlgTabFields"));
}
