#pragma once

#include "Server/ServerStatusFigures.h"
#include "Server/Views/ServerStatusPane.h"

#include <QList>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace brevastol {

class TableBarsView;

// What the server serves: the database's size, tables, rows and encryption, its files on
// disk (each can be shown in the file manager) and the rows of each table as bars. The
// row counts are fetched each time the pane comes on screen.
class DatabasePane : public ServerStatusPane {
    Q_OBJECT
public:
    explicit DatabasePane(ServerStatusSource &source, QWidget *parent = nullptr);
    void refresh() override;

    // Value and caption of the four fact cards.
    QStringList factTexts() const;
    QList<ServerStatusFigures::FileRow> fileRows() const { return m_shownFiles; }
    bool showsTableChart() const;
    TableBarsView *tableBars() const { return m_bars; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QLabel *> m_factValues;
    QList<QLabel *> m_factCaptions;
    QVBoxLayout *m_fileRows = nullptr;
    QList<ServerStatusFigures::FileRow> m_shownFiles;
    QWidget *m_tables = nullptr;
    TableBarsView *m_bars = nullptr;
};

// The chart of rows per table: the name, a bar in proportion to the largest table, the count.
class TableBarsView : public QWidget {
    Q_OBJECT
public:
    explicit TableBarsView(QWidget *parent = nullptr);
    void setRows(const QList<ServerTransport::TableRows> &rows);
    // The bars as drawn at the present width, most rows first.
    QList<ServerStatusFigures::TableBar> bars() const;
    double barAreaWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double rowHeight() const;

    QList<ServerTransport::TableRows> m_rows;
};

} // namespace brevastol
