#!/usr/bin/env bash
# Fails when an include runs against the layout's direction, or the engine names the window's things:
#   engine/    no Qt and nothing of the window, the platform or the shell
#   platform/  no widgets, nothing of gui/ or shell/
#   gui/       nothing of shell/
#   resizer/   nothing of the other programs
#   keepawake/ the platform's sleep inhibitor and nothing else: vxn-copy talks to it through a pipe
# Project includes are written from the repository root, so a wrong direction shows in the path.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
forbid() { # folder, extended regex, what it means
    local hits
    hits=$(git grep -n -E "$2" -- "$1" ':(exclude)*.md' ':(exclude)*.txt')
    if [ -n "$hits" ]; then
        echo "check-layout: $1 must not include $3:"
        echo "$hits"
        status=1
    fi
}

forbid engine   '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>"]*)[>"]' "Qt"
forbid engine   '^\s*#\s*include\s*"(cli|gui|platform|shell|resizer|keepawake)/' "the front ends"
forbid cli      '^\s*#\s*include\s*"(gui|platform|shell|resizer|keepawake)/' "the desktop program"
forbid platform '^\s*#\s*include\s*[<"](QtWidgets/)?(QWidget|QApplication|QDialog|QMainWindow|QSystemTrayIcon|QMessageBox|QAction|QMenu)[>"]' "widgets"
forbid platform '^\s*#\s*include\s*"(gui|shell)/' "gui/ or shell/"
forbid gui      '^\s*#\s*include\s*"shell/' "shell/"
forbid resizer  '^\s*#\s*include\s*"(engine|cli|gui|platform|shell|keepawake)/' "code of vxn"
forbid keepawake '^\s*#\s*include\s*"(engine|cli|gui|shell|resizer)/' "anything but platform/"

# The engine knows nothing of how the window shows it: no pixels, menus or tray texts, and none of the
# names that once carried them into it.
window_words=$(git grep -n -i -E 'pixel|tray|menu|progress ?strip|UnitBytes|ProgressWidth|TrayTip|mnu[A-Z0-9]|ontopf|dockable|AddTrailingBackslash' -- engine)
if [ -n "$window_words" ]; then
    echo "check-layout: engine/ must not name the window's pixels, menus or tray texts:"
    echo "$window_words"
    status=1
fi

# Every project include is written from the root: a bare "name.h" hides where it comes from.
bare=$(git grep -n -E '^\s*#\s*include\s*"[^/"]+"' -- '*.cpp' '*.h')
if [ -n "$bare" ]; then
    echo "check-layout: write project includes from the repository root:"
    echo "$bare"
    status=1
fi

[ $status -eq 0 ] && echo "check-layout: include directions are as the layout says"
exit $status
