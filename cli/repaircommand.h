#pragma once

#include "cli/cliargs.h"

#include <atomic>

namespace vxn {
class ReportLog;
}

namespace vxn::cli {

class CliHost;

/// How a run of --retry or --fill-from ended, as vxn-copy's exit status tells it.
enum class RepairOutcome {
    AllWhole,    ///< every copy named is whole now
    SomeDamaged, ///< some stay damaged, or were refused (each told in the report)
    Interrupted, ///< `stop` came
};

/// Runs --retry over every target of `options`, or --fill-from over its one target, with report
/// lines on `host` and in `log`. Relative paths are taken as they are. `stop` ends it between reads.
RepairOutcome RunRepairs(const CliOptions& options, CliHost& host, ReportLog* log,
                         const std::atomic<bool>& stop);

} // namespace vxn::cli
