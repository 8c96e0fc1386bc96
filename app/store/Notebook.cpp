#include "store/Notebook.h"

#include "store/LineBreaks.h"

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

Notebook::Notebook(const QString& title, const QString& text, const QDateTime& date, QObject* parent)
    : QObject(parent)
    , m_title(title)
    , m_text(LineBreaks::plain(text))
    , m_createdAt(date)
    , m_updatedAt(date)
{
}

template <typename T, typename Signal> void Notebook::assign(T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(this->*signal)();
    emit changed();
}

void Notebook::setTitle(const QString& title)
{
    assign(m_title, title, &Notebook::titleChanged);
}

void Notebook::setText(const QString& text)
{
    assign(m_text, LineBreaks::plain(text), &Notebook::textChanged);
}

void Notebook::setCreatedAt(const QDateTime& createdAt)
{
    assign(m_createdAt, createdAt, &Notebook::createdAtChanged);
}

void Notebook::setUpdatedAt(const QDateTime& updatedAt)
{
    assign(m_updatedAt, updatedAt, &Notebook::updatedAtChanged);
}

void Notebook::setPinned(bool isPinned)
{
    assign(m_isPinned, isPinned, &Notebook::pinnedChanged);
}

void Notebook::setFolder(const QString& folder)
{
    assign(m_folder, folder, &Notebook::folderChanged);
}

void Notebook::setTemplate(bool isTemplate)
{
    assign(m_isTemplate, isTemplate, &Notebook::templateChanged);
}

void Notebook::setDeletedAt(const std::optional<QDateTime>& deletedAt)
{
    assign(m_deletedAt, deletedAt, &Notebook::deletedAtChanged);
}

QString Notebook::displayTitle() const
{
    QString title = trimSpacesAndTabs(m_title);
    return title.isEmpty() ? tr("Untitled") : title;
}

QString Notebook::preview() const
{
    for (QStringView line : QStringView(m_text).split(u'\n', Qt::SkipEmptyParts)) {
        if (!std::all_of(line.begin(), line.end(), isSpaceOrTab))
            return line.toString();
    }
    return tr("Empty");
}

QString Notebook::trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}
