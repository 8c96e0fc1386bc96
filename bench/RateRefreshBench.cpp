// From asking the rate service to refresh to the new rates in force, against a server on 127.0.0.1 that answers
// with feeds of real size (179 currencies each) and a signed configuration: the requests through the real client,
// verification, both feeds read, both caches written and the tables merged. The caches go to a folder under
// TMPDIR; each write is synced to disk, which on a real disk costs more than all the rest.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "CalcCore/base/Json.h"
#include "services/NetworkHttpClient.h"
#include "services/RateService.h"
#include "tests/services/LoopbackServer.h"
#include "tools/RatesSigner.h"

namespace {

// The built-in wider seed is a real currency-api document; the same rates serve as the frankfurter one.
std::pair<QByteArray, QByteArray> realSizedFeeds()
{
    std::string wider = *ResourceBundle::engine().read("rates-wider-seed", "json");
    auto document = JsonValue::parse(wider);
    JsonValue rates(JsonValue::Members {});
    for (const auto& [code, rate] : document->find("usd")->members()) {
        std::string upper = code;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        rates.set(upper, rate);
    }
    JsonValue primary(JsonValue::Members {{"base", "USD"}, {"date", "2026-12-02"}, {"rates", std::move(rates)}});
    return {QByteArray::fromStdString(primary.dump()), QByteArray::fromStdString(wider)};
}

bool waitFor(const bool& done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

} // namespace

static void RefreshToAppliedRates(benchmark::State& state)
{
    const RatesSigner signer = RatesSigner::generate();
    const std::string payload
        = R"({"schema":1,"updated":"2026-12-01","primary":{"url":"https://feeds.test/primary","format":"frankfurter"},)"
          R"("wider":{"url":"https://feeds.test/wider","format":"currency-api"}})";
    const auto [primary, wider] = realSizedFeeds();
    LoopbackServer server;
    server.answer("/config.json", LoopbackServer::Answer::ok(QByteArray::fromStdString(signer.document(payload))));
    server.answer("/primary", LoopbackServer::Answer::ok(primary));
    server.answer("/wider", LoopbackServer::Answer::ok(wider));
    auto client = NetworkHttpClient::routedToLoopback(server.port());
    QTemporaryDir data;

    RateService::Dependencies dependencies;
    dependencies.http = client.get();
    dependencies.dataDirectory = data.path();
    dependencies.publicKey = signer.publicKeyBase64();
    dependencies.configURL = QUrl("https://maker.test/config.json");
    RateService service(RateService::Mode::Online, std::move(dependencies));

    for (auto _ : state) {
        bool done = false;
        service.refresh(RateService::Force::Yes, [&] { done = true; });
        waitFor(done);
    }
    if (service.lastError() || !service.current() || service.current()->perUSD.size() < 179)
        state.SkipWithError("The refresh did not bring the rates");
    state.counters["codes"] = double(service.current() ? service.current()->perUSD.size() : 0);
}
BENCHMARK(RefreshToAppliedRates)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
