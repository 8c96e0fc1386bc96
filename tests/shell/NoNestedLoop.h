#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Fails the test, rather than hanging it, when the code run while this object lives spins an event loop of its own
// (a dialog's exec(), a loop that waits): only inside one can its timer fire. The modal dialog up at that moment is
// rejected, so the code and the test go on. Questions asked with open() never trip it.
class NoNestedLoop {
public:
    NoNestedLoop()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [] {
            QTest::qFail("an event loop ran inside the code under test", __FILE__, __LINE__);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

// Clicks the button of `box` that reads `text`, as the user would; what the answer sets off must not spin a loop of
// its own either.
inline void clickButton(QMessageBox* box, const QString& text)
{
    NoNestedLoop watchdog;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + text));
}
