#pragma once

#include <QPointer>
#include <QScrollArea>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CalcCore/notebook/NotebookOutput.h"
#include "screen/SectionChart.h"

class AppSettings;
class EditorController;
class Notebook;
class NotebookSession;
class QLabel;
class SectionBarList;
class TimeChart;
class UnavailableView;

// Charts the part of the open notebook that the caret is in: the period-by-period curve of a loan, compound-growth
// or monthly-saving line; otherwise the amounts of the caret's section as bars; otherwise a note that there is
// nothing to chart. A window hosts it beside the notebook.
class ChartPanel : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int inset = 16;
    static constexpr int itemSpacing = 12;
    static constexpr int captionSpacing = 8;

    enum class Content { TimeChart, SectionChart, Unavailable };

    // What a series was asked for: the caret's line and the session's output at the time (outputs are told apart
    // by a count of changes, as the session reports a new one only when it differs).
    struct Key {
        int line = 0;
        quint64 output = 0;
        bool operator==(const Key&) const = default;
    };

    // Only the notebook's text is read. `settings` give the grouping and decimals of the shown values.
    ChartPanel(Notebook* notebook, NotebookSession* session, EditorController* editor, AppSettings& settings,
        QWidget* parent = nullptr);

    void setNotebook(Notebook* notebook);

    Content content() const { return m_content; }
    // The shown chart's title; empty with nothing to chart.
    QString title() const;
    // The time chart's "<amount> after <n> <period>s".
    QString caption() const;
    // The last series the session answered, kept until the next answer arrives.
    const std::optional<LineSeries>& series() const { return m_series; }
    TimeChart* timeChart() const { return m_timeChart; }
    SectionBarList* barList() const { return m_barList; }
    UnavailableView* unavailableView() const { return m_unavailable; }

    // Asks the session for the series of the caret's line and stores the answer when it comes. Every answer is
    // stored, also one asked for a key that has changed since: the session answers in the order it was asked, so
    // the newest question's answer comes last.
    void loadSeries();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Key currentKey() const;
    void keyChanged();
    void textChanged();
    // Picks what to show from the series, the output, the text and the caret.
    void refresh();
    std::optional<SectionChart> sectionChart();
    void showContent(Content content);
    void updateCaption();

    QPointer<Notebook> m_notebook;
    QPointer<NotebookSession> m_session;
    QPointer<EditorController> m_editor;
    AppSettings& m_settings;

    std::optional<LineSeries> m_series;
    quint64 m_outputChanges = 0;
    std::optional<Key> m_loadedKey;
    Content m_content = Content::Unavailable;

    // The notebook's lines, split again only when its text changes.
    std::string m_text;
    std::vector<std::string_view> m_lines;
    bool m_linesStale = true;

    QLabel* m_title;
    QWidget* m_timeGroup;
    QLabel* m_caption;
    TimeChart* m_timeChart;
    SectionBarList* m_barList;
    UnavailableView* m_unavailable;
};
