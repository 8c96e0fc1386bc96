/*
 * Checks how notebooks are divided into the sidebar's pinned, loose, folder and recently deleted
 * sections, and how a search narrows them. A Shelf turns short marked strings into notebooks,
 * static functions of SidebarView arrange them, and describe() turns the outcome back into one
 * string, so a case is a plain comparison of strings. No sidebar widget is created, so a GUI
 * application is not needed. Cases that hang on language rules pass a locale, which keeps them
 * independent of the computer's own.
 */
#include "shell/SidebarView.h"

#include <QTest>

#include "store/Notebook.h"

#include <memory>
#include <vector>

namespace {

// A notebook written as "title" with optional marks: "*" pinned, "@folder" in a folder, "~" deleted, "!" template,
// and "|text" for its text. Creation order is the list order.
struct Shelf {
    // Owns the notebooks, while the list below holds plain pointers to them in the same order.
    // Sections built from that list point to the same objects, so the Shelf must outlive them.
    std::vector<std::unique_ptr<Notebook>> owned;
    QList<Notebook*> notebooks;

    explicit Shelf(const QStringList& written)
    {
        // One date for each notebook, so a date cannot decide the order of the results.
        const QDateTime date(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        for (const QString& entry : written) {
            // The text is split off at the first "|" and may contain more of them, while the title
            // and folder cannot.
            QString head = entry.section(QLatin1Char('|'), 0, 0);
            const QString text = entry.section(QLatin1Char('|'), 1);
            auto notebook = std::make_unique<Notebook>(QString(), text, date);
            // The folder is cut off before the marks are read, so marks go in front of "@". For
            // "A*~@Work" the folder is "Work" and "A*~" is left, which becomes the title "A",
            // pinned and deleted. "C@ " gives a folder named by a single space.
            if (head.contains(QLatin1Char('@'))) {
                notebook->setFolder(head.section(QLatin1Char('@'), 1));
                head = head.section(QLatin1Char('@'), 0, 0);
            }
            for (QChar mark : {QLatin1Char('*'), QLatin1Char('~'), QLatin1Char('!')}) {
                if (!head.contains(mark))
                    continue;
                // Removes each occurrence of the mark, so a title in these tests cannot contain
                // one.
                head.remove(mark);
                if (mark == QLatin1Char('*'))
                    notebook->setPinned(true);
                else if (mark == QLatin1Char('~'))
                    notebook->setDeletedAt(date);
                else
                    notebook->setTemplate(true);
            }
            notebook->setTitle(head);
            // Taken before the move below, which leaves the local pointer null. The address stays
            // valid when the vector grows, because the notebook itself is not moved.
            notebooks.append(notebook.get());
            owned.push_back(std::move(notebook));
        }
    }
};

QString titles(const QList<Notebook*>& notebooks)
{
    QStringList names;
    for (const Notebook* notebook : notebooks)
        names.append(notebook->title());
    return names.join(QLatin1Char(','));
}

// The sections as "P[...] L[...] Folder[...] D[...]", empty parts left out.
QString describe(const SidebarSections& sections)
{
    QStringList parts;
    if (!sections.pinned.isEmpty())
        parts.append(QStringLiteral("P[%1]").arg(titles(sections.pinned)));
    if (!sections.loose.isEmpty())
        parts.append(QStringLiteral("L[%1]").arg(titles(sections.loose)));
    // Groups are written in the order given and without a check for emptiness, so a folder without
    // notebooks would show up as "Work[]" and fail the case.
    for (const auto& group : sections.groups)
        parts.append(QStringLiteral("%1[%2]").arg(group.folder, titles(group.notebooks)));
    if (!sections.deleted.isEmpty())
        parts.append(QStringLiteral("D[%1]").arg(titles(sections.deleted)));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSidebarSections : public QObject {
    Q_OBJECT

private slots:
    void sections_data()
    {
        QTest::addColumn<QStringList>("notebooks");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");

        QTest::newRow("pins, loose, folders and deleted, each in input order")
            << QStringList {"B", "A*", "E@Work", "D@Home", "F@Work", "C", "X~"} << ""
            << "P[A] L[B,C] Home[D] Work[E,F] D[X]";
        QTest::newRow("a pinned notebook shows under Pinned only, whatever its folder")
            << QStringList {"A*@Work", "B"} << ""
            << "P[A] L[B]";
        QTest::newRow("a deleted notebook shows under Recently Deleted only") << QStringList {"A*~@Work", "B"} << ""
                                                                              << "L[B] D[A]";
        QTest::newRow("templates never, live or deleted") << QStringList {"T!", "U!~", "V!@Work", "A"} << ""
                                                          << "L[A]";
        // Names that differ in case stay separate folders. The expected text starts with a space
        // because that is the name of C's folder.
        QTest::newRow("folders compared exactly") << QStringList {"A@Work", "B@work", "C@ "} << ""
                                                  << " [C] Work[A] work[B]";
        // The order ignores case and compares digits as numbers: 2, 3, 10. Plain character order
        // would put "Folder 10" first and "folder 3" last.
        QTest::newRow("folder names in file-browser order")
            << QStringList {"A@Folder 10", "B@Folder 2", "C@folder 3"} << ""
            << "Folder 2[B] folder 3[C] Folder 10[A]";
        QTest::newRow("search finds the text, case ignored")
            << QStringList {"Budget|rent = 25000", "Trip|fuel = 120"} << "RENT"
            << "L[Budget]";
        QTest::newRow("search finds the title") << QStringList {"Budget", "Trip"} << "tri"
                                                << "L[Trip]";
        QTest::newRow("search keeps accents") << QStringList {"Café", "Cafe"} << "café"
                                              << "L[Café]";
        // Full case folding turns "ß" into "ss", so the query finds both spellings. Lower-casing
        // alone would miss "Straße".
        QTest::newRow("search folds case fully") << QStringList {"Straße", "Strasse", "Road"} << "STRASSE"
                                                 << "L[Straße,Strasse]";
        QTest::newRow("search trims spaces and tabs") << QStringList {"Budget", "Trip"} << " \tTrip\t "
                                                      << "L[Trip]";
        // Nothing is left of the query after trimming, which counts as no search rather than one
        // without matches.
        QTest::newRow("spaces alone filter nothing") << QStringList {"Budget", "Trip"} << "   "
                                                     << "L[Budget,Trip]";
        QTest::newRow("search also filters Recently Deleted") << QStringList {"Rent~", "Fuel~", "Budget"} << "rent"
                                                              << "D[Rent]";
        // The empty expectation means no section at all: the template matches by title but is
        // skipped, and "Budget" does not match.
        QTest::newRow("search skips templates") << QStringList {"Rent!", "Budget"} << "rent"
                                                << "";
    }

    void sections()
    {
        QFETCH(QStringList, notebooks);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        Shelf shelf(notebooks);
        QCOMPARE(describe(SidebarView::sections(shelf.notebooks, query, icu::Locale("en_US"))), expected);
    }

    // In Turkish "İ" folds to "i" and "I" to the dotless "ı". So "istanbul" finds "İstanbul",
    // while "Izmir" is found by "ızmir" and not by "izmir".
    void turkishSearchFoldsDottedCapitalI()
    {
        Shelf shelf({"İstanbul", "Izmir"});
        QCOMPARE(describe(SidebarView::sections(shelf.notebooks, "istanbul", icu::Locale("tr_TR"))), "L[İstanbul]");
        QCOMPARE(describe(SidebarView::sections(shelf.notebooks, "izmir", icu::Locale("tr_TR"))), "");
        QCOMPARE(describe(SidebarView::sections(shelf.notebooks, "ızmir", icu::Locale("tr_TR"))), "L[Izmir]");
    }

    void visibleOrderIsPinnedLooseThenFolders()
    {
        Shelf shelf({"B", "A*", "E@Work", "D@Home", "F@Work", "C", "X~"});
        // D comes before E and F because Home sorts before Work, although E was created first. The
        // deleted X is left out.
        QCOMPARE(titles(SidebarView::visibleOrder(SidebarView::sections(shelf.notebooks, QString()))), "A,B,C,D,E,F");
    }

    void folderListOffersFoldersWithASection()
    {
        // A folder is offered if it holds a notebook that is neither pinned, deleted nor a
        // template. Here that leaves C's and D's folders, sorted by name.
        Shelf shelf({"A*@Pinned only", "B~@Deleted only", "C@Work", "D@Home", "E!@Templates"});
        QCOMPARE(SidebarView::folderList(shelf.notebooks, icu::Locale("en_US")), QStringList({"Home", "Work"}));
    }

    void equalFolderNamesKeepAFixedOrder()
    {
        // "Ｗork" (full width) and "work" compare equal in the file-browser order; either input order gives one
        // result.
        Shelf forward({"A@work", "B@Ｗork"});
        // The same two folders in reverse. A stable sort on the file-browser order alone would
        // keep each input order and give two results, so the tie must be settled by the names
        // themselves. The test compares the two outcomes and does not fix which folder comes
        // first.
        Shelf backward({"B@Ｗork", "A@work"});
        const icu::Locale english("en_US");
        QCOMPARE(describe(SidebarView::sections(forward.notebooks, QString(), english)),
            describe(SidebarView::sections(backward.notebooks, QString(), english)));
    }
};

QTEST_GUILESS_MAIN(TestSidebarSections)
#include "TestSidebarSections.moc"
