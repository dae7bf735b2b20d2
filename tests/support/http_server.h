// An HTTP/1.1 server on the loopback address for the tests of the download: plain POSIX sockets
// on 127.0.0.1 and a port the system picks, one connection at a time, each closed after its
// reply. Its loop ends after a given number of requests or a given time, whichever comes
// first, and when the server is destroyed, so no test can hang on it.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kyotei::test {

// What the server answers to one request.
struct HttpReply {
    enum class Kind {
        Whole,      // status, headers and the whole body
        Truncated,  // Content-Length of the whole body, half the body, then the connection closes
        Slow,       // nothing until `delay` has passed (or the client has hung up), then whole
    };
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::string body;
    Kind kind = Kind::Whole;
    std::chrono::milliseconds delay{0};
};

struct ServedRequest {
    std::string method;
    std::string path;
    std::string userAgent;
};

// When the server's loop ends on its own.
struct ServerLimits {
    int maxRequests = 200;
    std::chrono::seconds lifetime{120};
};

class LoopbackHttpServer {
  public:
    using Handler = std::function<HttpReply(const std::string& path)>;
    using Limits = ServerLimits;

    explicit LoopbackHttpServer(Handler handler, Limits limits = {});
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer();

    // "http://127.0.0.1:PORT".
    std::string url() const;
    // The requests served so far, in order.
    std::vector<ServedRequest> requests() const;

  private:
    void loop();
    void serve(int fd);

    Handler handler_;
    Limits limits_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ServedRequest> requests_;
    std::thread thread_;
};

// The official site as the tests serve it: the archives of a folder (k*.lzh results, b*.lzh race
// cards) under the official layout, BASE/K/YYYYMM/kYYMMDD.lzh and BASE/B/YYYYMM/bYYMMDD.lzh with
// BASE = url() + "/od2"; any other address is a 404. A file can be given faults: its first
// requests get them in turn, the later ones the file.
class OfficialSiteServer {
  public:
    enum class Fault {
        NotFound,     // 404
        Forbidden,    // 403
        Unavailable,  // 503 with a short text
        Truncated,    // the archive cut short: Content-Length larger than what is sent
        HtmlPage,     // an HTML error page with status 200
        Slow,         // the archive after `slowDelay`
    };

    explicit OfficialSiteServer(const std::filesystem::path& folder =
                                    std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives",
                                ServerLimits limits = {});

    // The faults of a file ("k231118.lzh") for its next requests, in order.
    void setFaults(const std::string& fileName, std::vector<Fault> faults);
    // Faults for every request of the file, from now on.
    void setFaultForever(const std::string& fileName, Fault fault);
    // How long a slow reply waits (3 s unless set).
    void setSlowDelay(std::chrono::milliseconds delay);

    std::string base() const { return server_->url() + "/od2"; }
    std::vector<ServedRequest> requests() const { return server_->requests(); }
    // How many times the file was asked for.
    int requestsOf(const std::string& fileName) const;
    // The bytes served for a file (a copy of the folder's file).
    const std::string& archive(const std::string& fileName) const;

  private:
    HttpReply reply(const std::string& path);

    std::map<std::string, std::string> archives_;  // by the path below the base
    std::map<std::string, std::string> byName_;    // file name -> path below the base
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Fault>> faults_;
    std::map<std::string, Fault> forever_;
    std::chrono::milliseconds slowDelay_{3000};
    // Started once the archives are read; last, so its thread stops before the rest goes.
    std::unique_ptr<LoopbackHttpServer> server_;
};

}  // namespace kyotei::test
