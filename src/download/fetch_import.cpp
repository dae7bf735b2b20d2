/*
 * Gathers the results archives, then the card archives, that the fetch left in the folder, and
 * imports them in one batch.
 */
#include "download/fetch_import.h"

namespace kyotei::download {

BatchSummary importFetched(const FetchSummary& fetched, const std::filesystem::path& workspace,
                           BatchOptions options) {
    // The one place where fetched archives enter the import.
    std::vector<std::filesystem::path> archives = fetched.held(ArchiveKind::Results);
    const std::vector<std::filesystem::path> cards = fetched.held(ArchiveKind::Cards);
    archives.insert(archives.end(), cards.begin(), cards.end());
    if (archives.empty()) {
        return {};
    }
    // Overrides any caller's choice: a results day the database already holds is skipped, not
    // refused.
    options.heldResultsDay = [](const RaceDate&) { return HeldResultsDay::Skip; };
    return importBatch(archives, workspace, options);
}

}  // namespace kyotei::download
