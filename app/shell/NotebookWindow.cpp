#include "shell/NotebookWindow.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "screen/CalcTextView.h"
#include "screen/EditorController.h"
#include "store/NotebookSession.h"
#include "store/NotebookStore.h"
#include "store/RateService.h"

NotebookWindow::NotebookWindow(NotebookView::Services services, QWidget* parent)
    : QWidget(parent)
    , m_rates(services.rates)
    , m_notebook(firstNotebook(services.store))
    , m_session(new NotebookSession(this))
    , m_controller(new EditorController(this))
    , m_view(new NotebookView(m_notebook, m_session, m_controller, std::move(services), this))
{
    resize(defaultSize);
    setMinimumSize(minimumSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    titleChanged();

    connect(m_notebook, &Notebook::titleChanged, this, &NotebookWindow::titleChanged);
    connect(&m_rates, &RateService::currentChanged, this, &NotebookWindow::ratesChanged);

    // Loading is not typing: evaluated from scratch at once, with the rates the app has now; fresher ones follow
    // when a due refresh brings them.
    m_session->reload(m_notebook->text(), m_rates.current());
    m_rates.refresh(RateService::Force::No);
}

NotebookWindow::~NotebookWindow() = default;

CalcEditor* NotebookWindow::editor() const
{
    return m_view->editor();
}

Notebook* NotebookWindow::firstNotebook(NotebookStore& store)
{
    QList<Notebook*> live
        = store.notebooks([](const Notebook& notebook) { return !notebook.isDeleted() && !notebook.isTemplate(); });
    if (!live.isEmpty()) {
        return *std::max_element(live.begin(), live.end(),
            [](const Notebook* a, const Notebook* b) { return a->updatedAt() < b->updatedAt(); });
    }
    Notebook* created = store.insert(std::make_unique<Notebook>(QString(), QString(), QDateTime::currentDateTimeUtc()));
    store.save();
    return created;
}

void NotebookWindow::bringForward()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void NotebookWindow::ratesChanged()
{
    const auto& current = m_rates.current();
    if (current && m_session->ratesChanged(*current))
        m_session->setRates(*current);
}

void NotebookWindow::titleChanged()
{
    if (m_notebook)
        setWindowTitle(m_notebook->displayTitle());
}
