// Placeholder until the log lands; replaced in full by its implementation.
#include "engine/copy/reportlog.h"

namespace vxn {

ReportLog::ReportLog(std::string path, std::int64_t cap) : m_path(std::move(path)), m_cap(cap) {}
void ReportLog::beginBatch() {}
void ReportLog::appendLine(const std::string&) {}
void ReportLog::endBatch() {}
std::string DefaultReportLogPath() {
    return {};
}

} // namespace vxn
