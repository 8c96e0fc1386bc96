#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// Keys a text field answers itself: `claimed` ones come to it even where the window binds them to a shortcut,
// and every key press goes to `handler` first, which returns whether it took it. Lives as long as the field.
class FieldKeys : public QObject {
public:
    using Handler = std::function<bool(const QKeyEvent& key)>;

    FieldKeys(QWidget* field, QList<QKeyCombination> claimed, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QKeyCombination> m_claimed;
    Handler m_handler;
};
