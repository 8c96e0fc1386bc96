#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// One notebook of the store. Its identity is its id, given by the store when it is inserted (0 before) and never
// given again; two records are the same notebook only when they are the same object.
//
// Every setter notifies only when the value really changes: first the property's own signal, then changed(),
// which the store follows to save the record.
class Notebook : public QObject {
    Q_OBJECT
public:
    // A new record: createdAt and updatedAt are both `date`; not pinned, no folder, not a template, not deleted.
    Notebook(const QString& title, const QString& text, const QDateTime& date, QObject* parent = nullptr);

    qint64 id() const { return m_id; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // Lines separated by "\n".
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QDateTime& createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime& createdAt);
    // Last edit of the text or title, stamped by the editing views.
    const QDateTime& updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const QDateTime& updatedAt);
    bool isPinned() const { return m_isPinned; }
    void setPinned(bool isPinned);
    // Empty for no folder.
    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder);
    // A saved template, hidden from the sidebar.
    bool isTemplate() const { return m_isTemplate; }
    void setTemplate(bool isTemplate);
    // Set while the notebook is in Recently Deleted.
    const std::optional<QDateTime>& deletedAt() const { return m_deletedAt; }
    void setDeletedAt(const std::optional<QDateTime>& deletedAt);
    bool isDeleted() const { return m_deletedAt.has_value(); }

    // The title without surrounding spaces and tabs, or "Untitled" when nothing is left.
    QString displayTitle() const;
    // The first line with something other than spaces and tabs, untrimmed, or "Empty".
    QString preview() const;

    // The text without spaces and tabs at either end (other white space stays).
    static QString trimSpacesAndTabs(const QString& text);

signals:
    void titleChanged();
    void textChanged();
    void createdAtChanged();
    void updatedAtChanged();
    void pinnedChanged();
    void folderChanged();
    void templateChanged();
    void deletedAtChanged();
    void changed();

private:
    friend class NotebookStore;

    template <typename T, typename Signal> void assign(T& member, const T& value, Signal signal);

    qint64 m_id = 0;
    QString m_title;
    QString m_text;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
    bool m_isPinned = false;
    QString m_folder;
    bool m_isTemplate = false;
    std::optional<QDateTime> m_deletedAt;
};
