#pragma once

#include "resizer/core/filepart.h"
#include "resizer/core/partsplitter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace resizer {

// Runs one split on a thread of its own, so the window stays responsive however long the parts are.
// The job works on its own copy of the source path and the parts, taken when it is made: nothing the
// window does afterwards reaches the split in progress. Its signals arrive on the thread that made it.
class SplitJob : public QObject {
    Q_OBJECT

  public:
    SplitJob(std::string sourcePath, std::vector<FilePart> parts, SplitOptions options,
             QObject* parent = nullptr);
    // Stops the split at its next chunk and waits for it.
    ~SplitJob() override;

    const std::vector<FilePart>& parts() const { return m_parts; }

    void start();
    // Asks the split to stop at its next chunk and waits until it has; finished() is then queued.
    void stopAndWait();

  signals:
    void partStarted(int part, int count);
    void finished(const resizer::SplitResult& result);

  private:
    void run();

    std::string m_sourcePath;
    std::vector<FilePart> m_parts;
    PartSplitter m_splitter;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace resizer
