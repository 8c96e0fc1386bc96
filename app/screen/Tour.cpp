/*
 * Moves the guided tour through its tips, keeping the shown index in m_current and the one to
 * resume at in the settings. The constructor reads the stored index back without a signal. After
 * that next(), skip() and restart() call store() before show(), so a slot on currentChanged()
 * finds the settings already written, while setCurrent() calls show() alone.
 */
#include "screen/Tour.h"

#include <QCoreApplication>

#include "screen/KeyTable.h"
#include "store/LaunchFlags.h"
#include "store/UserDefaults.h"

namespace {

const QString testingSuite = QStringLiteral("uitesting-tour");

} // namespace

const QList<Tour::Step>& Tour::steps()
{
    // Built on the first call and kept, so the texts stay in the language in use then. The number
    // of entries must match stepCount, the bound that indexes are checked against before step()
    // uses them here.
    static const QList<Step> steps {
        {QStringLiteral("equal.square"), tr("Every line is a sum"),
            tr("Its answer appears beside it. Click an answer to copy it."),
            Anchor {Anchor::Kind::Line, QStringLiteral("rent")}},
        {QStringLiteral("link"), tr("Name a line, use it below"),
            tr("Try it: point at 25000, drag the handle under it, and watch every line that uses rent "
               "change."),
            Anchor {Anchor::Kind::Line, QStringLiteral("yearly")}},
        {QStringLiteral("text.bubble"), tr("Write it the way you'd say it"),
            tr("20% of rent, 5 km to mi, 100 USD to INR and days until 25 Dec all work."),
            Anchor {Anchor::Kind::Line, QStringLiteral("loan")}},
        {QStringLiteral("questionmark.circle"), tr("See what else it can do"),
            tr("The ? button lists every kind of line. %1 offers templates, and %2 runs any command.")
                .arg(KeyTable::shortcutText(KeyTable::Command::NewNotebook),
                    KeyTable::shortcutText(KeyTable::Command::CommandPalette)),
            Anchor {Anchor::Kind::ExamplesButton, {}}},
    };
    return steps;
}

Tour& Tour::shared()
{
    static Tour* tour = new Tour(defaultsFor(LaunchFlags::current()), QCoreApplication::instance());
    return *tour;
}

std::unique_ptr<QSettings> Tour::defaultsFor(const LaunchFlags& flags)
{
    if (!flags.isUITesting())
        return UserDefaults::standard();
    UserDefaults::removeSuite(testingSuite);
    std::unique_ptr<QSettings> defaults = UserDefaults::suite(testingSuite);
    if (flags.startsTour())
        defaults->setValue(QLatin1StringView(stepKey), 0);
    return defaults;
}

Tour::Tour(std::unique_ptr<QSettings> defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
    // A stored value that is not a whole number, or is negative, leaves the tour hidden.
    std::optional<qint64> stored = UserDefaults::wholeNumber(m_defaults->value(QLatin1StringView(stepKey)));
    // Compared before the cast to int, so a huge number cannot wrap into range. A stored 3 resumes
    // at the last tip, while 4 leaves the tour hidden.
    if (stored && *stored >= 0 && *stored < stepCount)
        m_current = int(*stored);
}

const Tour::Step* Tour::step() const
{
    return m_current ? &steps()[*m_current] : nullptr;
}

void Tour::startIfFirstRun()
{
    // Any stored value counts, even 4 or one the constructor turned down.
    if (m_defaults->contains(QLatin1StringView(stepKey)))
        return;
    restart();
}

void Tour::restart()
{
    store(0);
    show(0);
}

void Tour::next()
{
    if (!m_current)
        return;
    // From index 3 this gives 4, which equals finished: it is stored and the tour hides.
    const int following = *m_current + 1;
    store(following);
    show(following < stepCount ? std::optional(following) : std::nullopt);
}

void Tour::skip()
{
    store(finished);
    show(std::nullopt);
}

void Tour::setCurrent(int index)
{
    show(index >= 0 && index < stepCount ? std::optional(index) : std::nullopt);
}

void Tour::store(int step)
{
    m_defaults->setValue(QLatin1StringView(stepKey), step);
    m_defaults->sync();
}

void Tour::show(std::optional<int> index)
{
    // Restarting while the first tip is shown therefore emits nothing.
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged();
}
