#include "common/error.h"

#include <cerrno>

#include "common/cp932.h"

namespace kyotei {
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
