#pragma once

#include "Server/ServerStatusSource.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace brevastol {

struct LookColors;

// The small cards of the status window's overview: a rounded faint ground, a head with
// a title in capitals and a figure, and a drawing under it. Each card draws only the
// values it was last given; the pane gives new ones with every refresh of the server.
class StatusCard : public QWidget {
    Q_OBJECT
public:
    QString title() const { return m_title; }
    QString figure() const { return m_figure; }
    // Where the drawing under the head lies.
    QRectF bodyRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit StatusCard(QWidget *parent);
    void setHead(const QString &title, const QString &figure);
    // The height of everything under the head.
    virtual double bodyHeight() const = 0;
    virtual void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) = 0;
    void paintEvent(QPaintEvent *event) override;

    static constexpr double padding = 12;
    static constexpr double spacing = 6;
    static double lineHeight(const QFont &font);
    static double headHeight();
    // A footer line: "30 min ago" at the left, "now" at the right, an optional middle.
    static void paintFooter(QPainter &painter, const QRectF &line, const QString &middle, const QColor &middleColor,
                            const LookColors &colors);
    static double footerHeight();

private:
    QString m_title;
    QString m_figure;
};

class LaneCard : public StatusCard {
    Q_OBJECT
public:
    explicit LaneCard(QWidget *parent = nullptr);
    void setValues(double percent, const QString &text, const QString &mood);
    QString mood() const { return m_mood; }

protected:
    double bodyHeight() const override;
    void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) override;

private:
    double m_percent = 0;
    QString m_mood;
};

class MinuteBarsCard : public StatusCard {
    Q_OBJECT
public:
    explicit MinuteBarsCard(QWidget *parent = nullptr);
    void setValues(const QString &title, const QList<qint64> &values);

protected:
    double bodyHeight() const override;
    void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) override;

private:
    QList<qint64> m_values;
};

class MemoryCard : public StatusCard {
    Q_OBJECT
public:
    explicit MemoryCard(QWidget *parent = nullptr);
    // The machine's memory is read again with every change; tests give their own.
    void setValues(const QList<qint64> &values, std::optional<qint64> now, const ServerStatusSource::MemoryTrend &trend,
                   std::optional<qint64> physicalMemory = std::nullopt);
    std::optional<QString> note() const { return m_note; }

protected:
    double bodyHeight() const override;
    void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) override;

private:
    QList<qint64> m_values;
    ServerStatusSource::MemoryTrend m_trend;
    std::optional<QString> m_note;
};

class LaneHistoryCard : public StatusCard {
    Q_OBJECT
public:
    explicit LaneHistoryCard(QWidget *parent = nullptr);
    void setValues(const QList<double> &average, const QList<double> &peak);

protected:
    double bodyHeight() const override;
    void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) override;

private:
    QList<double> m_average;
    QList<double> m_peak;
};

class SparklineCard : public StatusCard {
    Q_OBJECT
public:
    explicit SparklineCard(QWidget *parent = nullptr);
    void setValues(const QString &title, const QList<double> &values, const QString &legend);

protected:
    double bodyHeight() const override;
    void paintBody(QPainter &painter, const QRectF &body, const LookColors &colors) override;

private:
    QList<double> m_values;
};

// The line chart of a sparkline card, with the faint area under it.
namespace Sparkline {
void paint(QPainter &painter, const QRectF &area, const QList<double> &values, const LookColors &colors);
}

} // namespace brevastol
