#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class Notebook;

// A starting point for an empty notebook, shown as a card in the template gallery and identified by its title.
struct NotebookTemplate {
    // The card's title, and the title an untitled notebook takes from it.
    QString title;
    // The name of the symbol drawn on the card.
    QString symbol;
    // The card's subtitle.
    QString question;
    // Lines separated by "\n", no line break after the last.
    QString text;

    const QString& id() const { return title; }

    // The eight built-in templates, their amounts, tax line and second currency following `currency` (an exact,
    // case-sensitive code; a code we have no figures for gets the plain ones).
    static QList<NotebookTemplate> builtIn(const QString& currency);
    // The template of a notebook the user saved as one.
    static NotebookTemplate fromNotebook(const Notebook& notebook);

    bool operator==(const NotebookTemplate&) const = default;

    Q_DECLARE_TR_FUNCTIONS(NotebookTemplate)
};
