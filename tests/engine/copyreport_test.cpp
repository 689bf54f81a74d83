/*
 * Tests CopyReport: each line gets a "[HH:MM:SS] " stamp, is handed back with that stamp, and is
 * kept in the report text followed by CR LF. Text longer than 32700 bytes is cut back to 32600
 * bytes and ends in a single "[no space to continue report]" marker. Lines added after the cut are
 * still handed back but no longer kept, until clear() starts the text afresh. The cut is placed so
 * it never splits a UTF-8 character.
 */
#include "engine/copy/copyreport.h"

#include <gtest/gtest.h>

using namespace vxn;

namespace {
// Only the time fields are set; every other field of the tm stays zero, which is enough for the
// stamp.
std::tm At(int h, int m, int s) {
    std::tm t{};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}
} // namespace

TEST(CopyReport, LinesAreTimeStampedWithCrLf) {
    CopyReport report;
    EXPECT_EQ(report.addReportLine("File copied!", At(14, 5, 9)), "[14:05:09] File copied!");
    report.addReportLine("Next", At(0, 0, 0));
    EXPECT_EQ(report.text(), "[14:05:09] File copied!\r\n[00:00:00] Next\r\n");
}

TEST(CopyReport, TextIsCutAbove32700AndKeepsTheCut) {
    const std::string marker = "\r\n\r\n[no space to continue report]";
    const struct {
        std::size_t length;
        bool cut;
    } cases[] = {{32700, false}, {32701, true}};
    for (const auto& c : cases) {
        CopyReport report;
        // One line of exactly the wanted length: "[00:00:00] " + message + CR LF.
        report.addReportLine(std::string(c.length - 13, 'x'), At(0, 0, 0));
        const std::string shown = report.text();
        if (c.cut) {
            EXPECT_EQ(shown.size(), 32600 + marker.size());
            EXPECT_EQ(shown.substr(32600), marker);
        } else {
            EXPECT_EQ(shown.size(), c.length);
        }
    }
}

TEST(CopyReport, LinesAfterTheCutAreNotKeptAndTheMarkerStaysOne) {
    CopyReport report;
    report.addReportLine(std::string(40000, 'a'), At(0, 0, 0));
    const std::string cut = report.text();
    // The line is still handed back for the log and the terminal.
    EXPECT_EQ(report.addReportLine(std::string(200, 'b'), At(0, 0, 0)),
              "[00:00:00] " + std::string(200, 'b'));
    const std::string shown = report.text();
    EXPECT_EQ(shown, cut);
    // The first and the last find agree only when the marker appears exactly once.
    EXPECT_EQ(shown.find("[no space"), shown.rfind("[no space"));
    EXPECT_EQ(shown.find('b'), std::string::npos);
    report.clear();
    report.addReportLine("after a clear", At(0, 0, 0));
    EXPECT_EQ(report.text(), "[00:00:00] after a clear\r\n");
}

TEST(CopyReport, CutNeverSplitsAUtf8Character) {
    CopyReport report;
    // 11 stamp bytes and 32588 x's fill bytes 0 to 32598, so "é" takes bytes 32599 and 32600; a
    // cut at 32600 would keep only its lead byte, so the kept text must end on an 'x'.
    std::string message(32600 - 11 - 1, 'x'); // "[00:00:00] " then the message; "é" straddles 32600
    message += "\xC3\xA9";
    message += std::string(500, 'y');
    report.addReportLine(message, At(0, 0, 0));
    const std::string shown = report.text();
    EXPECT_EQ(shown.substr(0, shown.find("\r\n")).back(), 'x');
}
