/*
 * Turns the outcome of opening the store into one of two endings: the opened store goes to the
 * `opened` callback, or `finish` gets an exit status. start() picks the branch. The failure
 * branches write to standard error first and then open a message box whose finished signal carries
 * the launch on, so start() can return while the launch is still undecided. Control comes back
 * into opened() or tellUnopenable() when the user chooses a fresh store.
 */
#include "shell/StoreLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "shell/PlainMessageBox.h"
#include "store/NotebookStore.h"
#include "store/StoreOpener.h"

#include <cstdio>

namespace {

// Nobody may miss why the launch ended, also when it was started from a terminal or a script.
void tellOnStandardError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

// The opener is kept by reference and the instance as a plain pointer, so both must outlive this
// object.
StoreLauncher::StoreLauncher(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_opener(dependencies.opener)
    , m_instance(dependencies.instance)
    , m_message(dependencies.message)
    , m_opened(std::move(dependencies.opened))
    , m_finish(std::move(dependencies.finish))
    , m_today(std::move(dependencies.today))
{
}

StoreLauncher::~StoreLauncher()
{
    // The QPointer is null once the box is gone, so this never deletes it twice.
    delete m_dialog;
}

QMessageBox* StoreLauncher::dialog() const
{
    return m_dialog;
}

void StoreLauncher::start()
{
    switch (m_opener.open()) {
    case StoreOpener::Outcome::Opened:
        opened();
        break;
    case StoreOpener::Outcome::HeldElsewhere:
        handOverOrTell();
        break;
    case StoreOpener::Outcome::Damaged:
        askAboutDamage();
        break;
    case StoreOpener::Outcome::Unopenable:
        tellUnopenable();
        break;
    }
}

void StoreLauncher::opened()
{
    // Holding the lock, this copy is the one later launches must reach.
    if (m_instance)
        m_instance->listen();
    // The result of listen() is not looked at: without a socket the application still starts, and
    // later launches simply can't reach it.
    m_opened(m_opener.takeStore());
}

void StoreLauncher::handOverOrTell()
{
    // send() may block for up to a second connecting and another writing. Status 0 means the
    // running copy was given the request.
    if (m_instance && m_instance->send(m_message)) {
        m_finish(0);
        return;
    }
    tellOnStandardError(m_opener.message());
    show(PlainMessageBox::make(QMessageBox::Warning, tr(qUtf8Printable(heldElsewhereTitle)),
        tr("Another copy of Numbrook, started in another session, has your notebooks open and can't be "
           "reached from here. Quit that copy, then start Numbrook again.\n\n%1")
            .arg(QDir::toNativeSeparators(m_opener.path())),
        nullptr));
    m_dialog->addButton(QMessageBox::Ok);
    connect(m_dialog, &QMessageBox::finished, this, [this] { m_finish(1); });
    m_dialog->open();
}

void StoreLauncher::askAboutDamage()
{
    tellOnStandardError(m_opener.message());
    const QString aside = QFileInfo(m_opener.asidePath(m_today())).fileName();
    show(PlainMessageBox::make(QMessageBox::Warning, tr(qUtf8Printable(damagedTitle)),
        tr("%1 can't be read: %2.\n\nNumbrook can keep the file beside it as \u201C%3\u201D and start "
           "with a fresh, empty store, or quit and leave it as it is.")
            .arg(QDir::toNativeSeparators(m_opener.path()), m_opener.error(), aside),
        nullptr));
    QPushButton* fresh = m_dialog->addButton(tr(qUtf8Printable(startFreshText)), QMessageBox::AcceptRole);
    QPushButton* quit = m_dialog->addButton(tr(qUtf8Printable(quitText)), QMessageBox::RejectRole);
    m_dialog->setDefaultButton(fresh);
    m_dialog->setEscapeButton(quit);
    // The lambda keeps this box itself, since m_dialog changes as soon as another one is shown.
    QMessageBox* box = m_dialog;
    connect(box, &QMessageBox::finished, this, [this, box, fresh] {
        // Closing the box or pressing Escape counts as Quit, so the file is moved only on an
        // explicit click.
        if (box->clickedButton() == fresh)
            startFresh();
        else
            m_finish(1);
    });
    m_dialog->open();
}

void StoreLauncher::startFresh()
{
    // Any failure here, even a second Damaged, ends in the notice, so the question is not asked in
    // a loop.
    switch (m_opener.moveAsideAndOpen(m_today())) {
    case StoreOpener::Outcome::Opened:
        opened();
        break;
    case StoreOpener::Outcome::HeldElsewhere:
    case StoreOpener::Outcome::Damaged:
    case StoreOpener::Outcome::Unopenable:
        tellUnopenable();
        break;
    }
}

void StoreLauncher::tellUnopenable()
{
    tellOnStandardError(m_opener.message());
    show(PlainMessageBox::make(QMessageBox::Critical, tr(qUtf8Printable(unopenableTitle)),
        tr("%1: %2.").arg(QDir::toNativeSeparators(m_opener.path()), m_opener.error()), nullptr));
    m_dialog->addButton(QMessageBox::Ok);
    connect(m_dialog, &QMessageBox::finished, this, [this] { m_finish(1); });
    m_dialog->open();
}

// The old box goes through deleteLater() because startFresh() gets here from inside that box's
// finished signal, where deleting it at once would destroy the sender.
void StoreLauncher::show(QMessageBox* box)
{
    // Only one at a time: the damaged store's question is answered before a failure to start fresh is told.
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = box;
}
