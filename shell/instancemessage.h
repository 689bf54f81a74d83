#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace vxn::shell {

// A command line handed from a new start to the running vxn: the arguments as the bytes of argv and
// the folder they were given in, so that relative paths name the same files on the other side.
//
// On the socket it is one frame: "VXN1", the length of the rest (32 bits, big-endian), the number of
// arguments, then the folder and each argument as a 32-bit length followed by its bytes. The
// receiver takes it from a socket it cannot trust, so decoding checks every length against what is
// there and refuses anything that is not exactly one well-formed frame.
struct InstanceMessage {
    QByteArrayList arguments;
    QByteArray currentFolder; // absolute

    // A frame larger than this is refused: far above what argv can carry.
    static constexpr qsizetype kMaxFrameBytes = 8 * 1024 * 1024;
    // Length of the magic word and the length field that open every frame.
    static constexpr qsizetype kHeaderBytes = 8;
    // The receiver's answer once it has taken the command line over.
    static constexpr char kAnswer = '\x06';

    QByteArray encode() const;
    // The whole frame's size from its first kHeaderBytes bytes; -1 when they cannot open a frame
    // (wrong magic word, larger than kMaxFrameBytes).
    static qsizetype frameSize(const QByteArray& header);
    // The message in `frame`, which must be exactly one frame; nothing when it is malformed.
    static std::optional<InstanceMessage> decode(const QByteArray& frame);

    bool operator==(const InstanceMessage&) const = default;
};

} // namespace vxn::shell
