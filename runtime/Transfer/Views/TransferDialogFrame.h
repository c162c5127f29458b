#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brevastol {

// The chrome of the import and export dialogs, top to bottom: a head (a tinted tile with
// the dialog's symbol, a title and a subtitle), the preview, a divider, the content
// taking the remaining height, a divider, and a foot with a short note and either
// Cancel with the primary button, or Done alone. Texts are shown as given.
class TransferDialogFrame : public QWidget {
    Q_OBJECT
public:
    TransferDialogFrame(const QString &symbol, const QColor &tint, QWidget *parent = nullptr);

    // The tints of import and export dialogs.
    static QColor importTint();
    static QColor exportTint();

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setFooter(const QString &footer);
    // With a title: Cancel and the primary button (enabled as asked); without: Done.
    void setPrimary(const std::optional<QString> &title, bool enabled);
    // The frame takes the widgets.
    void setPreview(QWidget *preview);
    void setContent(QWidget *content);

    QString title() const;
    QString subtitle() const;
    QString footer() const;
    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *closingButton() const { return m_closing; }

signals:
    void primaryTriggered();
    void dismissTriggered();

protected:
    // Escape that no control inside took dismisses the dialog. An open list is a window of
    // its own and closes by itself, leaving the dialog and its settings as they were.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_footer;
    QPushButton *m_primary;
    QPushButton *m_closing;
    QVBoxLayout *m_previewSlot;
    QVBoxLayout *m_contentSlot;
};

} // namespace brevastol
