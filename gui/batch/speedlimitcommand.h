#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <optional>

class QAction;
class QWidget;
namespace vxn {
class SpeedBudget;
}

namespace vxn::gui {

class Prompt;

// "Set speed limit...": asks for a limit in KB/s and sets the copy's budget (KB/s × 512 bytes per
// half-second tick) and the captions of the Actions menu item and the menu-bar indicator.
class SpeedLimitCommand {
    Q_DECLARE_TR_FUNCTIONS(SpeedLimitCommand)

  public:
    SpeedLimitCommand(Prompt& prompt, QWidget* parent, vxn::SpeedBudget& budget, QAction* setSpeedLimit,
                      QAction* speedLimitIndicator);
    void run();

    // The whole number an answer stands for: read as a number (either decimal point) and rounded
    // half to even; nothing for an empty answer, text that is no number, or a limit whose budget
    // does not fit in 32 bits.
    static std::optional<std::int64_t> parseLimit(const QString& answer);

  private:
    Prompt& m_prompt;
    QWidget* m_parent;
    vxn::SpeedBudget& m_budget;
    QAction* m_setSpeedLimit;
    QAction* m_speedLimitIndicator;
};

} // namespace vxn::gui
