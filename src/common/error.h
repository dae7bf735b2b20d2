// kyotei::Error: the one error type of the program. Its message is UTF-8 text worded exactly
// as the user sees it; the GUI's error report and the command line show it unchanged
// (the report adds the final "." by withReportDot).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kyotei {

enum class ErrorKind {
    FileNotFound,
    InvalidFileName,
    AccessDenied,
    ReadPastEnd,
    Io,
    PictureCannotOpen,
    NotInteger,
    NotDecimal,
    InvalidFloatOperation,
    FloatDivisionByZero,
    FloatOverflow,
    ListIndexOutOfRange,
    Other,
};

class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    ErrorKind kind() const noexcept { return kind_; }

  private:
    ErrorKind kind_;
};

namespace errors {

Error fileNotFound();
Error invalidFileName();
Error accessDenied();
Error readPastEnd();
Error io(int code);
// pathUtf8 is the picture's full path, reasonUtf8 the system's reason.
Error pictureCannotOpen(std::string_view pathUtf8, std::string_view reasonUtf8);
// The offending text is given in CP932 bytes, as it was read.
Error notInteger(std::string_view cp932Text);
Error notDecimal(std::string_view cp932Text);
Error invalidFloatOperation();
Error floatDivisionByZero();
Error floatOverflow();
Error listIndexOutOfRange(int index);
// A message of the program's own, in UTF-8.
Error other(std::string_view utf8Message);

// The file error for an errno value of a failed open, read, write or rename.
Error fromErrno(int err);

}  // namespace errors

// The text of the standard error report: the message, followed by "." when it is not empty
// and its last character sorts after "." (every double-byte character does; ")" and a line
// break do not).
std::string withReportDot(std::string_view utf8Message);

}  // namespace kyotei
