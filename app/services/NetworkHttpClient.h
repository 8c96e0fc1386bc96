#pragma once

#include "services/HttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <memory>
#include <optional>

// The HTTP client over QNetworkAccessManager: https only, Qt's own redirect policy (never from https to http),
// every certificate checked against the system's authorities, no TLS error ever ignored.
class NetworkHttpClient : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);

    // The process's client, owned by the application object, which must exist.
    static NetworkHttpClient& shared();

    // For tests: a client that sends every request by plain http to 127.0.0.1 on `port`, keeping its path and
    // query, so that the https endpoints the services use reach a server of the test's own.
    static std::unique_ptr<NetworkHttpClient> routedToLoopback(quint16 port);

    void get(const HttpRequest& request, QObject* context, Completion done) override;

private:
    QNetworkAccessManager m_manager;
    std::optional<quint16> m_loopbackPort;
};
