/*
 * Plays PDF bytes held in memory through a chain of borrowed pointers: the view shows the
 * document, the document reads the buffer, and the buffer reads m_data.
 */
#include "Reports/Views/PDFPreview.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

namespace brevastol {

PDFPreview::PDFPreview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QPdfView(this);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(16, 16, 16, 16));
    m_view->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_view);
}

PDFPreview::~PDFPreview()
{
    // The view lets go of the document before the document and its bytes go.
    m_view->setDocument(nullptr);
}

void PDFPreview::setData(const QByteArray &data)
{
    // Taken down from the view backwards, because each link still points at the next; m_data may
    // change only once no buffer reads it. On the first call both deletes meet null and do
    // nothing.
    m_view->setDocument(nullptr);
    delete m_document;
    delete m_buffer;
    m_data = data;
    m_buffer = new QBuffer(&m_data, this);
    m_buffer->open(QIODevice::ReadOnly);
    m_document = new QPdfDocument(this);
    m_document->load(m_buffer);
    m_view->setDocument(m_document);
}

} // namespace brevastol

#include "moc_PDFPreview.cpp"
