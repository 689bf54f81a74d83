/*
 * Tests key events against the chords the main window's controls share, first masking the
 * modifiers down to Shift, Ctrl and Alt so that keypad or Meta flags never spoil a match.
 */
#include "gui/window/keychords.h"

#include <QKeyEvent>

namespace vxn::gui {

namespace {

Qt::KeyboardModifiers ShiftCtrlAlt(const QKeyEvent* event) {
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

bool IsBlockSizeMenuKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_S && ShiftCtrlAlt(event) == (Qt::ShiftModifier | Qt::ControlModifier);
}

bool IsListMenuKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Menu ||
           (event->key() == Qt::Key_F10 && ShiftCtrlAlt(event) == Qt::ShiftModifier);
}

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace vxn::gui
