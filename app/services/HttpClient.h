#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

class QObject;

// One GET exchange as the rate service and the update check ask for it.
struct HttpRequest {
    enum class Cache { ProtocolDefault, IgnoreLocal };

    QUrl url;
    // For the whole exchange, from sending the request to the last byte of the body: a server that stalls or
    // trickles is given up on all the same.
    std::chrono::milliseconds timeout;
    // A body past this is abandoned as soon as it gets there.
    qint64 maxBodyBytes;
    Cache cache = Cache::ProtocolDefault;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

struct HttpResponse {
    // Empty when a whole HTTP response arrived; otherwise why none did (no connection, certificate refused, timed
    // out, body past the cap, broken response).
    QString transportError;
    int status = 0;
    QByteArray body;

    bool isOK() const { return transportError.isEmpty() && status == 200; }
};

// The one way the application talks HTTP, so that the services can be driven against a server of a test's own.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;

    // Starts a GET. `done` runs exactly once, later, on `context`'s event loop; never when `context` is destroyed
    // first, which also abandons the exchange. The client must outlive the exchanges it runs.
    virtual void get(const HttpRequest& request, QObject* context, Completion done) = 0;
};
