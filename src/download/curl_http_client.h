// The HTTP client of the program, through libcurl: one connection reused from request to
// request, redirects followed (HTTP and HTTPS only), a User-Agent naming the program and its
// version, a time limit for the connection and one for the whole request, and a bound on the
// body, so a server that sends without end cannot fill the memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "download/http_client.h"

namespace kyotei::download {

// "kyotei/<version>", as every request names the program.
std::string defaultUserAgent();

struct CurlClientOptions {
    std::string userAgent = defaultUserAgent();
    std::chrono::milliseconds connectTimeout{15'000};
    std::chrono::milliseconds timeout{60'000};  // the whole request, body included
    std::size_t maxBodyBytes = std::size_t{64} << 20;
};

std::unique_ptr<HttpClient> makeCurlHttpClient(const CurlClientOptions& options = {});

}  // namespace kyotei::download
