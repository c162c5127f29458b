#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <optional>

namespace brevastol {

// The one manual window of the program: a page of the built-in manual in a text browser,
// optionally scrolled to an entry. The window is made at the first page found and kept
// for good (closing only hides it), with its size and place remembered across runs.
// A page that is not among the resources sounds the alert and changes nothing.
class ManualWindowController : public QObject {
    Q_OBJECT

public:
    // Where the window's size and place are kept in the per-user settings.
    static inline const QString geometryKey = QStringLiteral("brevastol.manual");

    static ManualWindowController &shared();

    // `page` is a file name such as "index.html"; `anchor` an element id in it, without "#".
    void show(const QString &page, const std::optional<QString> &anchor = std::nullopt);
    // The page of a script object ("api-‹slug›.html"), at the member's entry when one is given.
    void showGroup(const QString &group, const std::optional<QString> &command);

    static QString slug(const QString &text);
    // The page's place among the resources, first in the manual's folder, then at the top.
    static std::optional<QUrl> pageAddress(const QString &page);

    QWidget *window() const;
    QTextBrowser *browser() const { return m_browser; }
    const std::optional<QString> &pendingAnchor() const { return m_pendingAnchor; }
    // How many pages the browser has loaded: a page already shown is not loaded again.
    int loadCount() const { return m_loadCount; }

    explicit ManualWindowController(QObject *parent = nullptr);
    ~ManualWindowController() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeWindow();
    void pageLoaded();
    void keepGeometry() const;

    QPointer<QWidget> m_window;
    QPointer<QTextBrowser> m_browser;
    std::optional<QString> m_pendingAnchor;
    QUrl m_loadedPage;
    int m_loadCount = 0;
};

} // namespace brevastol
