#pragma once

#include <cerrno>

namespace vxn {

/// What a call to the system came to: done, or the errno that stopped it. The engine's one way of
/// telling a failure below the copy of a file; how a file's copy ends is a FileOutcome.
class [[nodiscard]] IoResult {
  public:
    /// Done.
    IoResult() = default;
    /// Failed with `error` (an errno value; 0 is taken as EIO, so a failure never reads as done).
    static IoResult Failed(int error) { return IoResult(error != 0 ? error : EIO); }
    /// Failed with what errno says now.
    static IoResult FromErrno() { return Failed(errno); }
    /// Done when `done`, else failed with what errno says now.
    static IoResult DoneOrErrno(bool done) { return done ? IoResult() : FromErrno(); }

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    /// The errno value, 0 when done.
    int error() const { return m_error; }

  private:
    explicit IoResult(int error) : m_error(error) {}
    int m_error = 0;
};

} // namespace vxn
