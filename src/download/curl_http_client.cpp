/*
 * Implements makeCurlHttpClient with one libcurl easy handle per client, reset before each request
 * so no option carries over from the last one. get() sets the options from CurlClientOptions and
 * streams the body into the response through writeBody, which stops the transfer past
 * maxBodyBytes. Any libcurl failure becomes a response with status 0, an empty body and a
 * transportError text.
 */
#include "download/curl_http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <new>

namespace kyotei::download {
namespace {

struct EasyFree {
    void operator()(CURL* c) const noexcept { curl_easy_cleanup(c); }
};

// curl_global_init is not safe to run on two threads at once; every client comes through here.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // If curl_global_init fails, the lambda throws, call_once leaves the flag unset, and the
        // next client tries again.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::bad_alloc();
        }
    });
}

// Passed from get() to writeBody through CURLOPT_WRITEDATA. It holds the body to fill and its byte
// bound, and records whether the bound was hit, which lets get() tell an overflow from other write
// errors.
struct Sink {
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* handle) {
    auto* sink = static_cast<Sink*>(handle);
    // libcurl hands at most CURL_MAX_WRITE_SIZE bytes at once with size 1: no overflow here.
    const std::size_t n = size * count;
    // The body never grows past limit, so the subtraction cannot wrap. With limit 100 and 95 bytes
    // held, a 10-byte chunk is refused.
    if (n > sink->limit - sink->body->size()) {
        sink->overflowed = true;
        return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body->append(data, n);
    return n;
}

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(const CurlClientOptions& options) : options_(options) {
        initCurlOnce();
        easy_.reset(curl_easy_init());
        if (!easy_) {
            throw std::bad_alloc();
        }
    }

    HttpResponse get(const std::string& url) override {
        CURL* c = easy_.get();
        // curl_easy_reset clears the options of the last request but keeps live connections, so a
        // later request to the same host can reuse one.
        curl_easy_reset(c);
        HttpResponse response;
        Sink sink{&response.body, options_.maxBodyBytes};
        char errorText[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_USERAGENT, options_.userAgent.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        // NOSIGNAL keeps libcurl's timeouts from using signals, so clients can run on several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(options_.connectTimeout.count()));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);

        const CURLcode rc = curl_easy_perform(c);
        // errorText lives on this stack frame, so the handle must not keep pointing at it after
        // get() returns.
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
        if (rc != CURLE_OK) {
            response.status = 0;
            response.body.clear();
            if (sink.overflowed) {
                response.transportError = "応答が大きすぎます (" +
                                          std::to_string(options_.maxBodyBytes) +
                                          " バイトを超えました)";
            } else {
                // The detailed text libcurl wrote into errorText is preferred; when it wrote none,
                // the generic text for the code is used.
                response.transportError = errorText[0] != '\0' ? errorText : curl_easy_strerror(rc);
            }
            return response;
        }
        long status = 0;
        // With redirects followed, this is the status of the last response.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        const char* type = nullptr;
        // A response without a Content-Type header gives a null pointer and leaves contentType
        // empty.
        if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
            response.contentType = type;
        }
        return response;
    }

  private:
    CurlClientOptions options_;
    std::unique_ptr<CURL, EasyFree> easy_;
};

}  // namespace

std::string defaultUserAgent() {
    return std::string("kyotei/") + KYOTEI_VERSION;
}

std::unique_ptr<HttpClient> makeCurlHttpClient(const CurlClientOptions& options) {
    return std::make_unique<CurlHttpClient>(options);
}

}  // namespace kyotei::download
