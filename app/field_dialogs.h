#pragma once
// The two dialogs that ask which field of a CSV or tab-delimited file holds
// the URL. Each lists the fields of the header line (the first non-empty
// line of the engine's loaded CheckFile text, read when the dialog is
// created) as "#1:  name", "#2:  name", ... The caller runs exec() and reads
// FieldIndex() whatever the result: the 0-based position of the field chosen
// with OK or a double click, 0 when the dialog was closed otherwise.

#include <cstdint>

#include "app/modal_dialog.h"

class QTreeWidget;
class TButton;
class TLabel;

// What the two dialogs share; they differ only in how the header line is
// split.
class TFieldChoiceDialog : public TModalDialog {
    Q_OBJECT
public:
    TLabel* Label1;
    QTreeWidget* ListView1;
    TButton* OKBtn;

    std::int32_t FieldIndex() const { return fieldIndex_; }

    void OKBtnClick();
    void ListView1DblClick();

protected:
    // csv: the header line is a CSV line (commas, optionally quoted fields);
    // otherwise its fields are separated by TABs.
    TFieldChoiceDialog(QWidget* owner, bool csv);

    void FormCreate();
    void FormShow() override;

private:
    bool csv_;
    std::int32_t fieldIndex_ = 0;
};

class TdlgCsvFields : public TFieldChoiceDialog {
    Q_OBJECT
public:
    explicit TdlgCsvFields(QWidget* owner);
};

class TdlgTabFields : public TFieldChoiceDialog {
    Q_OBJECT
public:
    explicit TdlgTabFields(QWidget* owner);
};
