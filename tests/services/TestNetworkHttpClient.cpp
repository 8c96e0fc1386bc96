/*
 * Checks the network HTTP client against a real server on the loopback interface. Most tests
 * script an answer, fetch through a client routed to the server's port, and compare what the
 * callback got with what the server logged. The helper fetch turns the callback into a return
 * value by waiting for it. The TLS test instead makes its own certificate and connects with a
 * default-constructed client, first without and then with trust in that certificate.
 */
#include "services/NetworkHttpClient.h"

#include "tests/QueuedCalls.h"
#include "tests/services/LoopbackServer.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

#include <optional>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(LoopbackServer::Answer)

namespace {

// A certificate with the private key that belongs to it, held in Qt's types, so that no OpenSSL
// object has to outlive makeIdentity.
struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// Copies out what was written to a memory BIO. BIO_get_mem_data gives a pointer into the BIO's own
// buffer, so the copy has to be made before BIO_free.
QByteArray pemOf(BIO* bio)
{
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, length);
}

// A self-signed certificate for 127.0.0.1, made for this run: right in every way but that nobody vouches for it.
Identity makeIdentity()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago until a day from now, so the dates can't be the reason for a refusal.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    // This pointer belongs to the certificate: entries added to it go straight into the subject,
    // and it must not be freed here.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // An IP address in the URL is matched against the IP entries of this extension, so without it
    // the certificate would also fail for naming the wrong host.
    X509_EXTENSION* altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    // The certificate takes a copy, which is why the extension is freed right after.
    X509_add_ext(certificate, altName, -1);
    X509_EXTENSION_free(altName);
    // Signing comes last because the signature covers the fields set above.
    X509_sign(certificate, key, EVP_sha256());

    BIO* certificatePem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certificatePem, certificate);
    BIO* keyPem = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyPem, key, nullptr, nullptr, 0, nullptr, nullptr);
    Identity identity {QSslCertificate(pemOf(certificatePem)), QSslKey(pemOf(keyPem), QSsl::Ec)};
    BIO_free(certificatePem);
    BIO_free(keyPem);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return identity;
}

// Sends the request and waits until the callback has filled the response. An empty optional means
// that no callback came, which is not the same as a response with a transportError. The callback
// writes to a local variable, so a late answer must not reach it; the context, which dies on
// return, is what tells the client to drop the call.
std::optional<HttpResponse> fetch(HttpClient& client, const HttpRequest& request)
{
    QObject context;
    std::optional<HttpResponse> response;
    client.get(request, &context, [&](HttpResponse answer) { response = std::move(answer); });
    if (!waitUntil([&] { return response.has_value(); }, 10000))
        return std::nullopt;
    return response;
}

// The default cap of 1000 bytes is the number quoted by the error texts in the table below.
HttpRequest requestFor(const QString& url, qint64 maxBodyBytes = 1000, std::chrono::milliseconds timeout = 5s)
{
    return HttpRequest {QUrl(url), timeout, maxBodyBytes, HttpRequest::Cache::ProtocolDefault, {}};
}

} // namespace

class TestNetworkHttpClient : public QObject {
    Q_OBJECT

private slots:
    void answersWhatTheServerSent_data()
    {
        QTest::addColumn<LoopbackServer::Answer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("transportError");

        // As long as the cap, so one more byte makes 1001 and crosses it.
        const QByteArray atTheCap(1000, 'x');
        QTest::newRow("200 with a body") << LoopbackServer::Answer::ok(R"({"version":"1.2"})") << 200
                                         << QByteArray(R"({"version":"1.2"})") << QString();
        QTest::newRow("body exactly at the cap")
            << LoopbackServer::Answer::ok(atTheCap) << 200 << atTheCap << QString();
        QTest::newRow("503") << LoopbackServer::Answer::withStatus(503) << 503 << QByteArray("unavailable")
                             << QString();
        // A body past the cap is not cut and passed on: the caller gets status 0 and no body,
        // although the server said 200.
        QTest::newRow("body one byte past the cap") << LoopbackServer::Answer::ok(atTheCap + 'x') << 0 << QByteArray()
                                                    << "The response is larger than 1000 bytes";
        QTest::newRow("huge body") << LoopbackServer::Answer::ok(QByteArray(3 << 20, 'x')) << 0 << QByteArray()
                                   << "The response is larger than 1000 bytes";
        // The server sends 500 of the 1000 bytes it announced, so the cap isn't crossed and the
        // deadline has to end the request.
        QTest::newRow("body that stalls")
            << LoopbackServer::Answer::stalled(atTheCap) << 0 << QByteArray() << "The request timed out";
    }

    void answersWhatTheServerSent()
    {
        QFETCH(LoopbackServer::Answer, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, transportError);

        LoopbackServer server;
        server.answer("/doc", answer);
        auto client = NetworkHttpClient::routedToLoopback(server.port());
        // A stalling server is given up on sooner than the others need, so that its row doesn't sit out seconds.
        auto response = fetch(*client, requestFor("https://maker.test/doc?x=1", 1000, answer.stalls ? 300ms : 2s));
        QVERIFY(response);
        QCOMPARE(response->transportError, transportError);
        QCOMPARE(response->status, status);
        QCOMPARE(response->body, body);
        // Exactly one request, also in the rows that fail: neither a timeout nor an oversized body
        // may lead to a second try.
        QCOMPARE(server.requests().size(), 1);
        // The server looks up its answer by path alone, so a lost query would go unnoticed without
        // this check.
        QCOMPARE(server.requests()[0].target, QByteArray("/doc?x=1"));
    }

    void sendsTheHeadersAndCachePolicyAsked()
    {
        LoopbackServer server;
        server.answer("/doc", LoopbackServer::Answer::ok("{}"));
        auto client = NetworkHttpClient::routedToLoopback(server.port());
        HttpRequest request = requestFor("https://maker.test/doc");
        request.headers = {{"Accept", "application/json"}};
        QVERIFY(fetch(*client, request));
        // Emptied, so that the second request differs by its cache policy and not by a leftover
        // header.
        request.headers = {};
        request.cache = HttpRequest::Cache::IgnoreLocal;
        QVERIFY(fetch(*client, request));

        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests()[0].headers.value("accept"), QByteArray("application/json"));
        QVERIFY(!server.requests()[0].headers.contains("cache-control"));
        QCOMPARE(server.requests()[1].headers.value("cache-control"), QByteArray("no-cache"));
    }

    void makesNoPlainHttpRequest()
    {
        LoopbackServer server;
        server.answer("/doc", LoopbackServer::Answer::ok("{}"));
        NetworkHttpClient client;
        // The address names the server's real port, so a request that did go out would appear in
        // its log.
        auto response = fetch(client, requestFor(QStringLiteral("http://127.0.0.1:%1/doc").arg(server.port())));
        QVERIFY(response);
        QCOMPARE(response->transportError, QStringLiteral("Only https requests are made"));
        QVERIFY(!response->isOK());
        // Only a request sent after it arrives.
        QVERIFY(fetch(*NetworkHttpClient::routedToLoopback(server.port()), requestFor("https://maker.test/marker")));
        QCOMPARE(server.paths(), QList<QByteArray> {"/marker"});
    }

    void reportsAServerThatIsNotThere()
    {
        quint16 closedPort = 0;
        {
            // The server takes a port, tells its number and closes at the end of the block, which
            // leaves a port that nobody listens on.
            LoopbackServer server;
            closedPort = server.port();
        }
        auto client = NetworkHttpClient::routedToLoopback(closedPort);
        auto response = fetch(*client, requestFor("https://maker.test/doc"));
        QVERIFY(response);
        QVERIFY(!response->transportError.isEmpty());
        QCOMPARE(response->status, 0);
    }

    void callsNobodyOnceTheContextIsGone()
    {
        LoopbackServer server;
        server.answer("/doc", LoopbackServer::Answer::stalled(QByteArray(100, 'x')));
        auto client = NetworkHttpClient::routedToLoopback(server.port());
        bool called = false;
        auto context = std::make_unique<QObject>();
        client->get(
            requestFor("https://maker.test/doc", 1000, 300ms), context.get(), [&](HttpResponse) { called = true; });
        // The context is destroyed after the request has reached the server, so the test covers a
        // request under way and not one still waiting to be sent.
        QVERIFY(waitUntil([&] { return !server.requests().isEmpty(); }, 5000));
        context.reset();
        // A second request with the same deadline, made after it, answers after the first one's deadline passed.
        QObject later;
        std::optional<HttpResponse> laterResponse;
        client->get(requestFor("https://maker.test/doc", 1000, 300ms), &later,
            [&](HttpResponse response) { laterResponse = std::move(response); });
        AWAIT_VERIFY_WITH_TIMEOUT(laterResponse.has_value(), 5000);
        QVERIFY(!laterResponse->transportError.isEmpty()); // timed out, as the first one did
        // The first request's deadline has passed by now, so its callback would have run if the
        // client didn't look at the context.
        QVERIFY(!called);
    }

    // Last: it changes the process's default TLS configuration.
    void refusesACertificateNobodyVouchesFor()
    {
        Identity identity = makeIdentity();
        auto tlsServer = std::make_unique<QSslServer>();
        QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
        serverConfiguration.setLocalCertificate(identity.certificate);
        serverConfiguration.setPrivateKey(identity.key);
        tlsServer->setSslConfiguration(serverConfiguration);
        LoopbackServer server(std::move(tlsServer));
        server.answer("/doc", LoopbackServer::Answer::ok(R"({"version":"9"})"));
        const QString url = QStringLiteral("https://127.0.0.1:%1/doc").arg(server.port());

        NetworkHttpClient client;
        auto refused = fetch(client, requestFor(url));
        QVERIFY(refused);
        QVERIFY2(refused->transportError.contains("certificate"), qPrintable(refused->transportError));
        QCOMPARE(refused->status, 0);
        QVERIFY(refused->body.isEmpty());
        // The handshake fails before any HTTP is sent, so the server has nothing to log.
        QVERIFY(server.requests().isEmpty());

        // The same server is reached once its certificate is trusted, so the refusal was about trust alone.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(identity.certificate);
        // Set before trustingClient is made, so the client finds the certificate in the defaults
        // whenever it reads them.
        QSslConfiguration::setDefaultConfiguration(trusting);
        NetworkHttpClient trustingClient;
        auto accepted = fetch(trustingClient, requestFor(url));
        QVERIFY(accepted);
        QCOMPARE(accepted->transportError, QString());
        QCOMPARE(accepted->status, 200);
        QCOMPARE(accepted->body, QByteArray(R"({"version":"9"})"));
    }
};

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestNetworkHttpClient)
#include "TestNetworkHttpClient.moc"
