#include "store/NotebookSession.h"

#include "tests/store/EngineProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<EngineProbe> heldProbe;

// Runs as the application is destroyed, before the sessions' own wait (post routines run last added first): the
// held job goes on only now, so nothing but that wait can see it end before main would return.
void openTheGate()
{
    heldProbe->open();
}

} // namespace

// A session closed while its worker is inside a job: the application does not end until that job and its engine
// are gone, so no job is left running into the teardown of the program's static state.
TEST(SessionExit, TheApplicationWaitsForAClosedSessionsRunningJob)
{
    int argc = 1;
    char name[] = "SessionExitTest";
    char* argv[] = {name, nullptr};
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    heldProbe = std::make_shared<EngineProbe>();
    heldProbe->holdAt("7 * 7");
    auto session = std::make_unique<NotebookSession>(EngineProbe::factory(heldProbe));
    session->reload(QStringLiteral("7 * 7"));
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!heldProbe->isHolding() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(heldProbe->isHolding());

    qAddPostRoutine(openTheGate);
    session.reset();
    app.reset();

    EXPECT_EQ(heldProbe->alive(), 0);
    EXPECT_FALSE(heldProbe->gateTimedOut());
    heldProbe.reset();
}
