/*
 * Installs the app-wide key handling once, then sends key presses to ordinary Qt widgets and the
 * app's text view to see what each does with them. Every test fills a fresh window through add(),
 * activates it with show(), gives one widget the focus and presses keys there. The handling stays
 * installed between tests, while the window and its widgets are replaced.
 */
#include "screen/DesktopKeys.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "screen/CalcTextView.h"

namespace {

// Notes the menus asked of it and how.
class MenuAsker : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Holds one entry per request in order of arrival, so comparing the whole list also catches a
    // menu asked for twice.
    QList<QContextMenuEvent::Reason> asked;

protected:
    // The base class is not called, since QLineEdit would open its real menu here and hold up the
    // test.
    void contextMenuEvent(QContextMenuEvent* event) override { asked.append(event->reason()); }
};

} // namespace

// The desktop's keys that every window of the app answers alike.
class TestDesktopKeys : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    // The window is the parent and so deletes the widget in cleanup(). Calls also set the order in
    // which Tab visits the widgets, as Qt's focus chain follows creation.
    template <typename Widget> Widget* add()
    {
        auto* widget = new Widget(m_window.get());
        m_window->layout()->addWidget(widget);
        return widget;
    }

    // Call it after the widgets are added and before setFocus(): a widget has the keyboard focus
    // only while its window is active.
    bool show()
    {
        m_window->show();
        return QTest::qWaitForWindowActive(m_window.get());
    }

private slots:
    void initTestCase() { DesktopKeys::install(); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        // The layout installs itself on the window passed to it, which then owns it; add() finds
        // it again through layout().
        new QVBoxLayout(m_window.get());
    }

    void cleanup() { m_window.reset(); }

    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("push button, Return") << "push" << int(Qt::Key_Return) << true;
        QTest::newRow("push button, Enter") << "push" << int(Qt::Key_Enter) << true;
        QTest::newRow("tool button") << "tool" << int(Qt::Key_Return) << true;
        // A check box is switched with Space, so the added handling of Return must pass it by.
        QTest::newRow("check box: Return is not its key") << "check" << int(Qt::Key_Return) << false;
    }

    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, pressed);
        QAbstractButton* button = kind == "push" ? static_cast<QAbstractButton*>(add<QPushButton>())
            : kind == "tool"                     ? static_cast<QAbstractButton*>(add<QToolButton>())
                                                 : static_cast<QAbstractButton*>(add<QCheckBox>());
        // Puts the three kinds on the same footing, since a tool button by default takes the focus
        // from Tab but not from a click.
        button->setFocusPolicy(Qt::StrongFocus);
        int clicks = 0;
        connect(button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
        QVERIFY(show());
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        // Compares the exact count, so a key handled both by the button and by the installed
        // handling would show up as 2.
        QCOMPARE(clicks, pressed ? 1 : 0);
    }

    void theQuickCalculatorsChordIsNeverTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
        QTest::newRow("editor") << "editor" << ctrlAlt << "";
        // On layouts where "=" sits on a shifted key the chord arrives with Shift as well, and it
        // must be held back just the same.
        QTest::newRow("editor, with the Shift some layouts need") << "editor" << int(ctrlAlt | Qt::ShiftModifier) << "";
        QTest::newRow("line field") << "line" << ctrlAlt << "";
        // The same key alone is typing.
        QTest::newRow("editor, plain =") << "editor" << int(Qt::NoModifier) << "=";
    }

    void theQuickCalculatorsChordIsNeverTyped()
    {
        QFETCH(QString, field);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QWidget* widget = field == "editor" ? static_cast<QWidget*>(add<CalcTextView>()) : add<QLineEdit>();
        QVERIFY(show());
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Equal, Qt::KeyboardModifiers(modifiers));
        const QString text = field == "editor" ? static_cast<CalcTextView*>(widget)->rawText()
                                               : static_cast<QLineEdit*>(widget)->text();
        QCOMPARE(text, typed);
    }

    void ctrlTabLeavesATextViewThatKeepsTab()
    {
        // The order matters: Ctrl+Tab from the editor must reach the field added after it, and
        // Ctrl+Shift+Tab the one added before.
        auto* before = add<QLineEdit>();
        auto* editor = add<CalcTextView>();
        auto* after = add<QLineEdit>();
        QVERIFY(show());
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(editor->rawText(), "\t");
        QVERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(after->hasFocus());
        editor->setFocus();
        // Qt reports Tab with Shift as Backtab, so the backward chord is sent under that key.
        QTest::keyClick(editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
        // Still the single tab from the plain key press: neither chord may leave a character
        // behind.
        QCOMPARE(editor->rawText(), "\t");
    }

    void shiftF10AsksForTheFocusedWidgetsMenu()
    {
        auto* field = add<MenuAsker>();
        QVERIFY(show());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F10, Qt::ShiftModifier);
        // The reason must be Keyboard, which tells the widget that the menu was not asked for at
        // the mouse pointer.
        QCOMPARE(field->asked, QList<QContextMenuEvent::Reason> {QContextMenuEvent::Keyboard});
    }
};

QTEST_MAIN(TestDesktopKeys)
#include "TestDesktopKeys.moc"
