/*
 * Serves HTTP for tests on a loopback port from a background thread. LoopbackHttpServer accepts
 * one connection at a time and reads and parses the request head. It records the request under a
 * mutex, asks the handler for a reply to a GET (other methods get 405) and writes it with
 * Connection: close. OfficialSiteServer loads the archive files of a folder into memory, keyed by
 * their path on the site. Its handler answers from that map and applies the queued or permanent
 * faults that the test sets through mutex-guarded maps, while the test thread reads the recorded
 * requests.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace kyotei::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A cap on the request head, so a client that never sends the empty line cannot make it grow
// without end.
constexpr std::size_t kMostRequestBytes = 16 * 1024;
// Each request head gets at most 2 s. Every polling loop wakes each 20 ms slice to check its
// deadline and the stop flag again.
constexpr milliseconds kRequestReadTime{2000};
constexpr milliseconds kPollSlice{20};

// Maps only the statuses listed to a reason phrase; every other status gets the placeholder
// "Status".
std::string reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a vanished client give an error instead of a SIGPIPE that would end
        // the test program.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the client has gone: nothing more to say
        }
        // A partial send only drops what was sent, and the loop sends the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The request head (up to the empty line), or what came before the time ran out.
std::string readHead(int fd) {
    std::string head;
    const auto until = Clock::now() + kRequestReadTime;
    char buffer[2048];
    // The loop stops at the empty line, at 16 KiB, or at the deadline; a quiet poll just checks
    // these again.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMostRequestBytes &&
           Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kPollSlice.count())) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // 0 means the client closed, and a negative value an error; either way the head read so
        // far is returned.
        if (n <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return head;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The request line is split on whitespace: "GET /od2/K/202311/k231118.lzh HTTP/1.1" gives the
// method GET and that path. Header names are compared without regard to case, and only User-Agent
// is kept; if it appears twice, the last one wins.
ServedRequest parseHead(const std::string& head) {
    ServedRequest r;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    first >> r.method >> r.path;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "user-agent") {
            // The value starts after the spaces that follow the colon.
            r.userAgent = line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return r;
}

// Waits up to `delay`, or until the client hangs up or the server stops.
void waitOrHangUp(int fd, milliseconds delay, const std::atomic<bool>& stop) {
    // Readable data is read and thrown away and the wait goes on; a read of 0 or less, such as a
    // hangup, ends the wait early.
    const auto until = Clock::now() + delay;
    char buffer[256];
    while (Clock::now() < until && !stop.load()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kPollSlice.count())) > 0) {
            if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) {
                return;
            }
        }
    }
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, Limits limits)
    : handler_(std::move(handler)), limits_(limits) {
    // SOCK_CLOEXEC keeps child processes started by the tests, such as kyotei-cli, from inheriting
    // the listening socket.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        throw std::runtime_error("no socket");
    }
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back the one it picked.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, once listenFd_ and port_ are set, because loop uses them.
    thread_ = std::thread([this] { loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // loop sees the flag within one 20 ms poll slice, or once the connection being served is done;
    // a slow reply's wait also checks the flag.
    stop_ = true;
    thread_.join();
}

std::string LoopbackHttpServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<ServedRequest> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::loop() {
    const auto until = Clock::now() + limits_.lifetime;
    int served = 0;
    // served counts accepted connections, even those whose head came out empty, so maxRequests
    // bounds the connections accepted.
    while (!stop_.load() && served < limits_.maxRequests && Clock::now() < until) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kPollSlice.count())) <= 0) {
            continue;
        }
        // Created with close-on-exec for the same reason as the listening socket.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ++served;
        serve(fd);
        ::close(fd);
    }
    // Later connections are refused at once instead of waiting in the queue.
    ::close(listenFd_);
    // Marks the descriptor as closed.
    listenFd_ = -1;
}

void LoopbackHttpServer::serve(int fd) {
    // A head cut short by the time limit or the size cap parses into whatever fields it holds,
    // possibly empty ones.
    const std::string head = readHead(fd);
    ServedRequest request = parseHead(head);
    {
        const std::lock_guard lock(mutex_);
        // Recorded before the reply is built, so a request counts even when its reply is slow or
        // cut short.
        requests_.push_back(request);
    }
    // Only GET reaches the handler.
    const HttpReply reply = request.method == "GET"
                                ? handler_(request.path)
                                : HttpReply{.status = 405, .contentType = "text/plain", .body = ""};
    if (reply.kind == HttpReply::Kind::Slow) {
        // The wait comes before the status line, so the client receives nothing during the delay.
        waitOrHangUp(fd, reply.delay, stop_);
    }
    // Content-Length is always the size of the whole body, even when only part of it is sent.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                      reasonPhrase(reply.status) + "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    if (reply.kind == HttpReply::Kind::Truncated) {
        // A 1000-byte body sends 500 bytes after a header that announces 1000.
        out += reply.body.substr(0, reply.body.size() / 2);
    } else {
        out += reply.body;
    }
    sendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
}

// The folder's files are read into memory once, and only names of exactly this form are served.
OfficialSiteServer::OfficialSiteServer(const std::filesystem::path& folder, ServerLimits limits) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // kYYMMDD.lzh and bYYMMDD.lzh: the official names, and nothing else.
        if (name.size() != 11 || (name[0] != 'k' && name[0] != 'b') || !name.ends_with(".lzh") ||
            name.find_first_not_of("0123456789", 1) != 7) {
            continue;
        }
        const std::string yy = name.substr(1, 2);
        // Years below "90" go in the 2000s, the rest in the 1900s: k231118.lzh gives the month
        // folder 202311 and the path /od2/K/202311/k231118.lzh.
        const std::string month = (yy < "90" ? "20" : "19") + yy + name.substr(3, 2);
        const std::string path =
            std::string("/od2/") + (name[0] == 'k' ? "K/" : "B/") + month + "/" + name;
        // archives_ and byName_ are not changed after construction, so reply reads archives_
        // without the lock.
        archives_[path] = slurp(entry.path());
        byName_[name] = path;
    }
    server_ = std::make_unique<LoopbackHttpServer>(
        [this](const std::string& path) { return reply(path); }, limits);
}

void OfficialSiteServer::setFaults(const std::string& fileName, std::vector<Fault> faults) {
    const std::lock_guard lock(mutex_);
    // Replaces any faults still queued for the file.
    faults_[fileName] = std::move(faults);
}

void OfficialSiteServer::setFaultForever(const std::string& fileName, Fault fault) {
    const std::lock_guard lock(mutex_);
    forever_[fileName] = fault;
}

void OfficialSiteServer::setSlowDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    slowDelay_ = delay;
}

// Counts every recorded request whose path ends in "/" plus the name, under any folder, including
// requests answered 404.
int OfficialSiteServer::requestsOf(const std::string& fileName) const {
    const auto all = requests();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const ServedRequest& r) {
        return r.path.ends_with("/" + fileName);
    }));
}

const std::string& OfficialSiteServer::archive(const std::string& fileName) const {
    // at() throws std::out_of_range for a name that was not loaded.
    return archives_.at(byName_.at(fileName));
}

HttpReply OfficialSiteServer::reply(const std::string& path) {
    const auto found = archives_.find(path);
    // An unknown path gets 404 before any fault is looked up, so faults apply only to loaded
    // archives.
    if (found == archives_.end()) {
        return {.status = 404, .contentType = "text/html", .body = "<html>404</html>"};
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    std::optional<Fault> fault;
    std::chrono::milliseconds slowDelay;
    {
        const std::lock_guard lock(mutex_);
        slowDelay = slowDelay_;
        // A queued fault comes before the permanent one and is used once, front first. After
        // setFaults(f, {Unavailable, Truncated}), the third request gets the permanent fault if
        // one is set, otherwise the archive.
        if (auto queued = faults_.find(name); queued != faults_.end() && !queued->second.empty()) {
            fault = queued->second.front();
            queued->second.erase(queued->second.begin());
        } else if (auto always = forever_.find(name); always != forever_.end()) {
            fault = always->second;
        }
    }
    // Without a fault, the reply is a 200 with the default content type and the archive as its
    // body.
    HttpReply reply{.body = found->second};
    if (!fault) {
        return reply;
    }
    switch (*fault) {
        case Fault::NotFound:
            return {.status = 404, .contentType = "text/html", .body = "<html>404</html>"};
        case Fault::Forbidden:
            return {.status = 403, .contentType = "text/html", .body = "<html>403</html>"};
        case Fault::Unavailable:
            return {.status = 503, .contentType = "text/plain", .body = "busy"};
        case Fault::Truncated:
            reply.kind = HttpReply::Kind::Truncated;
            return reply;
        case Fault::HtmlPage:
            return {.status = 200,
                    .contentType = "text/html; charset=Shift_JIS",
                    .body =
                        "<html><head><title>Error</title></head><body>"
                        "This page is temporarily unavailable.</body></html>\r\n"};
        case Fault::Slow:
            reply.kind = HttpReply::Kind::Slow;
            reply.delay = slowDelay;
            return reply;
    }
    return reply;
}

}  // namespace kyotei::test
