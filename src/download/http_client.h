// The one thing the fetch asks of the network: GET an address, whole. An interface of its own,
// so the fetch never sees libcurl and tests can hand it a scripted client.
#pragma once

#include <string>

namespace kyotei::download {

struct HttpResponse {
    int status = 0;              // the HTTP status; 0 when no whole response came
    std::string body;            // the body as received (after redirects)
    std::string contentType;     // the Content-Type header, empty when none came
    std::string transportError;  // why no whole response came; empty when one did
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // One request at a time; never throws for what the network or the server does.
    virtual HttpResponse get(const std::string& url) = 0;
};

}  // namespace kyotei::download
