/*
 * Holds each error's kind, message, place and note, and caches the shown text in shown_ so that
 * what() can return a stable pointer without throwing. Every setter fills only a part that is
 * still empty and then rebuilds shown_ through describe. The factories in errors give each kind
 * its fixed wording. fromErrno sorts system error codes into those kinds. withReportDot adds the
 * final dot of the report text.
 */
#include "common/error.h"

#include <cerrno>

#include "common/cp932.h"

namespace kyotei {

Error::Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {
    // Built here and rebuilt after every change, because what() is noexcept and returns shown_'s
    // buffer.
    shown_ = describe();
}

Error Error::namingItsPlace(ErrorKind kind, std::string message, std::string file,
                            std::string member) {
    Error e(kind, std::move(message));
    e.place_.file = std::move(file);
    e.place_.member = std::move(member);
    // Flagged so describe never puts the place in front of a sentence that already names it.
    e.placeInMessage_ = true;
    e.shown_ = e.describe();
    return e;
}

// The first value wins: inFile("a") followed by inFile("b") keeps "a". Each setter below follows
// the same rule.
Error& Error::inFile(std::string_view file) {
    if (place_.file.empty()) {
        place_.file = file;
        shown_ = describe();
    }
    return *this;
}

Error& Error::inMember(std::string_view member) {
    if (place_.member.empty()) {
        place_.member = member;
        shown_ = describe();
    }
    return *this;
}

Error& Error::atLine(std::size_t line) {
    if (place_.line == 0) {
        place_.line = line;
        shown_ = describe();
    }
    return *this;
}

Error& Error::whileReading(std::string_view workspaceFile) {
    if (place_.readingOf.empty()) {
        place_.readingOf = workspaceFile;
        shown_ = describe();
    }
    return *this;
}

Error& Error::withNote(std::string_view note) {
    if (note_.empty()) {
        note_ = note;
        shown_ = describe();
    }
    return *this;
}

Error Error::withoutPlace() const {
    // An error whose sentence names its place is returned whole, with its place and note; any
    // other is rebuilt from kind and message alone.
    return placeInMessage_ ? *this : Error(kind_, message_);
}

std::string Error::describe() const {
    std::string text;
    if (!placeInMessage_ && !place_.file.empty()) {
        text = place_.file;
        if (!place_.member.empty()) {
            text += " (" + place_.member + ")";
        }
        if (place_.line != 0) {
            text += " の " + std::to_string(place_.line) + " 行目";
        }
        if (!place_.readingOf.empty()) {
            text += " (" + place_.readingOf + ")";
        }
        text += ": ";
    }
    text += message_;
    if (!note_.empty()) {
        text += " " + note_;
    }
    return text;
}

namespace errors {

Error fileNotFound() {
    return {ErrorKind::FileNotFound, "ファイルが見つかりません"};
}

Error invalidFileName() {
    return {ErrorKind::InvalidFileName, "ファイル名の指定が間違っています"};
}

Error accessDenied() {
    return {ErrorKind::AccessDenied, "ファイルへのアクセスが拒否されました"};
}

Error readPastEnd() {
    return {ErrorKind::ReadPastEnd, "ファイルの末尾以降を読み込みました"};
}

// Carries the raw errno value in the text for codes fromErrno does not sort into a kind.
Error io(int code) {
    return {ErrorKind::Io, "I/O エラー (" + std::to_string(code) + ")"};
}

Error pictureCannotOpen(std::string_view pathUtf8, std::string_view reasonUtf8) {
    std::string m = "ファイル \"";
    m += pathUtf8;
    m += "\" は開けません。";
    m += reasonUtf8;
    return {ErrorKind::PictureCannotOpen, m};
}

Error notInteger(std::string_view cp932Text) {
    // The text is decoded leniently, so invalid bytes show as U+FFFD instead of failing while the
    // error is being built.
    return {ErrorKind::NotInteger, "'" + cp932ToUtf8(cp932Text) + "' は整数ではありません"};
}

Error notDecimal(std::string_view cp932Text) {
    return {ErrorKind::NotDecimal, "'" + cp932ToUtf8(cp932Text) + "' は浮動小数点数ではありません"};
}

Error invalidFloatOperation() {
    return {ErrorKind::InvalidFloatOperation, "不正な浮動小数点数演算命令"};
}

Error floatDivisionByZero() {
    return {ErrorKind::FloatDivisionByZero, "0 による浮動小数点数除算"};
}

Error floatOverflow() {
    return {ErrorKind::FloatOverflow, "浮動小数点数オーバーフロー"};
}

Error listIndexOutOfRange(int index) {
    return {ErrorKind::ListIndexOutOfRange,
            "リストのインデックスが範囲を超えています (" + std::to_string(index) + ")"};
}

Error other(std::string_view utf8Message) {
    return {ErrorKind::Other, std::string(utf8Message)};
}

Error fromErrno(int err) {
    // Missing paths map to file-not-found, permission and read-only failures to access-denied, and
    // bad names to invalid-file-name; any other code falls back to io.
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return fileNotFound();
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return accessDenied();
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return invalidFileName();
        default:
            return io(err);
    }
}

}  // namespace errors

std::string withReportDot(std::string_view utf8Message) {
    std::string text(utf8Message);
    if (text.empty()) {
        return text;
    }
    const auto last = static_cast<unsigned char>(text.back());
    // A multi-byte UTF-8 character ends in a continuation byte (>= 0x80): it stands for a
    // double-byte CP932 character, whose lead byte sorts after ".".
    if (last >= 0x80 || last > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

}  // namespace kyotei
