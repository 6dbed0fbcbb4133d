#pragma once
// The combo box, spin edit and memo of the forms: Qt's controls under the
// family's names, so that forms and class-name lookups can tell them apart.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>

class TQVComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

class TQVSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
};

class TQVMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
};
