/*
 * Checks a downloaded racer data file and installs it as kdata.txt, and lists and vets the
 * workspace files a user may choose for this. installChosenRacerFile refuses bad names, then hands
 * the file to installRacerFile. installRacerFile unpacks a one-member LZH archive when the content
 * is one, runs checkRacerFileLayout and counts the lines. It then writes temporaries, moves the
 * old kdata.txt to the backup name and renames the new text into place. racerFileCandidates
 * filters the folder with matchesPattern, drops names with no CP932 form and sorts the rest by
 * their bytes.
 */
#include "racers/racer_update.h"

#include <algorithm>
#include <iterator>

#include "common/cp932.h"
#include "common/error.h"
#include "common/lzh_archive.h"
#include "common/text_file.h"
#include "racers/racer_table.h"
#include "stadiums/stadium_table.h"

namespace kyotei {
namespace {

// True when the name ends in the extension of one of the patterns (".txt", ".lzh"), in any
// letter case, after at least one other character.
bool matchesPattern(std::string_view name) {
    return std::any_of(
        std::begin(kRacerFilePatterns), std::end(kRacerFilePatterns), [name](auto pattern) {
            // Dropping the pattern's leading "*" gives the suffix, such as ".txt".
            const std::string_view suffix = pattern.substr(1);
            // A name no longer than the suffix, such as ".txt" alone, has no other character and
            // is not matched.
            if (name.size() <= suffix.size()) {
                return false;
            }
            const std::string_view tail = name.substr(name.size() - suffix.size());
            // Only the name's ASCII capitals are folded, and the pattern side is compared as it
            // stands. So "FAN2404.LZH" has the tail ".LZH", which folds to ".lzh" and matches.
            return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
            });
        });
}

Error isCurrentRacerFile(std::string_view shownName) {
    return errors::other("'" + std::string(shownName) + "' は現在の選手データです");
}

bool allDigits(std::string_view text) noexcept {
    // An empty field counts as not digits, and so does a space-padded number such as " 12".
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Error notRacerLine(std::string_view source, std::size_t line, const std::string& why) {
    return errors::other(std::string(source) + " の " + std::to_string(line) +
                         " 行目は選手データの形ではありません: " + why);
}

}  // namespace

void checkRacerFileLayout(std::string_view bytes, std::string_view sourceName) {
    // A text with no line at all is refused before the loop, so an empty download never counts as
    // a file of zero racers.
    LineReader reader(bytes);
    if (reader.eof()) {
        throw errors::other(std::string(sourceName) + " には選手データがありません");
    }
    while (!reader.eof()) {
        const std::string_view line = reader.next();
        const std::size_t number = reader.lineNumber();
        // The length is checked before any field is cut, so every field of racer_layout lies
        // wholly inside the line and is never cut short.
        if (line.size() < kRacerLineMinimum) {
            throw notRacerLine(sourceName, number,
                               std::to_string(line.size()) + " バイトしかありません (" +
                                   std::to_string(kRacerLineMinimum) + " バイト以上が要ります)");
        }
        for (const FixedField& f : racer_layout::kFields) {
            const std::string_view text = cutField(line, f);
            // Text fields are cut but not checked; only the Digits fields must be all decimal
            // digits. The message gives the field's byte range, its caption and its bytes
            // converted to UTF-8.
            if (f.kind == FieldKind::Digits && !allDigits(text)) {
                throw notRacerLine(sourceName, number,
                                   std::to_string(f.first) + "-" + std::to_string(f.last()) +
                                       " バイト目の" + std::string(f.caption) + " '" +
                                       cp932ToUtf8(text) + "' が数字ではありません");
            }
        }
    }
}

std::size_t installRacerFile(const std::filesystem::path& workspace,
                             const std::filesystem::path& download, std::string_view shownName,
                             FileSystem& files) {
    // With no shown name, errors name the download by its path.
    const std::string name = shownName.empty() ? download.string() : std::string(shownName);
    const std::filesystem::path current = workspace / std::string(kRacerFileName);
    std::error_code same;
    // The error_code form returns false on any error, such as when there is no current kdata.txt
    // yet, so the install goes on in that case.
    if (std::filesystem::equivalent(download, current, same)) {
        throw isCurrentRacerFile(name);
    }
    std::string bytes = readRawFileBytes(download);
    if (looksLikeLzhArchive(bytes)) {
        // Every member is accepted, and the count then decides: an archive with zero or two
        // members is refused, and the message gives that count.
        std::vector<LzhMember> members =
            readLzhArchive(bytes, name, [](std::string_view) { return true; });
        if (members.size() != 1) {
            throw errors::other("LZH 書庫 '" + name + "' には選手データのファイルが 1 つだけ" +
                                "入っているはずですが、" + std::to_string(members.size()) +
                                " 個あります");
        }
        bytes = std::move(members.front().bytes);
    }
    // The check runs before anything is written, so a refused file leaves both kdata.txt and the
    // backup as they were.
    checkRacerFileLayout(bytes, name);
    std::size_t lines = 0;
    // The lines are counted with the same LineReader the check used, so the returned count is the
    // number of lines that were checked.
    for (LineReader reader(bytes); !reader.eof(); reader.next()) {
        ++lines;
    }
    // Both new files are written beside their targets before either is renamed, so that a
    // target the user may not write (or any other failure up to there) changes nothing.
    const std::filesystem::path backup = workspace / std::string(kRacerBackupName);
    std::vector<std::filesystem::path> pending;
    auto removePending = [&pending, &files] {
        for (const auto& p : pending) {
            removeQuietly(files, p);
        }
    };
    try {
        // pending holds the temporaries not yet renamed. Its front is always the new text's
        // temporary, and an Error removes whatever it still holds.
        pending.push_back(writeTemporaryBeside(current, bytes, files));
        std::error_code ec;
        if (std::filesystem::is_regular_file(current, ec)) {
            // The current text is copied rather than moved, so kdata.txt stays in place until the
            // final rename.
            pending.push_back(writeTemporaryBeside(backup, readRawFileBytes(current), files));
            renameFile(pending.back(), backup, files);
            // Once renamed, the backup's temporary no longer exists under its own name, so it
            // leaves pending and is not removed later.
            pending.pop_back();
        }
        renameFile(pending.front(), current, files);
    } catch (const Error&) {
        removePending();
        // The same error is rethrown after cleanup, so the caller sees the original failure.
        throw;
    }
    return lines;
}

std::vector<std::string> racerFileCandidates(const std::filesystem::path& workspace) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(workspace, ec);
    if (ec) {
        // A folder that cannot be opened is an error, not an empty list.
        throw errors::fromErrno(ec.value());
    }
    // An error while stepping through the folder is thrown after the loop.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string utf8 = it->path().filename().string();
        if (utf8.empty() || utf8.front() == '.' || !matchesPattern(utf8)) {
            continue;
        }
        std::error_code statError;
        // is_regular_file follows links, so a link to a regular file passes the first test and is
        // removed only by the second.
        if (!it->is_regular_file(statError) || it->is_symlink(statError)) {
            continue;
        }
        // A name with no exact CP932 form is dropped, because a chosen name is handled as CP932
        // bytes.
        if (auto cp932 = utf8ToCp932Strict(utf8)) {
            names.push_back(std::move(*cp932));
        }
    }
    if (ec) {
        throw errors::fromErrno(ec.value());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isStadiumTendencyFileName(std::string_view cp932Name) noexcept {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        // The size test leaves room for nothing but the name and ".txt". For a 4-byte stadium
        // name, only an 8-byte file name can match. ".TXT" in capitals is not matched here.
        if (cp932Name.size() == s.name.size() + 4 && cp932Name.starts_with(s.name) &&
            cp932Name.ends_with(".txt")) {
            return true;
        }
    }
    return false;
}

std::size_t installChosenRacerFile(const std::filesystem::path& workspace,
                                   std::string_view chosenName, FileSystem& files) {
    // Checked before any file access, so an empty choice gets its own message.
    if (chosenName.empty()) {
        throw errors::other("ファイルが選択されていません");
    }
    const std::filesystem::path chosen = workspaceFile(workspace, chosenName);
    const std::string shown = cp932ToUtf8(chosenName);
    // This compares bytes exactly, so another spelling of the same file is caught later, by the
    // equivalent test in installRacerFile.
    if (chosenName == kRacerFileName) {
        throw isCurrentRacerFile(shown);
    }
    if (isStadiumTendencyFileName(chosenName)) {
        throw errors::other("'" + shown + "' は競艇場のデータです");
    }
    std::error_code ec;
    // symlink_status does not follow links, so a link is reported as not a regular file instead of
    // being installed through its target.
    const auto status = std::filesystem::symlink_status(chosen, ec);
    if (ec || !std::filesystem::exists(status)) {
        throw errors::fileNotFound();
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw errors::other("'" + shown + "' は通常のファイルではありません");
    }
    // The UTF-8 form of the name is passed, so every later error names the file as the list shows
    // it.
    return installRacerFile(workspace, chosen, shown, files);
}

}  // namespace kyotei
