/*
 * Passes caption and parent on to the push button base.
 */
#include "controls/button.h"

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
