#pragma once

#include <QWidget>

class QLabel;

namespace brevastol {

// A symbol, a title and a sentence in the middle of an area that has nothing to show.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &title, const QString &description);
    QString symbol() const { return m_symbolName; }
    QString title() const;
    QString description() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshSymbol();

    QString m_symbolName;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};

} // namespace brevastol
