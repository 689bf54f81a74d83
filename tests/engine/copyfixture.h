#pragma once

#include "engine/copy/copysession.h"
#include "engine/journal/journal.h"
#include "tests/engine/faultyio.h"
#include "tests/engine/scriptedhost.h"
#include "tests/support/tempdir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vxn::test {

/// One copy session over a scripted host, a journal and fault-injecting I/O, with a source folder
/// and a target folder in a fresh temporary folder.
class CopyFixture : public ::testing::Test {
  protected:
    TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("dst");
    ScriptedHost host;
    Journal journal{dir.file("transact.vxn")};
    FaultyIo io;
    CopySession session{host, &journal, &io};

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
};

} // namespace vxn::test
