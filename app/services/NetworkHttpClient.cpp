/*
 * Runs GET requests through Qt's network manager and turns each outcome into one HttpResponse.
 * get() settles the URL and headers, then leaves the reply to an Exchange, which collects the body
 * while a deadline runs. A timeout or an oversized body records its reason and aborts the reply;
 * that, like normal completion, ends in finish(), which calls the completion.
 */
#include "services/NetworkHttpClient.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

// Qt reports an answered HTTP status other than 2xx as a reply error of these two ranges; the response itself
// arrived whole and is handed on with its status.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // A 404, for instance, counts as an answer: it is delivered with status 404 and no transport
    // error.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// One running request: gathers the body under its cap, keeps the deadline and answers once.
class Exchange : public QObject {
public:
    // Being a child of the reply, the exchange is deleted along with it and needs no other owner.
    Exchange(QNetworkReply* reply, const HttpRequest& request, QObject* context, HttpClient::Completion done)
        : QObject(reply)
        , m_reply(reply)
        , m_maxBodyBytes(request.maxBodyBytes)
        , m_context(context)
        , m_done(std::move(done))
    {
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::readBody);
        connect(reply, &QNetworkReply::finished, this, &Exchange::finish);
        // The QPointer to the context is already null when destroyed() is emitted, so finish()
        // then skips the completion.
        connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(Qt::PreciseTimer);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail(NetworkHttpClient::tr("The request timed out")); });
        // Started once and not extended by arriving data, so it limits the whole exchange.
        m_deadline.start(request.timeout);
    }

private:
    void readBody()
    {
        if (!m_failure.isEmpty() || m_finished)
            return;
        // One byte past the cap is enough to know the body is too large, whatever the server announced.
        m_body += m_reply->read(m_maxBodyBytes - m_body.size() + 1);
        // With a cap of 10 and 8 bytes held, up to 3 more are read: a total of 10 passes, 11
        // fails.
        if (m_body.size() > m_maxBodyBytes)
            fail(NetworkHttpClient::tr("The response is larger than %1 bytes").arg(m_maxBodyBytes));
    }

    void fail(const QString& reason)
    {
        if (!m_failure.isEmpty() || m_finished)
            return;
        // Stored before abort(), because the abort can run finish() at once and finish() reads the
        // reason. The first failure is the one kept.
        m_failure = reason;
        m_reply->abort();
    }

    void finish()
    {
        if (m_finished)
            return;
        // Collects bytes not yet read; an aborted reply is closed and has none to give. This read
        // can still hit the cap, so it comes before m_finished, which would turn both readBody()
        // and fail() into no-ops.
        if (m_reply->isOpen())
            readBody();
        m_finished = true;
        m_deadline.stop();
        // Deferred because this runs inside the reply's own signal, and deleting the reply deletes
        // this object too.
        m_reply->deleteLater();

        HttpResponse response;
        QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QNetworkReply::NetworkError error = m_reply->error();
        // The recorded reason goes first, since after an abort the reply itself would report just
        // a cancelled operation.
        if (!m_failure.isEmpty())
            response.transportError = m_failure;
        else if (!status.isValid() || (error != QNetworkReply::NoError && !isStatusError(error)))
            response.transportError = m_reply->errorString();
        else {
            response.status = status.toInt();
            response.body = std::move(m_body);
        }
        if (m_context)
            m_done(std::move(response));
    }

    QNetworkReply* m_reply;
    qint64 m_maxBodyBytes;
    QPointer<QObject> m_context;
    HttpClient::Completion m_done;
    QTimer m_deadline;
    QByteArray m_body;
    QString m_failure;
    bool m_finished = false;
};

} // namespace

NetworkHttpClient::NetworkHttpClient(QObject* parent)
    : QObject(parent)
{
}

NetworkHttpClient& NetworkHttpClient::shared()
{
    // Owned by the application object, so the first call must come after that is created, and the
    // client goes away with it.
    static NetworkHttpClient* client = new NetworkHttpClient(QCoreApplication::instance());
    return *client;
}

std::unique_ptr<NetworkHttpClient> NetworkHttpClient::routedToLoopback(quint16 port)
{
    auto client = std::make_unique<NetworkHttpClient>();
    client->m_loopbackPort = port;
    // Without a proxy, requests to the loopback address go there directly.
    client->m_manager.setProxy(QNetworkProxy::NoProxy);
    return client;
}

void NetworkHttpClient::get(const HttpRequest& request, QObject* context, Completion done)
{
    QUrl url = request.url;
    // Scheme, host and port are replaced while path and query stay, so a local server sees the
    // request the service made. The https rule applies just when no port is set.
    if (m_loopbackPort) {
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(*m_loopbackPort);
    } else if (url.scheme() != u"https") {
        // Even this refusal is delivered from the event loop, so the completion doesn't run inside
        // get(), and it is dropped if the context goes first.
        QTimer::singleShot(0, context, [done = std::move(done)] {
            done(HttpResponse {tr("Only https requests are made"), 0, {}});
        });
        return;
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
        request.cache == HttpRequest::Cache::IgnoreLocal ? QNetworkRequest::AlwaysNetwork
                                                         : QNetworkRequest::PreferNetwork);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    new Exchange(m_manager.get(networkRequest), request, context, std::move(done));
}
