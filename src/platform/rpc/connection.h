#pragma once

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kervo {

// Raised by a remote call that did not succeed: the connection could not be made, the transport
// broke, or the server answered with an error. Carries the exception class and the message as
// the server (or the transport, with class "EIdSocketError"-like names of its own) reports them.
class RemoteError : public std::runtime_error
{
public:
    RemoteError(const QString &className, const QString &message, int httpStatus = 0);
    const QString &className() const { return m_className; }
    const QString &message() const { return m_message; }
    int httpStatus() const { return m_status; } // 0 when no answer came

private:
    QString m_className;
    QString m_message;
    int m_status;
};

// Answer of one HTTP exchange, as the client object reads it.
struct HttpAnswer
{
    int status = 0;
    std::string contentType;
    std::string xResult;      // header X-Result of a stream answer
    std::string sessionToken; // header X-Kervo-Session of a sign-in answer
    std::string body;
};

// Who is calling, shared by a connection and every clone of it: the session token the server
// issued at sign-in, the name and password that obtained it, and the sign-in call itself, kept
// to sign in again once when the server no longer knows the token (after a restart). Safe to
// use from several threads (clones call from workers).
class CallerIdentity
{
public:
    void setCredentials(const QString &name, const QString &password);
    bool hasCredentials() const;
    // "name:password" in UTF-8, the content of a Basic authorization.
    std::string basicCredentials() const;
    void setToken(const std::string &token);
    std::string token() const;
    // The method and body of the sign-in that issued the token.
    void setSignIn(const std::string &method, const std::string &body);
    bool signIn(std::string *method, std::string *body) const;
    // Forgets everything (a new login).
    void clear();

private:
    mutable std::mutex m_mutex;
    QString m_name;
    QString m_password;
    bool m_hasCredentials = false;
    std::string m_token;
    std::string m_signInMethod;
    std::string m_signInBody;
};

// How a call says who is calling: with the session token (every call) or with the name and
// password (the sign-in).
enum class CallAuthorization { Token, Basic };

// Called while a stream answer arrives: bytes so far and the announced total (-1 if unknown).
// Returning false aborts the transfer.
using ProgressFn = std::function<bool(qint64 received, qint64 total)>;

// A connection to the application server with named parameters (HostName, Port,
// DatasnapContext, ...). Open makes the TCP connection and fails fast when nothing answers;
// calls reuse it (keep-alive); Close drops it. Used by one thread at a time.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QString param(const QString &name) const;
    void setParam(const QString &name, const QString &value);
    const QMap<QString, QString> &params() const { return m_params; }

    // Opens the connection; throws RemoteError when the server cannot be reached.
    void open();
    void close();
    bool isOpen() const;
    // A new, closed connection with the same parameters and the same caller identity.
    std::unique_ptr<Connection> cloneConnection() const;
    CallerIdentity &identity() const { return *m_identity; }

    // One POST of a JSON body to {DatasnapContext}rest/{className}/{method} on the open
    // connection, with the caller's token (or, for a sign-in, name and password) in the
    // Authorization header; a session token in the answer is kept in the identity. Throws
    // RemoteError when the connection is closed or the transport fails. Stream answers go to
    // sink in pieces when a sink is given (bounded memory), else to body.
    HttpAnswer post(const std::string &className, const std::string &method,
                    const std::string &jsonBody, const ProgressFn &progress = {},
                    const std::function<bool(const char *, size_t)> &sink = {},
                    CallAuthorization authorization = CallAuthorization::Token);

    // Milliseconds to wait for a connect and for an answer.
    void setTimeouts(int connectMs, int readMs);

private:
    struct Impl;
    QMap<QString, QString> m_params;
    std::shared_ptr<CallerIdentity> m_identity;
    std::unique_ptr<Impl> m_impl;
    int m_connectTimeoutMs = 3000;
    int m_readTimeoutMs = 120000;
};

// Points a connection at a server: host and port as given, or the address in the environment
// variable named by overrideVariable ("host:port", "[v6]:port" or a host alone, each with an
// optional "https://" or "http://" in front) when it is set. The scheme of the chosen address
// sets CommunicationProtocol ("https" or "tcp/ip"). A host given as "https://name" means TLS.
void pointAt(Connection &connection, const QString &host, const QString &port,
             const char *overrideVariable);

} // namespace kervo
