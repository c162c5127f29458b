#include "navigator/ProductIconWell.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Support/RuntimeText.h"
#include "navigator/IconWellModel.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace brevastol {

namespace {

constexpr int wellSide = 96;

// The icon in its rounded well. It takes a drag of files, outlines itself in the accent
// colour while one is over it, and hands the first file of a drop on.
class IconTile : public QWidget {
public:
    IconTile(IconWellModel &model, ApplicationIcon kind, std::function<void(const QString &)> dropped,
             QWidget *parent)
        : QWidget(parent), m_model(model), m_kind(kind), m_dropped(std::move(dropped))
    {
        setFixedSize(wellSide, wellSide);
        setAcceptDrops(true);
        setToolTip(T(QStringLiteral("Drop a picture here")));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasUrls() || event->mimeData()->urls().isEmpty())
            return;
        event->acceptProposedAction();
        setTargeted(true);
    }

    void dragLeaveEvent(QDragLeaveEvent *) override { setTargeted(false); }

    void dropEvent(QDropEvent *event) override
    {
        setTargeted(false);
        const QList<QUrl> urls = event->mimeData()->urls();
        if (urls.isEmpty())
            return;
        event->acceptProposedAction();
        // Only the first item counts; one that is no file on this computer is let go quietly.
        if (urls.first().isLocalFile())
            m_dropped(urls.first().toLocalFile());
    }

    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF well = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(well, 10, 10);
        painter.fillPath(shape, colors.textBackground);

        // Scaled once per change and screen: a 1024-pixel icon squeezed while painting
        // would be both slow and coarse.
        const qreal ratio = devicePixelRatioF();
        const QImage icon = m_model.icon(m_kind);
        const qint64 key = icon.cacheKey();
        if (key != m_scaledKey || ratio != m_scaledRatio) {
            m_scaled = icon.scaled(QSize(wellSide, wellSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            m_scaled.setDevicePixelRatio(ratio);
            m_scaledKey = key;
            m_scaledRatio = ratio;
        }
        const QSizeF drawn = QSizeF(m_scaled.size()) / ratio;
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(QRectF(QPointF(well.center().x() - drawn.width() / 2, well.center().y() - drawn.height() / 2),
                                 drawn),
                          m_scaled);
        painter.restore();

        const double width = m_targeted ? 2 : 1;
        QPen pen(m_targeted ? colors.accent : colors.separator, width);
        // Dashes while the product has no picture of its own: there is room for one.
        if (!m_model.iconFile(m_kind))
            pen.setDashPattern({5 / width, 3 / width});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF inside = well.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(inside, 10 - width / 2, 10 - width / 2);
    }

private:
    void setTargeted(bool targeted)
    {
        if (m_targeted == targeted)
            return;
        m_targeted = targeted;
        update();
    }

    IconWellModel &m_model;
    ApplicationIcon m_kind;
    std::function<void(const QString &)> m_dropped;
    bool m_targeted = false;
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    qreal m_scaledRatio = 0;
};

// The small buttons under a well: framed, in the caption font, no wider than their words.
QToolButton *miniButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

ProductIconWell::ProductIconWell(IconWellModel &model, ApplicationIcon kind, const QString &title, QWidget *parent)
    : QWidget(parent), m_model(model), m_kind(kind)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_icon = new IconTile(model, kind, [this](const QString &path) { m_model.usePicture(m_kind, path); }, this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);

    QLabel *caption =
        ReportViewKit::label(title, LookFont::TextStyle::caption, ReportViewKit::Tone::secondary, FontWeight::regular, this);
    column->addWidget(caption, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    m_choose = miniButton(T(QStringLiteral("Choose…")), this);
    m_standard = miniButton(T(QStringLiteral("Standard")), this);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_standard);
    buttons->addStretch();
    column->addLayout(buttons);
    // Wide enough for both buttons from the start, so "Standard" coming and going does not
    // push the wells beside it about.
    setMinimumWidth(std::max(wellSide, m_choose->sizeHint().width() + buttons->spacing() +
                                           m_standard->sizeHint().width()));

    connect(m_choose, &QToolButton::clicked, this, &ProductIconWell::choosePicture);
    connect(m_standard, &QToolButton::clicked, this, [this] { m_model.useStandardIcon(m_kind); });
    connect(&model, &IconWellModel::changed, this, &ProductIconWell::refresh);
    refresh();
}

void ProductIconWell::choosePicture()
{
    // HEIC is offered although nothing here decodes it: such a file gets a sentence
    // saying so, rather than being hidden from the developer.
    QStringList patterns{QStringLiteral("*.pdf"), QStringLiteral("*.heic")};
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    QFileDialog dialog(window());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(T(QStringLiteral("Pictures")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                         QLatin1Char(')'));
    dialog.setLabelText(QFileDialog::Accept, T(QStringLiteral("Use")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_model.usePicture(m_kind, dialog.selectedFiles().constFirst());
}

void ProductIconWell::refresh()
{
    m_standard->setVisible(m_model.iconFile(m_kind).has_value());
    m_icon->update();
}

} // namespace brevastol
