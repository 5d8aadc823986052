/*
 * Listens on a loopback port picked by the system and answers one request per connection according
 * to a table of routes. The acceptor thread hands each connection to a worker, which reads the
 * request header, copies the matching route under mutex_ and sends it without the lock. mutex_
 * guards routes, hit counts and the worker list, while stop_ is polled so that waiting threads
 * notice shutdown. Routes should be set before a client asks for them, since an unknown path gets
 * a 404. The destructor joins every thread, so the object must outlive its use by clients.
 */
#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 for download tests: one thread per connection, each route
// answering whole, cut short, with the wrong bytes, or not at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantro::testing {

class LoopbackHttpServer {
  public:
    // The modes differ in what a client can notice: closeMidway breaks the promised length,
    // whereas shortBody announces just the bytes it sends, so by default the length alone gives
    // nothing away.
    enum class Mode {
        whole,        // status line, Content-Length and the whole body
        closeMidway,  // the full Content-Length, then the connection closes after half the body
        shortBody,    // a well-formed answer that is shorter than the real file
        stall,        // headers and a little of the body, then silence
        trickle,      // the body one byte every 50 ms
        endless,      // no length given: the body, then more bytes until the client hangs up
    };
    struct Route {
        int status = 200;
        std::string body;
        Mode mode = Mode::whole;
        // Any value from 0 up replaces the computed length in the header without changing the
        // bytes sent. It has no effect in endless mode, which sends no length.
        long long announced = -1;  // the Content-Length sent, when not the body's own
    };

    LoopbackHttpServer() {
        // SOCK_CLOEXEC keeps programs started by the test process from inheriting the socket.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, so servers running side by side do not
        // collide; getsockname below reads back the choice for baseUrl.
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, once the socket is listening and port_ is known. Clients may connect as
        // soon as the constructor returns, as the backlog holds them until they are accepted.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttpServer() {
        stop_ = true;
        // The acceptor goes first: after this join no new worker can be added, and nothing polls
        // the listener when it is closed.
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // The list is moved out so that the joins happen without the lock. A worker may still
            // need mutex_ to look up its route, and joining it while holding the lock would
            // deadlock.
            workers.swap(workers_);
        }
        for (auto& w : workers)
            w.join();
        ::close(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Replaces an earlier route for the same path; an answer already under way keeps the copy it
    // took.
    void route(const std::string& path, Route r) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(r);
    }

    // Counts every request whose header was read, including those for unknown paths and those
    // whose answer was cut off.
    int hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }

  private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms timeout brings the loop back to check stop_; a plain blocking accept would
            // keep the destructor waiting.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex_);
            // fd is captured by value and closed here, so serve can return from anywhere without
            // closing it. Finished threads stay in the list until the destructor joins them.
            workers_.emplace_back([this, fd] {
                serve(fd);
                ::close(fd);
            });
        }
    }

    // send may take only part of the data, so this repeats until all of it is handed over.
    // MSG_NOSIGNAL turns a client that hung up into a false result instead of a SIGPIPE that would
    // end the process.
    static bool sendAll(int fd, const char* data, size_t n) {
        while (n > 0) {
            ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            data += k;
            n -= static_cast<size_t>(k);
        }
        return true;
    }

    void serve(int fd) {
        std::string request;
        char buffer[4096];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The header can arrive in several pieces, so bytes are gathered until the blank line, for
        // about 5 s at most.
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (stop_ || std::chrono::steady_clock::now() > deadline)
                return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        auto firstSpace = request.find(' ');
        auto secondSpace = request.find(' ', firstSpace + 1);
        // From "GET /a.bin HTTP/1.1" this takes "/a.bin". A query string stays in the path, so a
        // route must include it to match.
        std::string path = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        Route r{404, "not here", Mode::whole};
        {
            std::lock_guard lock(mutex_);
            // Counted before anything is sent, so a client that has received any answer already
            // finds its request in hits.
            ++hits_[path];
            if (auto it = routes_.find(path); it != routes_.end())
                r = it->second;
        }
        size_t sent = r.body.size();
        // For a body of 1000 bytes, shortBody sends 500 and announces 500, while closeMidway sends
        // 500 and announces 1000.
        if (r.mode == Mode::shortBody)
            sent = r.body.size() / 2;
        std::string length =
            "Content-Length: " +
            std::to_string(r.announced >= 0 ? r.announced : static_cast<long long>(sent)) + "\r\n";
        // Without a length, as in endless mode, the client can only take the closing of the
        // connection as the end of the body.
        std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                           (r.status == 200 ? " OK" : " Error") +
                           "\r\nContent-Type: application/octet-stream\r\n" +
                           (r.mode == Mode::endless ? "" : length) + "Connection: close\r\n\r\n";
        if (!sendAll(fd, head.data(), head.size()))
            return;
        switch (r.mode) {
            case Mode::whole:
            case Mode::shortBody:
                sendAll(fd, r.body.data(), sent);
                break;
            case Mode::closeMidway:
                sendAll(fd, r.body.data(), r.body.size() / 2);
                ::shutdown(fd, SHUT_RDWR);
                break;
            case Mode::trickle:
                // A body of 100 bytes takes at least 5 s; stop_ is checked before each byte, so
                // shutdown need not wait for the rest.
                for (size_t i = 0; i < r.body.size() && !stop_; ++i) {
                    if (!sendAll(fd, r.body.data() + i, 1))
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                break;
            case Mode::endless: {
                if (!sendAll(fd, r.body.data(), r.body.size()))
                    break;
                std::string more(1 << 20, 'x');
                // stop_ is looked at only between blocks of 1 MiB.
                for (int i = 0; i < 8192 && !stop_; ++i)  // at most 8 GiB
                    if (!sendAll(fd, more.data(), more.size()))
                        break;
                break;
            }
            case Mode::stall: {
                // A body of up to 1000 bytes goes out whole, and the connection then stays open in
                // silence.
                sendAll(fd, r.body.data(), std::min<size_t>(r.body.size(), 1000));
                // Silent until the client gives up or the server stops (bounded).
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!stop_ && std::chrono::steady_clock::now() < until) {
                    pollfd p{fd, POLLIN, 0};
                    // Readable with nothing to receive means that the client closed; bytes it does
                    // send are dropped.
                    if (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                        break;
                }
                break;
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the acceptor and the workers read it without taking mutex_.
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    // Mutable so that hits, a const method, can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace vantro::testing
