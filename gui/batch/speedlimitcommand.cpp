/*
 * Turns a typed speed limit in KB/s into the copy's byte budget and shows it in two captions. run
 * offers the current limit as the default answer and hands the answer to parseLimit; only an
 * answer that parses changes the budget and the captions.
 */
#include "gui/batch/speedlimitcommand.h"

#include "engine/copy/copyprogress.h"
#include "gui/dialogs/prompt.h"
#include "gui/window/mainmenus.h"

#include <QAction>
#include <QLocale>

#include <cmath>
#include <limits>

namespace vxn::gui {

SpeedLimitCommand::SpeedLimitCommand(Prompt& prompt, QWidget* parent, vxn::SpeedBudget& budget,
                                     QAction* setSpeedLimit, QAction* speedLimitIndicator)
    : m_prompt(prompt), m_parent(parent), m_budget(budget), m_setSpeedLimit(setSpeedLimit),
      m_speedLimitIndicator(speedLimitIndicator) {}

std::optional<std::int64_t> SpeedLimitCommand::parseLimit(const QString& answer) {
    const QString text = answer.trimmed();
    bool ok = false;
    // The user's locale is tried first and the C locale second, so "1,5" under a comma locale and
    // "1.5" both read as 1.5.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(value); // the default rounding mode: halves to even
    const double budget = whole * 512;
    // 4194303 KB/s gives 2147483136 bytes and passes. 4194304 gives 2^31, one past the 32-bit
    // maximum, and is refused.
    if (budget > std::numeric_limits<std::int32_t>::max() ||
        budget < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

void SpeedLimitCommand::run() {
    const QString answer = m_prompt.getText(
        m_parent, tr("Speed limit"),
        tr("Set speed limit:\n\nEnter maximum speed in KB/s.\nEnter 0 to remove speed limit"),
        QString::number(m_budget.budget() / 512));
    if (answer.isEmpty())
        return;
    // A limit that is no number, or too large to hold, changes nothing: a caption never shows a
    // limit that the copy does not keep.
    const std::optional<std::int64_t> limit = parseLimit(answer);
    if (!limit)
        return;
    m_budget.setBudget(*limit * 512);
    m_speedLimitIndicator->setText(tr("Limit: %1 KB/s").arg(*limit));
    // A non-zero limit leaves the indicator's visibility as it is. Zero hides the indicator and
    // gives the menu item its plain caption again.
    if (*limit != 0) {
        m_setSpeedLimit->setText(tr("&Speed limit: %1 KB/s...").arg(*limit));
    } else {
        m_speedLimitIndicator->setVisible(false);
        m_setSpeedLimit->setText(MainMenus::tr("&Set speed limit..."));
    }
}

} // namespace vxn::gui
