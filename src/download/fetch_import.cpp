#include "download/fetch_import.h"

namespace kyotei::download {

BatchSummary importFetched(const FetchSummary& fetched, const std::filesystem::path& workspace,
                           const BatchOptions& options) {
    // The one place where fetched archives enter the import. Race cards and the skipping of
    // days the workspace already holds join the batch here.
    const std::vector<std::filesystem::path> results = fetched.held(ArchiveKind::Results);
    if (results.empty()) {
        return {};
    }
    return importResultsBatch(results, workspace, options);
}

}  // namespace kyotei::download
