/*
 * Exercises TemplateGallery over an in-memory store and its own settings: built-in cards, cards
 * for saved templates, section headers, the delete menu and the hover effect. Each test changes
 * the store, the settings or a card and then reads the result back from the gallery. Changes in
 * the store are awaited while the gallery is visible, because its saved cards may follow later; a
 * change of currency, and showing a hidden gallery, must take effect before the call returns.
 */
#include "screen/TemplateGallery.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "screen/TemplateCard.h"
#include "screen/TemplateTint.h"
#include "store/AppSettings.h"
#include "store/Notebook.h"
#include "store/NotebookStore.h"
#include "tests/QueuedCalls.h"
#include "tests/screen/ViewServices.h"

class TestTemplateGallery : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ViewServices> m_services;
    std::unique_ptr<TemplateGallery> m_gallery;
    // A fixed start instead of the real time. It is not set back between tests, so nothing may
    // depend on its absolute value.
    QDateTime m_clock = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

    NotebookStore& store() const { return *m_services->store; }

    // The store takes ownership and the result is a borrowed pointer into it. The template mark is
    // set before the insert, so the store never holds the notebook as a plain one. Each call moves
    // the clock on by a minute, giving successive templates different dates.
    Notebook* saveTemplate(const QString& title, const QString& text)
    {
        auto notebook = std::make_unique<Notebook>(title, text, m_clock);
        m_clock = m_clock.addSecs(60);
        notebook->setTemplate(true);
        return store().insert(std::move(notebook));
    }

    QStringList headers() const
    {
        QStringList texts;
        // Collects all labels below the gallery's widget, at any depth. A QLabel added anywhere in
        // it, even inside a card, would therefore show up in the header comparisons.
        for (QLabel* label : m_gallery->widget()->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }

    static QStringList titles(const QList<TemplateCard*>& cards)
    {
        QStringList result;
        for (TemplateCard* card : cards)
            result.append(card->notebookTemplate().title);
        return result;
    }

private slots:
    void init()
    {
        m_services = std::make_unique<ViewServices>();
        // A known starting currency, so that the later switch to INR is a real change.
        m_services->settings->setCurrency(QStringLiteral("USD"));
        m_gallery = std::make_unique<TemplateGallery>(store(), *m_services->settings);
        m_gallery->resize(1000, 600);
        m_gallery->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_gallery.get()));
    }

    void cleanup()
    {
        // The gallery was built on the store and settings that m_services owns, so it has to go
        // first.
        m_gallery.reset();
        m_services.reset();
    }

    void eightBuiltInCardsEachWithItsTint()
    {
        QCOMPARE(m_gallery->builtInCards().size(), 8);
        // Card i takes entry i of the palette, so reordering either one alone breaks this.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(m_gallery->builtInCards()[i]->tint(), TemplateTint::palette()[size_t(i)]);
        // With no saved templates there is no second header either.
        QCOMPARE(headers(), QStringList {"Start from a template"});
        // Five columns fit a 1000-wide gallery: the sixth card starts the second row.
        QCOMPARE(m_gallery->builtInCards()[5]->x(), m_gallery->builtInCards()[0]->x());
        QVERIFY(m_gallery->builtInCards()[5]->y() > m_gallery->builtInCards()[4]->y());
    }

    void aClickPicksTheTemplate()
    {
        QSignalSpy picked(m_gallery.get(), &TemplateGallery::picked);
        QTest::mouseClick(m_gallery->builtInCards()[1], Qt::LeftButton);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked[0][0].value<NotebookTemplate>().title, QStringLiteral("Loan"));
    }

    void theCurrencySettingShowsAtOnce()
    {
        m_services->settings->setCurrency(QStringLiteral("INR"));
        // Nothing is awaited here: the card's text must be up to date when setCurrency() returns.
        // The card is fetched again after the change, so the gallery is free to replace its cards.
        QVERIFY(
            m_gallery->builtInCards()[0]->notebookTemplate().text.startsWith(QStringLiteral("income = 200000 INR\n")));
    }

    void savedTemplatesComeAndGoWithTheStore()
    {
        // Three lines of text, but the empty one does not count, so the card says "2 lines".
        Notebook* budget = saveTemplate(QStringLiteral("Budget"), QStringLiteral("a = 1\n\nb = 2"));
        // A title of nothing but spaces is treated like a missing one and shows as "Untitled".
        saveTemplate(QStringLiteral(" "), QString());
        Notebook* gone = saveTemplate(QStringLiteral("Old"), QStringLiteral("1"));
        // Of the four notebooks inserted here, the deleted template and the plain notebook must
        // stay out, which leaves two cards.
        gone->setDeletedAt(m_clock);
        store().insert(std::make_unique<Notebook>(QStringLiteral("Plain notebook"), QStringLiteral("1"), m_clock));

        AWAIT_COMPARE(titles(m_gallery->savedCards()), QStringList({"Budget", "Untitled"}));
        QCOMPARE(m_gallery->savedCards()[0]->notebookTemplate().question, QStringLiteral("2 lines"));
        QCOMPARE(m_gallery->savedCards()[0]->tint(), TemplateTint::saved());
        QCOMPARE(m_gallery->notebookIdOf(m_gallery->savedCards()[0]), budget->id());
        QCOMPARE(headers(), QStringList({"Start from a template", "Your templates"}));

        // The title is changed on the notebook itself with no call to the store, and the card must
        // still follow.
        budget->setTitle(QStringLiteral("Budget 2026"));
        AWAIT_COMPARE(titles(m_gallery->savedCards()), QStringList({"Budget 2026", "Untitled"}));
    }

    void deleteTemplateFromTheCardsMenu()
    {
        Notebook* only = saveTemplate(QStringLiteral("Budget"), QStringLiteral("1"));
        QSignalSpy saved(&store(), &NotebookStore::saved);
        AWAIT_COMPARE(m_gallery->savedCards().size(), 1);
        // value(0) gives null for an empty list, so a missing card fails the next check instead of
        // reading out of range.
        TemplateCard* card = m_gallery->savedCards().value(0);
        QVERIFY(card);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), card->mapToGlobal(QPoint(20, 20)));
        // sendEvent() returns only when the card has handled the event, so the menu must open
        // without blocking. With a blocking exec() the test would hang here.
        QApplication::sendEvent(card, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Delete Template"));
        menu->actions()[0]->trigger();
        // Triggering an action from code does not close its menu, and an open popup would remain
        // the active one.
        menu->close();

        QVERIFY(only->isDeleted());
        QCOMPARE(store().notebook(only->id()), only); // in Recently Deleted, not gone
        QCOMPARE(saved.count(), 1);
        AWAIT_VERIFY(m_gallery->savedCards().isEmpty());
        QCOMPARE(headers(), QStringList {"Start from a template"});
        // Built-in cards have no menu.
        QCOMPARE(m_gallery->builtInCards()[0]->contextMenuPolicy(), Qt::DefaultContextMenu);
    }

    void aHiddenGalleryCatchesUpWhenShown()
    {
        m_gallery->hide();
        saveTemplate(QStringLiteral("Budget"), QStringLiteral("1"));
        // Gives any queued update its chance to run, so the empty list shows that a hidden gallery
        // really holds back.
        QCoreApplication::processEvents();
        QVERIFY(m_gallery->savedCards().isEmpty());
        m_gallery->show();
        // Compared without waiting: the cards must be rebuilt as part of being shown.
        QCOMPARE(titles(m_gallery->savedCards()), QStringList {"Budget"});
    }

    void hoverLiftsTheCard()
    {
        TemplateCard* card = m_gallery->builtInCards()[0];
        QCOMPARE(card->borderWidth(), 1.0);
        card->setHovering(true);
        // The progress runs from 0 to 1 over time, so it is polled. The scale, symbol shift and
        // border are read only once it has reached 1.
        QTRY_COMPARE(card->hoverProgress(), 1.0);
        QCOMPARE(card->scale(), TemplateCard::hoverScale);
        QCOMPARE(card->symbolShift(), TemplateCard::hoverSymbolShift);
        QCOMPARE(card->borderWidth(), 1.5);
        card->setHovering(false);
        QTRY_COMPARE(card->hoverProgress(), 0.0);
    }

    void reducedMotionKeepsTheBorderAndShadowOnly()
    {
        m_gallery->setReduceMotion(true);
        TemplateCard* card = m_gallery->builtInCards()[0];
        card->setHovering(true);
        // At once, without animation.
        QCOMPARE(card->hoverProgress(), 1.0);
        // The progress still reaches 1, so the border grows from 1 to 1.5, while the scale stays
        // at 1 and the symbol does not shift.
        QCOMPARE(card->borderWidth(), 1.5);
        QCOMPARE(card->scale(), 1.0);
        QCOMPARE(card->symbolShift(), 0.0);
    }
};

QTEST_MAIN(TestTemplateGallery)
#include "TestTemplateGallery.moc"
