#pragma once

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class LaunchFlags;

// The guided tour's state, shared by every window: which tip shows, if any, and in the settings under "tourStep"
// the tip to show next (0 to 3, or 4 once finished or skipped), so a tour resumes where it was left and never
// comes back by itself once done. The stored value is written before the shown tip changes.
class Tour : public QObject {
    Q_OBJECT

public:
    // What a tip points at: a line of the starter notebook, by the word it begins with, or the examples button.
    struct Anchor {
        enum class Kind { Line, ExamplesButton };
        Kind kind = Kind::Line;
        QString word;
        bool operator==(const Anchor&) const = default;
    };

    struct Step {
        QString symbol;
        QString title;
        QString body;
        std::optional<Anchor> anchor;
    };

    static constexpr auto stepKey = "tourStep";
    static constexpr int stepCount = 4;
    // Stored once the last tip is done or the tour is skipped.
    static constexpr int finished = stepCount;

    // The four tips, in order. The last one names this desktop's keys for New Notebook and the command palette.
    static const QList<Step>& steps();

    // The process's tour, made on first use over the store defaultsFor() picks; owned by the application object.
    static Tour& shared();
    // The user's own settings; under "-uitesting" a separate store emptied first, in which "-uitesting-tour" then
    // stores the first tip so the tour shows at once.
    static std::unique_ptr<QSettings> defaultsFor(const LaunchFlags& flags);

    // Shows the stored tip at once when it is 0 to 3.
    explicit Tour(std::unique_ptr<QSettings> defaults, QObject* parent = nullptr);

    // The index of the tip shown; none while the tour is hidden.
    std::optional<int> current() const { return m_current; }
    // The tip shown, or null.
    const Step* step() const;

    // Starts at the first tip unless the tour has ever run.
    void startIfFirstRun();
    // Starts again at the first tip, also after the tour was finished.
    void restart();
    // From the tip shown to the next one; after the last, hides the tour for good.
    void next();
    // Hides the tour for good.
    void skip();
    // Shows tip `index` when it is 0 to 3, otherwise hides the tour; stores nothing.
    void setCurrent(int index);

signals:
    void currentChanged();

private:
    void store(int step);
    void show(std::optional<int> index);

    std::unique_ptr<QSettings> m_defaults;
    std::optional<int> m_current;
};
