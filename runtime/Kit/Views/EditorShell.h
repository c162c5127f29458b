#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace brevastol {

class ElidedText;

// The frame every editor sheet shares: a header bar with the editor's symbol tile, title
// and subtitle (and an accessory at its end) over a line of the editor's tint; then the
// preview strip, the editor itself taking all the height left, and a footer bar with an
// explanation and the closing buttons. The shell has no size of its own: it fills the
// sheet that each editor sizes.
//
// With a primary title the footer offers "Cancel" (Escape), which dismisses, and the
// primary button (Return), which runs the primary action and closes nothing itself;
// without one a single "Done" (Return) dismisses.
class EditorShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerSpacing = 10;
    static constexpr int footerSpacing = 12;
    static constexpr int sidePadding = 14;
    static constexpr int headerPadding = 8;
    static constexpr int footerPadding = 9;
    static constexpr int tintBarHeight = 2;
    static constexpr double tintBarStrength = 0.7;
    static constexpr int footerLines = 2;

    // The preview, the content and the accessory become the shell's; any may be none.
    EditorShell(const QString &symbol, const QString &title, const QString &subtitle, const QColor &tint,
                const QString &footer, const std::optional<QString> &primaryTitle, bool isPrimaryEnabled,
                std::function<void()> primaryAction, std::function<void()> dismiss, QWidget *preview,
                QWidget *content, QWidget *accessory = nullptr, QWidget *parent = nullptr);

    // The ground of the header and footer bars and of a master column: a shade between
    // the window and the paper of text, so that the chrome stands apart from the editor.
    static QColor material(const QPalette &palette);

    QColor tint() const { return m_tint; }
    void setSubtitle(const QString &subtitle);
    void setFooter(const QString &footer);
    void setPrimaryEnabled(bool enabled);

    QLabel *titleLabel() const { return m_title; }
    ElidedText *subtitleLabel() const { return m_subtitle; }
    ElidedText *footerLabel() const { return m_footer; }
    QWidget *headerBar() const { return m_header; }
    QWidget *footerBar() const { return m_footerBar; }
    // None where the shell shows no such button.
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QColor m_tint;
    QWidget *m_header = nullptr;
    QWidget *m_footerBar = nullptr;
    QLabel *m_title = nullptr;
    ElidedText *m_subtitle = nullptr;
    ElidedText *m_footer = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace brevastol
