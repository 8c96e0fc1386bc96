/*
 * Runs the small calculator window over one piece of text that outlives each opening. The text
 * lives in the view and is written to the settings at every change, while the session that
 * evaluates it is handed in by open() and dropped when the window hides. Typed text goes from the
 * editor to the session, and the session's outputChanged brings the answers back through
 * showOutput(). Between openings there is no session, so the methods that use it check for one
 * first.
 */
#include "shell/QuickCalcView.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include "screen/AppColors.h"
#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/DesktopKeys.h"
#include "screen/EditorController.h"
#include "screen/EditorHint.h"
#include "store/AppSettings.h"
#include "store/LineBreaks.h"
#include "store/LineDisplay.h"
#include "store/NotebookSession.h"
#include "store/RateSource.h"

QuickCalcView::QuickCalcView(AppSettings& settings, RateSource& rates, Keep keep, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_settings(settings)
    , m_rates(rates)
    , m_keepText(std::move(keep))
    , m_text(LineBreaks::plain(settings.defaults().value(scratchKey).toString()))
    , m_controller(new EditorController(this))
    , m_editor(new CalcEditor(this))
    , m_hint(new EditorHint(tr(qUtf8Printable(hintText)), m_editor))
    , m_problem(new QLabel(this))
    , m_clear(new QPushButton(tr("Clear"), this))
    , m_keep(new QPushButton(tr("Keep as Notebook"), this))
{
    // The editor is created before the hint, which is its child; the member order in the class
    // keeps it so.
    setObjectName(QStringLiteral("quick-calculator"));
    DesktopKeys::install();
    setWindowTitle(tr("Numbrook calculator"));
    setFixedSize(viewSize);

    m_editor->setController(m_controller);
    m_editor->setEditable(true);
    m_editor->setText(m_text);
    m_hint->move(hintOffset);

    m_problem->setObjectName(QStringLiteral("keep-problem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    QPalette problemPalette = m_problem->palette();
    problemPalette.setColor(QPalette::WindowText, AppColors::errorRed().resolved(problemPalette));
    m_problem->setPalette(problemPalette);
    m_problem->hide();

    for (QPushButton* button : {m_clear, m_keep}) {
        button->setAttribute(Qt::WA_MacSmallSize);
        button->setAutoDefault(false);
    }
    m_clear->setObjectName(QStringLiteral("quick-clear"));
    m_keep->setObjectName(QStringLiteral("quick-keep"));

    auto* bar = new QWidget(this);
    bar->setBackgroundRole(QPalette::Window);
    bar->setAutoFillBackground(true);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(buttonRowInset, buttonRowInset, buttonRowInset, buttonRowInset);
    barLayout->addWidget(m_problem);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_keep);
    barLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    // Inside the one-pixel border that sets the frameless window off from what lies behind it.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The editor takes all the height the bar leaves. As the window has a fixed size, a shown
    // problem text makes the bar taller and the editor shorter.
    layout->addWidget(m_editor, 1);
    layout->addWidget(bar);

    connect(m_editor, &CalcEditor::textEdited, this, &QuickCalcView::textEdited);
    connect(m_clear, &QPushButton::clicked, this, &QuickCalcView::clear);
    connect(m_keep, &QPushButton::clicked, this, &QuickCalcView::keepAsNotebook);
    connect(&m_settings, &AppSettings::fontSizeChanged, this, &QuickCalcView::fontSizeChanged);
    connect(&m_settings, &AppSettings::groupingChanged, this, &QuickCalcView::showOutput);
    connect(&m_settings, &AppSettings::decimalsChanged, this, &QuickCalcView::showOutput);
    connect(&m_rates, &RateSource::currentChanged, this, &QuickCalcView::ratesChanged);

    // The signals report only later changes, so the present font size and text state are applied
    // by hand once.
    fontSizeChanged();
    textStateChanged();
}

QuickCalcView::~QuickCalcView() = default;

// Takes ownership and drops a session still held, along with its connections. With a null session
// the text can still be edited and saved, but nothing evaluates it.
void QuickCalcView::open(std::unique_ptr<NotebookSession> session)
{
    m_session = std::move(session);
    if (!m_session)
        return;
    connect(m_session.get(), &NotebookSession::outputChanged, this, &QuickCalcView::showOutput);
    // A session made ahead has most often answered the kept text already: reloading it changes nothing.
    showOutput();
    reloadWith(m_text);
}

// setText() does not tell the session, so the reload is what makes it evaluate the empty text.
void QuickCalcView::clear()
{
    setText(QString());
    reloadWith(m_text);
}

bool QuickCalcView::keepAsNotebook()
{
    if (m_text.isEmpty() || !m_keepText)
        return false;
    // An empty optional means the text was stored; a value is the reason it was not.
    if (std::optional<QString> failure = m_keepText(m_text)) {
        // The text stays, so nothing typed is lost; the user can try again.
        m_problem->setText(tr("Couldn't keep it as a notebook: %1").arg(*failure));
        m_problem->show();
        return false;
    }
    // Clearing comes before the signal, so whoever receives kept() already finds the text empty.
    clear();
    emit kept();
    return true;
}

void QuickCalcView::focusEditor()
{
    m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

// Asks relative to the editor, so the answer does not depend on whether the window itself is
// showing.
bool QuickCalcView::isHintShown() const
{
    return m_hint->isVisibleTo(m_editor);
}

// The path for typing: the editor already holds the text, so it is not set again, and the session
// is told of an edit instead of being reloaded.
void QuickCalcView::textEdited(const QString& text)
{
    m_text = text;
    m_settings.defaults().setValue(scratchKey, m_text);
    m_problem->hide();
    textStateChanged();
    if (m_session)
        m_session->textChanged(text);
}

// The path for a change made by code: it also fills the editor but leaves the session alone, so
// the caller must reload it.
void QuickCalcView::setText(const QString& text)
{
    m_text = text;
    m_settings.defaults().setValue(scratchKey, m_text);
    m_editor->setText(text);
    m_problem->hide();
    textStateChanged();
}

void QuickCalcView::reloadWith(const QString& text)
{
    if (m_session)
        m_session->reload(text, m_rates.current());
}

void QuickCalcView::showOutput()
{
    if (!m_session)
        return;
    m_editor->setNames(m_session->names());
    const std::shared_ptr<const NotebookOutput>& output = m_session->output();
    // A session without an output yet gives an empty list, which also removes any earlier answers.
    m_editor->setResults(output ? LineDisplay::build(output->lines, m_settings.formatter()) : QList<LineDisplay>());
}

void QuickCalcView::ratesChanged()
{
    const std::optional<CurrencyRates>& rates = m_rates.current();
    // The session is asked first whether these rates matter to it, and takes them only if so. A
    // change that arrives while there is no session is not lost, because open() reloads with the
    // current rates.
    if (m_session && rates && m_session->ratesChanged(*rates))
        m_session->setRates(*rates);
}

void QuickCalcView::fontSizeChanged()
{
    const int size = m_settings.fontSize();
    m_editor->setFontSize(size);
    m_hint->setFontSize(size);
}

void QuickCalcView::textStateChanged()
{
    // A space is already something to clear or keep.
    const bool empty = m_text.isEmpty();
    m_hint->setVisible(empty);
    // Keeps the hint above the editor's other children, which would otherwise cover it.
    m_hint->raise();
    m_clear->setEnabled(!empty);
    m_keep->setEnabled(!empty);
}

void QuickCalcView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Like a popover: a click in another window closes it. Hiding it also takes the focus away, but then it is
    // already marked hidden.
    if (event->type() == QEvent::ActivationChange && !isHidden() && !isActiveWindow()) {
        // hide() runs hideEvent() before it returns, so hidden() is emitted before focusLost() and
        // the session has already gone by then.
        hide();
        emit focusLost();
    }
}

void QuickCalcView::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes the window; with a modifier held, the key takes the default
    // handling. This way out emits hidden() but not focusLost().
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickCalcView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, not from
    // hide(). The session and answers then stay for when it is shown again.
    if (event->spontaneous())
        return;
    // A failed keep is told while the window shows; the next opening starts without it.
    m_problem->hide();
    // Nothing shows its answers any more: its engine can go, and the answers with it.
    m_session.reset();
    // The session cannot clear these itself once it is gone, and showOutput() returns early
    // without one. The text stays in the editor for the next opening.
    m_editor->setResults({});
    m_editor->setNames({});
    emit hidden();
}

void QuickCalcView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so 440 by 260
    // is drawn as 439 by 259 to keep the right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
