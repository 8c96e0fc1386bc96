/*
 * Runs a ChartPanel against a real notebook, session and editor controller, with a fake engine
 * supplying the numbers and series. A test opens a text, which goes to the notebook and the
 * session, waits for the results and then publishes a caret line. The panel answers by showing a
 * curve over time, bars for the section around the caret, or a view saying there is nothing to
 * chart. Answers arrive through the event loop, so the helpers wait for them before a test reads
 * the panel. The objects are built afresh for every test and taken down in reverse order, since
 * the panel is built on the others.
 */
#include "screen/ChartPanel.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

#include "screen/CalcTextView.h"
#include "screen/ChartBarRow.h"
#include "screen/EditorController.h"
#include "screen/SectionBarList.h"
#include "screen/TimeChart.h"
#include "screen/UnavailableView.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookSession.h"
#include "store/UserDefaults.h"
#include "tests/QueuedCalls.h"
#include "tests/core/FakeEngine.h"

namespace {

// The fake engine answers each line with its own text as a number; these finance lines answer their series.
const std::map<std::string, EngineResult> seriesAnswers {
    {"loanPayment(1)", EngineValue(EngineValue::Number {"5"})},
    {"loanSeries(1)",
        EngineValue(EngineValue::Text {R"({"step": "year", "values": [500000, 410000, 320000, 220000, 110000, 0]})"})},
    {"saveMonthly(2)", EngineValue(EngineValue::Number {"200"})},
    {"saveSeries(2)", EngineValue(EngineValue::Text {R"({"step": "month", "values": [0, 100, 200]})"})},
    {"grow(3)", EngineValue(EngineValue::Number {"5"})},
    {"growSeries(3)", EngineValue(EngineValue::Text {R"({"step": "year", "values": [5, 5]})"})},
    {"grow(4)", EngineValue(EngineValue::Number {"5"})},
    {"growSeries(4)", EngineValue(EngineValue::Text {R"({"step": "year", "values": [5]})"})},
};

// Handed to NotebookSession as a function pointer, so it captures nothing and takes the answers
// from the constant map above.
std::unique_ptr<Engine> makeFakeEngine()
{
    auto engine = std::make_unique<FakeEngine>();
    engine->logsCalls = false;
    engine->answers = seriesAnswers;
    return engine;
}

} // namespace

class TestChartPanel : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run, so the settings of different tests are kept apart by
    // file name, not by folder.
    QTemporaryDir m_home;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<Notebook> m_notebook;
    std::unique_ptr<NotebookSession> m_session;
    std::unique_ptr<EditorController> m_editor;
    std::unique_ptr<ChartPanel> m_panel;
    // Counts up in init() and goes into the settings file name: the first test uses
    // settings-1.json, the next settings-2.json. Without it, the grouping one test turns off would
    // be stored where the next test reads.
    int m_files = 0;

    // The notebook holds `text`, evaluated, with the caret on `caretLine`; waits for the series answer too.
    void open(const QString& text, int caretLine)
    {
        // The notebook and the session must get the same text: the panel takes labels from the
        // notebook and amounts from the session's output.
        m_notebook->setText(text);
        m_session->reload(text);
        // A text with n line breaks has n + 1 lines, so "loanPayment(1)\n10\n20" needs three
        // results. The caret moves after this, when there are results for its line to chart.
        AWAIT_VERIFY(m_session->output() && int(m_session->output()->lines.size()) == text.count('\n') + 1);
        moveCaret(caretLine);
    }

    // Moves the caret and waits until the series asked for the new line has been stored.
    void moveCaret(int line)
    {
        m_editor->publishCaret(line, false);
        bool answered = false;
        QObject context;
        // Asks for the series of the line just published. The callback writes to a local by
        // reference, so the function must not return normally before the answer is in.
        m_session->series(size_t(line), &context, [&](const std::optional<LineSeries>&) { answered = true; });
        AWAIT_VERIFY(answered);
        // Runs what the answer itself has queued, so that the caller's next check sees the panel
        // settled.
        QCoreApplication::processEvents();
    }

    TimeChart* chart() const { return m_panel->timeChart(); }

    // pointAt() gives the place of a data point in the chart's own coordinates, which is what
    // mouseMove expects. The index counts from 0, so hover(1) is the second value.
    void hover(int index) { QTest::mouseMove(chart(), chart()->pointAt(index).toPoint()); }

    QList<ChartBarRow*> rows() const { return m_panel->barList()->rows(); }

    // A row without a share gives an empty string, which keeps the list as long as rows() and lets
    // a test write "" for "no share shown".
    QStringList shares() const
    {
        QStringList texts;
        for (ChartBarRow* row : rows())
            texts.append(row->share().value_or(QString()));
        return texts;
    }

private slots:
    void init()
    {
        // The locale is fixed to US English so that expected texts such as "1,200" don't depend on
        // the machine's own region.
        m_settings = std::make_unique<AppSettings>(
            std::make_unique<QSettings>(
                m_home.filePath(QString("settings-%1.json").arg(++m_files)), UserDefaults::format()),
            QLocale(QLocale::English, QLocale::UnitedStates));
        m_settings->setGrouping(ResultFormatter::Grouping::Thousands);
        m_notebook = std::make_unique<Notebook>(QString(), QString(), QDateTime::currentDateTimeUtc());
        m_session = std::make_unique<NotebookSession>(&makeFakeEngine);
        m_editor = std::make_unique<EditorController>();
        m_panel = std::make_unique<ChartPanel>(m_notebook.get(), m_session.get(), m_editor.get(), *m_settings);
        m_panel->resize(360, 600);
        m_panel->show();
        // The tests read bar widths and point positions, which mean little until the window has
        // been shown at its size.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    }

    void cleanup()
    {
        // The panel holds on to the objects passed to its constructor, so it goes first and the
        // settings it was given by reference go last.
        m_panel.reset();
        m_editor.reset();
        m_session.reset();
        m_notebook.reset();
        m_settings.reset();
    }

    void theCaptionFollowsThePointer()
    {
        open(QStringLiteral("loanPayment(1)"), 0);
        QCOMPARE(m_panel->content(), ChartPanel::Content::TimeChart);
        QCOMPARE(m_panel->title(), QStringLiteral("Left to pay"));
        QCOMPARE(chart()->xTitle(), QStringLiteral("Years"));
        // With no pointer over the chart the caption speaks of the last value. The series has six
        // values, numbered 0 to 5, so the last one is "after 5 years".
        QCOMPARE(m_panel->caption(), QStringLiteral("0 after 5 years"));

        hover(1);
        QCOMPARE(chart()->hovered(), 1);
        QCOMPARE(m_panel->caption(), QStringLiteral("410,000 after 1 year"));
        hover(4);
        QCOMPARE(m_panel->caption(), QStringLiteral("110,000 after 4 years"));
        // Past the plot's ends the pointer selects the nearest period.
        QTest::mouseMove(chart(), QPoint(chart()->width() - 1, 100));
        QCOMPARE(m_panel->caption(), QStringLiteral("0 after 5 years"));
        QTest::mouseMove(chart(), QPoint(0, 100));
        QCOMPARE(m_panel->caption(), QStringLiteral("500,000 after 0 years"));

        // The leave event is sent by hand because the simulated moves stay inside the chart. It
        // must clear the hovered index, which brings back the caption of the last value.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chart(), &leave);
        QCOMPARE(chart()->hovered(), std::nullopt);
        QCOMPARE(m_panel->caption(), QStringLiteral("0 after 5 years"));
    }

    void aRisingOrLevelSeriesIsGrowth_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("xTitle");
        QTest::addColumn<QString>("caption");
        // The values 0, 100, 200 rise, and the last has index 2, hence "200 after 2 months".
        QTest::addRow("monthly saving") << "saveMonthly(2)"
                                        << "Months"
                                        << "200 after 2 months";
        // Two equal values count as growth, not as a debt being paid off. The last index is 1, so
        // the unit in the caption is singular.
        QTest::addRow("level") << "grow(3)"
                               << "Years"
                               << "5 after 1 year";
    }

    void aRisingOrLevelSeriesIsGrowth()
    {
        QFETCH(QString, line);
        QFETCH(QString, xTitle);
        QFETCH(QString, caption);
        open(line, 0);
        QCOMPARE(m_panel->content(), ChartPanel::Content::TimeChart);
        QCOMPARE(m_panel->title(), QStringLiteral("Growth"));
        QCOMPARE(chart()->xTitle(), xTitle);
        QCOMPARE(m_panel->caption(), caption);
    }

    void aHoverBeyondANewSeriesSelectsItsLastPoint()
    {
        open(QStringLiteral("loanPayment(1)\nsaveMonthly(2)"), 0);
        // Index 5 exists in the loan's six values but not in the three monthly ones that the next
        // caret move brings in.
        hover(5);
        moveCaret(1);
        QCOMPARE(m_panel->title(), QStringLiteral("Growth"));
        // The hovered index is kept as it was; the caption is what limits it to the last point,
        // here index 2 with the value 200.
        QCOMPARE(chart()->hovered(), 5);
        QCOMPARE(m_panel->caption(), QStringLiteral("200 after 2 months"));
    }

    void theOldSeriesStaysUntilTheNewAnswer()
    {
        open(QStringLiteral("loanPayment(1)\n10\n20"), 0);
        // Publishes directly instead of calling moveCaret(), which would wait for the answer and
        // miss the state in between.
        m_editor->publishCaret(1, false);
        // Asked, not yet answered: the curve stays.
        QCOMPARE(m_panel->content(), ChartPanel::Content::TimeChart);
        AWAIT_COMPARE(m_panel->content(), ChartPanel::Content::SectionChart);
        QCOMPARE(m_panel->series(), std::nullopt);

        // Two moves before any answer: both answers are stored, the newer last.
        m_editor->publishCaret(0, false);
        m_editor->publishCaret(2, false);
        m_editor->publishCaret(0, false);
        AWAIT_COMPARE(m_panel->content(), ChartPanel::Content::TimeChart);
        // The curve may already show after an earlier answer, so this waits for one more before
        // the stored series is read.
        moveCaret(0);
        QCOMPARE(m_panel->series()->values.size(), size_t(6));
    }

    void aSingleValueSeriesFallsBackToTheSection()
    {
        open(QStringLiteral("grow(4)\n10"), 0);
        // The one-value series is stored all the same; it is the choice of content that needs at
        // least two values to draw a curve. The section has two amounts, 5 and 10, so bars take
        // its place.
        QCOMPARE(m_panel->series()->values.size(), size_t(1));
        QCOMPARE(m_panel->content(), ChartPanel::Content::SectionChart);
        // Without the second line the section has a single amount, too few for bars as well, and
        // the unavailable view is what remains.
        open(QStringLiteral("grow(4)"), 0);
        QCOMPARE(m_panel->content(), ChartPanel::Content::Unavailable);
        QCOMPARE(m_panel->unavailableView()->title(), QStringLiteral("Nothing to chart here"));
        QCOMPARE(m_panel->unavailableView()->description(),
            QStringLiteral("Click a section with two or more amounts, or a loan or savings line."));
    }

    void sharesShowOnlyForAPositiveTotal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QList<qreal>>("extents");
        // Shares are parts of the sum: 1200 / 1650 is 73% and 450 / 1650 is 27%. Extents are parts
        // of the largest amount instead: 450 / 1200 = 0.375.
        QTest::addRow("total") << "Rent: 1200\nFood: 450\ntotal" << QStringList {"73%", "27%"}
                               << QList<qreal> {1, 0.375};
        // A negative amount takes the shares away from both rows, though 1200 - 100 is above zero.
        // Its bar is measured by size without the sign, 100 / 1200.
        QTest::addRow("negative") << "Rent: 1200\n-100\ntotal" << QStringList {"", ""}
                                  << QList<qreal> {1, 100 / 1200.0};
        QTest::addRow("no total") << "Rent: 1200\nFood: 450" << QStringList {"", ""} << QList<qreal> {1, 0.375};
        // With no largest amount to divide by, the extents are 0 and the bars fall back to their
        // least width.
        QTest::addRow("all zero") << "0\n0\ntotal" << QStringList {"", ""} << QList<qreal> {0, 0};
    }

    void sharesShowOnlyForAPositiveTotal()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shares);
        QFETCH(QList<qreal>, extents);
        open(text, 0);
        QCOMPARE(m_panel->content(), ChartPanel::Content::SectionChart);
        QCOMPARE(m_panel->title(), QStringLiteral("This section"));
        // The fetched local hides the method of the same name, so the call needs "this->".
        QCOMPARE(this->shares(), shares);
        QCOMPARE(rows().size(), extents.size());
        for (qsizetype i = 0; i < rows().size(); ++i) {
            ChartBarRow* row = rows()[i];
            // A row that shows a share gives up 44 pixels for it; a row without one lets the bar
            // use the full width.
            const qreal available = row->width() - (shares[i].isEmpty() ? 0 : 44);
            QCOMPARE(row->availableWidth(), available);
            // A bar is at least 2 pixels wide, so an amount of zero still leaves a mark.
            QCOMPARE(row->barRect().width(), std::max(2.0, extents[i] * available));
        }
    }

    void aChangedAmountSpringsToItsNewLength()
    {
        // The comment holds the third line's place without an amount. The second text puts "Fun"
        // there, so a bar is added while the first two lines keep their positions.
        open(QStringLiteral("Rent: 1200\nFood: 450\n// later"), 0);
        const qreal available = rows()[1]->availableWidth();
        QCOMPARE(rows()[1]->barRect().width(), 0.375 * available);
        open(QStringLiteral("Rent: 1200\nFood: 900\nFun: 300"), 0);
        QCOMPARE(rows().size(), 3);
        // The line's bar starts where it stood; a new line's bar fades in at its own length.
        QVERIFY(rows()[1]->barRect().width() < 0.7 * available);
        QCOMPARE(rows()[2]->barRect().width(), 0.25 * available);
        QTRY_COMPARE(rows()[1]->barRect().width(), 0.75 * available);
    }

    void aNegativeBarIsPaintedFainter()
    {
        // Equal sizes with opposite signs give two bars of the same length, so the sign alone
        // accounts for the difference in colour.
        open(QStringLiteral("Rent: 1200\n-1200\ntotal"), 0);
        QCOMPARE(rows().size(), 2);
        auto barColour = [](ChartBarRow* row) {
            const QImage image = row->grab().toImage();
            // The grabbed image is in device pixels while barRect() is in logical ones, so the
            // centre is scaled before the pixel is read.
            const QPointF centre = row->barRect().center() * row->devicePixelRatioF();
            return image.pixelColor(centre.toPoint());
        };
        const QColor full = barColour(rows()[0]);
        const QColor faint = barColour(rows()[1]);
        const QColor ground = rows()[1]->palette().color(QPalette::Window);
        // The faint bar is expected at 45% over the window's colour: a channel of 200 over 240
        // gives 90 + 132 = 222. The checks allow 3 either way for rounding.
        auto blended = [&](int accent, int back) { return accent * 0.45 + back * 0.55; };
        QVERIFY(std::abs(faint.red() - blended(full.red(), ground.red())) <= 3);
        QVERIFY(std::abs(faint.green() - blended(full.green(), ground.green())) <= 3);
        QVERIFY(std::abs(faint.blue() - blended(full.blue(), ground.blue())) <= 3);
    }

    void aHeadingTitlesTheSectionBelowIt()
    {
        open(QStringLiteral("# Budget\nRent: 1200\nFood: 450\n\n#\n1\n2"), 0);
        QCOMPARE(m_panel->content(), ChartPanel::Content::SectionChart);
        QCOMPARE(m_panel->title(), QStringLiteral("Budget"));
        QCOMPARE(rows()[0]->bar().label, "Rent");
        moveCaret(3);
        QCOMPARE(m_panel->content(), ChartPanel::Content::Unavailable);
        // A heading of nothing but "#" gives an empty title, not "This section".
        moveCaret(5);
        QCOMPARE(m_panel->content(), ChartPanel::Content::SectionChart);
        QCOMPARE(m_panel->title(), QString());
    }

    void barsFollowTheSettingsAndTheText()
    {
        open(QStringLiteral("Rent: 1200\nFood: 450"), 0);
        QCOMPARE(rows()[0]->bar().shown, "1,200");
        // The rows must show the new format as soon as the setter returns, with no new evaluation
        // and no turn of the event loop.
        m_settings->setGrouping(ResultFormatter::Grouping::None);
        QCOMPARE(rows()[0]->bar().shown, "1200");
        // A new label shows at once, before the text is evaluated again.
        m_notebook->setText(QStringLiteral("House: 1200\nFood: 450"));
        QCOMPARE(rows()[0]->bar().label, "House");
    }

    void aRowReadsAsOneElement()
    {
        open(QStringLiteral("Rent: 1200\nFood: 450\ntotal"), 0);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(rows()[0]);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Rent"));
        // The value joins the amount and the share, and the row reports no children, so a screen
        // reader meets one element and not separate texts.
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("1,200, 73%"));
        QCOMPARE(row->childCount(), 0);
        QCOMPARE(rows()[0]->objectName(), QStringLiteral("chart-bar"));
        QCOMPARE(m_panel->objectName(), QStringLiteral("chart-panel"));
        QCOMPARE(chart()->objectName(), QStringLiteral("time-chart"));
    }
};

QTEST_MAIN(TestChartPanel)
#include "TestChartPanel.moc"
