// The import that follows a fetch: everything the span holds in the folder, in one batch, as
// the batch import of downloaded files does. The command line and the screen both come here.
#pragma once

#include <filesystem>

#include "download/fetch.h"
#include "stadiums/batch_import.h"

namespace kyotei::download {

// Imports the results archives the fetch found or fetched (FetchSummary::held) into the
// stadium files of the workspace, all or nothing; a span that holds none imports nothing.
// Errors are the batch import's.
BatchSummary importFetched(const FetchSummary& fetched, const std::filesystem::path& workspace,
                           const BatchOptions& options = {});

}  // namespace kyotei::download
