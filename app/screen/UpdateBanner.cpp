/*
 * Mirrors the version held by UpdateNotice in a strip with two buttons. check() passes the current
 * time to the notice, and newVersionChanged brings the outcome back to versionChanged(), which
 * sets both text and visibility. The banner keeps no version of its own, so "Later" merely calls
 * dismiss() and hiding waits for the notice's signal.
 */
#include "screen/UpdateBanner.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "screen/AppColors.h"
#include "screen/SymbolIcon.h"
#include "screen/TextStyle.h"
#include "store/UpdateNotice.h"

namespace {

constexpr int symbolSize = 15;

QColor accent(const QPalette& palette)
{
    return AppColors::appAccent().resolved(palette);
}

QColor textColor(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

} // namespace

UpdateBanner::UpdateBanner(UpdateNotice& check, QUrl productPage, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent)
    , m_check(check)
    , m_productPage(std::move(productPage))
    , m_openUrl(std::move(openUrl))
    , m_message(new QLabel(this))
    , m_later(new QPushButton(tr("Later"), this))
    , m_download(new QPushButton(tr("Download"), this))
{
    setObjectName(QStringLiteral("update-banner"));
    const QFont font = TextStyle::callout();
    // The version comes from the maker's server: shown as written, never as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(font);
    m_later->setFont(font);
    m_download->setFont(font);
    // A link rather than a button: it leaves the app for the browser.
    m_download->setFlat(true);
    m_download->setCursor(Qt::PointingHandCursor);
    // Needed here because changeEvent() restyles only on later palette changes.
    styleLink();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(insetX, insetY, insetX, insetY);
    layout->setSpacing(8);
    auto* symbol = new SymbolIcon(QStringLiteral("arrow.down.circle"), symbolSize, textColor, this);
    layout->addWidget(symbol, 0, Qt::AlignVCenter);
    layout->addWidget(m_message, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_later, 0, Qt::AlignVCenter);
    layout->addWidget(m_download, 0, Qt::AlignVCenter);

    connect(m_later, &QPushButton::clicked, &m_check, &UpdateNotice::dismiss);
    // The opener's answer is dropped, so a refusal by the desktop goes unreported here. The opener
    // must be callable, or the click throws.
    connect(m_download, &QPushButton::clicked, this, [this] { m_openUrl(m_productPage); });
    connect(&m_check, &UpdateNotice::newVersionChanged, this, &UpdateBanner::versionChanged);
    // Picks up a version found before the banner existed. With none, it hides the banner
    // explicitly, so showing the parent doesn't reveal it.
    versionChanged();
}

bool UpdateBanner::openInBrowser(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString UpdateBanner::message() const
{
    return m_message->text();
}

void UpdateBanner::check()
{
    m_check.check(currentInstant());
}

void UpdateBanner::versionChanged()
{
    const QString& version = m_check.newVersion();
    m_message->setText(version.isEmpty() ? QString() : tr("Numbrook %1 is out").arg(version));
    // An empty version means there is no news. Layouts skip hidden widgets, which is how the strip
    // gives up its room.
    setVisible(!version.isEmpty());
}

void UpdateBanner::styleLink()
{
    // The style sheet holds the accent as a literal colour, which can't follow the palette, so it
    // has to be rebuilt whenever the palette changes.
    m_download->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: %1; }"
                                             "QPushButton:hover { text-decoration: underline; }")
                                  .arg(accent(palette()).name()));
}

void UpdateBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The accent differs between light and dark.
    if (event->type() == QEvent::PaletteChange)
        styleLink();
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved at paint time, so the wash needs no refresh of its own in changeEvent().
    painter.fillRect(rect(), AppColors::appAccent().resolved(palette(), 0.08));
}
