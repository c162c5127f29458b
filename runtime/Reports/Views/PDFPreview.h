#pragma once

#include <QByteArray>
#include <QWidget>

class QBuffer;
class QPdfDocument;
class QPdfView;

namespace brevastol {

// PDF bytes shown page under page in one scrolling column, each page as wide as the view.
class PDFPreview : public QWidget {
    Q_OBJECT
public:
    explicit PDFPreview(QWidget *parent = nullptr);
    ~PDFPreview() override;

    // A new document from the bytes every time.
    void setData(const QByteArray &data);
    const QByteArray &data() const { return m_data; }
    QPdfDocument *document() const { return m_document; }
    QPdfView *view() const { return m_view; }

private:
    QByteArray m_data;
    QBuffer *m_buffer = nullptr;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
};

} // namespace brevastol
