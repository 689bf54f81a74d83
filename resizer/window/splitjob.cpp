#include "resizer/window/splitjob.h"

namespace resizer {

SplitJob::SplitJob(std::string sourcePath, std::vector<FilePart> parts, SplitOptions options, QObject* parent)
    : QObject(parent), m_sourcePath(std::move(sourcePath)), m_parts(std::move(parts)),
      m_splitter(std::move(options)) {}

SplitJob::~SplitJob() {
    stopAndWait();
}

void SplitJob::start() {
    m_thread = std::thread([this] { run(); });
}

void SplitJob::stopAndWait() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SplitJob::run() {
    // Signals are emitted on this object's own thread through queued calls; the destructor joins the
    // worker first, so `this` outlives every call queued here, and Qt drops the ones still pending.
    const auto progress = [this](int part, int count) {
        QMetaObject::invokeMethod(
            this, [this, part, count] { emit partStarted(part, count); }, Qt::QueuedConnection);
    };
    SplitResult result = m_splitter.splitFile(m_sourcePath, m_parts, progress, m_stop);
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result)] { emit finished(result); }, Qt::QueuedConnection);
}

} // namespace resizer
