/*
 * Checks the frame InstanceMessage uses between starts. A frame is the magic "VXN1", a big-endian
 * 32-bit body length, then the body. As the hand-built frames show, the body holds an argument
 * count, then the folder as a length and bytes, then each argument as a length and bytes. Round
 * trips must keep every byte; decode refuses malformed frames, and frameSize sizes a frame from
 * its header alone, refusing any above kMaxFrameBytes.
 */
#include "shell/instancemessage.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace vxn::shell {

namespace {

// Be32(5) yields the bytes 00 00 00 05 regardless of host byte order.
QByteArray Be32(quint32 n) {
    const quint32 be = qToBigEndian(n);
    return QByteArray(reinterpret_cast<const char*>(&be), 4);
}

// A frame from its parts, for frames the encoder would never make.
QByteArray Frame(const QByteArray& body) {
    // The length word counts only the body; frameSize adds the header to it.
    return "VXN1" + Be32(quint32(body.size())) + body;
}

TEST(InstanceMessage, RoundTripsArgumentsAsBytes) {
    const InstanceMessage cases[] = {
        {{}, "/"},
        {{"+st", "/a b/c.txt", "rel/\"q\".txt"}, "/home/u/with blank"},
        // Names that are not UTF-8, an empty argument and a newline stay exactly as given.
        {{"\xff\xfe name", "", "two\nlines"},
         "/m\xe9"
         "dia"},
        {{"film.avi.vx"}, "/backup"},
    };
    for (const InstanceMessage& m : cases) {
        const QByteArray frame = m.encode();
        // A reader needs only the header to know how many bytes make up the whole frame.
        EXPECT_EQ(InstanceMessage::frameSize(frame.left(InstanceMessage::kHeaderBytes)), frame.size());
        const std::optional<InstanceMessage> back = InstanceMessage::decode(frame);
        ASSERT_TRUE(back.has_value()) << m.currentFolder.toStdString();
        EXPECT_EQ(*back, m) << m.currentFolder.toStdString();
    }
}

TEST(InstanceMessage, MalformedFramesAreRefused) {
    const QByteArray valid = InstanceMessage{{"+st", "a.txt"}, "/here"}.encode();
    // "/here" encoded as a length of 5 followed by its bytes, reused by the hand-built cases.
    const QByteArray folder = Be32(5) + "/here";
    struct Case {
        const char* name;
        QByteArray frame;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header only", valid.left(InstanceMessage::kHeaderBytes)},
        {"cut short", valid.chopped(1)},
        {"a byte too many", valid + 'x'},
        {"wrong magic word", "VXN2" + valid.mid(4)},
        {"plain text", "+st /etc/passwd\n"},
        {"more arguments than bytes", Frame(Be32(3) + folder + Be32(1) + "a")},
        {"a count no body could hold", Frame(Be32(0xffffffff) + folder)},
        {"an argument longer than the frame", Frame(Be32(1) + folder + Be32(0x7fffffff) + "abc")},
        {"a folder longer than the frame", Frame(Be32(0) + Be32(0xfffffff0) + "/x")},
        {"a relative folder", InstanceMessage{{"a"}, "here"}.encode()},
        {"no folder", InstanceMessage{{"a"}, ""}.encode()},
        {"a NUL inside an argument", InstanceMessage{{QByteArray("a\0b", 3)}, "/"}.encode()},
        {"a NUL inside the folder", InstanceMessage{{}, QByteArray("/a\0", 3)}.encode()},
        {"bytes after the last argument", Frame(Be32(0) + folder + "zz")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(InstanceMessage::decode(c.frame).has_value()) << c.name;
}

TEST(InstanceMessage, OversizeFramesAreRefusedFromTheirHeader) {
    // limit is the largest whole frame, header included.
    const qsizetype limit = InstanceMessage::kMaxFrameBytes;
    const qsizetype header = InstanceMessage::kHeaderBytes;
    // A body of limit - header bytes gives exactly limit; one byte more is refused with -1.
    EXPECT_EQ(InstanceMessage::frameSize("VXN1" + Be32(quint32(limit - header))), limit);
    EXPECT_EQ(InstanceMessage::frameSize("VXN1" + Be32(quint32(limit - header + 1))), -1);
    EXPECT_EQ(InstanceMessage::frameSize("VXN1" + Be32(0xffffffff)), -1);
    EXPECT_EQ(InstanceMessage::frameSize("VXN1" + Be32(0)), header);
    EXPECT_EQ(InstanceMessage::frameSize("XXXX" + Be32(0)), -1);
    // Four bytes are shorter than a header, so no size can be read.
    EXPECT_EQ(InstanceMessage::frameSize("VXN1"), -1);

    // A message larger than the limit encodes, but no receiver takes it.
    const InstanceMessage huge{{QByteArray(limit, 'a')}, "/"};
    // encode applies no limit; the refusal happens on the receiving side.
    EXPECT_FALSE(InstanceMessage::decode(huge.encode()).has_value());
}

} // namespace

} // namespace vxn::shell
