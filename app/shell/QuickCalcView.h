#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class CalcEditor;
class EditorController;
class EditorHint;
class NotebookSession;
class QLabel;
class QPushButton;
class RateSource;

// The quick calculator: a small frameless window with one editor and its answers over the text kept under
// "scratch", and a row with "Clear" and "Keep as Notebook". Each opening evaluates the kept text in the fresh
// session it is given. It closes itself when another window takes the focus and on Escape.
class QuickCalcView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize viewSize {440, 260};
    static constexpr QPoint hintOffset {30, 14};
    static constexpr int buttonRowInset = 10;
    inline static const QString scratchKey = QStringLiteral("scratch");
    inline static const QString hintText
        = QStringLiteral(QT_TRANSLATE_NOOP("QuickCalcView", "Try 20% of 5000\nor 100 USD to INR"));

    // Stores the text as a notebook; the reason when it could not be stored.
    using Keep = std::function<std::optional<QString>(const QString& text)>;

    QuickCalcView(AppSettings& settings, RateSource& rates, Keep keep, QWidget* parent = nullptr);
    ~QuickCalcView() override;

    // Starts an opening over the kept text with `session`, which the view holds while it shows.
    void open(std::unique_ptr<NotebookSession> session);

    const QString& text() const { return m_text; }
    NotebookSession* session() const { return m_session.get(); }

    // Empties the text and its answers.
    void clear();
    // Hands the text to the keep closure; only once it is stored is the text emptied. True when it was stored.
    bool keepAsNotebook();
    // Puts the caret in the editor.
    void focusEditor();

    // The parts, for the controller and tests.
    CalcEditor* editor() const { return m_editor; }
    EditorController* editorController() const { return m_controller; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* keepButton() const { return m_keep; }
    bool isHintShown() const;
    // Why the last keep failed; hidden once the text changes or the window closes.
    QLabel* problemLabel() const { return m_problem; }

signals:
    // The text was stored as a notebook; the window has nothing more to show.
    void kept();
    // The window closed itself because another window took the focus.
    void focusLost();
    // The window closed, for whatever reason; its session has gone with it.
    void hidden();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textEdited(const QString& text);
    void setText(const QString& text);
    void reloadWith(const QString& text);
    void showOutput();
    void ratesChanged();
    void fontSizeChanged();
    void textStateChanged();

    AppSettings& m_settings;
    RateSource& m_rates;
    Keep m_keepText;
    std::unique_ptr<NotebookSession> m_session;
    QString m_text;

    EditorController* m_controller;
    CalcEditor* m_editor;
    EditorHint* m_hint;
    QLabel* m_problem;
    QPushButton* m_clear;
    QPushButton* m_keep;
};
