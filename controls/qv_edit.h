#pragma once
// The edit of the own control family: a chain of next controls placed to
// its right, 3 units apart, whose first three buttons take the edit's
// height ("..." and blank buttons become squares).

#include <QLineEdit>

#include "controls/next_controls.h"

class TQVEdit : public QLineEdit, public TNextControlSlots {
    Q_OBJECT
public:
    explicit TQVEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void NextControlSet(int index) override;
};
