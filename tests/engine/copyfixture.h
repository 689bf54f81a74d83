#pragma once

#include "engine/copy/copysession.h"
#include "engine/io/copymark.h"
#include "engine/journal/journal.h"
#include "tests/engine/faultyio.h"
#include "tests/engine/scriptedhost.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn::test {

/// Marks the file at `path` as this program's unfinished copy of `source` (as `source` is now).
inline void MarkAsCopyOf(const std::string& path, const std::string& source) {
    struct stat st {};
    ASSERT_EQ(::stat(source.c_str(), &st), 0) << source;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    ASSERT_GE(fd, 0) << path;
    const SourceStamp stamp{st.st_size, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                            std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    EXPECT_TRUE(SetCopyMark(fd, stamp)) << path;
    ::close(fd);
}

/// One copy session over a scripted host, a journal and fault-injecting I/O, with a source folder
/// and a target folder in a fresh temporary folder.
class CopyFixture : public ::testing::Test {
  protected:
    TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("dst");
    Journal journal{dir.file("transact.vxn")};
    ScriptedHost host{&journal};
    FaultyIo io;
    CopySession session{host, host.queue, &io};

    void SetUp() override {
        ::mkdir(src.c_str(), 0755);
        ::mkdir(dst.c_str(), 0755);
    }

    // Copies src/name to dst/name (or to `target`) through a list entry, as the batch does.
    EntryId copy(const std::string& name) { return copyTo(name, dst + "/" + name); }
    EntryId copyTo(const std::string& name, const std::string& target) {
        const std::string source = src + "/" + name;
        const EntryId id = host.addEntry(source);
        journal.journalAdd(source, target);
        session.clearStop();
        session.copyOneFile(source, target, id);
        session.commitCompleted();
        return id;
    }
    bool inJournal(const std::string& name) {
        for (const auto& e : journal.journalLoad().entries)
            if (e.source == src + "/" + name)
                return true;
        return false;
    }
    std::string partial(const std::string& name) { return dst + "/" + name + ".vx"; }
    /// A partial file as an earlier, stopped copy of src/name left it (src/name must exist).
    void writePartial(const std::string& name, const std::string& bytes) {
        WriteFile(partial(name), bytes);
        MarkAsCopyOf(partial(name), src + "/" + name);
    }
};

} // namespace vxn::test
