#pragma once

#include "services/HttpClient.h"
#include "tests/QueuedCalls.h"

#include <QObject>
#include <QTest>

#include <chrono>

// Sends one more request through `client` and waits for its answer. Whatever the code under test sent through the
// same client before has reached the server by then, so a test can go on to say that nothing else came.
inline bool sendMarkerRequest(HttpClient& client, const QUrl& url)
{
    QObject context;
    bool answered = false;
    client.get({url, std::chrono::seconds(5), 1 << 16, HttpRequest::Cache::ProtocolDefault, {}}, &context,
        [&answered](HttpResponse) { answered = true; });
    return waitUntil([&answered] { return answered; }, 10'000);
}
