#pragma once
// The status line of a form, docked at the bottom in the flat status-bar
// look, or, with aaa_IsStatusPanel, one panel inside such a line. Its Text
// shows as the panel's header caption; the panel's own caption stays empty.

#include <QString>

#include "controls/qv_panel.h"

class TQVStatusBar : public TQVPanel {
    Q_OBJECT
public:
    explicit TQVStatusBar(QWidget* parent = nullptr);

    // A panel inside a status line rather than the line itself.
    bool aaa_IsStatusPanel() const { return aaa_IsStatusPanel_; }
    void Setaaa_IsStatusPanel(bool on);
    // Always reads False; setting it applies the layout again.
    bool aaa_UPDATE() const { return false; }
    void Setaaa_UPDATE(bool on);
    QString Text() const { return text_; }
    void SetText(const QString& text);

    void Loaded() override;

private:
    void ApplyLayout();

    bool aaa_IsStatusPanel_ = false;
    QString text_;
};
