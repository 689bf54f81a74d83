/*
 * Turns an instance message, made of a current folder and arguments, into a byte frame and back. A
 * frame is the magic bytes, the body's length, and the body: the argument count, then the folder
 * and each argument as a big-endian 32-bit length followed by its bytes. frameSize reads only a
 * header, so a receiver learns how many bytes to wait for before handing the whole frame to
 * decode. decode accepts a frame only when every length fits and no byte is left over.
 */
#include "shell/instancemessage.h"

#include <QtEndian>

namespace vxn::shell {

namespace {

constexpr char kMagic[] = "VXN1";
constexpr qsizetype kMagicBytes = 4;

// Four big-endian bytes, whatever the host's byte order, so both processes read the same number.
void AppendLength(QByteArray& out, qsizetype n) {
    const quint32 be = qToBigEndian(quint32(n));
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}

// Reads the fields of a frame's body front to back, never past its end.
class Reader {
  public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    std::optional<quint32> length() {
        // Fewer than four bytes left means a cut-off length: nullopt, and the position stays where
        // it was.
        if (m_data.size() - m_pos < 4)
            return std::nullopt;
        const quint32 n = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return n;
    }
    // A field: its length, then that many bytes. A path never holds a NUL byte.
    std::optional<QByteArray> field() {
        const std::optional<quint32> n = length();
        // Checked against the bytes left before mid, so a field that claims more than the body
        // holds fails instead of coming back shortened.
        if (!n || qsizetype(*n) > m_data.size() - m_pos)
            return std::nullopt;
        QByteArray bytes = m_data.mid(m_pos, qsizetype(*n));
        m_pos += qsizetype(*n);
        if (bytes.contains('\0'))
            return std::nullopt;
        return bytes;
    }
    qsizetype left() const { return m_data.size() - m_pos; }

  private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray InstanceMessage::encode() const {
    QByteArray body;
    AppendLength(body, arguments.size());
    AppendLength(body, currentFolder.size());
    body.append(currentFolder);
    for (const QByteArray& a : arguments) {
        AppendLength(body, a.size());
        body.append(a);
    }
    QByteArray frame(kMagic, kMagicBytes);
    AppendLength(frame, body.size());
    return frame + body;
}

qsizetype InstanceMessage::frameSize(const QByteArray& header) {
    if (header.size() < kHeaderBytes || !header.startsWith(QByteArray(kMagic, kMagicBytes)))
        return -1;
    const quint32 body = qFromBigEndian<quint32>(header.constData() + kMagicBytes);
    // Refused from the header alone, so no body larger than the kMaxFrameBytes limit is ever
    // waited for.
    if (body > quint32(kMaxFrameBytes - kHeaderBytes))
        return -1;
    return kHeaderBytes + qsizetype(body);
}

std::optional<InstanceMessage> InstanceMessage::decode(const QByteArray& frame) {
    // frameSize checks the magic and the length field; comparing its result with the size given
    // makes a frame one byte short or one byte long fail.
    if (frameSize(frame) != frame.size())
        return std::nullopt;
    const QByteArray body = frame.mid(kHeaderBytes);
    Reader in(body);
    const std::optional<quint32> count = in.length();
    // Each argument takes at least its length field: a count beyond that is a lie.
    if (!count || qsizetype(*count) > in.left() / 4)
        return std::nullopt;
    InstanceMessage m;
    const std::optional<QByteArray> folder = in.field();
    if (!folder || !folder->startsWith('/'))
        return std::nullopt;
    m.currentFolder = *folder;
    m.arguments.reserve(qsizetype(*count));
    for (quint32 i = 0; i < *count; ++i) {
        std::optional<QByteArray> a = in.field();
        if (!a)
            return std::nullopt;
        m.arguments.append(std::move(*a));
    }
    // Bytes after the last argument mean the count and the body's length disagree.
    if (in.left() != 0)
        return std::nullopt;
    return m;
}

} // namespace vxn::shell
