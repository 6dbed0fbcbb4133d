#pragma once
// Unique keyboard accelerators for the captions of a main menu: each level
// of the menu gets its own set of letters and digits, and every item the
// first free one of its caption.

#include <set>

#include <QList>

class QAction;

// The accelerator characters (lower-case ASCII letters and digits) taken on
// one menu level.
using TAcceleratorSet = std::set<char>;

// Rewrites the captions of the items and, recursively, of their sub-items;
// the items share one set, each item's sub-items a fresh one of their own.
// Running it again on the same captions changes nothing.
void AssignAccelerators(const QList<QAction*>& items);
// Rewrites one caption: the shortcut text after the first TAB is set aside,
// every single "&" is removed ("&&" stays), and "&" goes before the first
// letter or digit outside "[...]" that is not in `used`, which then takes
// it. A caption without a free character gets no accelerator.
void AssignItemAccelerator(QAction* item, TAcceleratorSet& used);
