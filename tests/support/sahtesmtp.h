#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace kervo {

// A mail relay on a free loopback port that accepts conversations one after another and keeps
// what it was told (everything the clients sent, in order).
class SahteSmtp
{
public:
    SahteSmtp()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_fd, 1);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { konus(); });
    }
    ~SahteSmtp()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string konusma()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    void yaz(int c, const char *s) { ::send(c, s, strlen(s), MSG_NOSIGNAL); }
    void konus()
    {
        for (;;) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            konus(c);
        }
    }
    void konus(int c)
    {
        yaz(c, "220 sahte.relay ESMTP\r\n");
        std::string buf;
        bool veri = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buf.append(chunk, size_t(n));
            {
                std::lock_guard lock(m_mutex);
                m_log.append(chunk, size_t(n));
            }
            for (;;) {
                if (veri) {
                    const size_t end = buf.find("\r\n.\r\n");
                    if (end == std::string::npos)
                        break;
                    buf.erase(0, end + 5);
                    veri = false;
                    yaz(c, "250 2.0.0 kuyrukta\r\n");
                    continue;
                }
                const size_t nl = buf.find("\r\n");
                if (nl == std::string::npos)
                    break;
                const std::string line = buf.substr(0, nl);
                buf.erase(0, nl + 2);
                if (line.rfind("EHLO", 0) == 0)
                    yaz(c, "250-sahte.relay\r\n250 8BITMIME\r\n");
                else if (line == "DATA") {
                    yaz(c, "354 devam\r\n");
                    veri = true;
                } else if (line == "QUIT") {
                    yaz(c, "221 hoscakal\r\n");
                    ::close(c);
                    return;
                } else
                    yaz(c, "250 tamam\r\n");
            }
        }
        ::close(c);
    }

    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_log;
};

} // namespace kervo
