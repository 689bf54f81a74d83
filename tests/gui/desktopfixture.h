#pragma once

#include "gui/window/windowservices.h"
#include "tests/gui/fakelauncher.h"
#include "tests/gui/scripteddialogs.h"
#include "tests/gui/windowfixture.h"

namespace vxn::gui {

// The test window with its launches and modal dialogs going to fakes.
class DesktopWindowTest : public WindowTest {
  public:
    DesktopWindowTest() {
        m_window.services()->setLauncher(&m_launcher);
        m_window.services()->setDialogs(&m_dialogs);
    }

    // Turns Always on Top on, as the Options menu does.
    void setOnTop() {
        platform::WindowOptions options = m_window.options();
        options.onTop = true;
        m_window.setOptions(options);
        m_window.setAlwaysOnTop(platform::OnTop::AsOption);
        ASSERT_TRUE(m_window.isOnTop());
    }

    FakeLauncher m_launcher;
    ScriptedDialogs m_dialogs;
};

} // namespace vxn::gui
