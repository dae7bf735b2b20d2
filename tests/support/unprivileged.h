// Running part of a test as an ordinary user. The tests run as root in CI, where every file
// may be written; what an ordinary user may not do is tried in a child process that gives up
// the superuser's rights first.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kyotei::test {

// Runs `body` in a child process as an unprivileged user and returns the text it returned.
// Run by root, the child first becomes the user "nobody" (its group, no supplementary
// groups); run by anyone else, it stays that user. A child that fails to drop its rights,
// throws or dies returns a text saying so, which no test expects.
std::string runAsUnprivilegedUser(const std::function<std::string()>& body);

// Lets every user into the folder and create files in it (mode 0777), as a shared working
// folder would: so that only the files' own modes decide what the child may write.
void openFolderToEveryone(const std::filesystem::path& folder);

}  // namespace kyotei::test
