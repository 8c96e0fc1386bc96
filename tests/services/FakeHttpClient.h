#pragma once

#include "services/HttpClient.h"

#include <QList>
#include <QPointer>

#include <functional>

// Holds every request until the test answers it, as a slow network would.
class FakeHttpClient : public HttpClient {
public:
    struct Pending {
        HttpRequest request;
        QPointer<QObject> context;
        Completion done;
    };

    QList<Pending> pending;

    void get(const HttpRequest& request, QObject* context, Completion done) override
    {
        pending.append({request, context, std::move(done)});
    }

    // Answers every request waiting now; those whose context has gone hear nothing, as with the real client.
    void answerAll(const HttpResponse& response)
    {
        answerEach([&](const HttpRequest&) { return response; });
    }

    // Answers every request waiting now with what `respond` makes of it.
    void answerEach(const std::function<HttpResponse(const HttpRequest&)>& respond)
    {
        const QList<Pending> waiting = std::exchange(pending, {});
        for (const Pending& request : waiting) {
            if (request.context)
                request.done(respond(request.request));
        }
    }

    static HttpResponse ok(const QByteArray& body) { return {{}, 200, body}; }
    static HttpResponse unreachable() { return {QStringLiteral("Host not found"), 0, {}}; }
};
