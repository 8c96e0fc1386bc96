#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class UpdateNotice;

// The strip over the notebook that says a newer release is out, with "Later" to hide it until the next check and
// "Download" to open the product page in the browser. Takes no room while there is nothing to say. Asks the update
// check each time it comes on screen.
class UpdateBanner : public QWidget {
    Q_OBJECT

public:
    // Opens a web page in the user's browser; answers whether the desktop took it.
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr int insetX = 24;
    static constexpr int insetY = 8;

    // `productPage` is where "Download" leads.
    UpdateBanner(UpdateNotice& check, QUrl productPage, UrlOpener openUrl, QWidget* parent = nullptr);

    // The desktop's own opener of web pages.
    static bool openInBrowser(const QUrl& url);

    QString message() const;
    QPushButton* laterButton() const { return m_later; }
    QPushButton* downloadButton() const { return m_download; }

    // Starts the check against the current time; the banner shows when it finds a newer release.
    void check();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void versionChanged();
    void styleLink();

    UpdateNotice& m_check;
    QUrl m_productPage;
    UrlOpener m_openUrl;
    QLabel* m_message;
    QPushButton* m_later;
    QPushButton* m_download;
};
