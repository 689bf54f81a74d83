#pragma once

class QKeyEvent;

namespace vxn::gui {

// The key combinations the main window's controls share, tested the way the window's key table
// states them: Shift, Ctrl and Alt must be exactly as named; other modifiers do not count.

// Ctrl+Shift+S with Alt up: the block-size menu.
bool IsBlockSizeMenuKey(const QKeyEvent* event);
// The Apps (menu) key with any modifiers, or Shift+F10 alone: the copy list's menu.
bool IsListMenuKey(const QKeyEvent* event);
// Enter on the main keyboard or the keypad, with any modifiers.
bool IsEnterKey(const QKeyEvent* event);

} // namespace vxn::gui
