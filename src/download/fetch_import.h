// The import that follows a fetch: everything the span holds in the folder, in one batch, as
// the batch import of downloaded files does. The command line and the screen both come here.
#pragma once

#include <filesystem>

#include "download/fetch.h"
#include "races/race_import.h"

namespace kyotei::download {

// Imports the results and race card archives the fetch found or fetched (FetchSummary::held)
// into the stadium files and the race database of the workspace, in one batch, all or nothing:
// as `kyotei-cli import` of the same archives, except that a results day the database holds
// already is skipped (it was imported before), not refused. A span that holds no archive
// imports nothing. Errors are the batch import's.
BatchSummary importFetched(const FetchSummary& fetched, const std::filesystem::path& workspace,
                           BatchOptions options = {});

}  // namespace kyotei::download
