/*
 * Runs the repair commands: each target goes to one DamageRepair, as a fill with `fillFrom` and
 * the first source, or as a retry in place, and its result is added to a RepairTally. Every report
 * line, the summary included, passes through one hook that numbers it in a CopyReport, appends it
 * to the log if any and shows it on the host.
 */
#include "cli/repaircommand.h"

#include "cli/clihost.h"
#include "engine/copy/copyreport.h"
#include "engine/copy/damagerepair.h"
#include "engine/copy/reportlog.h"
#include "engine/io/blockio.h"

namespace vxn::cli {

RepairOutcome RunRepairs(const CliOptions& options, CliHost& host, ReportLog* log,
                         const std::atomic<bool>& stop) {
    CopyReport report;
    DamageRepair::Hooks hooks;
    hooks.keepGoing = [&stop] { return !stop.load(); };
    hooks.report = [&](const std::string& message) {
        const std::string line = report.addReportLine(message);
        if (log)
            log->appendLine(line);
        host.reportLine(message, line);
    };
    RescueSettings settings;
    settings.sectorSize = options.blockSize;
    settings.retryPasses = options.retryPasses;
    settings.slowRead = std::chrono::seconds(options.readTimeout);
    DamageRepair repair(SystemBlockIo(), settings, hooks);

    RepairTally tally;
    for (const std::string& target : options.targets) {
        // `keepGoing` stops work between reads, and this check keeps a stop from starting the next
        // target.
        if (stop.load())
            break;
        tally.add(options.command == CliCommand::Fill
                      ? repair.fill(options.fillFrom, options.sources.front(), target)
                      : repair.retry(target));
    }
    const std::string summary = FormatRepairSummary(tally);
    hooks.report(summary);
    host.showSummary(summary);
    // Stop is checked before the tally, so a stop counts as Interrupted even if every target came
    // out whole.
    if (stop.load())
        return RepairOutcome::Interrupted;
    return tally.whole == static_cast<int>(options.targets.size()) ? RepairOutcome::AllWhole
                                                                   : RepairOutcome::SomeDamaged;
}

} // namespace vxn::cli
