// kyotei::Error: the one error type of the program. Its message is UTF-8 text worded exactly
// as the user sees it; its place (file, archive member, line) is kept as fields and put in
// front of the message in one place, describe(). The GUI's error report and the command line
// show what() unchanged (the report adds the final "." by withReportDot).
#pragma once

#include <cstddef>
#include <exception>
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

// Where an error happened, as far as the code that met it knows: each part is filled in by the
// code that knows it (the walk of a file its line, the import the file and the archive member,
// the commit the file it was writing). Texts are UTF-8.
struct ErrorPlace {
    std::string file;       // a file as the user named it, or a workspace file's name
    std::string member;     // the archive member within the file; empty for none
    std::size_t line = 0;   // the line being read (from 1); 0 for none
    std::string readingOf;  // a workspace file being read for that line; empty for none

    bool operator==(const ErrorPlace&) const = default;
};

class Error : public std::exception {
  public:
    Error(ErrorKind kind, std::string message);
    // An error whose sentence names its place itself ("LZH 書庫 'k.lzh' が壊れています"): the
    // place is kept as fields all the same, and never put in front of the sentence again.
    static Error namingItsPlace(ErrorKind kind, std::string message, std::string file,
                                std::string member = {});

    ErrorKind kind() const noexcept { return kind_; }
    // The message alone, as the runtime words it.
    const std::string& message() const noexcept { return message_; }
    const ErrorPlace& place() const noexcept { return place_; }
    // A remark shown after the message, such as what happens next; empty for none.
    const std::string& note() const noexcept { return note_; }

    // Each fills its part of the place unless it is known already (the code nearest to the
    // fault knows best), and returns the error.
    Error& inFile(std::string_view file);
    Error& inMember(std::string_view member);
    Error& atLine(std::size_t line);
    Error& whileReading(std::string_view workspaceFile);
    Error& withNote(std::string_view note);
    // The same error without its place and note: the message as the runtime reports it.
    Error withoutPlace() const;

    // The text shown to the user: "file (member) の N 行目 (workspace file): message note".
    // The place is shown when it names a file, and each of its parts when known; an error whose
    // sentence names its place shows the sentence (and the note).
    const char* what() const noexcept override { return shown_.c_str(); }

  private:
    // The one wording of an error with its place, made again whenever a part is filled in.
    std::string describe() const;

    ErrorKind kind_;
    std::string message_;
    ErrorPlace place_;
    std::string note_;
    bool placeInMessage_ = false;
    std::string shown_;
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
