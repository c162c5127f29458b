#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

namespace brevastol {

// Answered requests, newest first, one row each: how long ago (the newest on a tinted
// badge), the client's name in the activity pane, the command, the bytes and the answer
// time, every other row faintly striped. Only the rows in sight are drawn, so a scroll
// area may hold hundreds.
class RequestRowsView : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        // The activity pane: names the client, marks slow answers in orange.
        activity,
        // One client's last minute.
        client
    };

    struct Row {
        QDateTime at;
        QString name;
        QString command;
        qint64 bytes = 0;
        double milliseconds = 0;
    };

    explicit RequestRowsView(Kind kind, QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows, const QDateTime &now);
    const QList<Row> &rows() const { return m_rows; }
    double rowHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintRow(QPainter &painter, qsizetype position, const QRectF &rect);

    Kind m_kind;
    QList<Row> m_rows;
    QDateTime m_now;
};

} // namespace brevastol
