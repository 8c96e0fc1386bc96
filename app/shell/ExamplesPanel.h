#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QAbstractButton;

// A searchable reference of what a notebook line can say: 25 example lines in seven sections. A click on an
// example, or Return on it, hands its line to onInsert; the panel stays as it is, query and all. Down goes from the
// search into the examples, Up and Down walk them. It knows nothing of notebooks.
class ExamplesPanel : public QWidget {
    Q_OBJECT

public:
    struct Example {
        QString line;
        QString says;
        bool operator==(const Example&) const = default;
    };
    struct Section {
        QString title;
        QList<Example> examples;
        bool operator==(const Section&) const = default;
    };

    static constexpr QSize panelSize {360, 460};
    inline static const QString searchPrompt = QStringLiteral(QT_TRANSLATE_NOOP("ExamplesPanel", "Search examples"));
    inline static const QString noMatchText = QStringLiteral(QT_TRANSLATE_NOOP("ExamplesPanel", "No examples match"));

    // The fixed table, in its order.
    static const QList<Section>& sections();
    // The sections to show for `query` as typed (not trimmed): an example stays when its line, what it says or its
    // section's title contains the query, case ignored; sections left empty go.
    static QList<Section> filteredSections(const QString& query);

    using Insert = std::function<void(const QString& line)>;
    explicit ExamplesPanel(Insert onInsert, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    // The example rows shown now, in order.
    QList<QAbstractButton*> visibleRows() const;
    QLabel* noMatchLabel() const { return m_noMatch; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryChanged();

    Insert m_onInsert;
    QLineEdit* m_search;
    QLabel* m_noMatch;
    // One block per section of the table, and its rows, in table order.
    QList<QWidget*> m_blocks;
    QList<QList<QAbstractButton*>> m_rows;
};
